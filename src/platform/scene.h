#pragma once
// Scene objects, transforms and components.
//
// Ownership: a scene owns its root objects, an object owns its children and its
// components (unique_ptr). Anything that may outlive its target holds a Ref,
// which reads as none once the target is destroyed. Destroy is deferred to the
// end of the frame; until then the object is still alive.
//
// Lifecycle, per component: Awake when it first exists in an active hierarchy
// (at once when added or cloned into one, later when its object is activated;
// after the whole scene is built for a scene being loaded); OnEnable/OnDisable
// as it becomes enabled-and-active or stops being so; Start once before its
// first FixedUpdate/Update/LateUpdate; OnDestroy when it is removed.
// Everything runs on one thread.
#include <cassert>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/name.h"
#include "platform/object.h"
#include "platform/owned_list.h"

namespace bq {

class GameObject;
class Transform;
class Collider;
struct Collision;
class Engine;
struct CloneJob;

// ---------------------------------------------------------------------------
// Layers: a table of 32 names per engine, looked up by name.
namespace Layers {
// Index of the named layer, or -1 when no layer has that name.
int NameToLayer(std::string_view name);
const std::string& LayerToName(int layer);
// Names a free layer slot (tests and content use it); returns its index.
int Define(int index, std::string name);
inline constexpr int Default = 0;
inline constexpr int UI = 5;
}  // namespace Layers

// A tag: a name stored as a small index into the current engine's table of names.
class TagName {
 public:
  TagName() = default;  // "Untagged"
  TagName(std::string_view name);
  TagName(const char* name) : TagName(std::string_view(name)) {}
  TagName(const std::string& name) : TagName(std::string_view(name)) {}
  // The name in a given engine's table (an object's tag: its own engine's).
  TagName(std::string_view name, Engine& engine);
  const std::string& str() const;
  const std::string& str(Engine& engine) const;
  operator const std::string&() const { return str(); }
  bool operator==(std::string_view name) const { return str() == name; }
  bool operator==(const TagName& o) const { return id_ == o.id_; }

 private:
  uint16_t id_ = 0;
};

// ---------------------------------------------------------------------------
class Component : public Object {
 public:
  Component() { MarkComponent(); }
  Component(const Component& o);
  virtual ~Component();

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  template <class T> T* GetComponent() const;

  // Behaviours, renderers and colliders can be switched off; an off component
  // gets no calls and is left out by the systems that read it.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  // Enabled and on an object active in the hierarchy.
  bool isActiveAndEnabled() const;

  // Lifecycle. The engine calls each only as the header comment says.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // Physics messages, sent to every component of the object whose collider
  // (or rigid body) took part; dispatched after the physics step.
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnCollisionEnter(Collision&) {}

 private:
  friend class GameObject;
  friend class Engine;
  friend class RoutineScheduler;
  friend GameObject& Instantiate(const GameObject&, Transform*);
  friend std::unique_ptr<GameObject> CloneStructure(const GameObject&, GameObject*, CloneJob&);
  friend void Destroy(Component*);
  friend int detail::SceneOf(const Object&, bool);
  friend Engine& detail::EngineOf(const Object&, bool);
  // 40 bytes with the vtable and handle: a picture has tens of thousands.
  GameObject* owner_ = nullptr;
  std::unique_ptr<Component> (*clone_)(const Component&) = nullptr;
  int32_t callSlot_ = -1;    // the engine's record of its places in the call lists, if in any
  uint16_t routineCount_ = 0;  // routines it owns; sticks at the maximum (then every stop looks)
  uint8_t callbacks_ = 0;    // which lifecycle calls the class overrides (detail::Callback)
  bool enabled_ : 1 = true;
  bool awoken_ : 1 = false;
  bool started_ : 1 = false;
  bool live_ : 1 = false;    // OnEnable delivered and not yet OnDisable
  bool destroyQueued_ : 1 = false;
};

// ---------------------------------------------------------------------------
class Transform final : public Component {
 public:
  friend std::unique_ptr<GameObject> CloneStructure(const GameObject&, GameObject*, CloneJob&);
  Transform() = default;

  Vector3 localPosition() const { return localPosition_; }
  Quaternion localRotation() const { return localRotation_; }
  Vector3 localScale() const { return localScale_; }
  void SetLocalPosition(Vector3 p) { localPosition_ = p; }
  void SetLocalRotation(Quaternion q) { localRotation_ = q; }
  void SetLocalScale(Vector3 s) { localScale_ = s; }
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void SetLocalEulerAngles(Vector3 e) { localRotation_ = Quaternion::Euler(e); }

  // World pose, composed through the parents on every call.
  Vector3 position() const;
  Quaternion rotation() const;
  Vector3 lossyScale() const;
  void SetPosition(Vector3 p);
  void SetRotation(Quaternion q);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 up() const { return rotation() * Vector3::up(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }

  // Turns so that forward points at the target, up as close to worldUp as possible.
  void LookAt(Vector3 target, Vector3 worldUp = Vector3::up());
  void LookAt(const Transform& target, Vector3 worldUp = Vector3::up()) { LookAt(target.position(), worldUp); }
  // Turns by Euler angles about the object's own axes (space = self).
  void Rotate(Vector3 eulers);
  void Rotate(float x, float y, float z) { Rotate(Vector3{x, y, z}); }

  Transform* parent() const;
  Transform& root();
  // Moves under `parent` (none: to the root of the object's scene). With
  // worldPositionStays the world pose is kept, otherwise the local pose.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const;
  Transform& GetChild(int index) const;
  int GetSiblingIndex() const;
  // Moves among its siblings; an index past the end means last.
  void SetSiblingIndex(int index);
  void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
  // The direct child with this name, or none.
  Transform* Find(std::string_view name) const;
  bool IsChildOf(const Transform& other) const;

 private:
  Vector3 localPosition_{};
  Quaternion localRotation_{};
  Vector3 localScale_{1, 1, 1};
};

// ---------------------------------------------------------------------------
class GameObject final : public Object {
 public:
  // Creates an active object at the root of the current scene, or under parent
  // (the object then belongs to the parent's scene or template).
  static GameObject& Create(std::string name = "GameObject", Transform* parent = nullptr);
  ~GameObject();

  Name name;  // shared with the template a clone was made from
  TagName tag;
  int layer = 0;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  // Tags are names in the object's own engine's table.
  bool CompareTag(std::string_view t) const;
  void SetTag(std::string_view tagName);

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  // Adds a component; Awake and OnEnable run at once when the object is active.
  template <class T, class... Args>
  T& AddComponent(Args&&... args);
  template <class T> T* GetComponent() const;
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T> std::vector<T*> GetComponents() const;
  // This object and its descendants in hierarchy order (depth first).
  template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  const detail::OwnedList<Component>& components() const { return components_; }
  // The direct children in order, for walks that visit every object (Transform::GetChild checks its index).
  const detail::OwnedList<GameObject>& children() const { return children_; }

  // Scene the object belongs to: 0 the template store, 1 kept across loads,
  // 2 and up a loaded scene.
  int sceneId() const;

 private:
  friend class Transform;
  friend class Engine;
  friend class Component;
  friend class RoutineScheduler;
  friend Engine& detail::EngineOf(const Object&, bool);
  friend GameObject& Instantiate(const GameObject&, Transform*);
  friend GameObject& CreateTemplate(std::string);
  friend void Destroy(GameObject*);
  friend void DontDestroyOnLoad(GameObject&);
  friend std::unique_ptr<GameObject> CloneStructure(const GameObject&, GameObject*, CloneJob&);
  GameObject();
  Component& Attach(std::unique_ptr<Component> c);
  void RefreshActive();
  // Adds callback bits to this object's and its ancestors' subtree bits.
  void MarkSubtree(uint8_t bits);
  // Stamps the handles in this tree with the scene it is in now (after a move between scenes).
  void StampTree();
  template <class F> void ForEachInHierarchy(F&& f, bool includeInactive);

  Transform transform_;
  detail::OwnedList<Component> components_;
  detail::OwnedList<GameObject> children_;
  GameObject* parent_ = nullptr;
  int scene_ = 2;
  uint8_t engine_ = 0;  // the tag of the engine it lives in (object.h: Registry)
  uint8_t componentCallbacks_ = 0;  // the union of its components' detail::Callback bits, ever
  // The union of componentCallbacks_ over this object and everything ever
  // under it: a teardown skips the branches that have nothing to call.
  uint8_t subtreeCallbacks_ = 0;
  bool activeSelf_ : 1 = true;
  bool activeInHierarchy_ : 1 = false;
  bool destroyQueued_ : 1 = false;
};

// ---------------------------------------------------------------------------
// Templates and cloning.

// Makes a new, empty template root in the template store. Templates are never
// woken or updated; only their clones are.
GameObject& CreateTemplate(std::string name);
// Clones `original` (a template or a live object) with its components, field
// values and children. References inside the clone that pointed into the
// original's tree point into the clone. The clone keeps the original's local
// pose; under `parent` when given, else at the root of the current scene.
GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
// Destroys the object (with its children) or the component at the end of the frame.
void Destroy(GameObject* object);
void Destroy(Component* component);
// Keeps a root object alive across scene loads.
void DontDestroyOnLoad(GameObject& object);

// ---------------------------------------------------------------------------
namespace detail {
// Which lifecycle calls a class overrides. The engine skips the others: a
// component with neither Start nor a per-frame call never waits to start, and
// a teardown calls OnDestroy only where there is one.
enum Callback : uint8_t {
  kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4, kStart = 8, kOnDestroy = 16, kOnEnable = 32, kOnDisable = 64,
  kRoutines = 128,  // (on objects only) a component of it has run a routine
  kPerFrame = kFixedUpdate | kUpdate | kLateUpdate,
  // What makes a component's switching off visible. Deactivating an object
  // whose components have none of these (most of a picture) visits no component.
  kTracksEnabled = kPerFrame | kStart | kOnEnable | kOnDisable | kRoutines,
  // What an unloaded scene's objects are still visited for.
  kTellsOnUnload = kOnDisable | kRoutines,
};
// An override the engine cannot see (a private one) counts as an override.
#define BQ_CALLBACK(F, bit)                                                   \
  if constexpr (!requires { &T::F; }) m |= bit;                               \
  else if constexpr (!std::is_same_v<decltype(&T::F), void (Component::*)()>) \
    m |= bit;
template <class T>
constexpr uint8_t CallbacksOf() {
  uint8_t m = 0;
  BQ_CALLBACK(FixedUpdate, kFixedUpdate)
  BQ_CALLBACK(Update, kUpdate)
  BQ_CALLBACK(LateUpdate, kLateUpdate)
  BQ_CALLBACK(Start, kStart)
  BQ_CALLBACK(OnDestroy, kOnDestroy)
  BQ_CALLBACK(OnEnable, kOnEnable)
  BQ_CALLBACK(OnDisable, kOnDisable)
  return m;
}
#undef BQ_CALLBACK
}  // namespace detail

template <class T, class... Args>
T& GameObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
  auto c = std::make_unique<T>(std::forward<Args>(args)...);
  Component* base = c.get();
  base->callbacks_ = detail::CallbacksOf<T>();
  if constexpr (std::is_copy_constructible_v<T>) {
    base->clone_ = [](const Component& src) -> std::unique_ptr<Component> {
      return std::make_unique<T>(static_cast<const T&>(src));
    };
  }
  return static_cast<T&>(Attach(std::move(c)));
}

template <class T>
T* GameObject::GetComponent() const {
  if constexpr (std::is_same_v<T, Transform>) {
    return const_cast<Transform*>(&transform_);
  } else {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

template <class F>
void GameObject::ForEachInHierarchy(F&& f, bool includeInactive) {
  if (!includeInactive && !activeInHierarchy_) return;
  f(*this);
  for (auto& ch : children_) ch->ForEachInHierarchy(f, includeInactive);
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  T* found = nullptr;
  const_cast<GameObject*>(this)->ForEachInHierarchy(
      [&](GameObject& g) {
        if (!found) found = g.GetComponent<T>();
      },
      includeInactive);
  return found;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  const_cast<GameObject*>(this)->ForEachInHierarchy(
      [&](GameObject& g) {
        for (auto* t : g.GetComponents<T>()) out.push_back(t);
      },
      includeInactive);
  return out;
}

template <class T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}

}  // namespace bq
