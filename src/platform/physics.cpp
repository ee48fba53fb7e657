/*
 * Connects the physics components to the PhysicsWorld that simulates them. OnEnable registers a
 * component, and OnDisable or the destructor takes it out; in between, world_ and rec_ link it to
 * its record there. Rigidbody setters store the setting first and then notify the world through
 * Changed. Velocities, poses and forces go to the live Bullet body when there is one, and
 * otherwise to the stored velocities or the transform.
 */
#include "platform/physics.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/internal/physics_world.h"

namespace bq {

namespace {
btVector3 Bt(Vector3 v) { return {v.x, v.y, v.z}; }
Vector3 Bq(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
}  // namespace

// ---------------------------------------------------------------------------
// Rigidbody

Rigidbody::Rigidbody(const Rigidbody& o)
    : Component(o),
      mass_(o.mass_),
      isKinematic_(o.isKinematic_),
      useGravity_(o.useGravity_),
      constraints_(o.constraints_) {}

// A body destroyed while still registered must leave the world here, or the world would keep a
// pointer to a dead component.
Rigidbody::~Rigidbody() {
  if (world_) world_->Remove(*this);
}

// Joins the current engine's world. Removal goes through world_ instead, so it reaches the world
// that was joined even if another engine is current by then.
void Rigidbody::OnEnable() { detail::PhysicsWorld::Get().Add(*this); }

void Rigidbody::OnDisable() {
  if (world_) world_->Remove(*this);
}

// Without a record there is no one to notify, and the new setting just stays in its field.
void Rigidbody::Changed() {
  if (rec_) world_->BodyChanged(*rec_);
}

void Rigidbody::SetMass(float kg) {
  assert(kg > 0 && "Rigidbody mass must be positive");
  // With asserts compiled out, this clamp keeps zero or negative masses away from the division in
  // AddForce.
  mass_ = std::max(kg, 1e-4f);
  Changed();
}

void Rigidbody::SetIsKinematic(bool on) {
  if (on == isKinematic_) return;
  isKinematic_ = on;
  velocity_ = angularVelocity_ = Vector3::zero();
  // Zeroing the fields does not reach a live body, whose velocity Bullet holds, so the record is
  // flagged before Changed passes it on.
  if (rec_) rec_->stop = true;
  Changed();
}

void Rigidbody::SetUseGravity(bool on) {
  if (on == useGravity_) return;
  useGravity_ = on;
  Changed();
}

void Rigidbody::SetConstraints(RigidbodyConstraints c) {
  if (c == constraints_) return;
  constraints_ = c;
  Changed();
}

Vector3 Rigidbody::velocity() const {
  if (btRigidBody* b = rec_ ? world_->LiveBody(*rec_) : nullptr) return Bq(b->getLinearVelocity());
  return velocity_;
}

void Rigidbody::SetVelocity(Vector3 v) {
  if (isKinematic_) return;
  if (btRigidBody* b = rec_ ? world_->LiveBody(*rec_) : nullptr) {
    // The linear factor scales each axis, and setLinearVelocity does not apply it itself: with
    // factor (1, 0, 1), a velocity of (3, 2, 0) becomes (3, 0, 0).
    b->setLinearVelocity(Bt(v) * b->getLinearFactor());
  } else {
    velocity_ = v;
  }
}

Vector3 Rigidbody::angularVelocity() const {
  if (btRigidBody* b = rec_ ? world_->LiveBody(*rec_) : nullptr) return Bq(b->getAngularVelocity());
  return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vector3 w) {
  if (isKinematic_) return;
  if (btRigidBody* b = rec_ ? world_->LiveBody(*rec_) : nullptr) {
    b->setAngularVelocity(Bt(w) * b->getAngularFactor());
  } else {
    angularVelocity_ = w;
  }
}

Vector3 Rigidbody::position() const {
  if (btRigidBody* b = rec_ ? world_->LiveBody(*rec_) : nullptr) {
    // Must come before the read, so that a transform moved since the last step shows in the
    // result.
    world_->SyncBodyPose(*rec_);
    return Bq(b->getWorldTransform().getOrigin());
  }
  return transform().position();
}

Quaternion Rigidbody::rotation() const {
  if (btRigidBody* b = rec_ ? world_->LiveBody(*rec_) : nullptr) {
    world_->SyncBodyPose(*rec_);
    btQuaternion q = b->getWorldTransform().getRotation();
    // Bullet derives this quaternion from a matrix, which does not record a sign: it may return
    // (0, 0, 0, -1) where the transform holds (0, 0, 0, 1).
    Quaternion r{q.x(), q.y(), q.z(), q.w()};
    // Same rotation, same sign as the transform, so that blends from it take the short way.
    if (Quaternion::Dot(r, transform().rotation()) < 0) r = {-r.x, -r.y, -r.z, -r.w};
    return r;
  }
  return transform().rotation();
}

void Rigidbody::MovePosition(Vector3 p) {
  if (!rec_) {
    transform().SetPosition(p);
    return;
  }
  // Only the latest target is kept: a second call before the step replaces the first. Position and
  // rotation have separate flags, so either can be set alone.
  rec_->hasMovePos = true;
  rec_->movePos = p;
}

void Rigidbody::MoveRotation(Quaternion q) {
  if (!rec_) {
    transform().SetRotation(q);
    return;
  }
  rec_->hasMoveRot = true;
  rec_->moveRot = q;
}

// With no live body, an impulse of 6 on a mass of 2 adds 3 to the stored velocity, while a
// velocity change of 6 adds the full 6.
void Rigidbody::AddForce(Vector3 f, ForceMode mode) {
  if (isKinematic_) return;
  btRigidBody* b = rec_ ? world_->LiveBody(*rec_) : nullptr;
  if (!b) {
    // Outside a world only the instant modes mean anything.
    if (mode == ForceMode::Impulse) velocity_ += f / mass_;
    if (mode == ForceMode::VelocityChange) velocity_ += f;
    return;
  }
  switch (mode) {
    case ForceMode::Force:
      b->applyCentralForce(Bt(f));
      break;
    case ForceMode::Acceleration:
      // Bullet divides by the mass again, so an acceleration of 4 on a mass of 2 goes in as force
      // 8 and comes out as 4.
      b->applyCentralForce(Bt(f * mass_));
      break;
    case ForceMode::Impulse:
      b->applyCentralImpulse(Bt(f));
      break;
    case ForceMode::VelocityChange:
      b->applyCentralImpulse(Bt(f * mass_));
      break;
  }
}

void Rigidbody::AddTorque(Vector3 t, ForceMode mode) {
  if (isKinematic_) return;
  btRigidBody* b = rec_ ? world_->LiveBody(*rec_) : nullptr;
  if (!b) {
    // The other modes are dropped here; a torque impulse would need the body's inertia, which this
    // class does not hold.
    if (mode == ForceMode::VelocityChange) angularVelocity_ += t;
    return;
  }
  switch (mode) {
    case ForceMode::Force:
      b->applyTorque(Bt(t));
      break;
    case ForceMode::Impulse:
      b->applyTorqueImpulse(Bt(t));
      break;
    case ForceMode::Acceleration:
      // Changes the velocity directly, bypassing inertia, so one fixed step's share is added per
      // call: 10 with a step of 0.02 adds 0.2. The angular factor is applied by hand because
      // setAngularVelocity ignores it.
      b->setAngularVelocity(b->getAngularVelocity() + Bt(t) * b->getAngularFactor() * Time::fixedDeltaTime());
      break;
    case ForceMode::VelocityChange:
      b->setAngularVelocity(b->getAngularVelocity() + Bt(t) * b->getAngularFactor());
      break;
  }
}

// ---------------------------------------------------------------------------
// Colliders

Collider::Collider(const Collider& o)
    : Component(o), isTrigger(o.isTrigger), material(o.material), kind_(o.kind_) {}

// The derived collider is already destroyed at this point, so removal may not read its center,
// size or points.
Collider::~Collider() {
  if (world_) world_->Remove(*this, false);
}

void Collider::OnEnable() { detail::PhysicsWorld::Get().Add(*this); }

void Collider::OnDisable() {
  if (world_) world_->Remove(*this, true);
}

// Null both while the collider is unregistered and when its record has no owning body, as for a
// static collider.
Rigidbody* Collider::attachedRigidbody() const { return rec_ && rec_->owner ? rec_->owner->comp : nullptr; }

// ---------------------------------------------------------------------------
// Joints

Joint::Joint(const Joint& o)
    : Component(o),
      connectedBody(o.connectedBody),
      anchor(o.anchor),
      connectedAnchor(o.connectedAnchor),
      autoConfigureConnectedAnchor(o.autoConfigureConnectedAnchor),
      axis(o.axis) {}

// Removal must not call isHinge from here: the derived joint is gone, and the function is pure
// virtual at this level.
Joint::~Joint() {
  if (world_) world_->Remove(*this);
}

void Joint::Awake() {
  // An existing body keeps its settings; an added one starts with the defaults, mass 1 and gravity
  // on.
  if (!gameObject().GetComponent<Rigidbody>()) gameObject().AddComponent<Rigidbody>();
}

void Joint::OnEnable() { detail::PhysicsWorld::Get().Add(*this); }

void Joint::OnDisable() {
  if (world_) world_->Remove(*this);
}

// ---------------------------------------------------------------------------

std::vector<Collider*> Physics::OverlapSphere(Vector3 center, float radius, int layerMask,
                                              bool includeTriggers) {
  return detail::PhysicsWorld::Get().OverlapSphere(center, radius, layerMask, includeTriggers);
}

// ParticleSystem has its own constant for the same 9.81, so a change here does not reach
// particles.
Vector3 Physics::gravity() { return {0, -9.81f, 0}; }

}  // namespace bq
