#pragma once
// Checked references. An engine object (scene object or component) takes a
// slot in its engine's registry the first time something refers to it (most
// objects of a big scene never are, and then cost the registry nothing); a Ref
// holds the slot and its serial (which names the engine) and reads as none
// once the object is gone, like a generation-checked handle, in whichever
// engine is current. Copying a Ref while a template is being cloned remaps
// references into the template onto the clone (see Instantiate in scene.h).
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <type_traits>
#include <vector>

#include "platform/small_alloc.h"

namespace bq {

struct Handle {
  uint32_t index = 0;   // 0 is never a live slot
  uint32_t serial = 0;
  bool operator==(const Handle&) const = default;
  explicit operator bool() const { return index != 0; }
};

class Object;
class Engine;

namespace detail {
struct Slot {
  Object* ptr = nullptr;
  uint32_t serial = 1;
  // The scene the object is in (see GameObject::sceneId), twice, plus one for
  // a component: a scene's unload releases its slots from this list alone,
  // without visiting its objects. kUnknownScene until the object is placed.
  uint32_t stamp = 0;
};
inline constexpr int kUnknownScene = -1;
inline uint32_t Stamp(int scene, bool component) {
  return (static_cast<uint32_t>(scene) << 1) | (component ? 1u : 0u);
}
inline int StampedScene(uint32_t stamp) { return static_cast<int>(stamp) >> 1; }
// The scene an object or component is in now (kUnknownScene for a component
// not yet on an object).
int SceneOf(const Object& o, bool component);
// The engine an object or component lives in (a component not yet on an
// object: the current one).
Engine& EngineOf(const Object& o, bool component);
// The registry: one per engine. Lookups are one indexed load and a compare.
struct Registry {
  // The top 8 bits of every serial are the engine's tag, so that a handle
  // finds its own engine's registry whichever engine is current; the low 24
  // count the slot's reuses.
  static constexpr uint32_t kEngineBits = 0xFF000000u;
  static constexpr int kEngineShift = 24;
  uint32_t engineTag = 0;
  Engine* owner = nullptr;
  std::vector<Slot> slots{Slot{}};
  std::vector<uint32_t> freeSlots;
  Handle Reserve();
  void Bind(Handle h, Object* o) { slots[h.index].ptr = o; }
  void Release(Handle h);
  // Records the scene of the slot's object (keeping what kind it is).
  void SetScene(Handle h, int scene) {
    if (Slot* s = Live(h)) s->stamp = Stamp(scene, s->stamp & 1u);
  }
  void SetComponent(Handle h) {
    if (Slot* s = Live(h)) s->stamp |= 1u;
  }
  // Releases the slot of every object in `scene`, whose objects are about to
  // go: their handles read as none from now on.
  void ReleaseScene(int scene);
  Slot* Live(Handle h) {
    return h.index != 0 && h.index < slots.size() && slots[h.index].serial == h.serial ? &slots[h.index] : nullptr;
  }
  Object* Lookup(Handle h) const {
    if (h.index == 0 || h.index >= slots.size()) return nullptr;
    const Slot& s = slots[h.index];
    return s.serial == h.serial ? s.ptr : nullptr;
  }
};
// The registries of the engines alive, by tag (0 is never a tag): a handle of
// an engine that is gone reads as none.
inline Registry* registries[256] = {};
inline Registry* RegistryOf(Handle h) { return registries[h.serial >> Registry::kEngineShift]; }
// The current engine's registry, where new objects are registered (Engine sets
// it as it becomes current); null with no engine current, where registry()
// stops as Engine::current() does, naming the engines alive.
inline Registry* currentRegistry = nullptr;
Registry& NoCurrentRegistry();
inline Registry& registry() { return currentRegistry ? *currentRegistry : NoCurrentRegistry(); }

// Active only while a template is cloned: maps template slots to clone slots.
struct RemapTable;
extern const RemapTable* activeRemap;
// The slot the next copied Object takes (reserved ahead so refs can be remapped).
extern Handle pendingCopyHandle;
// Sorted by original slot once filled; templates are small, lookups rare.
struct RemapTable {
  std::vector<std::pair<uint32_t, Handle>> map;
  void Add(Handle from, Handle to) { map.emplace_back(from.index, to); }
  void Seal() { std::sort(map.begin(), map.end(), [](auto& a, auto& b) { return a.first < b.first; }); }
  const Handle* Find(uint32_t index) const {
    auto it = std::lower_bound(map.begin(), map.end(), index, [](auto& e, uint32_t i) { return e.first < i; });
    return it != map.end() && it->first == index ? &it->second : nullptr;
  }
};
Handle Remap(Handle h);
// Points activeRemap at a clone's table while its components are copied, and
// clears it (and the slot reserved for the next copy) however the copying
// ends: a copy that throws leaves nothing pointing at the dead table.
class RemapScope {
 public:
  explicit RemapScope(const RemapTable& table) : previous_(activeRemap) { activeRemap = &table; }
  ~RemapScope() { End(); }
  RemapScope(const RemapScope&) = delete;
  RemapScope& operator=(const RemapScope&) = delete;
  void End() {
    if (ended_) return;
    ended_ = true;
    activeRemap = previous_;
    pendingCopyHandle = {};
  }

 private:
  const RemapTable* previous_;
  bool ended_ = false;
};
}  // namespace detail

// Base of GameObject and Component: identity and liveness. Not polymorphic
// itself (a scene object needs no vtable); Component adds one.
class Object : public detail::Pooled {
 public:
  // Takes its slot lazily, in the registry of the engine it lives in.
  Object() = default;
  // A copy is a new object; used by cloning, where the slot may be reserved.
  Object(const Object&);
  Object& operator=(const Object&) { return *this; }
  // The object's slot, taken on first use; stable for the object's life.
  Handle handle() const {
    if (!handle_) TakeSlot();
    return handle_;
  }
  // Whether anything has asked for the handle yet (cloning maps only those).
  bool hasHandle() const { return static_cast<bool>(handle_); }
  // The engine the object lives in, whichever engine is current; asking
  // takes no slot.
  Engine& engine() const;

 protected:
  // A component says so before it has a slot (the serial of an empty handle
  // is free), so that the slot it takes later is stamped as one.
  void MarkComponent() {
    if (!handle_) handle_.serial = kComponentMark;
  }
  // Never deleted through an Object pointer.
  ~Object() {
    if (handle_)
      if (detail::Registry* r = detail::RegistryOf(handle_)) r->Release(handle_);
  }

 private:
  static constexpr uint32_t kComponentMark = 1;
  void TakeSlot() const;
  mutable Handle handle_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : h_(p ? static_cast<const Object*>(p)->handle() : Handle{}) {}
  Ref(T& p) : Ref(&p) {}
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& o) : h_(o.handle()) {}
  Ref(const Ref& o) : h_(detail::activeRemap ? detail::Remap(o.h_) : o.h_) {}
  Ref& operator=(const Ref& o) {
    h_ = detail::activeRemap ? detail::Remap(o.h_) : o.h_;
    return *this;
  }

  // The object, or nullptr once it has been destroyed (or for none).
  T* get() const {
    const detail::Registry* r = detail::RegistryOf(h_);
    return r ? static_cast<T*>(r->Lookup(h_)) : nullptr;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  Handle handle() const { return h_; }
  void reset() { h_ = {}; }

 private:
  Handle h_;
};

}  // namespace bq
