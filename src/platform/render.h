#pragma once
// Rendering components, kept as data by the simulation and drawn by the front
// end. Meshes are named ("bead", "cube", "sphere", "disc", "quad", "capsule",
// "cylinder", "ball", "coin", "character", "ground", "bin"); the front end knows
// their shapes. Colours are linear 0..1 floats.
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

namespace bq {

struct Material {
  Color color = Color::white();
};

// Draws one mesh at its object's world pose. Switch it off with SetEnabled.
class MeshRenderer : public Component {
 public:
  InternedName mesh{"cube"};
  Material material;
  bool castShadows = true;
};

// A perspective camera looking along its object's forward (+z) axis.
class Camera : public Component {
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  Color backgroundColor = Color::FromBytes(164, 214, 236);

  // The enabled camera tagged "MainCamera" in an active object, or none; the
  // earliest woken when there are several.
  static Camera* main();
  // World point to screen pixels (y up, origin bottom left); z is the distance
  // along forward, negative behind the camera. Scale of the transform is ignored.
  Vector3 WorldToScreenPoint(Vector3 world) const;
  // Screen pixels plus a distance along forward (z) to a world point.
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  // Screen width over height (Screen::width() / Screen::height()).
  float aspect() const;

  void Awake() override;  // registers the camera for main()
};

// A polyline in world space.
class LineRenderer : public Component {
 public:
  std::vector<Vector3> positions;
  float width = 0.1f;
  Color color = Color::white();
  int positionCount() const { return static_cast<int>(positions.size()); }
  void SetPositionCount(int n) { positions.resize(static_cast<size_t>(n < 0 ? 0 : n)); }
  void SetPosition(int i, Vector3 p) {
    if (i >= 0 && i < positionCount()) positions[static_cast<size_t>(i)] = p;
  }
  void SetPositions(const std::vector<Vector3>& ps) { positions = ps; }
};

// Float parameters that drive an animation (the front end reads them).
class Animator : public Component {
 public:
  void SetFloat(const std::string& name, float value) { floats_[name] = value; }
  float GetFloat(const std::string& name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
  }

 private:
  std::unordered_map<std::string, float> floats_;
};

}  // namespace bq
