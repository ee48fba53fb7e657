#pragma once
// Real time to fixed simulation frames, for front ends that draw: as many
// 1/60 s frames as are due before each drawing, at most a third of a
// second's worth after a stall (the rest is let go). In benchmark mode every
// call gives one frame, whatever the clock says.
namespace bq {

class FramePacer {
 public:
  explicit FramePacer(bool everyFrame = false) : everyFrame_(everyFrame) {}
  // Real seconds passed since the last call.
  void Elapse(double seconds) { owed_ += seconds; }
  // Seconds until the next frame is due (0 when one is).
  double UntilDue() const;
  // Frames to simulate now; takes them from what is owed.
  int TakeDue();
  // Game seconds simulated since the last drawing (animation follows the
  // simulation); resets the count.
  float TakeDrawnSeconds();
  // Forgets owed time (after a pause: nothing is caught up).
  void Forget() { owed_ = 0; }

 private:
  bool everyFrame_;
  double owed_ = 0;
  int simulatedSinceDraw_ = 0;
};

}  // namespace bq
