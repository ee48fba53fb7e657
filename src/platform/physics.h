#pragma once
// Rigid-body physics on Bullet: bodies, colliders, triggers, contacts, joints,
// the sphere overlap query.
//
// Units: scene units, seconds, kilograms; angles in degrees, angular velocity
// in radians per second. Gravity is (0, -9.81, 0). All state is per engine:
// the world is made on first use and belongs to the current engine.
//
// The step (once per fixed step of the frame loop, after FixedUpdate and the
// fixed-step tweens):
//  1. transform writes are pushed in: a body whose transform was moved since
//     the last step is teleported there (a dynamic one keeps its velocity, a
//     kinematic one gets none); static colliders and triggers follow their
//     transforms; changed fields of colliders and joints take effect;
//  2. MovePosition / MoveRotation targets are applied, then the world
//     advances exactly one fixedDeltaTime;
//  3. dynamic poses (and kinematic ones moved by MovePosition / MoveRotation)
//     are written back to the transforms;
//  4. the step's messages are sent: trigger exits, then trigger enters, then
//     collision enters; within each kind by the order in which the colliders
//     became active (stable across runs). The same inputs give bit-identical
//     results.
//
// Bodies and colliders. A collider moves with the nearest active Rigidbody on
// its object or its parents, and is static without one. A body's centre of
// mass is its transform's origin; its friction and bounciness are those of
// its first collider. Shapes follow the lossy scale of their transform. The
// plain fields of colliders and joints may be changed at any time: changes
// are picked up before the next step or query.
//
// Messages go to every component (enabled or not) of the objects involved: a
// collider's object, and its rigid body's object when that is another one.
// Each side is told about the other side's collider; the trigger's side (or
// the side first active) hears first. Trigger messages need a rigid body
// (dynamic or kinematic) on at least one side; contact messages a dynamic
// one. A trigger overlap is exact: it starts in the step after which the
// shapes touch or overlap and ends in the step after which they no longer do.
// A contact starts when the shapes touch and lasts while they stay within
// 0.02 of each other. An overlap that ends because a collider stops being
// active and enabled (destroyed, deactivated, switched off) sends its exit at
// once, from inside that change, while both colliders still exist; when that
// happens inside a handler of the same overlap's enter, the exit follows
// right after the enter has reached both sides. Handlers may change the world
// freely.
//
// Ownership: components belong to their objects. The world keeps its own
// Bullet objects only, and forgets a component when it stops being active
// and enabled. Pointers and references handed to a message or returned by a
// query are valid until the end of the frame.
#include <cstdint>
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

namespace bq {

class Rigidbody;

namespace detail {
class PhysicsWorld;
struct BodyRec;
struct ColliderRec;
struct JointRec;
}  // namespace detail

enum class ForceMode {
  Force,           // continuous, newtons, over this step
  Acceleration,    // continuous, ignores mass
  Impulse,         // instant change of momentum
  VelocityChange,  // instant, ignores mass
};

// Axes a body may not move or turn along (world axes); combine with |.
enum class RigidbodyConstraints : int {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
  return (static_cast<int>(set) & static_cast<int>(flag)) == static_cast<int>(flag);
}

// Friction and bounciness, each 0..1. Two touching materials combine by product.
struct PhysicMaterial {
  float friction = 0.6f;
  float bounciness = 0;
};

// ---------------------------------------------------------------------------
// A body simulated by the world. Dynamic bodies move under forces and contacts
// and write their pose back to the transform; kinematic ones follow their
// transform (or MovePosition / MoveRotation) and push dynamic ones aside.
// Bodies never fall asleep. Copying (cloning) takes the settings only.
class Rigidbody final : public Component {
 public:
  Rigidbody() = default;
  Rigidbody(const Rigidbody& o);
  ~Rigidbody() override;

  float mass() const { return mass_; }
  void SetMass(float kg);  // kept above 1e-4
  bool isKinematic() const { return isKinematic_; }
  // Switching either way stops the body (velocities zero); it keeps its pose.
  void SetIsKinematic(bool on);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool on);
  RigidbodyConstraints constraints() const { return constraints_; }
  void SetConstraints(RigidbodyConstraints c);

  // World units per second. Setting it on a kinematic body does nothing.
  Vector3 velocity() const;
  void SetVelocity(Vector3 v);
  Vector3 angularVelocity() const;
  void SetAngularVelocity(Vector3 w);

  // The body's pose; the transform's when that was moved since the last step.
  Vector3 position() const;
  Quaternion rotation() const;
  // Targets the world reaches in the next step: a kinematic body moves there
  // with the matching velocity, a dynamic one is placed there keeping its own.
  // Outside a world (inactive) they move the transform at once.
  void MovePosition(Vector3 position);
  void MoveRotation(Quaternion rotation);

  // Through the centre of mass. Kinematic bodies ignore forces.
  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);

 private:
  friend class detail::PhysicsWorld;
  void OnEnable() override;
  void OnDisable() override;
  void Changed();

  float mass_ = 1;
  bool isKinematic_ = false;
  bool useGravity_ = true;
  RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
  Vector3 velocity_, angularVelocity_;  // while the body is not in a world
  detail::PhysicsWorld* world_ = nullptr;
  detail::BodyRec* rec_ = nullptr;
};

// ---------------------------------------------------------------------------
// Colliders. Centres and sizes are in the collider object's local space.
// Switch one off with SetEnabled. Copying (cloning) takes the settings only.
class Collider : public Component {
 public:
  enum class Kind : uint8_t { Box, Sphere, Capsule, Mesh };

  // A trigger reports overlaps and never blocks anything.
  bool isTrigger = false;
  PhysicMaterial material;

  // The body this collider moves with, or none for a static collider. Valid
  // until the object hierarchy or the bodies change.
  Rigidbody* attachedRigidbody() const;
  Kind kind() const { return kind_; }

 protected:
  explicit Collider(Kind k) : kind_(k) {}
  Collider(const Collider& o);
  ~Collider() override;

 private:
  friend class detail::PhysicsWorld;
  void OnEnable() override;
  void OnDisable() override;

  Kind kind_;
  detail::PhysicsWorld* world_ = nullptr;
  detail::ColliderRec* rec_ = nullptr;
};

class BoxCollider final : public Collider {
 public:
  BoxCollider() : Collider(Kind::Box) {}
  Vector3 center;
  Vector3 size{1, 1, 1};  // full edge lengths
};

class SphereCollider final : public Collider {
 public:
  SphereCollider() : Collider(Kind::Sphere) {}
  Vector3 center;
  float radius = 0.5f;  // scaled by the largest axis of the lossy scale
};

// Upright along the local y axis; height includes both caps (a height below
// twice the radius gives a sphere).
class CapsuleCollider final : public Collider {
 public:
  CapsuleCollider() : Collider(Kind::Capsule) {}
  Vector3 center;
  float radius = 0.5f;
  float height = 2;
};

// The convex hull of a point list (local space); a unit cube around the
// origin when the list is empty. Always convex: `convex` is kept for the
// content that sets it.
class MeshCollider final : public Collider {
 public:
  MeshCollider() : Collider(Kind::Mesh) {}
  bool convex = true;
  std::vector<Vector3> points;
};

// ---------------------------------------------------------------------------
// Messages. A Collision is valid only during the call.
struct Collision {
  Collider* collider = nullptr;      // the other side's collider
  GameObject* gameObject = nullptr;  // its object
  Rigidbody* rigidbody = nullptr;    // its body, or none
  Vector3 point;                     // a contact point, world space
  Vector3 normal;                    // from the other side towards this one
  Vector3 relativeVelocity;          // this side's velocity minus the other's, before the step
};

// ---------------------------------------------------------------------------
// Joints tie their object's Rigidbody (added with the joint when there is
// none) to connectedBody, or to the world when that is none or inactive. The
// constraint is built before the next step from the fields as they are then,
// and rebuilt when they change; two bodies tied by a joint do not collide.
class Joint : public Component {
 public:
  Ref<Rigidbody> connectedBody;
  Vector3 anchor;           // this object's local space
  Vector3 connectedAnchor;  // connectedBody's local space, or world space without one
  // When set, connectedAnchor is recomputed to where the anchor is whenever
  // the joint is built, so the joint holds the bodies where they are.
  bool autoConfigureConnectedAnchor = true;
  Vector3 axis{1, 0, 0};  // this object's local space

 protected:
  Joint() = default;
  Joint(const Joint& o);
  ~Joint() override;

 private:
  friend class detail::PhysicsWorld;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  virtual bool isHinge() const = 0;

  detail::PhysicsWorld* world_ = nullptr;
  detail::JointRec* rec_ = nullptr;
};

// Degrees about the hinge axis, measured from the pose when the joint was built.
struct JointLimits {
  float min = 0;
  float max = 0;
  float bounciness = 0;
  float bounceMinVelocity = 0.2f;
  float contactDistance = 0;
};

// Turns about `axis` through `anchor`; limited only while useLimits is set.
class HingeJoint final : public Joint {
 public:
  bool useLimits = false;
  JointLimits limits;

 private:
  bool isHinge() const override { return true; }
};

// Holds the two bodies in the relative pose they had when it was built.
class FixedJoint final : public Joint {
 private:
  bool isHinge() const override { return false; }
};

// ---------------------------------------------------------------------------
namespace Physics {
inline constexpr int AllLayers = -1;
// Colliders touching or inside the sphere, in the order they became active,
// with every change since the last step taken in first (moved transforms,
// changed fields). layerMask selects objects by bit (1 << layer).
std::vector<Collider*> OverlapSphere(Vector3 center, float radius, int layerMask = AllLayers,
                                     bool includeTriggers = true);
Vector3 gravity();
}  // namespace Physics

}  // namespace bq
