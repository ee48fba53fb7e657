/*
 * Measures the gaps between presented frames. Shown() updates the longest gap overall and for the
 * newest mark, while Print() gets the average from the first and last times alone.
 */
#include "app/frame_timer.h"

#include <algorithm>
#include <cstdio>

namespace bq {

void FrameTimer::Shown() {
  const Clock::time_point now = Clock::now();
  if (shown_ > 0) {
    longest_ = std::max(longest_, now - last_);
    // Only the newest mark grows, so one replaced before another frame is shown prints 0.0 ms.
    if (!marks_.empty()) marks_.back().second = std::max(marks_.back().second, now - last_);
  }
  last_ = now;
  if (++shown_ == 1) first_ = last_;
}

void FrameTimer::Mark(std::string what) { marks_.emplace_back(std::move(what), Clock::duration{}); }

void FrameTimer::Print() const {
  if (shown_ <= 1) return;
  double seconds = std::chrono::duration<double>(last_ - first_).count();
  // n frames have n - 1 gaps: 61 frames over 1 s give 1000 / 60 = 16.67 ms.
  double ms = seconds * 1000.0 / static_cast<double>(shown_ - 1);
  std::printf("frame time: %.2f ms average, %.1f fps\n", ms, ms > 0 ? 1000.0 / ms : 0.0);
  std::printf("longest frame: %.1f ms\n", std::chrono::duration<double, std::milli>(longest_).count());
  for (const auto& [what, longest] : marks_)
    std::printf("longest frame after %s: %.1f ms\n", what.c_str(),
                std::chrono::duration<double, std::milli>(longest).count());
  std::fflush(stdout);
}

}  // namespace bq
