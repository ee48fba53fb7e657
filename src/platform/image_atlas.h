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
  uint32_t version = 0;             // raise after changing the pixels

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
