#pragma once
// The list an object keeps of its children and of its components: owning
// pointers in order, like a vector of unique_ptr, in 16 bytes. Most objects
// of a picture have at most one child and one component, and those live in
// the list itself; longer lists take a block from the small-object pools.
#include <cstdint>
#include <memory>
#include <utility>

#include "platform/small_alloc.h"

namespace bq::detail {

template <class T>
class OwnedList {
 public:
  using Item = std::unique_ptr<T>;
  OwnedList() : one_() {}
  OwnedList(const OwnedList&) = delete;
  OwnedList& operator=(const OwnedList&) = delete;
  ~OwnedList() {
    clear();
    if (cap_ > 1) Release(many_, cap_);
    else one_.~Item();
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  Item* begin() { return data(); }
  Item* end() { return data() + size_; }
  const Item* begin() const { return data(); }
  const Item* end() const { return data() + size_; }
  Item& operator[](size_t i) { return data()[i]; }
  const Item& operator[](size_t i) const { return data()[i]; }
  Item& front() { return data()[0]; }
  const Item& front() const { return data()[0]; }
  Item& back() { return data()[size_ - 1]; }
  const Item& back() const { return data()[size_ - 1]; }

  void push_back(Item item) {
    if (size_ == cap_) Grow();
    data()[size_++] = std::move(item);
  }
  void insert(Item* at, Item item) {
    size_t i = static_cast<size_t>(at - data());
    push_back(std::move(item));
    Item* d = data();
    for (size_t k = size_ - 1; k > i; --k) std::swap(d[k], d[k - 1]);
  }
  // Removes the item; its object is destroyed after the list is whole again.
  void erase(Item* at) {
    Item* d = data();
    Item gone = std::move(*at);
    for (Item* p = at; p + 1 < d + size_; ++p) *p = std::move(p[1]);
    --size_;
  }
  void pop_back() {
    Item gone = std::move(data()[size_ - 1]);
    --size_;
  }
  // Destroys the items first to last, as a vector does.
  void clear() {
    Item* d = data();
    for (uint32_t i = 0; i < size_; ++i) d[i].reset();
    size_ = 0;
  }

 private:
  Item* data() { return cap_ > 1 ? many_ : &one_; }
  const Item* data() const { return cap_ > 1 ? many_ : &one_; }

  static Item* Allocate(uint32_t n) {
    auto* p = static_cast<Item*>(SmallAlloc(n * sizeof(Item)));
    for (uint32_t i = 0; i < n; ++i) new (p + i) Item();
    return p;
  }
  static void Release(Item* p, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) p[i].~Item();
    SmallFree(p, n * sizeof(Item));
  }
  void Grow() {
    uint32_t cap = cap_ * 2;
    Item* fresh = Allocate(cap);
    Item* old = data();
    for (uint32_t i = 0; i < size_; ++i) fresh[i] = std::move(old[i]);
    if (cap_ > 1) Release(many_, cap_);
    else one_.~Item();
    many_ = fresh;
    cap_ = cap;
  }

  union {
    Item one_;     // the storage while cap_ is 1
    Item* many_;   // a pooled block of cap_ items
  };
  uint32_t size_ = 0;
  uint32_t cap_ = 1;
};

}  // namespace bq::detail
