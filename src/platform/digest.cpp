/*
 * Folds the names, active flags and local poses of scene objects into a running hash. AddScenes
 * walks each root depth first, parent before children, and Part decides whether interface subtrees
 * are included, left out or the only thing hashed.
 */
#include "platform/digest.h"

#include "platform/engine.h"
#include "platform/ui.h"

namespace bq {

void Digest::Add(const void* data, size_t bytes) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < bytes; ++i) {
    // Xor before multiply makes the result depend on the order of the bytes.
    value ^= p[i];
    value *= 1099511628211ull;
  }
}

namespace {
// An object alone: its children are walked by the caller.
void AddPose(Digest& d, const GameObject& g) {
  d.Add(g.name);
  d.AddValue(g.activeSelf());
  const Transform& t = g.transform();
  Vector3 p = t.localPosition(), s = t.localScale();
  Quaternion q = t.localRotation();
  // Hashed bit for bit, so even 0 and -0 differ.
  float v[10] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w, s.x, s.y, s.z};
  d.Add(v, sizeof v);
}

enum class Part { All, Simulation, Interface };

bool IsInterface(const GameObject& g) {
  const Canvas* c = g.GetComponent<Canvas>();
  return c && c->renderMode != RenderMode::WorldSpace;
}

// `inside`: already under an interface root (the Interface walk hashes all of it).
void AddObject(Digest& d, const GameObject& g, Part part, bool inside) {
  // A canvas outside world space makes its whole subtree interface: the Simulation walk stops
  // here, while the Interface walk hashes everything below, world-space canvases included.
  if (part != Part::All && !inside && IsInterface(g)) {
    if (part == Part::Simulation) return;
    inside = true;
  }
  // The Interface walk still descends through objects it does not hash, since a canvas may sit
  // deeper.
  const bool hashed = part != Part::Interface || inside;
  if (hashed) AddPose(d, g);
  const Transform& t = g.transform();
  for (int i = 0; i < t.childCount(); ++i) AddObject(d, t.GetChild(i).gameObject(), part, inside);
}

void AddScenes(Digest& d, const Engine& engine, Part part) {
  for (auto& root : engine.roots())
    if (root->sceneId() != 0) AddObject(d, *root, part, false);
}
}  // namespace

void AddWorld(Digest& d, const Engine& engine) { AddScenes(d, engine, Part::All); }
void AddSimulation(Digest& d, const Engine& engine) { AddScenes(d, engine, Part::Simulation); }
void AddInterface(Digest& d, const Engine& engine) { AddScenes(d, engine, Part::Interface); }

}  // namespace bq
