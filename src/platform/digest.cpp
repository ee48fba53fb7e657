/*
 * Folds object state into one running 64-bit value: AddWorld picks the roots, AddObject goes depth
 * first, and Digest::Add mixes in the bytes.
 */
#include "platform/digest.h"

#include "platform/engine.h"

namespace bq {

void Digest::Add(const void* data, size_t bytes) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < bytes; ++i) {
    // Xor before multiply, as FNV-1a requires; the same bytes in another order give another value.
    value ^= p[i];
    value *= 1099511628211ull;
  }
}

static void AddObject(Digest& d, const GameObject& g) {
  d.Add(g.name);
  d.AddValue(g.activeSelf());
  const Transform& t = g.transform();
  Vector3 p = t.localPosition(), s = t.localScale();
  Quaternion q = t.localRotation();
  // Packed floats without padding; 0.0 and -0.0 hash differently.
  float v[10] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w, s.x, s.y, s.z};
  d.Add(v, sizeof v);
  for (int i = 0; i < t.childCount(); ++i) AddObject(d, t.GetChild(i).gameObject());
}

void AddWorld(Digest& d, const Engine& engine) {
  for (auto& root : engine.roots())
    if (root->sceneId() != 0) AddObject(d, *root);
}

}  // namespace bq
