#pragma once
// Tries a rope swing: while the pointer is held, the ragdoll hangs from a rope
// whose fixed end jumps beside it and which shortens or lengthens towards a
// height of 5 over one second.
#include <array>
#include <vector>

#include "platform/behaviour.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace bq {

class RagdollSwing : public Behaviour {
 public:
  Ref<Transform> ropeHolder;        // the rope's fixed end
  Ref<GameObject> joint;            // the rope's free end: gets the hinge, the ragdoll is fixed to it
  Ref<Transform> ragdoll;           // the part that hangs on the rope
  Ref<LineRenderer> line;           // draws the rope
  std::array<Vector3, 2> points{};  // the rope's ends, world space
  bool pressed = false;
  std::vector<Ref<Rigidbody>> rbs;  // the ragdoll's bodies, taken before the first frame
  Ref<GameObject> root;             // the ragdoll's root

  void Start() override;
  void Update() override;

 private:
  void AttachJoint();
  void DestroyJoint();
  void RenderLine();
  Routine PullRope();
};

}  // namespace bq
