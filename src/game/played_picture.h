#pragma once
// The picture played beside the rotation: chosen on the menu (its chooser or
// the gallery), previewed behind the menu, or finished. One record per engine,
// kept across scene reloads; the start-up takes what it holds.
#include <functional>
#include <string>

namespace bq {

struct PlayedPicture {
  // Chosen for the next start-up, which takes it: that start-up builds it in place of the
  // rotation's level and starts playing at once. A name of an imported picture, or a resource
  // path ("Library/animals/Cat-face").
  std::string chosen;
  // On show in the menu's chooser, for the next start-up: it builds that picture behind the menu
  // (as a chosen one, beside the rotation) and waits for PLAY.
  std::string preview;
  // Called when a picture played in place of the rotation's level (chosen, or --picture) is
  // completed, with its resource path and the level's whole game time (across restarts): the
  // content keeps the gallery's record, and says whether it was written.
  std::function<bool(const std::string& path, double seconds)> finished;
  // What the top bar calls a picture played in place of the rotation's level, from its resource
  // path ("Library/animals/Fox" is "Fox"): the content names it; none shows the path's last part.
  std::function<std::string(const std::string& path)> title;

  // The current engine's (Engine::current).
  static PlayedPicture& Current();
};

}  // namespace bq
