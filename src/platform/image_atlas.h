#pragma once
// Pictures made at run time, for the interface to draw: one atlas is one
// texture of 8-bit RGBA pixels (rows top to bottom), kept by the engine under
// a name and outliving scene loads. An Image whose sprite is "atlas:<name>"
// shows the part of that atlas its uvRect names (fractions, 0,0 the top left).
// The front end uploads an atlas once and again only when its version changes,
// so any number of images drawn from it cost one texture.
#include <cstdint>
#include <string>
#include <vector>

namespace bq {

struct ImageAtlas {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;  // width * height * 4 bytes
  uint32_t version = 0;             // raise after changing the pixels (or call one of the two below)

  // Rows redrawn since the pixels were last replaced whole, by version: a front end that has an
  // earlier version since then uploads only those rows.
  struct Change {
    uint32_t version;
    int top, bottom;  // rows [top, bottom)
  };
  std::vector<Change> changes;
  uint32_t wholeVersion = 0;  // the version at which the pixels (or the size) were last replaced whole
  void ReplacedWhole() {
    wholeVersion = ++version;
    changes.clear();
  }
  void Changed(int top, int bottom) { changes.push_back({++version, top, bottom}); }
  // True when every version since `since` is a change of rows of the same whole (so `since`'s
  // texture needs only those rows).
  bool ChangedRowsSince(uint32_t since) const {
    return since >= wholeVersion && since <= version && changes.size() == version - wholeVersion;
  }

  // The sprite name of this atlas's images: "atlas:" + name.
  static std::string Sprite(const std::string& name) { return "atlas:" + name; }
};

namespace Atlases {
// The current engine's atlas of that name, made empty on first use.
ImageAtlas& Get(const std::string& name);
// The atlas a sprite name ("atlas:<name>") draws from, or none when it names none.
const ImageAtlas* ForSprite(const std::string& sprite);
}  // namespace Atlases

}  // namespace bq
