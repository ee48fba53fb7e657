#pragma once
// Runs the game: start-up, the frame loop, the bot, the per-level report.
// The headless back end steps fixed 1/60 s frames as fast as it can; the
// window back end (when built) paces, draws and feeds input through the same
// FrontEnd seam.
#include <cstdint>
#include <string>

#include "app/options.h"

namespace bq {

class Engine;

// What a front end provides. The headless one does nothing but count.
class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // Reports this frame's input; false when the user asked to quit.
  virtual bool PollInput() { return true; }
  // Seconds of real time the next frame stands for.
  virtual double FrameTime() { return 1.0 / 60.0; }
  // Draws the frame (between the simulation and the end of the frame).
  virtual void Render() {}
  // Called once before exit (screenshots).
  virtual void Finish() {}
};

struct RunResult {
  int exitCode = 0;
  int levelsCompleted = 0;
  int64_t frames = 0;
  double gameSeconds = 0;
};

// Prepares the data folder and the content, builds "Main"; a failure prints
// one line to standard error and gives exit code 1.
RunResult RunGame(const Options& options, FrontEnd& frontEnd);

}  // namespace bq
