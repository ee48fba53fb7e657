#include "platform/small_alloc.h"

#include <cstdlib>
#include <new>
#include <vector>

namespace bq::detail {

namespace {
// Size classes 8 bytes apart: the pooled classes hold nothing aligned beyond
// 8 (Pooled sends over-aligned types to the system heap).
constexpr std::size_t kGranule = 8;
constexpr std::size_t kMaxPooled = 1024;
constexpr std::size_t kClasses = kMaxPooled / kGranule;
constexpr std::size_t kSlabBytes = 64 * 1024;

struct FreeBlock {
  FreeBlock* next;
};

struct Pools {
  FreeBlock* free[kClasses] = {};
  char* slab = nullptr;
  std::size_t slabLeft = 0;
  // Slabs live for the whole program, so blocks freed late (static
  // destructors) stay valid; the list only keeps them reachable for leak tools.
  std::vector<void*> slabs;
};

Pools& P() {
  static Pools* p = new Pools();
  return *p;
}

std::size_t ClassOf(std::size_t size) { return (size + kGranule - 1) / kGranule - 1; }
}  // namespace

// Sanitized builds use the system heap, so that use-after-free is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPool = false;
#else
constexpr bool kPool = true;
#endif

void* SmallAlloc(std::size_t size) {
  if (size == 0) size = 1;
  if (!kPool || size > kMaxPooled) {
    void* p = std::malloc(size);
    if (!p) throw std::bad_alloc();
    return p;
  }
  Pools& pools = P();
  std::size_t c = ClassOf(size);
  if (FreeBlock* b = pools.free[c]) {
    pools.free[c] = b->next;
    return b;
  }
  std::size_t bytes = (c + 1) * kGranule;
  if (pools.slabLeft < bytes) {
    pools.slab = static_cast<char*>(std::malloc(kSlabBytes));
    if (!pools.slab) throw std::bad_alloc();
    pools.slabs.push_back(pools.slab);
    pools.slabLeft = kSlabBytes;
  }
  void* p = pools.slab;
  pools.slab += bytes;
  pools.slabLeft -= bytes;
  return p;
}

void SmallFree(void* p, std::size_t size) {
  if (!p) return;
  if (size == 0) size = 1;
  if (!kPool || size > kMaxPooled) {
    std::free(p);
    return;
  }
  Pools& pools = P();
  std::size_t c = ClassOf(size);
  auto* b = static_cast<FreeBlock*>(p);
  b->next = pools.free[c];
  pools.free[c] = b;
}

}  // namespace bq::detail
