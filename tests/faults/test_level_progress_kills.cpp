// The real program stopped at random points of a level, by its frame limit or by SIGKILL, and
// started again on the same folder until the level is done: each start resumes the beads the
// last one kept, and the level's line counts the whole level.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include "faults/fault_support.h"
#include "game/level_progress.h"
#include "game/player_data.h"
#include "support/sdk_log.h"

namespace bq {
namespace {

using testing::FileBytes;

// The record in the folder; false when there is none.
bool ReadRecord(const std::string& dir, LevelProgressRecord& r) {
  const std::string text = FileBytes(dir + "/" + LevelProgress::kFileName);
  if (text.empty()) return false;
  std::string why;
  EXPECT_TRUE(FromJson(text, r, why)) << "not one whole record (" << why << "): " << text;
  return true;
}

TEST(LevelProgressKills, ALevelStoppedAtRandomPointsResumesItsBeadsAndEndsAsAWholeLevel) {
  const std::string binary = testing::GameBinary();
  if (binary.empty()) GTEST_SKIP() << "no game program (set BQ_BINARY)";
  testing::TempDataFolder temp;
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  // The whole first level is 2,400 frames and the coins' count, about 300 ms here: a kill lands a
  // random 0 to 3 ms after the record's first to third write of the run, so it cuts the level
  // wherever the machine's speed puts it (also inside a write or a save); a frame limit stops at a
  // frame boundary, as a window closed.
  std::uniform_int_distribution<int> writes(1, 3), afterMicros(0, 3000);
  std::uniform_int_distribution<int> frames(100, 700);

  int resumes = 0, killed = 0, killedMidLevel = 0;
  bool done = false;
  for (int round = 0; round < 80 && !done; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    LevelProgressRecord before;
    const bool had = ReadRecord(temp.dir, before);
    std::vector<std::string> args = {"--headless", "--autoplay", "--levels", "1", "--verbose", "--data-dir", temp.dir};
    testing::ProgramOptions options;
    const bool kill = round % 2 == 1;
    if (kill) {
      const int writesToSee = writes(rng);
      const auto wait = std::chrono::microseconds(afterMicros(rng));
      const std::string file = temp.dir + "/" + LevelProgress::kFileName;
      options.killWhen = [file, writesToSee, wait, last = FileBytes(file), seen = 0,
                          at = std::chrono::steady_clock::time_point{}]() mutable {
        if (seen < writesToSee) {
          std::string now = FileBytes(file);
          if (!now.empty() && now != last && ++seen == writesToSee) at = std::chrono::steady_clock::now() + wait;
          last = std::move(now);
          return false;
        }
        return std::chrono::steady_clock::now() >= at;
      };
    } else {
      args.push_back("--frames");
      args.push_back(std::to_string(frames(rng)));
    }
    const testing::ProgramRun run = RunProgram(binary, args, options);
    killed += run.signal != 0;
    if (!kill) {
      ASSERT_EQ(run.exitCode, 0) << run.err;
    }

    // A start-up that got as far as the level resumed exactly the beads the last run kept.
    const size_t at = run.err.find("level 1 resumed: ");
    if (had && !before.filled.empty() && (run.exitCode == 0 || at != std::string::npos)) {
      ASSERT_NE(at, std::string::npos) << run.err;
      const std::string expected = "level 1 resumed: Mushroom, " + std::to_string(before.filled.size()) + " of " +
                                   std::to_string(before.beads) + " beads filled, " + std::to_string(before.earned) +
                                   " coins earned\n";
      EXPECT_EQ(run.err.substr(at, expected.size()), expected);
      ++resumes;
    }
    LevelProgressRecord after;
    if (ReadRecord(temp.dir, after) && had) {
      ASSERT_GE(after.filled.size(), before.filled.size());
      killedMidLevel += run.signal != 0 && after.filled.size() > before.filled.size();
      EXPECT_TRUE(std::equal(before.filled.begin(), before.filled.end(), after.filled.begin()))
          << "the beads kept changed across a restart";
    }

    // Done once the advance is saved; a kill may come before the line is printed.
    PlayerData saved;
    std::string why;
    const std::string save = FileBytes(temp.dir + "/bramblequay.dat");
    if (save.empty()) continue;
    ASSERT_TRUE(FromJson(save, saved, why)) << why;
    if (saved.level == 0) continue;
    done = true;
    ASSERT_TRUE(had) << "the level was done in one run";
    EXPECT_EQ(saved.level, 1);
    EXPECT_EQ(saved.coins, static_cast<float>(before.beads)) << "the save lost or gained coins";
    // A kill between the completion's save and the record's removal leaves the record; the next
    // start-up finds the save past its level and removes it.
    if (ReadRecord(temp.dir, after)) {
      EXPECT_EQ(after.level, 0);
      EXPECT_EQ(testing::RunProgram(binary, {"--headless", "--frames", "1", "--data-dir", temp.dir}).exitCode, 0);
      EXPECT_FALSE(ReadRecord(temp.dir, after)) << "the record outlived its level";
    }
    for (const std::string& name : testing::FolderEntries(temp.dir))
      EXPECT_NE(name.rfind(LevelProgress::kFileName, 0), 0u) << name;
    if (run.out.empty()) continue;
    int beads = 0, trips = 0, coins = 0;
    ASSERT_EQ(std::sscanf(run.out.c_str(), "level 1 complete: Mushroom, %d beads, %d trips, %d coins", &beads, &trips,
                          &coins),
              3)
        << run.out;
    EXPECT_EQ(beads, before.beads) << run.out;
    EXPECT_EQ(coins, beads) << run.out;
  }
  ASSERT_TRUE(done) << "the level was not completed in 80 runs";
  // Without these the runs would prove nothing.
  EXPECT_GT(resumes, 1);
  EXPECT_GT(killed, 0);
  EXPECT_GT(killedMidLevel, 0);
}

}  // namespace
}  // namespace bq
