#pragma once
// The average and the longest time between presented frames, for frame-rate
// figures. The first frame (shader compilation, first uploads) is left out.
#include <chrono>
#include <cstdint>

namespace bq {

class FrameTimer {
 public:
  using Clock = std::chrono::steady_clock;
  // A frame was presented now.
  void Shown();
  int64_t shown() const { return shown_; }
  // Prints "frame time: X ms average, Y fps" and "longest frame: Z ms" to
  // standard output when at least two frames were shown.
  void Print() const;

 private:
  Clock::time_point first_{}, last_{};
  Clock::duration longest_{};
  int64_t shown_ = 0;
};

}  // namespace bq
