#pragma once
// The average and the longest time between presented frames, for frame-rate
// figures. The first frame (shader compilation, first uploads) is left out.
// Marks name moments of a run (a test click): the longest frame from each mark
// to the next is kept apart, so a screen's opening can be read on its own.
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace bq {

class FrameTimer {
 public:
  using Clock = std::chrono::steady_clock;
  // A frame was presented now.
  void Shown();
  // From the next frame on, the longest frame counts towards `what` too, until the next mark.
  void Mark(std::string what);
  int64_t shown() const { return shown_; }
  // Prints "frame time: X ms average, Y fps" and "longest frame: Z ms" to
  // standard output when at least two frames were shown, then one line
  // "longest frame after WHAT: Z ms" for each mark.
  void Print() const;

 private:
  Clock::time_point first_{}, last_{};
  Clock::duration longest_{};
  int64_t shown_ = 0;
  std::vector<std::pair<std::string, Clock::duration>> marks_;
};

}  // namespace bq
