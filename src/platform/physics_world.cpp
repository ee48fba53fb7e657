/*
 * Mirrors the scene's bodies, colliders and joints into one Bullet world per engine, steps it and
 * turns the result into transforms and messages. Registration only creates records and marks the
 * world dirty; Sync later builds or updates the Bullet objects from component fields and
 * transforms, before each step and each sphere query. A frame's fixed step runs BeforePhysicsStep,
 * PhysicsStep and AfterPhysicsStep in that order: sync in, advance, write back, detect, dispatch.
 * Serials handed out at registration order the records and key the remembered trigger pairs and
 * contacts, so message order never depends on addresses.
 */
#include "platform/internal/physics_world.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "platform/internal/guarded.h"
#include "platform/log.h"

namespace bq::detail {

namespace {

// Broadphase groups. Masks keep out the pairs nothing needs: static with
// static, kinematic with static, triggers with nothing moving.
enum : int {
  kDynamic = 1,
  kKinematic = 2,
  kStatic = 4,
  kTriggerBody = 8,     // a trigger carried by a body
  kTriggerStatic = 16,  // a trigger without a body
  kQuery = 32,
};
// Bullet wants both sides of a pair to accept each other, so the masks must stay symmetric:
// kStatic lists kTriggerBody and kTriggerBody lists kStatic. A group added on one side only would
// silently produce no pairs. The groups stored in the world all accept kQuery, which lets
// OverlapSphere reach them.
int MaskOf(int group) {
  switch (group) {
    case kDynamic:
      return kDynamic | kKinematic | kStatic | kTriggerBody | kTriggerStatic | kQuery;
    case kKinematic:
      return kDynamic | kTriggerBody | kTriggerStatic | kQuery;
    case kStatic:
      return kDynamic | kTriggerBody | kQuery;
    case kTriggerBody:
      return kDynamic | kKinematic | kStatic | kTriggerBody | kTriggerStatic | kQuery;
    case kTriggerStatic:
      return kDynamic | kKinematic | kTriggerBody | kQuery;
    default:
      return 0;
  }
}

// User indexes of our Bullet objects; the user pointer is the record.
constexpr int kColliderTag = 1;
constexpr int kBodyTag = 2;

constexpr float kGravity = -9.81f;
// Bullet's contact breaking threshold: a touching pair counts as touching until this far apart.
constexpr float kContactHold = 0.02f;
constexpr float kAngularDamping = 0.05f;

btVector3 Bt(Vector3 v) { return {v.x, v.y, v.z}; }
btQuaternion Bt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
Vector3 Bq(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
Quaternion Bq(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
// Takes the position first, while btTransform takes the rotation first.
btTransform Pose(Vector3 p, Quaternion q) { return btTransform(Bt(q), Bt(p)); }

Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// Gathers what decides a collider's shape and centre. SyncCollider compares this key with the
// stored one, so a new shape field must be copied here or changing it will not rebuild anything.
// The points are cleared first, since the key is reused and may still hold another mesh's list.
void KeyOf(const Collider& c, ShapeKey& k) {
  k.kind = c.kind();
  k.scale = c.transform().lossyScale();
  k.points.clear();
  switch (c.kind()) {
    case Collider::Kind::Box: {
      auto& b = static_cast<const BoxCollider&>(c);
      k.center = b.center;
      k.dims = b.size;
      break;
    }
    case Collider::Kind::Sphere: {
      auto& s = static_cast<const SphereCollider&>(c);
      k.center = s.center;
      k.dims = {s.radius, 0, 0};
      break;
    }
    case Collider::Kind::Capsule: {
      auto& s = static_cast<const CapsuleCollider&>(c);
      k.center = s.center;
      k.dims = {s.radius, s.height, 0};
      break;
    }
    case Collider::Kind::Mesh: {
      auto& m = static_cast<const MeshCollider&>(c);
      k.center = {};
      k.dims = {};
      k.points.assign(m.points.begin(), m.points.end());
      break;
    }
  }
}

// Builds a shape with the lossy scale baked in, because Bullet poses carry no scale. The centre is
// left out: it goes into the pose instead. Sizes are clamped to at least kMin so that a zero size
// or scale still gives a usable primitive.
std::unique_ptr<btCollisionShape> MakeShape(const ShapeKey& k) {
  constexpr float kMin = 1e-4f;
  Vector3 s = Abs(k.scale);
  switch (k.kind) {
    case Collider::Kind::Box: {
      Vector3 half = Vector3::Scale(Abs(k.dims), s) * 0.5f;
      half = {std::max(half.x, kMin), std::max(half.y, kMin), std::max(half.z, kMin)};
      auto box = std::make_unique<btBoxShape>(Bt(half));
      // The margin lies inside a box; keep it inside thin ones too.
      float smallest = std::min({half.x, half.y, half.z});
      // Half extents of 0.5 give a margin of 0.04; a plate with a half thickness of 0.01 gets
      // 0.005.
      box->setMargin(std::min(0.04f, smallest * 0.5f));
      return box;
    }
    case Collider::Kind::Sphere: {
      // A sphere cannot be stretched, so the largest axis wins: radius 0.5 under scale (1, 2, 3)
      // becomes 1.5.
      float r = std::fabs(k.dims.x) * std::max({s.x, s.y, s.z});
      return std::make_unique<btSphereShape>(std::max(r, kMin));
    }
    case Collider::Kind::Capsule: {
      float r = std::max(std::fabs(k.dims.x) * std::max(s.x, s.z), kMin);
      // Bullet wants the length between the cap centres, while our height includes the caps.
      // Radius 0.5 and height 2 give a cylinder of 1; height 0.8 gives -0.2 and so falls back to a
      // sphere.
      float cylinder = std::fabs(k.dims.y) * s.y - 2 * r;
      if (cylinder <= 0) return std::make_unique<btSphereShape>(r);
      return std::make_unique<btCapsuleShape>(r, cylinder);
    }
    case Collider::Kind::Mesh: {
      static const Vector3 kCube[8] = {{-.5f, -.5f, -.5f}, {.5f, -.5f, -.5f}, {-.5f, .5f, -.5f},
                                       {.5f, .5f, -.5f},   {-.5f, -.5f, .5f}, {.5f, -.5f, .5f},
                                       {-.5f, .5f, .5f},   {.5f, .5f, .5f}};
      auto hull = std::make_unique<btConvexHullShape>();
      Vector3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
      auto add = [&](Vector3 p) {
        // The signed scale is used here, unlike for the other kinds, so a negative scale mirrors
        // the hull.
        p = Vector3::Scale(p, k.scale);
        for (int i = 0; i < 3; ++i) {
          lo[i] = std::min(lo[i], p[i]);
          hi[i] = std::max(hi[i], p[i]);
        }
        // Passing false puts off the bounds update, which recalcLocalAabb then does once for all
        // points.
        hull->addPoint(Bt(p), false);
      };
      if (k.points.empty()) {
        for (Vector3 p : kCube) add(p);
      } else {
        for (Vector3 p : k.points) add(p);
      }
      hull->recalcLocalAabb();
      // A hull's margin lies outside its points: keep it small against the smallest extent.
      float extent = std::min({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
      // An extent of 1 is capped at 0.04, an extent of 0.1 gives 0.01, and a flat point list with
      // extent 0 still gets 0.001.
      hull->setMargin(std::clamp(extent * 0.1f, 0.001f, 0.04f));
      return hull;
    }
  }
  return std::make_unique<btSphereShape>(kMin);
}

// The collider's pose in its body's frame, from local poses only, so that it
// does not drift while the body moves.
void RelativePose(const Collider& c, const BodyRec& owner, Vector3 center, Vector3& pos, Quaternion& rot) {
  // Climbs from the collider to the body, applying each local scale, rotation and position on the
  // way. The body's own scale comes last, as its Bullet pose holds only position and rotation. A
  // centre of (0, 1, 0) on a child at (1, 0, 0) with scale 2 becomes (1, 2, 0), and (3, 6, 0)
  // under a body of scale 3. On the body's own object the loop does not run and only that last
  // scale applies.
  const Transform* body = &owner.comp->transform();
  Vector3 p = center;
  Quaternion q;
  for (const Transform* t = &c.transform(); t && t != body; t = t->parent()) {
    p = t->localRotation() * Vector3::Scale(t->localScale(), p) + t->localPosition();
    q = t->localRotation() * q;
  }
  pos = Vector3::Scale(body->lossyScale(), p);
  rot = q;
}

// Keeps the list sorted by serial and free of duplicates. For a body's solids this order is also
// the child order of its compound, which RecOf relies on, and it decides whose material the body
// takes.
template <class Vec, class Rec>
void InsertBySerial(Vec& v, Rec* r) {
  auto it = std::lower_bound(v.begin(), v.end(), r, [](auto* a, auto* b) { return a->serial < b->serial; });
  if (it == v.end() || *it != r) v.insert(it, r);
}

// Removes a plain pointer and does nothing when it is absent; LeaveOwner relies on that for the
// triggers list.
template <class Vec, class Rec>
void Erase(Vec& v, Rec* r) {
  v.erase(std::remove(v.begin(), v.end(), r), v.end());
}

// Destroys the record as well, so r dangles afterwards: clear every pointer to it before calling
// this.
template <class Vec, class Rec>
void EraseOwned(Vec& v, Rec* r) {
  v.erase(std::remove_if(v.begin(), v.end(), [r](auto& p) { return p.get() == r; }), v.end());
}

// Counts the ancestors, 0 for a root object; AfterPhysicsStep sorts by it.
int Depth(const Transform& t) {
  int d = 0;
  for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
  return d;
}

using detail::Guarded;

// Fills in who hears a collider's messages: its own object first, then its body's object when that
// is a different one, else null.
void Targets(const Collider& c, GameObject* (&out)[2]) {
  out[0] = &c.gameObject();
  Rigidbody* rb = c.attachedRigidbody();
  out[1] = rb && &rb->gameObject() != out[0] ? &rb->gameObject() : nullptr;
}

// Ties the world to the engine's list of systems. The destructor's body runs before the members
// are destroyed, so the engine has dropped the world before it goes away.
struct PhysicsHolder {
  PhysicsWorld world;
  Engine* engine;
  explicit PhysicsHolder(Engine& e) : engine(&e) { e.AddSystem(&world); }
  ~PhysicsHolder() { engine->RemoveSystem(&world); }
};

// Collider pairs within maxDistance (touching or overlapping by default), from one Bullet query.
struct HitCollector : btCollisionWorld::ContactResultCallback {
  const PhysicsWorld* world;
  float maxDistance = 0;
  std::vector<std::pair<ColliderRec*, ColliderRec*>> hits;
  explicit HitCollector(const PhysicsWorld* w, float within = 0) : world(w), maxDistance(within) {
    m_closestDistanceThreshold = within;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    // Bullet may report points that are still apart, so the distance is checked again here. One
    // pair can be added several times, once per contact point; callers must cope with repeats.
    if (cp.getDistance() > maxDistance) return 0;
    ColliderRec* a = world->RecOf(w0->getCollisionObject(), i0);
    ColliderRec* b = world->RecOf(w1->getCollisionObject(), i1);
    if (a && b && a != b) hits.emplace_back(a, b);
    return 0;
  }
};

}  // namespace

// A message found by the detection and sent later by Dispatch. Trigger events share their
// TriggerPair with triggerPairs_, so that Remove can flag a pair whose event is still queued.
// Contacts hold Refs, which are checked before use because an earlier handler may have destroyed a
// collider.
struct PhysicsWorld::Event {
  enum Kind { Exit, Enter, Contact } kind;
  std::shared_ptr<TriggerPair> pair;  // Exit, Enter
  Ref<Collider> a, b;                 // Contact, a the lower serial
  Vector3 point, normal;              // normal from b towards a
  Vector3 velocityA, velocityB;
};

PhysicsWorld& PhysicsWorld::Get() {
  Engine& e = Engine::current();
  return e.Store<PhysicsHolder>().world;
}

PhysicsWorld::PhysicsWorld() {
  world_.setGravity(btVector3(0, kGravity, 0));
  // Bodies never sleep and are updated every step; static objects and triggers are
  // left asleep and have their bounds updated when they move.
  world_.setForceUpdateAllAabbs(false);
}

// Constraints go first because they refer to the bodies. The components may outlive the world, so
// their back pointers are cleared before the records are freed.
PhysicsWorld::~PhysicsWorld() {
  for (auto& j : joints_) {
    TearDown(*j);
    j->comp->world_ = nullptr;
    j->comp->rec_ = nullptr;
  }
  for (auto& c : colliders_) {
    DropOwnObject(*c);
    c->comp->world_ = nullptr;
    c->comp->rec_ = nullptr;
  }
  for (auto& b : bodies_) {
    if (b->body) world_.removeRigidBody(b->body.get());
    b->comp->world_ = nullptr;
    b->comp->rec_ = nullptr;
  }
  joints_.clear();
  colliders_.clear();
  bodies_.clear();
}

// Refused pairs get no manifold, which is why DetectContacts meets no triggers among the
// manifolds. The contactPairTest calls in DetectTriggers do not ask this filter and so still work
// on them.
bool PhysicsWorld::Dispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
  // Triggers are tested exactly after the step; the solver never needs them.
  if ((a->getCollisionFlags() | b->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE)
    return false;
  return btCollisionDispatcher::needsCollision(a, b);
}

// ---------------------------------------------------------------------------
// Registration

void PhysicsWorld::Add(Rigidbody& rb) {
  assert(!rb.rec_ && "Rigidbody registered twice");
  auto rec = std::make_unique<BodyRec>();
  rec->comp = &rb;
  rec->serial = nextSerial_++;
  rb.rec_ = rec.get();
  rb.world_ = this;
  bodies_.push_back(std::move(rec));
  // A new epoch makes every collider look up its owner again at the next sync, so colliders
  // already on or below this object join the body.
  ++bodiesEpoch_;
  dirty_ = true;
}

// Takes the body out of the world at once, but leaves its colliders registered. The joints are
// torn down before the Bullet body is removed, since their constraints refer to it.
void PhysicsWorld::Remove(Rigidbody& rb) {
  BodyRec* b = rb.rec_;
  if (!b) return;
  if (b->body) {
    DetachJoints(*b);
    world_.removeRigidBody(b->body.get());
  }
  // Its colliders become static (or move to a body further up) at the next sync.
  for (auto* list : {&b->solids, &b->triggers}) {
    for (ColliderRec* c : *list) {
      // The record is freed below, so no collider may keep pointing at it. Clearing built forces
      // SyncCollider down its rebuild path, where LeaveOwner then finds no owner to touch.
      c->owner = nullptr;
      c->built = false;
    }
  }
  rb.rec_ = nullptr;
  rb.world_ = nullptr;
  // RebuildBody starts a new Bullet body from these fields, so a body that is registered again
  // starts at rest unless a velocity is set in between.
  rb.velocity_ = rb.angularVelocity_ = Vector3::zero();
  EraseOwned(bodies_, b);
  ++bodiesEpoch_;
  dirty_ = true;
}

// Only marks the body: several changes before the next Sync cost one rebuild. When SyncCollider
// calls this, the rebuild follows in the same Sync, as bodies come after colliders.
void PhysicsWorld::BodyChanged(BodyRec& b) {
  b.structureDirty = true;
  dirty_ = true;
}

void PhysicsWorld::Add(Collider& c) {
  assert(!c.rec_ && "Collider registered twice");
  auto rec = std::make_unique<ColliderRec>();
  rec->comp = &c;
  rec->serial = nextSerial_++;
  c.rec_ = rec.get();
  c.world_ = this;
  // Serials only grow and records are appended, so colliders_ stays sorted by serial; the binary
  // search in FindCollider depends on it.
  colliders_.push_back(std::move(rec));
  dirty_ = true;
}

// Takes the collider out of its body and the world, forgets its pairs and, when notify is set,
// sends the trigger exits it still owes. Messages wait until all bookkeeping is done, because
// handlers may add or remove colliders themselves. Ended contacts are dropped without a message.
void PhysicsWorld::Remove(Collider& k, bool notify) {
  ColliderRec* c = k.rec_;
  if (!c) return;
  GameObject* self[2];
  // Taken now, while the collider still has its record and its owner.
  Targets(k, self);
  LeaveOwner(*c);
  DropOwnObject(*c);
  std::vector<std::shared_ptr<TriggerPair>> ended;
  for (auto it = triggerPairs_.begin(); it != triggerPairs_.end();) {
    if (it->first.first == c->serial || it->first.second == c->serial) {
      TriggerPair& p = *it->second;
      p.alive = false;
      // There are three cases. While the enter is being sent, Dispatch is left to send the exit
      // after it; if the enter has been delivered, the exit goes out below; if the enter is still
      // queued, neither is sent, because Dispatch skips a pair that is not alive.
      if (p.delivering)
        p.exitOwed = true;
      else if (p.delivered)
        ended.push_back(it->second);
      it = triggerPairs_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = contacts_.begin(); it != contacts_.end();)
    it = it->first == c->serial || it->second == c->serial ? contacts_.erase(it) : std::next(it);
  k.rec_ = nullptr;
  k.world_ = nullptr;
  EraseOwned(colliders_, c);
  dirty_ = true;
  if (!notify) return;
  // The world is consistent again: handlers may do anything from here on.
  for (auto& p : ended) {
    // Looked up afresh for each pair, since the handlers of an earlier exit may have destroyed
    // either collider.
    Collider* a = p->a.get();
    Collider* b = p->b.get();
    if (!a || !b) continue;
    GameObject* other[2];
    Targets(a == &k ? *b : *a, other);
    // Side a hears first whichever of the two is leaving, as it does for an enter.
    if (a == &k)
      SendTrigger(false, *a, self, *b, other);
    else
      SendTrigger(false, *a, other, *b, self);
  }
}

void PhysicsWorld::Add(Joint& j) {
  assert(!j.rec_ && "Joint registered twice");
  auto rec = std::make_unique<JointRec>();
  rec->comp = &j;
  rec->serial = nextSerial_++;
  j.rec_ = rec.get();
  j.world_ = this;
  joints_.push_back(std::move(rec));
  dirty_ = true;
}

// Needs no sync: TearDown takes the constraint out of the world at once.
void PhysicsWorld::Remove(Joint& j) {
  JointRec* r = j.rec_;
  if (!r) return;
  TearDown(*r);
  j.rec_ = nullptr;
  j.world_ = nullptr;
  EraseOwned(joints_, r);
}

// Gives the Bullet body with pending changes applied, or null when it has not been built. During a
// Sync it returns the body as it is, so the sync is not entered again.
btRigidBody* PhysicsWorld::LiveBody(BodyRec& b) {
  if (dirty_ && !syncing_) Sync();
  return b.body.get();
}

// ---------------------------------------------------------------------------
// Sync: components and transforms into Bullet

void PhysicsWorld::Sync() {
  if (syncing_) return;
  syncing_ = true;
  // Colliders come first because they fill the bodies' solids lists and mark the bodies that need
  // a rebuild, which the next loop then does in this same pass.
  for (auto& c : colliders_) SyncCollider(*c);
  for (auto& b : bodies_) {
    if (b->structureDirty || !b->body) RebuildBody(*b);
    SyncBodyPose(*b);
  }
  // A trigger may have been synced above while its body had no Bullet object yet, and a rebuild
  // alone does not place it; now every body has its pose.
  for (auto& b : bodies_) PlaceTriggers(*b);
  // Joints come last: they need both bodies built and in place, and the rebuilds above have torn
  // some of them down.
  for (auto& j : joints_) SyncJoint(*j);
  dirty_ = false;
  syncing_ = false;
}

// Finds the nearest Rigidbody on the object or its parents that is registered in this world. One
// that is not registered is passed over, so the collider joins a body further up or, with null,
// becomes static.
BodyRec* PhysicsWorld::OwnerOf(const Collider& c) const {
  for (const Transform* t = &c.transform(); t; t = t->parent()) {
    Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>();
    if (rb && rb->world_ == this && rb->rec_) return rb->rec_;
  }
  return nullptr;
}

// Only a solid collider is part of the body's compound, so only then is a rebuild needed; a
// trigger has an object of its own.
void PhysicsWorld::LeaveOwner(ColliderRec& c) {
  if (!c.owner) return;
  if (std::find(c.owner->solids.begin(), c.owner->solids.end(), &c) != c.owner->solids.end()) {
    Erase(c.owner->solids, &c);
    BodyChanged(*c.owner);
  }
  Erase(c.owner->triggers, &c);
  c.owner = nullptr;
}

// The order matters: the object leaves the world before it is freed, and the shape goes last
// because the object points at it. For a solid carried by a body there is nothing to drop.
void PhysicsWorld::DropOwnObject(ColliderRec& c) {
  if (c.object) world_.removeCollisionObject(c.object.get());
  c.object.reset();
  c.shape.reset();
}

// Compares the component with what was last built. Any difference in owner, shape, material,
// trigger flag or pose relative to the body rebuilds it; otherwise a collider without a body just
// follows its transform.
void PhysicsWorld::SyncCollider(ColliderRec& c) {
  Collider& k = *c.comp;
  // The owner changes only with the ancestors or the bodies: look it up again only then.
  uint64_t chain = 1469598103934665603ull;
  // Folds the address of each ancestor into one number, in order, so that reparenting anywhere
  // above changes it without keeping a list.
  for (const Transform* t = &k.transform(); t; t = t->parent())
    chain = (chain ^ reinterpret_cast<uintptr_t>(t)) * 1099511628211ull;
  // The stored owner is reused only if the ancestors and the set of bodies are both unchanged;
  // either one alone could leave a stale owner.
  BodyRec* owner = c.built && chain == c.chain && bodiesEpoch_ == c.bodiesEpoch ? c.owner : OwnerOf(k);
  c.chain = chain;
  c.bodiesEpoch = bodiesEpoch_;
  // The shared scratch key keeps its capacity, so comparing a mesh's points need not allocate on
  // every sync.
  KeyOf(k, scratch_);
  Vector3 relPos;
  Quaternion relRot;
  if (owner) RelativePose(k, *owner, scratch_.center, relPos, relRot);
  // The relative pose counts only with a body. Moving a child collider within its body therefore
  // rebuilds the body, while moving a static one takes the cheap path below.
  bool same = c.built && c.owner == owner && c.trigger == k.isTrigger && c.key == scratch_ &&
              c.material.friction == k.material.friction && c.material.bounciness == k.material.bounciness &&
              (!owner || (c.relPos == relPos && c.relRot == relRot));
  if (!same) {
    LeaveOwner(c);
    DropOwnObject(c);
    c.built = true;
    c.owner = owner;
    c.trigger = k.isTrigger;
    c.key = scratch_;
    c.material = k.material;
    c.relPos = relPos;
    c.relRot = relRot;
    // A solid on a body gets no Bullet object of its own: it becomes a child shape when
    // RebuildBody runs. Triggers and static colliders are built right here.
    if (owner && !c.trigger) {
      InsertBySerial(owner->solids, &c);
      BodyChanged(*owner);
    } else {
      if (owner) InsertBySerial(owner->triggers, &c);
      RebuildOwnObject(c, owner);
    }
    return;
  }
  // Handles static colliders and static triggers; triggers carried by a body are moved by
  // PlaceTriggers instead.
  if (!owner && c.object) {
    Vector3 p = k.transform().TransformPoint(c.key.center);
    Quaternion q = k.transform().rotation();
    if (p != c.worldPos || q != c.worldRot) {
      c.worldPos = p;
      c.worldRot = q;
      c.object->setWorldTransform(Pose(p, q));
      // The object is asleep, so the step does not refresh its bounds; without this call the
      // broadphase would go on finding it at the old place.
      world_.updateSingleAabb(c.object.get());
    }
  }
}

// Makes the separate Bullet object of a static collider or of any trigger. The object holds plain
// pointers to the shape and the record, so both must outlive it.
void PhysicsWorld::RebuildOwnObject(ColliderRec& c, BodyRec* owner) {
  c.shape = MakeShape(c.key);
  c.object = std::make_unique<btCollisionObject>();
  btCollisionObject& o = *c.object;
  o.setCollisionShape(c.shape.get());
  o.setUserPointer(&c);
  o.setUserIndex(kColliderTag);
  o.setFriction(c.material.friction);
  o.setRestitution(c.material.bounciness);
  if (c.trigger) o.setCollisionFlags(o.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  // If the body is not built yet, the transform gives a first pose and PlaceTriggers corrects it
  // later in the same Sync.
  if (owner && owner->body) {
    o.setWorldTransform(owner->body->getWorldTransform() * Pose(c.relPos, c.relRot));
  } else {
    const Transform& t = c.comp->transform();
    c.worldPos = t.TransformPoint(c.key.center);
    c.worldRot = t.rotation();
    o.setWorldTransform(Pose(c.worldPos, c.worldRot));
  }
  c.layerGroup = c.trigger ? (owner ? kTriggerBody : kTriggerStatic) : kStatic;
  o.forceActivationState(ISLAND_SLEEPING);
  world_.addCollisionObject(&o, c.layerGroup, MaskOf(c.layerGroup));
}

// Builds the Bullet body, or refits the existing one, from the component and its solids. An
// existing btRigidBody is kept, and with it its pose and velocity. It leaves the world for the
// change and is added again, since the broadphase group depends on whether it is kinematic.
void PhysicsWorld::RebuildBody(BodyRec& b) {
  Rigidbody& rb = *b.comp;
  // These fields hold the velocity set while the body was outside a world; an existing Bullet body
  // knows better and overrides them below.
  btVector3 lin = Bt(rb.velocity_), ang = Bt(rb.angularVelocity_);
  if (b.body) {
    lin = b.body->getLinearVelocity();
    ang = b.body->getAngularVelocity();
    // SyncJoint makes these joints again later in the same Sync.
    DetachJoints(b);
    world_.removeRigidBody(b.body.get());
  }
  if (b.stop || rb.isKinematic_) lin = ang = btVector3(0, 0, 0);

  // The old shapes stay alive until the body holds the new compound.
  auto oldCompound = std::move(b.compound);
  auto oldShapes = std::move(b.childShapes);
  b.childShapes.clear();
  b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
  // Child i of the compound is solids[i]; RecOf turns Bullet's child index back into a collider on
  // that basis.
  for (ColliderRec* c : b.solids) {
    auto shape = MakeShape(c->key);
    b.compound->addChildShape(Pose(c->relPos, c->relRot), shape.get());
    b.childShapes.push_back(std::move(shape));
  }

  if (!b.body) {
    const Transform& t = rb.transform();
    b.seenPos = t.position();
    b.seenRot = t.rotation();
    btRigidBody::btRigidBodyConstructionInfo info(rb.mass_, nullptr, b.compound.get());
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setWorldTransform(Pose(b.seenPos, b.seenRot));
    // Bullet derives a kinematic body's velocity from the gap between these two poses. Without
    // this line, its first step would look like a jump from the origin.
    b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
    // Records the pose that the transform already has, so AfterPhysicsStep can skip a body that
    // has not moved.
    b.written = b.body->getWorldTransform();
    b.body->setUserPointer(&b);
    b.body->setUserIndex(kBodyTag);
  } else {
    b.body->setCollisionShape(b.compound.get());
  }
  btRigidBody& body = *b.body;

  int flags = body.getCollisionFlags() &
              ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (rb.isKinematic_) {
    body.setMassProps(0, btVector3(0, 0, 0));
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  } else {
    btVector3 inertia(0, 0, 0);
    // With no solids the compound has no volume, and a zero inertia would keep the body from
    // turning under torque. For a solid ball, 0.4 * mass * 0.5 * 0.5 gives 0.1 * mass.
    if (b.solids.empty()) {
      inertia = btVector3(1, 1, 1) * (0.1f * rb.mass_);  // a ball of radius 0.5
    } else {
      b.compound->calculateLocalInertia(rb.mass_, inertia);
    }
    body.setMassProps(rb.mass_, inertia);
  }
  // Must follow setMassProps, which marks a body of zero mass as static; writing the prepared
  // flags afterwards leaves a kinematic body kinematic only.
  body.setCollisionFlags(flags);
  body.updateInertiaTensor();

  // Gives 0 for a frozen axis and 1 for a free one; Bullet multiplies motion along or about that
  // axis by it.
  auto free = [&](RigidbodyConstraints f) { return HasFlag(rb.constraints_, f) ? 0.0f : 1.0f; };
  using RC = RigidbodyConstraints;
  body.setLinearFactor(
      btVector3(free(RC::FreezePositionX), free(RC::FreezePositionY), free(RC::FreezePositionZ)));
  body.setAngularFactor(
      btVector3(free(RC::FreezeRotationX), free(RC::FreezeRotationY), free(RC::FreezeRotationZ)));
  body.setDamping(0, kAngularDamping);
  // The front of solids is the collider with the lowest serial, the one registered first.
  PhysicMaterial m = b.solids.empty() ? PhysicMaterial{} : b.solids.front()->material;
  body.setFriction(m.friction);
  body.setRestitution(m.bounciness);
  body.setFlags(rb.useGravity_ ? (body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY)
                               : (body.getFlags() | BT_DISABLE_WORLD_GRAVITY));
  body.forceActivationState(DISABLE_DEACTIVATION);

  int group = rb.isKinematic_ ? kKinematic : kDynamic;
  world_.addRigidBody(&body, group, MaskOf(group));
  // Bullet gives gravity only to bodies dynamic when added; set it either way.
  bool falls = rb.useGravity_ && !rb.isKinematic_;
  body.setGravity(falls ? btVector3(0, kGravity, 0) : btVector3(0, 0, 0));
  // The factors also remove motion the body already had: a velocity of (3, -2, 0) with
  // FreezePositionX becomes (0, -2, 0).
  body.setLinearVelocity(lin * body.getLinearFactor());
  body.setAngularVelocity(ang * body.getAngularFactor());

  // Keeps the mode the Bullet body was built with. The step reads this copy, not the component's
  // setting.
  b.kinematic = rb.isKinematic_;
  b.structureDirty = false;
  b.stop = false;
}

// Teleports the body when its transform was moved from outside. The comparison is exact and uses
// the pose last read from the transform, not Bullet's, so rounding in the write-back does not pass
// for a move.
void PhysicsWorld::SyncBodyPose(BodyRec& b) {
  if (!b.body) return;
  const Transform& t = b.comp->transform();
  Vector3 p = t.position();
  Quaternion q = t.rotation();
  if (p == b.seenPos && q == b.seenRot) return;
  b.seenPos = p;
  b.seenRot = q;
  btTransform pose = Pose(p, q);
  b.body->setWorldTransform(pose);
  b.body->setInterpolationWorldTransform(pose);  // a kinematic body gets no velocity from a jump
  if (b.kinematic) {
    b.body->setLinearVelocity(btVector3(0, 0, 0));
    b.body->setAngularVelocity(btVector3(0, 0, 0));
  }
  // The transform already has this pose, so there is nothing to write back until the step changes
  // it.
  b.written = pose;
  world_.updateSingleAabb(b.body.get());
  PlaceTriggers(b);
}

// Triggers are separate objects that Bullet does not move along with the body, so this must run
// whenever a body's pose may have changed: after a teleport, in Sync and after the step.
void PhysicsWorld::PlaceTriggers(BodyRec& b) {
  if (!b.body) return;
  for (ColliderRec* c : b.triggers) {
    if (!c->object) continue;
    c->object->setWorldTransform(b.body->getWorldTransform() * Pose(c->relPos, c->relRot));
    world_.updateSingleAabb(c->object.get());
  }
}

// ---------------------------------------------------------------------------
// Joints

void PhysicsWorld::TearDown(JointRec& j) {
  // The world must let go of the constraint before it is freed.
  if (j.constraint) world_.removeConstraint(j.constraint.get());
  j.constraint.reset();
  j.a = j.b = nullptr;
}

// Tears down every constraint that uses this body on either side. When SyncJoint builds one again,
// it measures from the poses at that moment.
void PhysicsWorld::DetachJoints(BodyRec& b) {
  for (auto& j : joints_)
    if (j->constraint && (j->a == &b || j->b == &b)) TearDown(*j);
}

// Builds the constraint if its bodies or fields differ from the last build, and otherwise leaves
// it alone. A connected body that is not registered here counts as none, which ties the joint to
// the world.
void PhysicsWorld::SyncJoint(JointRec& j) {
  Joint& k = *j.comp;
  Rigidbody* own = k.gameObject().GetComponent<Rigidbody>();
  BodyRec* a = own && own->world_ == this ? own->rec_ : nullptr;
  Rigidbody* other = k.connectedBody.get();
  BodyRec* b = other && other->world_ == this ? other->rec_ : nullptr;
  // A joint connected to its own body is tied to the world instead.
  if (b == a) b = nullptr;
  if (!a || !a->body || (b && !b->body)) {
    TearDown(j);
    return;
  }
  JointSnapshot snap{k.anchor, k.connectedAnchor, k.axis, k.autoConfigureConnectedAnchor, false, 0, 0};
  auto* hinge = k.isHinge() ? static_cast<HingeJoint*>(&k) : nullptr;
  if (hinge) {
    snap.useLimits = hinge->useLimits;
    snap.min = hinge->limits.min;
    snap.max = hinge->limits.max;
  }
  if (j.constraint && j.a == a && j.b == b && snap == j.built) return;
  TearDown(j);

  const btTransform& ta = a->body->getWorldTransform();
  btTransform tb = b ? b->body->getWorldTransform() : btTransform::getIdentity();
  btRigidBody& bodyB = b ? *b->body : btTypedConstraint::getFixedBody();
  if (hinge) {
    // The anchor is scaled by hand because Bullet frames have no scale.
    btVector3 pivotA = Bt(Vector3::Scale(k.transform().lossyScale(), k.anchor));
    if (k.autoConfigureConnectedAnchor) {
      btVector3 world = ta * pivotA;
      k.connectedAnchor = b ? other->transform().InverseTransformPoint(Bq(world)) : Bq(world);
      // The computed anchor also goes into the snapshot. Otherwise the next Sync would read the
      // new field value, see a difference and rebuild the joint.
      snap.connectedAnchor = k.connectedAnchor;
    }
    btVector3 pivotB =
        Bt(b ? Vector3::Scale(other->transform().lossyScale(), k.connectedAnchor) : k.connectedAnchor);
    btVector3 z = Bt(k.axis.normalized());
    // A zero axis has no direction to use, so the hinge turns about local x.
    if (z.length2() == 0) z = btVector3(1, 0, 0);
    btVector3 x, y;
    // Bullet's hinge turns about the z axis of its frame, so the joint's axis becomes z and two
    // perpendicular vectors complete the frame.
    btPlaneSpace1(z, x, y);
    // btMatrix3x3 takes its values row by row, so listing them this way makes x, y and z the
    // columns.
    btMatrix3x3 basisA(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
    // The connected frame starts turned as the joint's, so angles count from the pose at build.
    btMatrix3x3 basisB = tb.getBasis().transpose() * ta.getBasis() * basisA;
    auto c = std::make_unique<btHingeConstraint>(*a->body, bodyB, btTransform(basisA, pivotA),
                                                 btTransform(basisB, pivotB));
    // Bullet takes radians: limits of -90 and 90 degrees become about -1.571 and 1.571.
    if (snap.useLimits) c->setLimit(snap.min * Mathf::Deg2Rad, snap.max * Mathf::Deg2Rad);
    j.constraint = std::move(c);
  } else {
    // The frame on a is its origin, so this is a's pose as seen from b; tied to the world, it is
    // simply a's pose.
    btTransform frameB = tb.inverse() * ta;
    j.constraint = std::make_unique<btFixedConstraint>(*a->body, bodyB, btTransform::getIdentity(), frameB);
  }
  // The true switches off collisions between the two linked bodies.
  world_.addConstraint(j.constraint.get(), true);
  j.a = a;
  j.b = b;
  j.built = snap;
}

// ---------------------------------------------------------------------------
// The step

void PhysicsWorld::BeforePhysicsStep() { Sync(); }

// Applies the pending move targets, notes the velocities and advances the world. It works on what
// the last Sync built, so BeforePhysicsStep must come first.
void PhysicsWorld::PhysicsStep(double dt) {
  for (auto& b : bodies_) {
    if (!b->body) continue;
    btRigidBody& r = *b->body;
    if (b->hasMovePos || b->hasMoveRot) {
      btTransform t = r.getWorldTransform();
      if (b->hasMovePos) t.setOrigin(Bt(b->movePos));
      if (b->hasMoveRot) t.setRotation(Bt(Quaternion::Normalize(b->moveRot)));
      r.setWorldTransform(t);
      // A kinematic body keeps its old interpolation pose: Bullet turns the move into its velocity.
      if (!b->kinematic) r.setInterpolationWorldTransform(t);
      // Tells AfterPhysicsStep to write the pose back even for a kinematic body, whose transform
      // otherwise leads.
      b->moved = true;
      b->hasMovePos = b->hasMoveRot = false;
    }
    // Kept from before the solver changes it, so that a collision message can report the speed of
    // the impact and not that of the rebound.
    b->preVelocity = r.getLinearVelocity();
  }
  btScalar step = static_cast<btScalar>(dt);
  // With one substep allowed and the substep as long as dt, the world advances once by exactly dt,
  // with no remainder carried over.
  world_.stepSimulation(step, 1, step);
}

// Writes the new poses to the transforms, then finds and sends this step's messages. Detection
// finishes before the first handler runs, so handlers cannot disturb it.
void PhysicsWorld::AfterPhysicsStep() {
  // Parents first, so that a child's world pose is set under its parent's new one.
  std::vector<std::pair<int, BodyRec*>> order;
  for (auto& b : bodies_) {
    if (!b->body || (b->kinematic && !b->moved)) continue;
    // A body at rest is not written again, which spares its transform a needless round trip
    // through rounding.
    if (!b->moved && b->body->getWorldTransform() == b->written) continue;
    order.emplace_back(Depth(b->comp->transform()), b.get());
  }
  // The stable sort keeps bodies of equal depth in registration order, so the writes happen in the
  // same order on each run.
  std::stable_sort(order.begin(), order.end(), [](auto& x, auto& y) { return x.first < y.first; });
  for (auto& [depth, b] : order) {
    Transform& t = b->comp->transform();
    const btTransform& pose = b->body->getWorldTransform();
    Quaternion q = Bq(pose.getRotation());
    if (Quaternion::Dot(q, t.rotation()) < 0) q = {-q.x, -q.y, -q.z, -q.w};  // keep the sign the transform had
    t.SetPosition(Bq(pose.getOrigin()));
    t.SetRotation(q);
    b->written = pose;
  }
  // The pose is read back from the transform because the trip through the parents may change the
  // last bits. Copying Bullet's values would make the next SyncBodyPose see a move and teleport
  // the body.
  for (auto& [depth, b] : order) {
    const Transform& t = b->comp->transform();
    b->seenPos = t.position();
    b->seenRot = t.rotation();
    b->moved = false;
  }
  for (auto& b : bodies_) PlaceTriggers(*b);
  // Bodies and triggers have moved since the step's own broadphase pass, so bounds and pairs are
  // brought up to date before DetectTriggers reads them.
  world_.updateAabbs();
  world_.computeOverlappingPairs();

  std::vector<Event> events;
  DetectTriggers(events);
  DetectContacts(events);
  Dispatch(events);
}

// Binary search by serial; null when the collider is no longer registered.
ColliderRec* PhysicsWorld::FindCollider(uint64_t serial) const {
  auto it = std::lower_bound(colliders_.begin(), colliders_.end(), serial,
                             [](const std::unique_ptr<ColliderRec>& c, uint64_t s) { return c->serial < s; });
  return it != colliders_.end() && (*it)->serial == serial ? it->get() : nullptr;
}

// A solid carried by a body has no object of its own and answers with the body's, which its
// sibling colliders share.
const btCollisionObject* PhysicsWorld::ObjectOf(const ColliderRec& c) const {
  if (c.object) return c.object.get();
  return c.owner && !c.trigger ? c.owner->body.get() : nullptr;
}

// Maps a Bullet object back to our record, using the user index to tell what the pointer is. For a
// body, childIndex picks the collider; an index out of range gives null.
ColliderRec* PhysicsWorld::RecOf(const btCollisionObject* o, int childIndex) const {
  if (!o) return nullptr;
  if (o->getUserIndex() == kColliderTag) return static_cast<ColliderRec*>(o->getUserPointer());
  if (o->getUserIndex() == kBodyTag) {
    auto* b = static_cast<BodyRec*>(o->getUserPointer());
    if (childIndex >= 0 && childIndex < static_cast<int>(b->solids.size()))
      return b->solids[static_cast<size_t>(childIndex)];
  }
  return nullptr;
}

// Works out which trigger overlaps exist now and compares them with triggerPairs_: pairs that are
// gone become exits, new ones enters. Exits are queued before enters, and each kind comes out in
// key order because both containers are sorted maps.
void PhysicsWorld::DetectTriggers(std::vector<Event>& events) {
  auto isTrigger = [](const btCollisionObject* o) {
    return o->getUserIndex() == kColliderTag && static_cast<const ColliderRec*>(o->getUserPointer())->trigger;
  };
  // The broadphase finds candidates early and drops them late; the exact test decides.
  std::map<std::pair<uint64_t, uint64_t>, std::pair<ColliderRec*, ColliderRec*>> now;
  HitCollector hits(this);
  btBroadphasePairArray& pairs = broadphase_.getOverlappingPairCache()->getOverlappingPairArray();
  for (int i = 0; i < pairs.size(); ++i) {
    auto* o0 = static_cast<btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
    if (!isTrigger(o0) && !isTrigger(o1)) continue;
    hits.hits.clear();
    world_.contactPairTest(o0, o1, hits);
    for (auto [a, b] : hits.hits) {
      // Without a body on either side there is no message.
      if (!a->owner && !b->owner) continue;
      if (a->owner && a->owner == b->owner) continue;  // a body does not trigger itself
      // Puts the trigger first, or the lower serial when both are triggers, so a pair has one key
      // whichever way Bullet reports it. Solid 3 with trigger 7 gives (7, 3); triggers 9 and 4
      // give (4, 9). Repeats are dropped by emplace.
      if (!a->trigger || (b->trigger && b->serial < a->serial)) std::swap(a, b);
      now.emplace(std::make_pair(a->serial, b->serial), std::make_pair(a, b));
    }
  }
  for (auto it = triggerPairs_.begin(); it != triggerPairs_.end();) {
    if (now.count(it->first)) {
      ++it;
      continue;
    }
    it->second->alive = false;
    events.push_back(Event{Event::Exit, it->second, {}, {}, {}, {}, {}, {}});
    it = triggerPairs_.erase(it);
  }
  for (auto& [key, ab] : now) {
    if (triggerPairs_.count(key)) continue;
    auto p = std::make_shared<TriggerPair>();
    p->a = ab.first->comp;
    p->b = ab.second->comp;
    // Stored before anything is sent, so that Remove can find the pair and flag it while its enter
    // is still queued.
    triggerPairs_.emplace(key, p);
    events.push_back(Event{Event::Enter, p, {}, {}, {}, {}, {}, {}});
  }
}

// Gathers the contact points per collider pair and queues a message for pairs that were not in
// contact before. Pairs that end just drop out of contacts_, as no exit message exists for them.
void PhysicsWorld::DetectContacts(std::vector<Event>& events) {
  struct Touch {
    ColliderRec *a = nullptr, *b = nullptr;
    bool touching = false;
    Vector3 point, normal;
  };
  std::map<std::pair<uint64_t, uint64_t>, Touch> seen;
  for (int i = 0; i < dispatcher_.getNumManifolds(); ++i) {
    btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
    for (int j = 0; j < m->getNumContacts(); ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      ColliderRec* c0 = RecOf(m->getBody0(), pt.m_index0);
      ColliderRec* c1 = RecOf(m->getBody1(), pt.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      bool flip = c1->serial < c0->serial;
      // Even a pair whose points are all still apart is entered here: that keeps an old contact
      // going but does not start a new one.
      Touch& t = seen[flip ? std::make_pair(c1->serial, c0->serial) : std::make_pair(c0->serial, c1->serial)];
      t.a = flip ? c1 : c0;
      t.b = flip ? c0 : c1;
      // The first point that really touches supplies the position and normal for the message.
      if (t.touching || pt.getDistance() > 0) continue;
      t.touching = true;
      t.point = Bq(pt.getPositionWorldOnB());
      Vector3 n = Bq(pt.m_normalWorldOnB);  // from body 1 towards body 0
      // The message wants the normal from b towards a. After a flip, a is the collider of body 1,
      // so the sign turns.
      t.normal = flip ? -n : n;
    }
  }
  // A pair starts touching with a point at or below zero and keeps touching while it stays within
  // kContactHold. Bullet drops a compound child's manifold as soon as the bounding boxes part, so a
  // pair that lost its points is asked again.
  std::set<std::pair<uint64_t, uint64_t>> now;
  HitCollector near(this, kContactHold);
  for (const auto& key : contacts_) {
    if (seen.count(key)) continue;
    ColliderRec* a = FindCollider(key.first);
    ColliderRec* b = FindCollider(key.second);
    const btCollisionObject* oa = a ? ObjectOf(*a) : nullptr;
    const btCollisionObject* ob = b ? ObjectOf(*b) : nullptr;
    // Skips a pair if a collider is gone, has no Bullet object or has become a trigger; its
    // contact then ends.
    if (!oa || !ob || a->trigger || b->trigger) continue;
    near.hits.clear();
    world_.contactPairTest(const_cast<btCollisionObject*>(oa), const_cast<btCollisionObject*>(ob), near);
    for (auto [x, y] : near.hits) {
      // The test covers whole bodies and may report sibling colliders, so only this very pair
      // counts.
      if ((x == a && y == b) || (x == b && y == a)) {
        now.insert(key);
        break;
      }
    }
  }
  auto velocityOf = [](const ColliderRec* c) { return c->owner ? Bq(c->owner->preVelocity) : Vector3::zero(); };
  for (auto& [key, t] : seen) {
    bool was = contacts_.count(key) != 0;
    // At a gap of 0.01 a pair already in contact stays in the set, while a new one has to wait for
    // a point at zero or below.
    if (!was && !t.touching) continue;
    now.insert(key);
    if (!was)
      events.push_back(Event{Event::Contact, nullptr, t.a->comp, t.b->comp, t.point, t.normal, velocityOf(t.a),
                             velocityOf(t.b)});
  }
  contacts_ = std::move(now);
}

// Tells a's objects about b, then b's objects about a. The target lists come from the caller,
// because Remove calls this when the collider no longer has a record.
void PhysicsWorld::SendTrigger(bool enter, Collider& a, GameObject* const (&ta)[2], Collider& b,
                               GameObject* const (&tb)[2]) {
  auto deliver = [&](GameObject* g, Collider& other) {
    if (!g) return;
    // Goes by index and asks for the size each time, since a handler may add or remove components
    // while the list is being walked.
    for (size_t i = 0; i < g->components().size(); ++i) {
      Component& c = *g->components()[i];
      if (enter)
        Guarded("OnTriggerEnter", c, [&] { c.OnTriggerEnter(other); });
      else
        Guarded("OnTriggerExit", c, [&] { c.OnTriggerExit(other); });
    }
  };
  for (GameObject* g : ta) deliver(g, b);
  for (GameObject* g : tb) deliver(g, a);
}

// Sends the queued events in order. Each handler may destroy or switch off colliders named in
// later events, so every event checks its colliders again just before it is sent.
void PhysicsWorld::Dispatch(std::vector<Event>& events) {
  for (Event& e : events) {
    if (e.kind == Event::Contact) {
      Collider* a = e.a.get();
      Collider* b = e.b.get();
      // A null rec_ means the collider still exists but has left the world; the contact is then
      // not reported.
      if (!a || !b || !a->rec_ || !b->rec_) continue;
      auto side = [&](Collider& self, Collider& other, Vector3 normal, Vector3 vSelf, Vector3 vOther) {
        GameObject* targets[2];
        Targets(self, targets);
        Collision col;
        col.collider = &other;
        col.gameObject = &other.gameObject();
        col.rigidbody = other.attachedRigidbody();
        col.point = e.point;
        col.normal = normal;
        col.relativeVelocity = vSelf - vOther;
        for (GameObject* g : targets) {
          if (!g) continue;
          for (size_t i = 0; i < g->components().size(); ++i) {
            Component& c = *g->components()[i];
            Guarded("OnCollisionEnter", c, [&] { c.OnCollisionEnter(col); });
          }
        }
      };
      side(*a, *b, e.normal, e.velocityA, e.velocityB);
      // Checked again because the first side's handlers have just run. The normal and velocities
      // swap, so each side sees the contact from its own point of view.
      if (b->rec_ && a->rec_) side(*b, *a, -e.normal, e.velocityB, e.velocityA);
      continue;
    }
    TriggerPair& p = *e.pair;
    Collider* a = p.a.get();
    Collider* b = p.b.get();
    if (!a || !b) continue;
    GameObject* ta[2];
    GameObject* tb[2];
    Targets(*a, ta);
    Targets(*b, tb);
    if (e.kind == Event::Exit) {
      SendTrigger(false, *a, ta, *b, tb);
      continue;
    }
    if (!p.alive) continue;  // ended by a handler before its enter was sent
    // Remove reads these flags if a handler takes one of the colliders out: delivering makes it
    // set exitOwed instead of sending the exit in the middle of the enter.
    p.delivered = p.delivering = true;
    SendTrigger(true, *a, ta, *b, tb);
    p.delivering = false;
    // Ended by a handler of this very enter: both sides hear the enter first, then the exit.
    if (p.exitOwed) SendTrigger(false, *a, ta, *b, tb);
  }
}

// ---------------------------------------------------------------------------
// Queries

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vector3 center, float radius, int layerMask,
                                                   bool includeTriggers) {
  // Takes in moves and field changes made since the last step, so the answer matches the scene as
  // it is now.
  Sync();
  // Written this way round so that a NaN radius is turned away too.
  if (!(radius >= 0)) {
    assert(!"OverlapSphere: the radius must not be negative");
    return {};
  }
  // A radius of 0 acts as a point query with a tiny sphere.
  btSphereShape shape(std::max(radius, 1e-4f));
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(Pose(center, Quaternion::identity()));

  struct Finder : btCollisionWorld::ContactResultCallback {
    const PhysicsWorld* world;
    const btCollisionObject* probe;
    uint32_t layers;
    // Keyed by serial: a collider with several contact points is listed once, and the result comes
    // out in registration order.
    std::map<uint64_t, Collider*> found;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
      if (cp.getDistance() > 0) return 0;
      // Bullet may pass the probe as either side, so the other one has to be picked out, together
      // with its child index.
      bool first = w0->getCollisionObject() == probe;
      ColliderRec* c =
          world->RecOf(first ? w1->getCollisionObject() : w0->getCollisionObject(), first ? i1 : i0);
      if (!c) return 0;
      int layer = c->comp->gameObject().layer;
      // A mask of 5 has bits 0 and 2 set and selects layers 0 and 2; AllLayers, -1, has all 32
      // bits set. Layers outside 0 to 31 are refused first, as shifting by them would be
      // undefined.
      if (layer < 0 || layer > 31 || !((layers >> layer) & 1u)) return 0;
      found.emplace(c->serial, c->comp);
      return 0;
    }
  } finder;
  finder.world = this;
  finder.probe = &probe;
  finder.layers = static_cast<uint32_t>(layerMask);
  // The probe is never added to the world, so its group and mask are given through the callback.
  // Leaving the trigger groups out of the mask is what makes includeTriggers work.
  finder.m_collisionFilterGroup = kQuery;
  finder.m_collisionFilterMask =
      kDynamic | kKinematic | kStatic | (includeTriggers ? kTriggerBody | kTriggerStatic : 0);
  world_.contactTest(&probe, finder);
  std::vector<Collider*> out;
  out.reserve(finder.found.size());
  for (auto& [serial, c] : finder.found) out.push_back(c);
  return out;
}

}  // namespace bq::detail
