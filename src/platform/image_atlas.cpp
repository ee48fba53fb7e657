/*
 * Holds the current engine's atlases by name: Get makes a missing one, while ForSprite only looks
 * up and adds none.
 */
#include "platform/image_atlas.h"

#include <map>
#include <memory>

#include "platform/engine.h"

namespace bq::Atlases {

namespace {
struct Atlases {
  std::map<std::string, std::unique_ptr<ImageAtlas>> byName;
};
std::map<std::string, std::unique_ptr<ImageAtlas>>& S() { return Engine::current().Store<Atlases>().byName; }
}  // namespace

ImageAtlas& Get(const std::string& name) {
  std::unique_ptr<ImageAtlas>& a = S()[name];
  if (!a) a = std::make_unique<ImageAtlas>();
  return *a;
}

const ImageAtlas* ForSprite(const std::string& sprite) {
  // With no engine, S() must not be reached. "atlas:map" looks up "map", past the six-character
  // prefix.
  if (sprite.rfind("atlas:", 0) != 0 || !Engine::exists()) return nullptr;
  auto& s = S();
  auto it = s.find(sprite.substr(6));
  return it == s.end() || !it->second || it->second->width <= 0 ? nullptr : it->second.get();
}

}  // namespace bq::Atlases
