/*
 * Implements the object tree: layer and tag names, components, transforms, and the creation,
 * cloning, moving and queued destruction of game objects. An object is owned by its parent's child
 * list, or by its engine's root list when it has no parent. Create, SetParent and Instantiate
 * first link the object into its place and then call RefreshActive, which works out what is live
 * and tells the components. They open an Engine::Scope, so callbacks run with the object's own
 * engine current.
 */
#include "platform/scene.h"

#include <algorithm>
#include <array>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/internal/routine_scheduler.h"

namespace bq {

// ---------------------------------------------------------------------------
// Layers

// Both tables belong to the current engine (Engine::names).

int Layers::NameToLayer(std::string_view name) {
  if (!Engine::exists()) return name == "Default" ? 0 : -1;
  auto& names = Engine::current().names().layers;
  for (int i = 0; i < 32; ++i)
    if (!names[i].empty() && names[i] == name) return i;
  return -1;
}

const std::string& Layers::LayerToName(int layer) {
  static const std::string none;
  if (!Engine::exists() || layer < 0 || layer >= 32) return none;
  return Engine::current().names().layers[static_cast<size_t>(layer)];
}

int Layers::Define(int index, std::string name) {
  assert(index >= 0 && index < 32);
  if (Engine::exists() && index >= 0 && index < 32) Engine::current().names().layers[static_cast<size_t>(index)] = std::move(name);
  return index;
}

// ---------------------------------------------------------------------------
// Tags

TagName::TagName(std::string_view name) : TagName(name, Engine::current()) {}

// Interns the name: the id is its index in the engine's tag list, found by a linear search or
// appended, and has meaning in that engine alone. The limit keeps ids within 16 bits.
TagName::TagName(std::string_view name, Engine& engine) {
  auto& names = engine.names().tags;
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) {
      id_ = static_cast<uint16_t>(i);
      return;
    }
  assert(names.size() < 65535 && "too many distinct tags");
  if (names.size() >= 65535) return;
  names.emplace_back(name);
  id_ = static_cast<uint16_t>(names.size() - 1);
}

const std::string& TagName::str() const {
  static const std::string untagged = "Untagged";
  return Engine::exists() ? str(Engine::current()) : untagged;
}

const std::string& TagName::str(Engine& engine) const {
  static const std::string untagged = "Untagged";
  auto& names = engine.names().tags;
  return id_ < names.size() ? names[id_] : untagged;
}

// ---------------------------------------------------------------------------
// Component

Component::Component(const Component& o) : Object(o), enabled_(o.enabled_) {
  // A clone's slot is reserved ahead (and stamped once the clone is placed).
  if (hasHandle()) detail::registry().SetComponent(handle());
  else MarkComponent();
}

Component::~Component() = default;

// The flag tells which class the object is; a wrong one makes the cast undefined. An object finds
// its engine through the tag byte stored when it was made; a component asks its owner, or falls
// back to the current engine while it has none.
Engine& detail::EngineOf(const Object& o, bool component) {
  if (!component) return *registries[static_cast<const GameObject&>(o).engine_]->owner;
  const Component& c = static_cast<const Component&>(o);
  return c.owner_ ? c.owner_->engine() : Engine::current();
}

int detail::SceneOf(const Object& o, bool component) {
  if (!component) return static_cast<const GameObject&>(o).sceneId();
  const Component& c = static_cast<const Component&>(o);
  return c.owner_ ? c.owner_->sceneId() : kUnknownScene;
}

Transform& Component::transform() const { return owner_->transform(); }

bool Component::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy(); }

void Component::SetEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  // On an object that is not live, the flag changes and no callback runs.
  if (!owner_ || !owner_->activeInHierarchy()) return;
  Engine& e = owner_->engine();
  Engine::Scope scope(e);  // its callbacks run in its own world
  if (on) e.ComponentActivated(*this);
  else e.ComponentDeactivated(*this, false);
}

// ---------------------------------------------------------------------------
// Transform

Transform* Transform::parent() const {
  GameObject* p = gameObject().parent_;
  return p ? &p->transform() : nullptr;
}

Transform& Transform::root() {
  Transform* t = this;
  while (Transform* p = t->parent()) t = p;
  return *t;
}

// Goes from the local position up through the parents, applying scale, rotation and offset at each
// level. Local (1, 0, 0) under an unrotated root at (5, 0, 0) with scale 2 gives (7, 0, 0).
Vector3 Transform::position() const {
  Vector3 p = localPosition_;
  for (const Transform* t = parent(); t; t = t->parent())
    p = t->localRotation_ * Vector3::Scale(t->localScale_, p) + t->localPosition_;
  return p;
}

Quaternion Transform::rotation() const {
  Quaternion q = localRotation_;
  for (const Transform* t = parent(); t; t = t->parent()) q = t->localRotation_ * q;
  return q;
}

// A plain product of the scales up the tree; rotations between uneven scales are left out of it.
Vector3 Transform::lossyScale() const {
  Vector3 s = localScale_;
  for (const Transform* t = parent(); t; t = t->parent()) s = Vector3::Scale(t->localScale_, s);
  return s;
}

static Vector3 SafeDivide(Vector3 v, Vector3 s) {
  // A collapsed axis cannot be undone, so it yields 0 instead of infinity.
  auto d = [](float a, float b) { return std::fabs(b) < 1e-12f ? 0.0f : a / b; };
  return {d(v.x, s.x), d(v.y, s.y), d(v.z, s.z)};
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  return SafeDivide(Quaternion::Inverse(rotation()) * (world - position()), lossyScale());
}

Vector3 Transform::TransformPoint(Vector3 local) const {
  return rotation() * Vector3::Scale(lossyScale(), local) + position();
}

void Transform::SetPosition(Vector3 p) {
  Transform* par = parent();
  localPosition_ = par ? par->InverseTransformPoint(p) : p;
}

void Transform::SetRotation(Quaternion q) {
  Transform* par = parent();
  localRotation_ = Quaternion::Normalize(par ? Quaternion::Inverse(par->rotation()) * q : q);
}

void Transform::LookAt(Vector3 target, Vector3 worldUp) {
  Vector3 d = target - position();
  if (d.sqrMagnitude() < 1e-12f) return;
  SetRotation(Quaternion::LookRotation(d, worldUp));
}

void Transform::Rotate(Vector3 eulers) {
  // Multiplying on the right turns about the object's own axes; normalising stops rounding from
  // building up over many calls.
  localRotation_ = Quaternion::Normalize(localRotation_ * Quaternion::Euler(eulers));
}

int Transform::childCount() const { return static_cast<int>(gameObject().children_.size()); }

Transform& Transform::GetChild(int index) const {
  auto& ch = gameObject().children_;
  if (index >= 0 && index < static_cast<int>(ch.size())) return ch[static_cast<size_t>(index)]->transform();
  Log::Error("GetChild(" + std::to_string(index) + ") of '" + gameObject().name + "', which has " +
             std::to_string(ch.size()) + " children: given a detached stand-in");
  return gameObject().engine().StandIn().transform();
}

int Transform::GetSiblingIndex() const {
  auto& sib = gameObject().engine().SiblingsOf(gameObject());
  for (size_t i = 0; i < sib.size(); ++i)
    if (sib[i].get() == &gameObject()) return static_cast<int>(i);
  return -1;
}

void Transform::SetSiblingIndex(int index) {
  Engine& e = gameObject().engine();
  auto& sib = e.SiblingsOf(gameObject());
  int from = GetSiblingIndex();
  if (from < 0) return;
  int to = std::clamp(index, 0, static_cast<int>(sib.size()) - 1);
  if (from == to) return;
  // Tells a RefreshActive walk in progress that its child indexes no longer hold.
  ++e.hierarchyEpoch_;
  auto moving = std::move(sib[static_cast<size_t>(from)]);
  sib.erase(sib.begin() + from);
  // The index counts after the removal: moving A in [A, B, C] to 2 leaves [B, C], then gives [B,
  // C, A].
  sib.insert(sib.begin() + to, std::move(moving));
}

Transform* Transform::Find(std::string_view name) const {
  for (auto& c : gameObject().children_)
    if (c->name == name) return &c->transform();
  return nullptr;
}

bool Transform::IsChildOf(const Transform& other) const {
  // Starts at this transform itself, so SetParent also refuses to make a transform its own parent.
  for (const Transform* t = this; t; t = t->parent())
    if (t == &other) return true;
  return false;
}

// Moves ownership between child lists, or to the engine's roots. The order matters: world pose and
// scene are read while the old parent still applies, callback marks and scene stamps follow the
// new link, and RefreshActive comes last so its callbacks see the final pose.
void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  GameObject& g = gameObject();
  GameObject* np = newParent ? &newParent->gameObject() : nullptr;
  if (np == g.parent_) return;
  if (newParent && newParent->IsChildOf(*this)) {
    assert(!"SetParent: a transform cannot become a child of its own descendant");
    return;
  }
  Engine& e = g.engine();
  if (newParent && &newParent->gameObject().engine() != &e) {
    assert(!"SetParent: the parent lives in another engine");
    Log::Error("SetParent: '" + g.name + "' and its new parent live in different engines; left where it is");
    return;
  }
  Engine::Scope scope(e);  // the move's callbacks run in its own world
  Vector3 wp = position();
  Quaternion wr = rotation();
  Vector3 ws = lossyScale();
  int scene = g.sceneId();
  std::unique_ptr<GameObject> owned = e.Detach(g);
  if (np) {
    g.parent_ = np;
    np->children_.push_back(std::move(owned));
  } else {
    g.parent_ = nullptr;
    g.scene_ = scene;
    e.roots_.push_back(std::move(owned));
  }
  if (np) np->MarkSubtree(g.subtreeCallbacks_);
  // Handles record their scene, so a move across scenes must restamp the whole branch.
  if (g.sceneId() != scene) g.StampTree();
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    Vector3 ps = parent() ? parent()->lossyScale() : Vector3::one();
    // A world scale of 6 under a parent of scale 3 becomes local 2; a zero parent scale gives 0.
    localScale_ = SafeDivide(ws, ps);
  }
  g.RefreshActive();
}

// ---------------------------------------------------------------------------
// GameObject

GameObject::GameObject() { transform_.owner_ = this; }

GameObject::~GameObject() {
  // Children first, then components, so nothing sees a half-destroyed parent.
  children_.clear();
  components_.clear();
}

int GameObject::sceneId() const {
  const GameObject* g = this;
  while (g->parent_) g = g->parent_;
  return g->scene_;
}

// The new object is linked in before RefreshActive, which needs its place to decide whether it is
// live. A given parent decides the engine, not the current one.
GameObject& GameObject::Create(std::string name, Transform* parent) {
  Engine& e = parent ? parent->gameObject().engine() : Engine::current();
  Engine::Scope scope(e);
  std::unique_ptr<GameObject> g(new GameObject());
  g->engine_ = static_cast<uint8_t>(e.tag());
  g->name = std::move(name);
  GameObject& ref = *g;
  if (parent) {
    g->parent_ = &parent->gameObject();
    parent->gameObject().children_.push_back(std::move(g));
  } else {
    g->scene_ = e.sceneId_;
    e.roots_.push_back(std::move(g));
  }
  ref.RefreshActive();
  return ref;
}

// The component is owned, marked and listed before it is activated, so its callbacks can already
// find it on the object. On an inactive object, activation is left to the RefreshActive that makes
// it live. The returned reference survives growth of the list, which holds pointers.
Component& GameObject::Attach(std::unique_ptr<Component> c) {
  c->owner_ = this;
  componentCallbacks_ |= c->callbacks_;
  MarkSubtree(c->callbacks_);
  Engine& e = engine();
  if (c->hasHandle()) e.registry_.SetScene(c->handle(), sceneId());
  Component& ref = *c;
  components_.push_back(std::move(c));
  if (activeInHierarchy_) {
    Engine::Scope scope(e);  // Awake and OnEnable run in its own world
    e.ComponentActivated(ref);
  }
  return ref;
}

// Keeps the rule that an ancestor carries the callback bits of what lies below it. The walk stops
// at the first object that has them all, because its ancestors must have them too. Code that links
// a branch under a new parent has to call this, or RefreshActive may skip the branch during an
// unload.
void GameObject::MarkSubtree(uint8_t bits) {
  for (GameObject* g = this; g && (g->subtreeCallbacks_ & bits) != bits; g = g->parent_) g->subtreeCallbacks_ |= bits;
}

void GameObject::StampTree() {
  detail::Registry& r = engine().registry_;
  const int scene = sceneId();
  std::vector<GameObject*> stack{this};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    if (g->hasHandle()) r.SetScene(g->handle(), scene);
    if (g->transform_.hasHandle()) r.SetScene(g->transform_.handle(), scene);
    for (auto& c : g->components_)
      if (c->hasHandle()) r.SetScene(c->handle(), scene);
    for (auto& ch : g->children_) stack.push_back(ch.get());
  }
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  Engine::Scope scope(engine());  // its callbacks run in its own world
  RefreshActive();
}

// Recomputes whether this object is live and, when that changes, tells its components and then its
// children. An object is live when its own switch is on and its parent is live or, for a root,
// when it is outside scene 0. If a callback switches the object back, the nested call does that
// work and the outer loops stop.
void GameObject::RefreshActive() {
  bool now;
  // An object queued for destruction may go inactive but cannot come back to life.
  if (destroyQueued_ && !activeInHierarchy_) {
    now = false;
  } else if (parent_) {
    now = activeSelf_ && parent_->activeInHierarchy_;
  } else {
    now = activeSelf_ && scene_ != 0;  // the template store is never live
  }
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  Engine& e = engine();
  // Indexes, not iterators: callbacks may add components or children.
  const bool visit = now || (componentCallbacks_ & detail::kTracksEnabled);
  for (size_t i = 0; visit && i < components_.size(); ++i) {
    if (activeInHierarchy_ != now) return;  // a callback flipped us back
    Component& c = *components_[i];
    if (now) e.ComponentActivated(c);
    else e.ComponentDeactivated(c, true);
  }
  // A callback may move children out or among themselves; refreshing is
  // idempotent, so after any such move the walk starts over.
  uint64_t epoch = e.hierarchyEpoch_;
  for (size_t i = 0; i < children_.size(); ++i) {
    if (activeInHierarchy_ != now) return;
    // A scene being unloaded is retired whole: branches with no OnDisable
    // and no routine keep their flags, unseen, until they are freed (the call
    // lists are swept of them after the walk).
    if (!now && e.unloadingScene_ && !(children_[i]->subtreeCallbacks_ & detail::kTellsOnUnload)) continue;
    children_[i]->RefreshActive();
    if (e.hierarchyEpoch_ != epoch) {
      epoch = e.hierarchyEpoch_;
      // Wraps to 0 at the loop's ++i. Children already in the right state return at once, so
      // restarting does not repeat their callbacks.
      i = static_cast<size_t>(-1);
    }
  }
}

// ---------------------------------------------------------------------------
// Templates and cloning

GameObject& CreateTemplate(std::string name) {
  // RefreshActive is not called: scene 0 holds templates, which stay inactive, so components
  // attached to one are not woken.
  Engine& e = Engine::current();
  std::unique_ptr<GameObject> g(new GameObject());
  g->engine_ = static_cast<uint8_t>(e.tag());
  g->name = std::move(name);
  g->scene_ = 0;
  GameObject& ref = *g;
  e.roots_.push_back(std::move(g));
  return ref;
}

struct CloneJob {
  detail::RemapTable table;
  std::vector<std::pair<const GameObject*, GameObject*>> pairs;
};

// Pass 1: the bare tree (no components), with every handle of the original
// mapped to its counterpart, components' slots reserved ahead.
std::unique_ptr<GameObject> CloneStructure(const GameObject& src, GameObject* parent, CloneJob& job) {
  std::unique_ptr<GameObject> g(new GameObject());
  g->engine_ = static_cast<uint8_t>(Engine::current().tag());
  g->name = src.name;
  g->tag = src.tag;
  g->layer = src.layer;
  g->activeSelf_ = src.activeSelf_;
  g->parent_ = parent;
  Transform& t = g->transform_;
  t.localPosition_ = src.transform_.localPosition_;
  t.localRotation_ = src.transform_.localRotation_;
  t.localScale_ = src.transform_.localScale_;
  // Only what something refers to has a handle, so only that needs mapping.
  if (src.hasHandle()) job.table.Add(src.handle(), g->handle());
  if (src.transform_.hasHandle()) job.table.Add(src.transform_.handle(), t.handle());
  // The component copies do not exist yet, but reserving their slots lets a reference in one copy
  // reach another made later.
  for (auto& c : src.components_)
    if (c->clone_ && c->hasHandle()) job.table.Add(c->handle(), detail::registry().Reserve());
  job.pairs.emplace_back(&src, g.get());
  for (auto& ch : src.children_) g->children_.push_back(CloneStructure(*ch, g.get(), job));
  return g;
}

// Clones in two passes, so that references inside the original can be pointed at their
// counterparts whatever order the components come in. The clone is linked into the tree after both
// passes and activated last, so its callbacks run on a complete copy.
GameObject& Instantiate(const GameObject& original, Transform* parent) {
  Engine& e = parent ? parent->gameObject().engine() : Engine::current();
  Engine::Scope scope(e);  // the clone's slots are its engine's
  CloneJob job;
  std::unique_ptr<GameObject> root = CloneStructure(original, nullptr, job);
  job.table.Seal();
  // Pass 2: copy the components with references remapped into the clone.
  detail::RemapScope remapping(job.table);
  for (auto& [src, dst] : job.pairs) {
    for (auto& c : src->components_) {
      if (!c->clone_) {
        Log::Error("Instantiate: a component of '" + src->name + "' cannot be copied");
        continue;
      }
      const Handle* reserved = c->hasHandle() ? job.table.Find(c->handle().index) : nullptr;
      // The reserved handle reaches the copy's constructor through this global, which is cleared
      // right after so that the next component made does not take it too.
      detail::pendingCopyHandle = reserved ? *reserved : Handle{};
      std::unique_ptr<Component> copy = c->clone_(*c);
      detail::pendingCopyHandle = {};
      copy->owner_ = dst;
      copy->callbacks_ = c->callbacks_;
      copy->clone_ = c->clone_;
      dst->componentCallbacks_ |= c->callbacks_;
      dst->MarkSubtree(c->callbacks_);
      dst->components_.push_back(std::move(copy));
    }
  }
  // Ended before callbacks run, so copies they make are not remapped.
  remapping.End();
  GameObject& ref = *root;
  if (parent) {
    root->parent_ = &parent->gameObject();
    parent->gameObject().children_.push_back(std::move(root));
  } else {
    root->scene_ = e.sceneId_;
    e.roots_.push_back(std::move(root));
  }
  // The clone's root had no parent while components were marked, so their bits stopped there.
  if (GameObject* p = ref.parent_) p->MarkSubtree(ref.subtreeCallbacks_);
  // Every handle of the clone was taken or reserved before it had a place.
  const int scene = ref.sceneId();
  for (auto& [from, to] : job.table.map) e.registry_.SetScene(to, scene);
  ref.RefreshActive();
  return ref;
}

void Destroy(GameObject* object) {
  // Queues the object for its engine to deal with later; the flag keeps it from entering the queue
  // twice.
  if (!object || object->destroyQueued_) return;
  object->destroyQueued_ = true;
  object->engine().destroyObjects_.push_back(object);
}

void Destroy(Component* component) {
  if (!component || component->destroyQueued_) return;
  // A Transform is a member of its object, not an entry in components_, and cannot be removed
  // alone.
  if (dynamic_cast<Transform*>(component)) {
    assert(!"Destroy: a Transform goes with its object; destroy the GameObject");
    return;
  }
  component->destroyQueued_ = true;
  component->engine().destroyComponents_.push_back(component);
}

bool GameObject::CompareTag(std::string_view t) const { return tag.str(engine()) == t; }

void GameObject::SetTag(std::string_view tagName) { tag = TagName(tagName, engine()); }

void DontDestroyOnLoad(GameObject& object) {
  if (object.parent_) {
    Log::Warning("DontDestroyOnLoad works on root objects only: '" + object.name + "'");
    return;
  }
  if (object.scene_ == 1) return;
  // Children follow through their root's id; StampTree carries the change to the scene recorded
  // for their handles.
  object.scene_ = 1;
  object.StampTree();
}

}  // namespace bq
