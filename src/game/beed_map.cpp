/*
 * Turns catalogue text into a list of levels looked up by position. Both loaders only fetch the
 * text and a path for messages; ParseCatalogue does the checking and replaces the caller's
 * catalogue once the whole list has passed, so a failed load leaves the old one as it was. Entries
 * stay in file order unless Init is called.
 */
#include "game/beed_map.h"

#include <algorithm>

#include "platform/asset_source.h"
#include "platform/files.h"
#include "platform/json.h"

namespace bq {

// Sorting changes which level an id means, because FindLevel goes by position and not by order;
// entries with equal order keep their sequence.
void BeedMapSortObject::Init() {
  std::stable_sort(beedMaps.begin(), beedMaps.end(), [](const BeedMap& a, const BeedMap& b) { return a.order < b.order; });
}

// The pointer goes into the vector, so it is good only until beedMaps is changed or replaced.
const BeedMap* BeedMapSortObject::FindLevel(int id) const {
  if (id < 0 || id >= static_cast<int>(beedMaps.size())) return nullptr;
  return &beedMaps[static_cast<size_t>(id)];
}

bool LoadCatalogue(const std::string& path, BeedMapSortObject& out, std::string& error) {
  std::string text;
  if (FileResult r = Files::ReadText(path, text); !r) {
    error = r.error;
    return false;
  }
  return ParseCatalogue(text, path, out, error);
}

bool LoadCatalogue(const AssetSource& assets, BeedMapSortObject& out, std::string& error) {
  std::string text;
  if (FileResult r = assets.Read(kCatalogueFile, text); !r) {
    error = r.error;
    return false;
  }
  return ParseCatalogue(text, assets.PathOf(kCatalogueFile), out, error);
}

bool ParseCatalogue(const std::string& text, const std::string& path, BeedMapSortObject& out, std::string& error) {
  Json j;
  try {
    j = Json::parse(text);
  } catch (const Json::parse_error& e) {
    // The parser's message says where: "[json.exception.parse_error.101] parse error at line 1, ...".
    std::string where = e.what();
    if (size_t at = where.find("] "); at != std::string::npos) where.erase(0, at + 2);
    error = path + ": not a catalogue: " + where;
    return false;
  }
  if (!j.is_object() || !j.contains("beedMaps") || !j["beedMaps"].is_array()) {
    error = path + ": not a catalogue (expected {\"beedMaps\": [{\"name\": ..., \"order\": ...}]})";
    return false;
  }
  BeedMapSortObject cat;
  int i = 0;
  for (auto& e : j["beedMaps"]) {
    // A missing order passes and becomes 0 below; one that is present must be an integer.
    if (!e.is_object() || !e.contains("name") || !e["name"].is_string() ||
        (e.contains("order") && !e["order"].is_number_integer())) {
      error = path + ": entry " + std::to_string(i) + " needs a text \"name\" and an integer \"order\"";
      return false;
    }
    cat.beedMaps.push_back({e["name"].get<std::string>(), e.value("order", 0)});
    ++i;
  }
  out = std::move(cat);
  return true;
}

}  // namespace bq
