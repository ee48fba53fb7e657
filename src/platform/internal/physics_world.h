#pragma once
// Internal to the engine: the Bullet world behind physics.h. Game code includes physics.h only.
//
// Records mirror the components: one per active Rigidbody, Collider and Joint, each with a serial
// (the order of activation) that orders every pass and every message. A body is a btRigidBody with
// a compound shape made of its solid colliders; static colliders and all triggers are collision
// objects of their own. Bullet state is rebuilt from the components lazily, in Sync(), which the
// step and the queries run first.
#include "platform/internal/guard.h"
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "platform/engine.h"
#include "platform/physics.h"

namespace bq::detail {

// What a collider's shape is built from; a change rebuilds it.
struct ShapeKey {
  Collider::Kind kind = Collider::Kind::Box;
  Vector3 center;
  Vector3 dims;   // box size, or (radius, height, 0)
  Vector3 scale;  // lossy scale of the collider's object
  std::vector<Vector3> points;
  bool operator==(const ShapeKey&) const = default;
};

struct BodyRec;

struct ColliderRec {
  Collider* comp = nullptr;
  uint64_t serial = 0;
  // As built:
  bool built = false;
  BodyRec* owner = nullptr;
  bool trigger = false;
  ShapeKey key;
  PhysicMaterial material;
  Vector3 relPos;  // pose in the owner's frame
  Quaternion relRot;
  Vector3 worldPos;  // pose of an own object without owner
  Quaternion worldRot;
  int layerGroup = 0;                         // broadphase group the own object was added with
  uint64_t chain = 0;                         // the ancestors when the owner was last looked up
  uint64_t bodiesEpoch = 0;                   // ... and the set of bodies then
  std::unique_ptr<btCollisionShape> shape;    // own object's shape
  std::unique_ptr<btCollisionObject> object;  // static or trigger; none for a body's solid part
};

struct BodyRec {
  Rigidbody* comp = nullptr;
  uint64_t serial = 0;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::vector<std::unique_ptr<btCollisionShape>> childShapes;
  std::vector<ColliderRec*> solids;    // compound children, by serial
  std::vector<ColliderRec*> triggers;  // triggers carried along, by serial
  bool structureDirty = true;
  bool stop = false;       // zero the velocities at the next rebuild
  bool kinematic = false;  // as built
  // The transform's world pose at the last push or write-back: a difference is a teleport.
  Vector3 seenPos;
  Quaternion seenRot;
  btTransform written = btTransform::getIdentity();  // body pose last written back
  bool hasMovePos = false, hasMoveRot = false, moved = false;
  Vector3 movePos;
  Quaternion moveRot;
  btVector3 preVelocity{0, 0, 0};
};

struct JointSnapshot {
  Vector3 anchor, connectedAnchor, axis;
  bool autoConfigure = true;
  bool useLimits = false;
  float min = 0, max = 0;
  bool operator==(const JointSnapshot&) const = default;
};

struct JointRec {
  Joint* comp = nullptr;
  uint64_t serial = 0;
  std::unique_ptr<btTypedConstraint> constraint;
  BodyRec* a = nullptr;
  BodyRec* b = nullptr;
  JointSnapshot built;
};

// A trigger overlap that is current. `a` is the trigger (the lower serial when both are).
struct TriggerPair {
  Ref<Collider> a, b;
  bool delivered = false;   // its enter has been sent (or is being sent)
  bool delivering = false;  // its enter is being sent now
  bool exitOwed = false;    // it ended while its enter was being sent: exit right after
  bool alive = true;        // still current
};

class PhysicsWorld final : public EngineSystem {
 public:
  // The current engine's world, made and plugged into the frame loop on first use.
  static PhysicsWorld& Get();
  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void BeforePhysicsStep() override;
  void PhysicsStep(double dt) override;
  void AfterPhysicsStep() override;

  void Add(Rigidbody& rb);
  void Remove(Rigidbody& rb);
  void Add(Collider& c);
  // With notify, current trigger overlaps of the collider send their exits before this returns.
  void Remove(Collider& c, bool notify);
  void Add(Joint& j);
  void Remove(Joint& j);
  void BodyChanged(BodyRec& b);

  // The body, built; none while it has no Bullet body.
  btRigidBody* LiveBody(BodyRec& b);
  // Teleports the body when its transform was moved since the last push or write-back.
  void SyncBodyPose(BodyRec& b);
  // The collider of a Bullet object (a child index for a body's compound), or none.
  ColliderRec* RecOf(const btCollisionObject* o, int childIndex) const;
  std::vector<Collider*> OverlapSphere(Vector3 center, float radius, int layerMask, bool includeTriggers);

  btDiscreteDynamicsWorld& bullet() { return world_; }

 private:
  class Dispatcher : public btCollisionDispatcher {
   public:
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
  };
  struct Event;

  void Sync();
  void SyncCollider(ColliderRec& c);
  void SyncJoint(JointRec& j);
  void RebuildBody(BodyRec& b);
  void RebuildOwnObject(ColliderRec& c, BodyRec* owner);
  void DropOwnObject(ColliderRec& c);
  void LeaveOwner(ColliderRec& c);
  void PlaceTriggers(BodyRec& b);
  void DetachJoints(BodyRec& b);
  void TearDown(JointRec& j);
  BodyRec* OwnerOf(const Collider& c) const;
  ColliderRec* FindCollider(uint64_t serial) const;
  const btCollisionObject* ObjectOf(const ColliderRec& c) const;
  void DetectTriggers(std::vector<Event>& events);
  void DetectContacts(std::vector<Event>& events);
  void Dispatch(std::vector<Event>& events);
  void SendTrigger(bool enter, Collider& a, GameObject* const (&ta)[2], Collider& b,
                   GameObject* const (&tb)[2]);

  btDefaultCollisionConfiguration config_;
  Dispatcher dispatcher_{&config_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};

  ShapeKey scratch_;  // reused by SyncCollider
  uint64_t nextSerial_ = 1;
  uint64_t bodiesEpoch_ = 1;  // changes whenever a body comes or goes
  bool dirty_ = false;
  bool syncing_ = false;
  std::vector<std::unique_ptr<BodyRec>> bodies_;         // by serial
  std::vector<std::unique_ptr<ColliderRec>> colliders_;  // by serial
  std::vector<std::unique_ptr<JointRec>> joints_;        // by serial
  std::map<std::pair<uint64_t, uint64_t>, std::shared_ptr<TriggerPair>> triggerPairs_;
  std::set<std::pair<uint64_t, uint64_t>> contacts_;  // touching collider pairs after the last step
};

}  // namespace bq::detail
