#pragma once
// Runs the game: start-up, the frame loop, the bot, the per-level report.
// The headless front end steps fixed 1/60 s frames as fast as it can; the
// desktop and web front ends pace, draw and feed input through the same
// FrontEnd seam (platform/front_end.h).
#include <cstdint>
#include <memory>
#include <string>

#include "app/options.h"
#include "platform/front_end.h"

namespace bq {

class Engine;
class BotPointer;
class Storage;

// Removes the temporary files that writes cut short left in the data folder and its levels/ and
// pictures/; run once the folder is claimed (Storage::Claim).
void TidyDataFolder(Storage& storage);

// Told of each level the run completes, right after its report line: once the
// level's coins are all counted, while its complete screen shows; or, when
// "next" came first, with the next scene built.
class LevelListener {
 public:
  virtual ~LevelListener() = default;
  virtual void LevelCompleted(long long levelNumber) = 0;
};

struct RunResult {
  int exitCode = 0;
  int levelsCompleted = 0;
  int64_t frames = 0;     // simulation frames
  double gameSeconds = 0;
  // At exit, each of 64 bits (platform/digest.h): `digest` of everything (the world, the
  // game's counters and the save file), to tell two runs apart in one number; `simulation`
  // of all but the interface's tree, `interface` of that tree alone, each recorded for the
  // rotation in tests/app/digests.txt (scripts/record-digests), so a new menu object moves
  // only the interface's and what the game does only the simulation's.
  uint64_t digest = 0;
  uint64_t simulationDigest = 0;
  uint64_t interfaceDigest = 0;
};

// The lines --digest prints at the end of a run that succeeded: "digest X", then
// "simulation digest S" and "interface digest I".
void PrintDigests(const RunResult& result);

// The length of one simulation frame.
inline constexpr double kFrameSeconds = 1.0 / 60.0;

// Prepares the data folder and the content, builds "Main"; a failure prints
// one line to standard error and gives exit code 1.
RunResult RunGame(const Options& options, FrontEnd& frontEnd, LevelListener* listener = nullptr);

// The same run one loop iteration at a time, for hosts that own the loop (a
// browser calls back once per animation frame and must not be blocked).
class GameSession {
 public:
  GameSession(const Options& options, FrontEnd& frontEnd, LevelListener* listener = nullptr);
  ~GameSession();
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;
  // Start-up; false when the run is already over (a start-up error: see result()).
  bool Start();
  // One iteration: poll, then the frames due (or a drawing); false once the run is over.
  bool Step();
  // Ends the run (the digest, the front end's Finish) and gives its result; once.
  RunResult Finish();
  const RunResult& result() const;
  // The run's game world (its storage, services, clocks).
  Engine& engine();
  // Before Start: the data folder is kept there, not on the disk (--data-dir or the default folder).
  void UseStorage(std::unique_ptr<Storage> storage);
  // Where the bot's input goes (app/bot.h); none: the engine's input.
  void SetBotPointer(BotPointer* pointer);

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace bq
