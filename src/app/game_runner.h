#pragma once
// Runs the game: start-up, the frame loop, the bot, the per-level report.
// The headless back end steps fixed 1/60 s frames as fast as it can; the
// window back end (when built) paces, draws and feeds input through the same
// FrontEnd seam.
#include <cstdint>
#include <memory>
#include <string>

#include "app/options.h"
#include "platform/audio.h"

namespace bq {

class Engine;

// What a front end provides. The headless one does nothing but count.
class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // The sound back end for the run's engine, opened before the content is
  // registered; none (the headless default) keeps the engine silent.
  virtual std::unique_ptr<Audio> OpenAudio() { return nullptr; }
  // Reports this frame's input; false when the user asked to quit.
  virtual bool PollInput() { return true; }
  // How many fixed 1/60 s simulation frames are due before the next drawing:
  // the simulation never depends on how fast the front end draws, so the same
  // seed and input give the same game at any frame rate. 0 draws again.
  virtual int FramesDue() { return 1; }
  // Draws the world (between the last due frame's LateUpdate and its end).
  virtual void Render() {}
  // Called right after a level's report line: once the level's coins are all counted, while its
  // complete screen shows; or, when "next" came first, with the next scene built.
  virtual void LevelCompleted(long long levelNumber) { (void)levelNumber; }
  // Called once before exit (screenshots).
  virtual void Finish() {}
};

struct RunResult {
  int exitCode = 0;
  int levelsCompleted = 0;
  int64_t frames = 0;     // simulation frames
  double gameSeconds = 0;
  uint64_t digest = 0;    // the world, the game's counters and the save file at exit
};

// The length of one simulation frame.
inline constexpr double kFrameSeconds = 1.0 / 60.0;

// Prepares the data folder and the content, builds "Main"; a failure prints
// one line to standard error and gives exit code 1.
RunResult RunGame(const Options& options, FrontEnd& frontEnd);

}  // namespace bq
