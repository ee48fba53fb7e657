#pragma once
// The level catalogue: template names under the resources folder "Levels/".
#include <string>
#include <vector>

namespace bq {

class AssetSource;

struct BeedMap {
  std::string name;
  int order = 0;
  const std::string& Name() const { return name; }
  int Order() const { return order; }
};

struct BeedMapSortObject {
  std::vector<BeedMap> beedMaps;

  // Stable sort by ascending order. Nothing calls it during play.
  void Init();
  // The entry at position id, or none (nullptr) outside 0..count-1.
  const BeedMap* FindLevel(int id) const;
};

// Reads {"beedMaps": [{"name": ..., "order": ...}, ...]}. On failure returns
// false with a message naming the file and the reason.
bool LoadCatalogue(const std::string& path, BeedMapSortObject& out, std::string& error);
// The same from the game's assets (Levels/catalogue.json there), or from text
// read elsewhere (`path` names it in messages).
inline constexpr const char* kCatalogueFile = "Levels/catalogue.json";
bool LoadCatalogue(const AssetSource& assets, BeedMapSortObject& out, std::string& error);
bool ParseCatalogue(const std::string& text, const std::string& path, BeedMapSortObject& out, std::string& error);

}  // namespace bq
