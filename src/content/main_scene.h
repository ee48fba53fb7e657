#pragma once
// The game's content: the "Main" scene and the "Levels/" resources.
#include <string>

namespace bq {

class BallPoolObject;
struct BeedMapSortObject;

// Registers the "Main" scene builder, the level loader and the game's sounds
// with the current engine. Call once after making the engine and installing
// its audio back end.
void RegisterContent();

// The data assets, made on first use and kept across scene loads.
BallPoolObject& BallPoolAsset();
// The catalogue read from assets/Levels/catalogue.json; an unreadable
// catalogue gives an empty one and sets `error` (once).
const BeedMapSortObject& CatalogueAsset(std::string* error = nullptr);

// Settings the command line gives the game manager at every start-up; each
// engine keeps its own.
struct StartupSettings {
  bool clearAll = false;
  bool testMode = false;
  int testLevel = 0;
  std::string picture;  // an imported level to play instead of the rotation's
  bool playAtOnce = false;  // the first start-up plays at once, without the menu (import --play)
  std::string link;  // a share link (or its code) the first menu shows, to play or keep its picture
};
StartupSettings& Startup();

}  // namespace bq
