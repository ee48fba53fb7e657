#include "platform/object.h"

#include "platform/engine.h"


namespace bq {
namespace detail {

Handle Registry::Reserve() {
  uint32_t index;
  if (!freeSlots.empty()) {
    index = freeSlots.back();
    freeSlots.pop_back();
  } else {
    index = static_cast<uint32_t>(slots.size());
    slots.push_back(Slot{nullptr, engineTag | 1u});
  }
  slots[index].stamp = Stamp(kUnknownScene, false);
  return {index, slots[index].serial};
}

void Registry::Release(Handle h) {
  if (h.index == 0 || h.index >= slots.size() || slots[h.index].serial != h.serial) return;
  Slot& s = slots[h.index];
  s.ptr = nullptr;
  uint32_t count = (s.serial + 1) & ~kEngineBits;
  if (count == 0) count = 1;
  s.serial = (s.serial & kEngineBits) | count;
  freeSlots.push_back(h.index);
}

const RemapTable* activeRemap = nullptr;
Handle pendingCopyHandle{};

Handle Remap(Handle h) {
  const Handle* to = activeRemap->Find(h.index);
  const Registry* r = RegistryOf(h);
  if (to && r && h.index < r->slots.size() && r->slots[h.index].serial == h.serial) return *to;
  return h;
}

}  // namespace detail

Object::Object(const Object&) {
  if (detail::pendingCopyHandle) {
    handle_ = detail::pendingCopyHandle;
    detail::pendingCopyHandle = {};
    detail::registry().Bind(handle_, this);
  }
}

void detail::Registry::ReleaseScene(int scene) {
  // A sweep of the slots, most of them in cache: the objects themselves are
  // not visited (a picture's thousands would each be a miss).
  for (uint32_t i = 1; i < slots.size(); ++i) {
    Slot& s = slots[i];
    if (!s.ptr) continue;
    int at = detail::StampedScene(s.stamp);
    if (at == detail::kUnknownScene) {
      // Placed without a stamp (a component given a handle before it was
      // added): ask the object, once.
      at = detail::SceneOf(*s.ptr, s.stamp & 1u);
      s.stamp = detail::Stamp(at, s.stamp & 1u);
    }
    if (at == scene) Release({i, s.serial});
  }
}

Engine& Object::engine() const {
  if (handle_) return *detail::RegistryOf(handle_)->owner;
  return detail::EngineOf(*this, handle_.serial == kComponentMark);
}

void Object::TakeSlot() const {
  const bool component = handle_.serial == kComponentMark;
  detail::Registry& r = *detail::registries[detail::EngineOf(*this, component).tag()];
  handle_ = r.Reserve();
  r.Bind(handle_, const_cast<Object*>(this));
  r.slots[handle_.index].stamp = detail::Stamp(detail::SceneOf(*this, component), component);
}

}  // namespace bq
