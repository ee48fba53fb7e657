// The coin stack behind the character, and counting the coins into the saved total.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/files.h"
#include "platform/render.h"
#include "support/play_scene.h"
#include "ui/ui_manager.h"

namespace bq {
namespace {

using testing::PlaySceneTest;

class Coins : public PlaySceneTest {
 protected:
  void SetUp() override { Load(0); }
  Transform& NewCoin() {
    GameObject& c = GameObject::Create("Coin");
    c.transform().SetPosition({1, 0.5f, 6});
    return c.transform();
  }
  float Height(Transform& coin) { return coin.localPosition().y; }
};

TEST_F(Coins, StackHeightsAndRestack) {
  Player& p = player();
  Transform* c[3] = {&NewCoin(), &NewCoin(), &NewCoin()};
  for (Transform* t : c) p.ThrowCoin(*t);
  EXPECT_EQ(p.coins.size(), 3u);
  Step(30);  // the 0.5 s jumps are over
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(c[i]->parent(), p.coinTarget.get());
    EXPECT_NEAR(Vector3::Distance(c[i]->localPosition(), {0, 0.5f * static_cast<float>(i + 1), 0}), 0, 1e-5);
    EXPECT_NEAR(Quaternion::Angle(c[i]->localRotation(), Quaternion::Euler(90, 0, 0)), 0, 0.01);
  }
  ASSERT_TRUE(StepUntil([&] { return p.coinCollectionCor.running(); }));
  EXPECT_EQ(c[0]->parent(), &Camera::main()->transform());

  // In slow motion the stack's 0.1 s tweens end long before the routine takes the next coin.
  Time::SetTimeScale(0.01);
  Transform& late = NewCoin();
  p.ThrowCoin(late);
  Step(120);
  ASSERT_EQ(p.coins.size(), 3u);
  EXPECT_NEAR(Height(*c[1]), 0, 1e-5);
  EXPECT_NEAR(Height(*c[2]), 0.5f, 1e-5);
  EXPECT_NEAR(Height(late), 1.5f, 1e-5);  // 0.5 × three children
}

// The timer counts from the latest throw, whatever time had built up before it.
TEST_F(Coins, EachThrowRestartsTheCoinTimer) {
  Player& p = player();
  const double frame = 1.0 / 60;
  Step(36, frame);  // 0.6 s on the timer
  p.ThrowCoin(NewCoin());
  const double first = engine->time;
  double second = -1;
  ASSERT_TRUE(StepUntil(
      [&] {
        if (second < 0 && engine->time - first > 0.8 - 1e-9) {
          p.ThrowCoin(NewCoin());
          second = engine->time;
        }
        return p.coinCollectionCor.running();
      },
      200, frame));
  ASSERT_GE(second, 0) << "the coins went before the second throw";
  EXPECT_GT(engine->time - second, 1.0);
  EXPECT_LE(engine->time - second, 1.0 + frame + 1e-6);
}

struct SaveFile {
  bool exists = false;
  ino_t inode = 0;  // every atomic save makes a new file
};
SaveFile Stat() {
  struct stat s {};
  if (stat(GameManager::filePath().c_str(), &s) != 0) return {};
  return {true, s.st_ino};
}

// On 60 Hz frames: 0.05 s is three frames.
TEST_F(Coins, TenCoinsAreCountedApartAndSavedOnce) {
  Player& p = player();
  ASSERT_FALSE(Stat().exists);
  std::vector<Ref<Transform>> thrown;
  for (int i = 0; i < 10; ++i) {
    thrown.emplace_back(&NewCoin());
    p.ThrowCoin(*thrown.back());
  }
  const double t0 = engine->time;
  double started = -1, gone = -1;
  std::vector<double> counts;
  std::vector<std::string> shown;
  std::vector<double> saves;
  SaveFile last;
  for (int frame = 0; frame < 5 * 60; ++frame) {
    Step(1, 1.0 / 60);
    double t = engine->time - t0;
    if (started < 0 && p.coinCollectionCor.running()) started = t;
    if (gone < 0 && !thrown[0]) gone = t;
    const int total = static_cast<int>(GameManager::PlayerData().coins);
    ASSERT_LE(total - static_cast<int>(counts.size()), 1) << "two counts in one frame";
    if (total > static_cast<int>(counts.size())) {
      counts.push_back(t);
      shown.push_back(GameManager::UI()->coinsTxt->text);
    }
    SaveFile now = Stat();
    if (now.exists && (!last.exists || now.inode != last.inode)) saves.push_back(t);
    last = now;
  }
  EXPECT_GT(started, 1.0);
  EXPECT_LE(started, 1.0 + 1.0 / 60 + 1e-6);  // the first frame more than 1 s after the throws
  ASSERT_EQ(counts.size(), 10u);
  for (size_t i = 0; i < counts.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(counts[i] - started, 0.05 * static_cast<double>(i + 1), 1e-6);
    char want[24];
    std::snprintf(want, sizeof want, "%04zu", i + 1);
    EXPECT_EQ(shown[i], want);
  }
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_DOUBLE_EQ(saves[0], counts.back());
  std::string text;
  ASSERT_TRUE(Files::ReadText(GameManager::filePath(), text));
  PlayerData saved;
  std::string why;
  ASSERT_TRUE(FromJson(text, saved, why)) << why;
  EXPECT_FLOAT_EQ(saved.coins, 10);
  // Each coin flies for 1 s after it leaves the stack, then is gone.
  EXPECT_NEAR(gone - started, 1.0, 0.02 + 1.0 / 60);
  for (auto& c : thrown) EXPECT_FALSE(c);
  EXPECT_TRUE(p.coins.empty());
  EXPECT_FALSE(p.coinCollectionCor.running());
}

}  // namespace
}  // namespace bq
