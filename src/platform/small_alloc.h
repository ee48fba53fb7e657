#pragma once
// Fixed-size block pools for the engine's many small objects (scene objects
// and components): no per-block header, and freeing is a push onto a list.
// One thread, like the rest of the engine. Blocks are never returned to the
// system; a freed block serves the next object of its size class.
#include <cstddef>
#include <new>

namespace bq::detail {

void* SmallAlloc(std::size_t size);
void SmallFree(void* p, std::size_t size);

// Gives a class (and everything derived from it) pooled new and delete.
struct Pooled {
  static void* operator new(std::size_t size) { return SmallAlloc(size); }
  static void operator delete(void* p, std::size_t size) { SmallFree(p, size); }
  // Blocks are only 8-aligned; a class that asks for more gets the system heap.
  static void* operator new(std::size_t size, std::align_val_t a) { return ::operator new(size, a); }
  static void operator delete(void* p, std::size_t, std::align_val_t a) { ::operator delete(p, a); }
};

}  // namespace bq::detail
