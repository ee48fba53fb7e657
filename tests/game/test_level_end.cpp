// The end of a level as the player may cut it short: every coin earned is in the saved record,
// however soon NEXT is tapped.
#include <gtest/gtest.h>

#include "app/bot.h"
#include "platform/files.h"
#include "support/play_scene.h"
#include "ui/base_screen.h"
#include "ui/ui_manager.h"

namespace bq {
namespace {

using testing::PlaySceneTest;

class CoinsAtLevelEnd : public PlaySceneTest {
 protected:
  static BaseScreen& Panel() { return *GameManager::UI()->FindByScreen(UIManager::Screen::LEVEL_COMPLETE_PANEL); }
  static float SavedCoins() {
    std::string text, why;
    PlayerData saved;
    EXPECT_TRUE(Files::ReadText(GameManager::filePath(), text));
    EXPECT_TRUE(FromJson(text, saved, why)) << why;
    return saved.coins;
  }
};

// The last beads' coins are still on their way for about 4 s after the screen shows.
TEST_F(CoinsAtLevelEnd, TappingNextWhileCoinsStillFlyKeepsEveryCoin) {
  Load(0);
  const float beads = static_cast<float>(level().totalBeeds());
  Bot bot;
  for (int i = 0; i < 60 * 300 && !Panel().gameObject().activeInHierarchy(); ++i) {
    bot.Tick();
    engine->Frame(1.0 / 60);
  }
  ASSERT_TRUE(Panel().gameObject().activeInHierarchy()) << "level 1 not finished in 300 s of game time";
  Step(18, 1.0 / 60);  // 0.3 s
  ASSERT_LT(GameManager::PlayerData().coins, beads) << "no coin left in flight: the test shows nothing";
  const float shown = GameManager::PlayerData().coins;

  static_cast<LevelCompletePanel&>(Panel()).OnClickNextBtn();
  Step(1, 1.0 / 60);
  EXPECT_EQ(GameManager::PlayerData().level, 1) << "the next level was built";
  EXPECT_FLOAT_EQ(SavedCoins(), beads);
  EXPECT_FLOAT_EQ(GameManager::PlayerData().coins, beads);
  EXPECT_GT(beads, shown);
}

}  // namespace
}  // namespace bq
