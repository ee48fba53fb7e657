#include "platform/object.h"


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

void Object::TakeSlot() const {
  handle_ = detail::registry().Reserve();
  detail::registry().Bind(handle_, const_cast<Object*>(this));
}

}  // namespace bq
