// End to end: input alone plays the first level from a fresh data folder, then "next" loads the second.
#include <gtest/gtest.h>

#include "app/bot.h"
#include "content/main_scene.h"
#include "game/beed_map.h"
#include "support/play_scene.h"
#include "ui/base_screen.h"
#include "ui/ui_manager.h"

namespace bq {
namespace {

using testing::PlaySceneTest;

class PlayingALevel : public PlaySceneTest {
 protected:
  bool Shown(UIScreen s) {
    BaseScreen* panel = GameManager::UI()->FindByScreen(s);
    return panel && panel->gameObject().activeInHierarchy();
  }
  // The progression events of analytics.jsonl as (status, progression) pairs.
  std::vector<std::pair<std::string, std::string>> Progression() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const Json& r : data.Records())
      if (r.value("event", "") == "progression")
        out.emplace_back(r.value("status", ""), r.value("progression", ""));
    return out;
  }
};

TEST_F(PlayingALevel, TheBotPlaysLevelOneThroughInputAndNextLoadsLevelTwo) {
  ASSERT_FALSE(Files::Exists(data.dir + "/" + GameManager::kFileName));
  Load();
  const std::string first = CatalogueAsset().FindLevel(0)->name;
  const std::string second = CatalogueAsset().FindLevel(1)->name;
  ASSERT_EQ(level().gameObject().name, first);
  const int beads = static_cast<int>(level().totalBeeds());
  const int scene = engine->activeSceneId();

  // The bot reports only pointer presses, drags and releases; it is ready for "next" once the
  // level-complete screen shows and every coin has been counted.
  Bot bot;
  auto frame = [&] {
    bot.Tick();
    engine->Frame(1.0 / 60);
  };
  for (int i = 0; i < 60 * 300 && !bot.readyForNext(); ++i) frame();
  ASSERT_TRUE(bot.readyForNext()) << "level 1 not finished in 300 s of game time";
  EXPECT_TRUE(Shown(UIScreen::LEVEL_COMPLETE_PANEL));
  EXPECT_TRUE(level().IsCompleted());
  EXPECT_FLOAT_EQ(level().beedsPasted(), static_cast<float>(beads));

  std::string text, why;
  ASSERT_TRUE(Files::ReadText(GameManager::filePath(), text));
  PlayerData saved;
  ASSERT_TRUE(FromJson(text, saved, why)) << why;
  EXPECT_EQ(saved.level, 1);
  EXPECT_FLOAT_EQ(saved.coins, static_cast<float>(beads));  // one coin per bead, all counted
  EXPECT_FLOAT_EQ(GameManager::PlayerData().coins, saved.coins);

  using Event = std::pair<std::string, std::string>;
  const std::vector<Event> levelOne{{"start", "Level-0-" + first}, {"complete", "Level-0-" + first}};
  EXPECT_EQ(Progression(), levelOne);

  // The bot taps NEXT on the screen: the scene is built again, for the saved level.
  for (int i = 0; i < 10 && engine->activeSceneId() == scene; ++i) frame();
  ASSERT_NE(engine->activeSceneId(), scene);
  ASSERT_NE(GameManager::Level(), nullptr);
  EXPECT_EQ(level().gameObject().name, second);
  EXPECT_EQ(GameManager::UI()->levelTxt->text, "LEVEL 2");
  EXPECT_FLOAT_EQ(level().beedsPasted(), 0);
  EXPECT_EQ(player().beedsHolding, 0);
  EXPECT_EQ(Progression(), levelOne);

  // The menu's tap starts level 2.
  for (int i = 0; i < 60 && Progression().size() < 3; ++i) frame();
  std::vector<Event> withTwo = levelOne;
  withTwo.emplace_back("start", "Level-1-" + second);
  EXPECT_EQ(Progression(), withTwo);
}

}  // namespace
}  // namespace bq
