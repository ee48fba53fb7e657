#include "app/frame_pacer.h"

#include "app/game_runner.h"

namespace bq {

namespace {
// After a stall the simulation catches up by at most this many frames (a
// third of a second) and lets the rest go.
constexpr int kMaxFramesDue = 20;
}  // namespace

double FramePacer::UntilDue() const { return owed_ < kFrameSeconds ? kFrameSeconds - owed_ : 0.0; }

int FramePacer::TakeDue() {
  if (everyFrame_) {
    owed_ = 0;
    simulatedSinceDraw_ += 1;
    return 1;
  }
  int due = static_cast<int>(owed_ / kFrameSeconds);
  owed_ -= due * kFrameSeconds;
  if (due > kMaxFramesDue) {
    due = kMaxFramesDue;
    owed_ = 0;
  }
  simulatedSinceDraw_ += due;
  return due;
}

float FramePacer::TakeDrawnSeconds() {
  float dt = static_cast<float>(simulatedSinceDraw_ * kFrameSeconds);
  simulatedSinceDraw_ = 0;
  return dt;
}

}  // namespace bq
