#pragma once
// The floating on-screen stick. It appears where the primary pointer goes
// down, follows the drag while the pointer is held and vanishes on release.
//
// direction(): the drag from the press point divided by `radius`, x right and
// y up, length capped at 1; (0, 0) inside the dead zone, while released, and
// while the object is inactive (hidden: it then takes no input at all). The
// stick reads (0, 0) and is not drawn during a many-finger gesture (a pinch). The
// stick samples the frame's input the first time it is read in a frame (or
// in its Update), so every reader from Update on sees this frame's value in
// any order; during physics steps it keeps the previous frame's value.
//
// Units: radius in reference pixels (a 1080-wide canvas), converted to screen
// pixels by the stick's canvas scale; origin() and handle() are screen pixels.
#include <cstdint>
#include <optional>

#include "platform/math.h"
#include "platform/scene.h"

namespace bq {

class Joystick : public Component {
 public:
  float radius = 150;      // reference pixels of full deflection
  float deadZone = 0.1f;   // fraction of radius under which the stick reads (0, 0)

  Vector2 direction() const;
  // Pressed and drawn.
  bool visible() const;
  // Screen pixels of the press.
  Vector2 origin() const;
  // Screen pixels of the knob: the drag, held within the radius.
  Vector2 handle() const;
  // While set, this direction (length capped at 1, no dead zone) replaces the
  // drag; the keyboard steers through it. nullopt gives the pointer back.
  void SetExternalDirection(std::optional<Vector2> d) { external_ = d; }

  void Update() override;
  void OnDisable() override;

 private:
  void Sample() const;

  std::optional<Vector2> external_;
  // Sampled state, refreshed once per frame on first read.
  mutable bool tracking_ = false;
  mutable Vector2 origin_{};
  mutable Vector2 drag_{};  // screen pixels, held within the radius
  mutable Vector2 direction_{};
  mutable int64_t sampledFrame_ = -1;
};

}  // namespace bq
