/*
 * Caches templates by full path in the current engine's store, running a folder's loader only when
 * no live template is held.
 */
#include "platform/resources.h"

#include <map>

#include "platform/engine.h"

namespace bq::Resources {

namespace {
struct Loaded {
  std::map<std::string, Loader> loaders;
  std::map<std::string, Ref<GameObject>> loaded;
};
Loaded& S() { return Engine::current().Store<Loaded>(); }
}  // namespace

void RegisterLoader(const std::string& folder, Loader loader) { S().loaders[folder] = std::move(loader); }

GameObject* Load(const std::string& path, std::string& error) {
  Loaded& s = S();
  if (auto it = s.loaded.find(path); it != s.loaded.end() && it->second) return it->second.get();
  // Splits at the first slash: "Levels/a/b" asks the "Levels" loader for "a/b". Without a slash,
  // the folder is empty and the whole path is the name.
  size_t slash = path.find('/');
  std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  auto it = s.loaders.find(folder);
  if (it == s.loaders.end() || name.empty()) {
    error = "no resource at \"" + path + "\"";
    return nullptr;
  }
  GameObject* t = it->second(name, error);
  // Failures are not stored, so the next Load runs the loader again.
  if (t) s.loaded[path] = t;
  return t;
}

void Unload(const std::string& path) {
  Loaded& s = S();
  auto it = s.loaded.find(path);
  if (it == s.loaded.end()) return;
  if (GameObject* t = it->second.get()) Destroy(t);
  s.loaded.erase(it);
}

}  // namespace bq::Resources
