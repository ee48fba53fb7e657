#pragma once
// Templates loaded by resource path ("Levels/Heart"). Content registers a
// loader per folder; a loaded template is kept for the engine's lifetime, so
// loading the same path again costs a lookup.
#include <functional>
#include <string>

#include "platform/scene.h"

namespace bq::Resources {

// Builds the template named `name` inside the folder, or returns nullptr and
// sets `error` (naming the file and the reason).
using Loader = std::function<GameObject*(const std::string& name, std::string& error)>;

void RegisterLoader(const std::string& folder, Loader loader);
// The template at `path` ("<folder>/<name>"), or nullptr with `error` set.
GameObject* Load(const std::string& path, std::string& error);
// Forgets and destroys the template at `path` (the next Load builds it again).
void Unload(const std::string& path);

}  // namespace bq::Resources
