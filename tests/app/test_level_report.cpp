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
#include "platform/input.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "player/player.h"
#include "ui/base_screen.h"
#include "ui/ui_manager.h"

namespace bq {
namespace {

// Input arrives with the front end's poll, as from a window; the bot stands in for the person.
class PersonAtTheWindow : public FrontEnd {
 public:
  bool PollInput() override {
    if (tapNextEarly && TapNextOnceItCanBeTapped()) return true;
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
  bool tapNextEarly = false;  // as soon as "next" takes a tap, long before the coins are counted

 private:
  bool TapNextOnceItCanBeTapped() {
    UIManager* ui = GameManager::UI();
    BaseScreen* panel = ui ? ui->FindByScreen(UIManager::Screen::LEVEL_COMPLETE_PANEL) : nullptr;
    Transform* next = panel ? panel->transform().Find("NextButton") : nullptr;
    Button* button = next ? next->gameObject().GetComponent<Button>() : nullptr;
    auto* rect = next ? next->gameObject().GetComponent<RectTransform>() : nullptr;
    if (!button || !rect || !next->gameObject().activeInHierarchy() || !button->IsInteractable() ||
        CanvasGroup::EffectiveAlpha(next->gameObject()) < 0.999f)
      return false;
    Vector2 at = rect->GetScreenRect().center;
    InputSystem::Get().Press(at);
    InputSystem::Get().Release(at);
    tapNextEarly = false;
    return true;
  }
  bool wasDropping_ = false;
};

struct Line {
  int level = 0, beads = 0, trips = 0, coins = 0;
  double seconds = 0;
};
Line Parse(const std::string& text) {
  Line l;
  char name[64] = {};
  EXPECT_EQ(std::sscanf(text.c_str(), "level %d complete: %63[A-Za-z], %d beads, %d trips, %d coins, %lf s game time",
                        &l.level, name, &l.beads, &l.trips, &l.coins, &l.seconds),
            6)
      << text;
  return l;
}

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
  const std::string text = ReportOfOneLevel(false, person);
  const Line line = Parse(text);
  EXPECT_GT(person.deliveries, 1);
  EXPECT_EQ(line.trips, person.deliveries) << text;
  EXPECT_EQ(line.coins, line.beads) << "reported before the coins were counted: " << text;
  // The same input through the runner's own bot gives the same line.
  FrontEnd headless;
  EXPECT_EQ(ReportOfOneLevel(true, headless), text);

  // "next" tapped while the coins still fly: the line follows the reload, and still has them all.
  PersonAtTheWindow hasty;
  hasty.tapNextEarly = true;
  const std::string early = ReportOfOneLevel(false, hasty);
  const Line e = Parse(early);
  EXPECT_LT(e.seconds, line.seconds - 1) << early;
  EXPECT_EQ(e.trips, line.trips) << early;
  EXPECT_EQ(e.coins, line.beads) << early;
}

}  // namespace
}  // namespace bq
