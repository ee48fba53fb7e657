#pragma once
// A 64-bit digest of the world: every live object's name, active flag and
// local pose, in hierarchy order. Equal digests after the same frames mean the
// same state, bit for bit (floats are hashed as their bits).
//
// The world splits in two: the interface (the trees of screen-space canvases:
// menus, HUD, screens) and the simulation (everything else: the stage, the
// picture and its labels, the character, balls, camera). A new menu object
// changes the interface's digest only; what the game does, only the other.
#include <cstdint>
#include <string_view>

namespace bq {

class Engine;

struct Digest {
  uint64_t value = 1469598103934665603ull;  // FNV-1a offset basis
  void Add(const void* data, size_t bytes);
  void Add(std::string_view s) { Add(s.data(), s.size()); }
  template <class T>
  void AddValue(const T& v) {
    Add(&v, sizeof v);
  }
};

// Hashes the scene objects of every live scene (not templates).
void AddWorld(Digest& d, const Engine& engine);
// The same walk split: all but the screen-space canvases' trees, or only those.
void AddSimulation(Digest& d, const Engine& engine);
void AddInterface(Digest& d, const Engine& engine);

}  // namespace bq
