// The per-level line says what the game counted, whoever plays: a person at the window plays
// through the front end's input, not through the runner's bot.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "app/bot.h"
#include "app/game_runner.h"
#include "game/game_manager.h"
#include "platform/log.h"
#include "player/player.h"

namespace bq {
namespace {

// Input arrives with the front end's poll, as from a window; the bot stands in for the person.
class PersonAtTheWindow : public FrontEnd {
 public:
  bool PollInput() override {
    bot.Tick();
    // A delivery: the drop routine has begun with balls on the character's back.
    Player* p = GameManager::Player();
    bool dropping = p && p->dropCor.running() && p->beedsHolding > 0;
    if (dropping && !wasDropping_) ++deliveries;
    wasDropping_ = dropping;
    return true;
  }
  Bot bot;
  int deliveries = 0;

 private:
  bool wasDropping_ = false;
};

// Runs one level from a fresh data folder and answers its report line.
std::string ReportOfOneLevel(bool autoplay, FrontEnd& front) {
  Options o;
  o.headless = true;
  o.autoplay = autoplay;
  o.levels = 1;
  o.seed = 5;
  o.dataDir = (std::filesystem::temp_directory_path() / ("bq-report-" + std::to_string(::getpid()))).string();
  std::filesystem::remove_all(o.dataDir);
  char* text = nullptr;
  size_t size = 0;
  o.report = open_memstream(&text, &size);
  RunResult r;
  {
    LogCapture quiet(false);
    r = RunGame(o, front);
  }
  std::fclose(o.report);
  std::string line(text, size);
  std::free(text);
  std::filesystem::remove_all(o.dataDir);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.levelsCompleted, 1);
  return line;
}

TEST(LevelReport, APersonsLevelCountsItsTripsAndEveryCoin) {
  PersonAtTheWindow person;
  const std::string line = ReportOfOneLevel(false, person);
  int level = 0, beads = 0, trips = 0, coins = 0;
  char name[64] = {};
  ASSERT_EQ(std::sscanf(line.c_str(), "level %d complete: %63[A-Za-z], %d beads, %d trips, %d coins", &level, name,
                        &beads, &trips, &coins),
            5)
      << line;
  EXPECT_GT(person.deliveries, 1);
  EXPECT_EQ(trips, person.deliveries) << line;
  EXPECT_EQ(coins, beads) << "reported before the coins were counted: " << line;
  // The same input through the runner's own bot gives the same line.
  FrontEnd headless;
  EXPECT_EQ(ReportOfOneLevel(true, headless), line);
}

}  // namespace
}  // namespace bq
