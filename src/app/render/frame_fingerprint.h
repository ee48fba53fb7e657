#pragma once
// A 64-bit fingerprint of what a frame would draw (instance data, vertices,
// the camera), so that a frame equal to the one on screen need not be drawn.
// Eight bytes a step: it runs over every instance of a large picture each
// frame, and must cost far less than drawing them.
#include <cstdint>
#include <cstring>
#include <vector>

namespace bq::gfx {

struct FrameFingerprint {
  uint64_t value = 0x9e3779b97f4a7c15ull;

  void Add(const void* data, size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (; bytes >= 8; p += 8, bytes -= 8) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      Mix(w);
    }
    uint64_t tail = 0;
    std::memcpy(&tail, p, bytes);
    Mix(tail ^ (static_cast<uint64_t>(bytes) << 56));
  }
  template <class T>
  void AddValue(const T& v) {
    Add(&v, sizeof v);
  }
  template <class T>
  void AddVector(const std::vector<T>& v) {
    AddValue(v.size());
    if (!v.empty()) Add(v.data(), v.size() * sizeof(T));
  }

 private:
  void Mix(uint64_t w) {
    value = (value ^ w) * 0xff51afd7ed558ccdull;
    value ^= value >> 29;
  }
};

}  // namespace bq::gfx
