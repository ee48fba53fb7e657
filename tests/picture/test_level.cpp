// The bead picture: numbering with "final" last, the order after Init, the
// labels and coins every bead gets, highlights, completion, and a bead's coin
// timeline on the physics-step clock.
#include <gtest/gtest.h>

#include <algorithm>

#include "content/level_file.h"
#include "content/level_template.h"
#include "picture/beed.h"
#include "player/player.h"
#include "support/main_scene_fixture.h"

namespace bq {
namespace {

using testing::EngineTest;

class LevelTest : public EngineTest {
 protected:
  // Parses, builds and clones a picture, then runs Init on the clone.
  Level& Picture(const std::string& text) {
    // The definition is needed only until the template is built; the tests work on the clone made
    // from that template.
    LevelDefinition def;
    std::string why;
    EXPECT_TRUE(ParseLevel(text, "test.txt", def, why)) << why;
    Level* level = nullptr;
    Build([&] { level = Instantiate(BuildLevelTemplate(def)).GetComponent<Level>(); });
    level->Init();
    return *level;
  }
  static std::vector<std::string> ChildNames(const Transform& t) {
    std::vector<std::string> out;
    for (int i = 0; i < t.childCount(); ++i) out.push_back(t.GetChild(i).gameObject().name);
    return out;
  }
  // The number object's children have a fixed order that both helpers rely on: child 0 is the disc
  // image, child 1 the text.
  static std::string LabelOf(const Beed& b) {
    return b.numberInstance->transform().GetChild(1).gameObject().GetComponent<Text>()->text;
  }
  static float DiscAlpha(const Beed& b) {
    return b.numberInstance->transform().GetChild(0).gameObject().GetComponent<Image>()->color.a;
  }
};

// Groups root children A (5 beads), "final" (3) and B (4), in that order.
const char* kAFinalB =
    "name Sample\n"
    "group A 200 10 10 A\n"
    "group F 10 200 10 final\n"
    "group B 10 10 200 B\n"
    "grid\n"
    "AAAAA\n"
    "FFF..\n"
    "BBBB.\n";

// The root holds A, final, B, and Init numbers them 1, 3, 2. The children are reordered to match,
// so child order, orderedGroup and ids agree. Dots in the grid make no bead: 15 cells less 3 dots
// leave 12.
TEST_F(LevelTest, FinalIsNumberedLastAndMovedLast) {
  Level& level = Picture(kAFinalB);
  EXPECT_EQ(ChildNames(*level.beedsRoot), (std::vector<std::string>{"A", "B", "final"}));
  EXPECT_EQ(level.totalBeeds(), 12);
  EXPECT_EQ(level.beedsPasted(), 0);
  struct Expect {
    const char* name;
    int id;
    int beads;
    Color color;
  } expect[] = {{"A", 1, 5, Color::FromBytes(200, 10, 10)},
                {"B", 2, 4, Color::FromBytes(10, 10, 200)},
                {"final", 3, 3, Color::FromBytes(10, 200, 10)}};
  ASSERT_EQ(level.orderedGroup.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    const Expect& e = expect[k];
    SCOPED_TRACE(e.name);
    Group* g = level.findGroupById(e.id);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->gameObject().name, e.name);
    // Group ids start at 1 and the list at 0, so the group with id n sits at index n - 1.
    EXPECT_EQ(level.orderedGroup[static_cast<size_t>(k)].get(), g);
    EXPECT_EQ(g->id, e.id);
    EXPECT_EQ(g->totalBeeds(), e.beads);
    EXPECT_EQ(g->beedsRevealed, 0);
    EXPECT_EQ(g->color, e.color);
    for (int b = 0; b < e.beads; ++b) {
      Beed* beed = g->findBeedById(b);
      ASSERT_NE(beed, nullptr);
      // Bead ids start at 0 and follow the child order within the group, unlike group ids.
      EXPECT_EQ(&beed->transform(), &g->transform().GetChild(b));
      EXPECT_EQ(LabelOf(*beed), std::to_string(e.id));
      EXPECT_FALSE(beed->GetComponent<MeshRenderer>()->castShadows);
      // An assert rather than an expect, because the lines below dereference both clones.
      ASSERT_TRUE(beed->numberInstance && beed->coin);
      EXPECT_EQ(beed->numberInstance->transform().parent(), &beed->transform());
      EXPECT_TRUE(beed->numberInstance->activeSelf());
      EXPECT_EQ(beed->coin->transform().parent(), &beed->transform());
      EXPECT_FALSE(beed->coin->activeSelf());
      EXPECT_TRUE(beed->coin->CompareTag("Coin"));
      EXPECT_LT(Vector3::Distance(beed->numberInstance->transform().localPosition(), {0, 0, -0.8f}), 1e-5f);
      EXPECT_LT(Vector3::Distance(beed->coin->transform().localPosition(), {0, 0, 1.354f}), 1e-5f);
      // Each clone's pose is set in the bead's own axes, whatever the template's.
      struct Pose {
        const Transform& t;
        Vector3 euler;
        float scale;
      } poses[] = {{beed->numberInstance->transform(), {0, -124.194f, -90}, 0.5236114f},
                   {beed->coin->transform(), {0, 65, 0}, 1.424352f}};
      for (const Pose& pose : poses) {
        EXPECT_LT(Quaternion::Angle(pose.t.localRotation(), Quaternion::Euler(pose.euler)), 0.01f)
            << pose.t.gameObject().name;
        EXPECT_LT(Vector3::Distance(pose.t.localScale(), Vector3::one() * pose.scale), 1e-6f)
            << pose.t.gameObject().name;
      }
    }
    // Ids run from 0 to the bead count less one; the first id past the end and a negative one both
    // give null.
    EXPECT_EQ(g->findBeedById(e.beads), nullptr);
    EXPECT_EQ(g->findBeedById(-1), nullptr);
  }
  EXPECT_EQ(level.findGroupById(0), nullptr);
  EXPECT_EQ(level.findGroupById(4), nullptr);

  // The body shows only once a ball lands: off from the first frame, on when the number goes.
  Beed& first = *level.findGroupById(1)->findBeedById(0);
  EXPECT_TRUE(first.GetComponent<MeshRenderer>()->enabled());
  Step();
  EXPECT_FALSE(first.GetComponent<MeshRenderer>()->enabled());
  first.ActivateNumber(false);
  EXPECT_TRUE(first.GetComponent<MeshRenderer>()->enabled());
  EXPECT_FALSE(first.numberInstance->activeSelf());
}

// The order kept is that of the group lines, not of the names: C comes before B and gets number 2.
TEST_F(LevelTest, WithoutFinalTheGroupsKeepTheirOrder) {
  Level& level = Picture("name Three\ngroup A 1 1 1 A\ngroup C 2 2 2 C\ngroup B 3 3 3 B\ngrid\nABC\nCBA\n");
  EXPECT_EQ(ChildNames(*level.beedsRoot), (std::vector<std::string>{"A", "C", "B"}));
  EXPECT_EQ(level.findGroupById(2)->gameObject().name, "C");
  EXPECT_EQ(level.findGroupById(3)->id, 3);
}

// With on true the named group is lit and the others dimmed; with on false it is the reverse. The
// id -1 matches no group, so it lights them all when off and dims them all when on. The cases
// share one level, so each call must also overwrite what the call before it left.
TEST_F(LevelTest, HighlightLightsOneGroupOrAllButOne) {
  Level& level = Picture(kAFinalB);
  const float lit = 1, dim = 70 / 255.0f;
  struct Case {
    bool on;
    int groupId;
    float a, b, final;
  } cases[] = {
      {true, 2, dim, lit, dim},
      {false, -1, lit, lit, lit},
      {true, 3, dim, dim, lit},
      {false, 2, lit, dim, lit},
      {true, -1, dim, dim, dim},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.on << " " << c.groupId);
    level.Highlight(c.on, c.groupId);
    // Listed by group id, with final last as id 3, and so read below as want[id - 1].
    const float want[] = {c.a, c.b, c.final};
    for (int id = 1; id <= 3; ++id) {
      Group& g = *level.findGroupById(id);
      for (int i = 0; i < g.totalBeeds(); ++i) {
        const Beed& b = *g.findBeedById(i);
        EXPECT_NEAR(DiscAlpha(b), want[id - 1], 1e-6f) << g.gameObject().name << " " << i;
        // Highlighting may change only the alpha; the disc's grey has to stay as it was.
        Color rgb = b.numberInstance->transform().GetChild(0).gameObject().GetComponent<Image>()->color;
        EXPECT_EQ(rgb.r, 191 / 255.0f);
        EXPECT_EQ(rgb.g, 191 / 255.0f);
        EXPECT_EQ(rgb.b, 191 / 255.0f);
      }
    }
  }
}

TEST_F(LevelTest, CompleteOnlyWhenEveryGroupIsFull) {
  Level& level = Picture(kAFinalB);
  EXPECT_FALSE(level.IsCompleted());
  Group& a = *level.findGroupById(1);
  Group& b = *level.findGroupById(2);
  Group& f = *level.findGroupById(3);
  a.beedsRevealed = 5;
  // One short of B's four beads, which is enough to hold back the whole level.
  b.beedsRevealed = 3;
  EXPECT_FALSE(b.IsCompleted());
  f.beedsRevealed = 3;
  EXPECT_TRUE(a.IsCompleted());
  EXPECT_TRUE(f.IsCompleted());
  EXPECT_FALSE(level.IsCompleted()) << "two full groups of three";
  b.beedsRevealed = 4;
  EXPECT_TRUE(level.IsCompleted());
  // The pasted count is kept apart from the groups' revealed counts: the level was already
  // complete above without a single call here. One call stands for one bead.
  for (int i = 0; i < 12; ++i) level.UpdatePastedBeeds();
  EXPECT_EQ(level.beedsPasted(), level.totalBeeds());
}

// ---------------------------------------------------------------------------
// The coin of a revealed bead, in the real scene (the character takes it).

class BeadCoinTest : public testing::MainSceneTest {};

// -1 marks an event not seen yet, so each time is written once, at the first frame that shows the
// event.
struct CoinTimes {
  double shown = -1, spinning = -1, handedOver = -1;
};

TEST_F(BeadCoinTest, CoinShowsSpinsAndGoesToTheCharacterOnTheRealClock) {
  // Tweens run on the physics step by real time: the timeline is the same in
  // real seconds whatever the time scale. Frames of 0.02 s real time.
  for (double scale : {1.0, 0.5, 2.0}) {
    SCOPED_TRACE(scale);
    LogCapture quiet;
    LoadMain();
    Time::SetTimeScale(scale);
    Step();
    Player* player = GameManager::Player();
    ASSERT_NE(player, nullptr);
    Beed& bead = *GameManager::Level()->findGroupById(2)->findBeedById(3);
    Transform& coin = bead.coin->transform();
    // Taken before the coin is activated, as the spin is recognised by its angle from this
    // rotation.
    const Quaternion start = coin.localRotation();
    bead.ActivateNumber(false);
    bead.ActivateCoin(true);
    CoinTimes t;
    for (int frame = 1; frame <= 200; ++frame) {
      Step(1, 0.02);
      // Computed from the frame number instead of summed up, so that rounding stays far below the
      // 1e-9 tolerances: 1.0 s is frame 50 and 3.2 s is frame 160.
      const double now = frame * 0.02;
      if (t.shown < 0 && coin.gameObject().activeSelf()) t.shown = now;
      if (t.spinning < 0 && Quaternion::Angle(coin.localRotation(), start) > 0.01f) t.spinning = now;
      // The handover is recognised by the coin leaving the bead as its parent; by the end of that
      // same frame it must hang on coinTarget and be the last entry in the player's coins.
      if (t.handedOver < 0 && coin.parent() != &bead.transform()) {
        t.handedOver = now;
        EXPECT_EQ(coin.parent(), player->coinTarget.get());
        ASSERT_FALSE(player->coins.empty());
        EXPECT_EQ(player->coins.back().get(), &coin);
      }
    }
    // The spin shows from the first physics step after 1.2 s, seen at the end of its frame.
    const double step = std::max(0.02, 0.02 / scale);
    EXPECT_NEAR(t.shown, 1.0, 1e-9);
    EXPECT_GT(t.spinning, 1.2 - 1e-9);
    EXPECT_LE(t.spinning, 1.2 + step + 1e-9);
    EXPECT_NEAR(t.handedOver, 3.2, 1e-9);
    // The scale is global to the engine, so it goes back to 1 before the scene is loaded for the
    // next round.
    Time::SetTimeScale(1);
  }
}

// The tweens ignore the time scale but are driven by physics steps, and a scale of 0 produces
// none. Two real seconds, twice the coin's delay, therefore pass without effect.
TEST_F(BeadCoinTest, TimeScaleZeroHoldsTheCoin) {
  LoadMain();
  Beed& bead = *GameManager::Level()->findGroupById(1)->findBeedById(0);
  bead.ActivateCoin(true);
  Time::SetTimeScale(0);
  Step(100, 0.02);
  EXPECT_FALSE(bead.coin->activeSelf()) << "no physics steps, no tween time";
  Time::SetTimeScale(1);
  // 50 frames of 0.02 s make up the 1 s delay once steps run again.
  Step(50, 0.02);
  EXPECT_TRUE(bead.coin->activeSelf());
}

}  // namespace
}  // namespace bq
