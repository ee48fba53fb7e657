/*
 * A press ties the ragdoll to `joint` with a fixed joint, hangs `joint` from the holder's point
 * with a hinge, and starts a routine that moves the hinge's anchor in physics steps. The release
 * destroys both joints and the body of `joint`, and the routine ends once it finds its hinge gone.
 * The line is redrawn after the input is handled, so it shows the ends as the press has just
 * placed them.
 */
#include "prototypes/ragdoll_swing.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/input.h"

namespace bq {

void RagdollSwing::Start() {
  if (line) line->SetPositionCount(2);
  rbs.clear();
  if (root)
    for (Rigidbody* rb : root->GetComponentsInChildren<Rigidbody>()) rbs.emplace_back(rb);
}

void RagdollSwing::Update() {
  // A press and a release in the same frame count as the press.
  if (Input::GetMouseButtonDown(0)) {
    AttachJoint();
    pressed = true;
  } else if (Input::GetMouseButtonUp(0)) {
    pressed = false;
    DestroyJoint();
  }
  RenderLine();
}

void RagdollSwing::AttachJoint() {
  if (!ropeHolder || !joint || !ragdoll) return;
  // The swing starts from rest, whatever the bodies were doing before.
  for (auto& rb : rbs)
    if (rb) rb->SetVelocity(Vector3::zero());
  joint->transform().SetRotation(Quaternion::identity());

  Vector3 h = ropeHolder->position();
  float x = ragdoll->position().x;
  // The holder stays on its side of the ragdoll, 3 units away: with the ragdoll at x 2 and the
  // holder at 9 it moves to 5. On equal x it goes to the left.
  ropeHolder->SetPosition({x + (x < h.x ? 3.0f : -3.0f), h.y, h.z});

  auto& hinge = joint->AddComponent<HingeJoint>();
  hinge.limits = JointLimits{-75, 75, 0, 0, 0};
  hinge.axis = {0, 0, 1};
  hinge.autoConfigureConnectedAnchor = false;
  auto& fixed = ragdoll->gameObject().AddComponent<FixedJoint>();
  // Moved before the anchor is taken, since the anchor is measured from this position.
  joint->transform().SetPosition(ragdoll->position());
  fixed.connectedBody = joint->GetComponent<Rigidbody>();
  Vector3 holder = ropeHolder->position();
  // A world offset; the rotation was reset above so that world axes and the object's own axes
  // agree.
  hinge.anchor = holder - joint->transform().position();
  hinge.connectedAnchor = {holder.x, holder.y, 0};
  StartRoutine(PullRope());
}

Routine RagdollSwing::PullRope() {
  Ref<HingeJoint> hinge = joint ? joint->GetComponent<HingeJoint>() : nullptr;
  if (!hinge) co_return;
  const float startHeight = hinge->anchor.y;
  constexpr float kHeight = 5, kDuration = 1;
  float time = 0;
  do {
    // A release removes the hinge under a running pull: end instead of touching it.
    if (!hinge) co_return;
    time += Time::fixedDeltaTime();
    Vector3 a = hinge->anchor;
    // From a start height of 3, half a second gives 3 + 2 * 0.5 = 4. The cap stops the last step
    // from passing 5.
    hinge->anchor = {a.x, startHeight + (kHeight - startHeight) * std::min(1.0f, time / kDuration), a.z};
    co_await WaitForFixedUpdate();
  } while (time < kDuration);
}

void RagdollSwing::DestroyJoint() {
  if (joint) Destroy(joint->GetComponent<HingeJoint>());
  if (ragdoll) Destroy(ragdoll->gameObject().GetComponent<FixedJoint>());
  if (joint) Destroy(joint->GetComponent<Rigidbody>());
}

void RagdollSwing::RenderLine() {
  if (!ropeHolder || !joint) return;
  points[0] = ropeHolder->position();
  points[1] = joint->transform().position();
  if (line) line->SetPositions({points[0], points[1]});
}

}  // namespace bq
