#pragma once
// One walk over the current engine's scene per drawn frame, collecting what
// the renderer and the UI painter draw. Only active objects and enabled
// components count. The subtree of a root canvas is the UI painter's: the
// walk records the canvas (with its world matrix and the canvas-group alpha
// above it) and does not go further down. Pointers are valid until the end
// of the engine frame they were taken in.
#include <string>
#include <unordered_map>
#include <vector>

#include "app/render/gl_math.h"
#include "platform/math.h"

namespace bq {
class Animator;
class Canvas;
class Component;
class LineRenderer;
class ParticleSystem;
}  // namespace bq

namespace bq::gfx {

// What a component is, as far as drawing goes; cached per dynamic type.
enum class Kind {
  Other, MeshRenderer, LineRenderer, ParticleSystem, Animator, Canvas, CanvasGroup,
  RectTransform, Image, Text, Slider, Joystick
};
Kind KindOf(const Component& c);

struct MeshInstance {
  Affine world;
  Color color;
  bool castShadows = true;
  const Animator* animator = nullptr;  // the nearest one on the object or above
};

struct MeshBatch {
  std::string mesh;
  std::vector<MeshInstance> instances;
};

struct CanvasEntry {
  Canvas* canvas = nullptr;
  Affine world;     // the canvas object's world matrix
  float alpha = 1;  // canvas groups above and on the canvas object
  int order = 0;    // position in the walk
};

struct SceneSnapshot {
  std::vector<MeshBatch> batches;  // one per mesh name seen so far; empty ones stay
  std::vector<const LineRenderer*> lines;
  std::vector<const ParticleSystem*> particles;
  std::vector<CanvasEntry> canvases;
  int meshInstances = 0;

  // Refills the snapshot from the current engine, reusing its storage.
  void Walk();

 private:
  std::unordered_map<std::string, size_t> batchOf_;
};

}  // namespace bq::gfx
