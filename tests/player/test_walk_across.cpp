// Walking across the zones with the stick held: the character walks on through every supply box
// and the bin, in each direction, carrying or empty. Only letting go decides what happens.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "stage/stage.h"
#include "platform/input.h"
#include "platform/render.h"
#include "support/play_scene.h"

namespace bq::testing {
namespace {

class WalkingAcross : public PlaySceneTest {
 protected:
  void TearDown() override {
    InputSystem::Get().Release({0, 0});
    PlaySceneTest::TearDown();
  }
  // Holds the stick toward `d` (screen: x right, y up) from `start` until the character has
  // passed the zone around `through` (or reached the wall beyond it); fails at the first
  // frame in which the character, away from the walls, stands still.
  void WalkThrough(Vector3 start, Vector3 through, Vector2 d, const std::string& what) {
    SCOPED_TRACE(what);
    Stage& stage = *Stage::Find();
    start.x = std::clamp(start.x, stage.groundMin.x + 0.5f, stage.groundMax.x - 0.5f);
    start.z = std::clamp(start.z, stage.groundMin.z + 0.5f, stage.groundMax.z - 0.5f);
    Place(start);
    Vector2 at{static_cast<float>(Screen::width()) * 0.5f, static_cast<float>(Screen::height()) * 0.4f};
    InputSystem::Get().Press(at);
    Step();
    InputSystem::Get().MoveTo(at + d.normalized() * 300);
    const Vector3 dir = Vector3{d.x, 0, d.y}.normalized();
    const float goal = Vector3::Dot(through - start, dir) + 1.6f;  // past the far edge of a box
    Vector3 last = character().position();
    int still = 0;
    auto nearWall = [&](Vector3 p) {
      const float margin = 0.6f;
      return p.x < stage.groundMin.x + margin || p.x > stage.groundMax.x - margin ||
             p.z < stage.groundMin.z + margin || p.z > stage.groundMax.z - margin;
    };
    for (int i = 0; i < 600 && Vector3::Dot(character().position() - start, dir) < goal; ++i) {
      Step();
      Vector3 p = character().position();
      if (nearWall(p) && Vector3::Dot(p - start, dir) > Vector3::Dot(through - start, dir)) break;
      still = Vector3::Distance(p, last) < 1e-4f && !nearWall(p) ? still + 1 : 0;
      ASSERT_LT(still, 3) << "stopped at " << p.x << ", " << p.z << " in mode "
                          << static_cast<int>(player().playerMode) << ", holding " << player().beedsHolding;
      last = p;
    }
    Vector3 end = character().position();
    EXPECT_TRUE(Vector3::Dot(end - start, dir) >= goal || nearWall(end)) << "did not get through";
    InputSystem::Get().Release(at + d.normalized() * 300);
    Step(40);  // whatever the release starts runs out
  }
  // Every box in use and the bin, crossed in the four directions.
  void CrossEverything(const std::string& load) {
    std::vector<std::pair<std::string, Vector3>> zones;
    for (auto& b : GameManager::Instance()->boxes)
      if (b && b->gameObject().activeSelf()) zones.emplace_back("box " + std::to_string(b->id()), b->transform().position());
    zones.emplace_back("the bin", bin().transform().position());
    const struct {
      Vector2 d;
      Vector3 from;
      const char* name;
    } ways[] = {{{0, -1}, {0, 0, 4}, "down"}, {{0, 1}, {0, 0, -4}, "up"}, {{1, 0}, {-4, 0, 0}, "right"},
                {{-1, 0}, {4, 0, 0}, "left"}};
    for (auto& [name, centre] : zones)
      for (auto& w : ways) {
        if (load == "carrying") {
          CollectFrom(1);
          ASSERT_GT(player().beedsHolding, 0);
        }
        WalkThrough(centre + w.from, centre, w.d, load + " across " + name + " going " + w.name);
      }
  }
};

TEST_F(WalkingAcross, TheStickHeldNeverStopsTheCharacterInAZone) {
  for (int level : {0, 12}) {
    Load(level);
    TapToPlay();
    CrossEverything("empty");
    CrossEverything("carrying");
  }
}


// The finding's own path: a delivery that leaves balls over (the group fills), then the stick
// held straight down from the picture, through the carried colour's own box, toward the bin;
// pressed again at once or while the delivery still runs.
TEST_F(WalkingAcross, LeftoversCarriedStraightDownFromThePicture) {
  for (int level : {0, 12})
    for (int waitFrames : {1, 5, 30, 80}) {
      Load(level);
      TapToPlay();
      CollectFrom(1);
      Group& g = group(1);
      g.beedsRevealed = std::max(0, g.totalBeeds() - 3);
      const Vector3 own = box(1).transform().position();
      Vector3 drop = pictureArea().transform().GetChild(0).position();
      Place({own.x, 0, drop.z});
      ASSERT_EQ(player().playerMode, Player::PlayerMode::DROP);
      Vector2 at{static_cast<float>(Screen::width()) * 0.5f, static_cast<float>(Screen::height()) * 0.4f};
      InputSystem::Get().Press(at);
      Step();
      InputSystem::Get().Release(at);
      Step(waitFrames);
      ASSERT_GT(player().beedsHolding, 0);
      const std::string what = "level " + std::to_string(level) + ", pressed again after " + std::to_string(waitFrames) + " frames";
      WalkThrough(character().position(), bin().transform().position(), {0, -1}, what + ", from where it threw");
      WalkThrough({own.x, 0, drop.z}, bin().transform().position(), {0, -1}, what + ", down its own box's column");
      EXPECT_EQ(g.beedsRevealed, g.totalBeeds()) << what;
    }
}

}  // namespace
}  // namespace bq::testing
