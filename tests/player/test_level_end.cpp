// The end of a level, reached by delivering the last beads: the joystick goes,
// the control stops, the camera glides to its end view, and the level is
// completed once, however often the player stops on the picture meanwhile.
#include <gtest/gtest.h>

#include "stage/layout.h"
#include "motion/infinity_control.h"
#include "motion/racer_camera.h"
#include "platform/input.h"
#include "platform/joystick.h"
#include "platform/render.h"
#include "support/play_scene.h"
#include "ui/base_screen.h"
#include "ui/ui_manager.h"

namespace bq {
namespace {

using testing::PlaySceneTest;

class LevelEnd : public PlaySceneTest {
 protected:
  void SetUp() override { Load(0); }
  InfinityControl& control() { return *character().gameObject().GetComponent<InfinityControl>(); }
  bool CompleteShown() {
    BaseScreen* s = GameManager::UI()->FindByScreen(UIScreen::LEVEL_COMPLETE_PANEL);
    return s && s->gameObject().activeSelf();
  }
  // A press and a release of the pointer on two frames: a walk start and a walk stop.
  void Tap() {
    InputSystem::Get().Press({270, 300});
    Step();
    InputSystem::Get().Release({270, 300});
    Step();
  }
  int CompleteEvents() {
    int n = 0;
    for (const Json& r : data.Records())
      if (r.value("event", "") == "progression" && r.value("status", "") == "complete") ++n;
    return n;
  }
};

TEST_F(LevelEnd, TheLastDeliveryEndsTheLevelOnce) {
  // Every group full but the last two beads of group 3.
  const int last = static_cast<int>(level().orderedGroup.size());
  for (int id = 1; id <= last; ++id) group(id).beedsRevealed = group(id).totalBeeds() - (id == last ? 2 : 0);
  CollectFrom(last);
  Place(Layout::kDeliveryPoint);
  ASSERT_EQ(player().playerMode, Player::PlayerMode::DROP);

  InfinityControl& ic = control();
  GameObject& stick = ic.joystick->gameObject();
  RacerCamera& rig = *GameManager::RacerCamera();
  Transform& cam = Camera::main()->transform();
  const RacerCamera::CameraLocation* endView = nullptr;
  for (auto& l : rig.cameraLocations)
    if (l.cameraType == RacerCamera::CameraType::END) endView = &l;
  ASSERT_NE(endView, nullptr);
  ASSERT_GT(Vector3::Distance(cam.localPosition(), endView->position), 1) << "the end view must be a move away";
  int walkStops = 0;
  ic.onWalkStopped.AddListener([&] { ++walkStops; });

  // Stops on the picture while the delivery runs start no second one.
  Tap();
  ASSERT_TRUE(player().dropCor.running());
  Tap();
  Tap();
  ASSERT_EQ(walkStops, 3);
  ASSERT_TRUE(StepUntil([&] { return CompleteShown(); }, 200));
  // The whole end sequence runs in the frame that completes the level.
  EXPECT_FALSE(stick.activeSelf());
  EXPECT_FALSE(ic.controlCor().running());
  EXPECT_FALSE(rig.follow);
  EXPECT_TRUE(rig.transition) << "a timed move, not a jump";
  EXPECT_GT(Vector3::Distance(cam.localPosition(), endView->position), 0.5f);
  EXPECT_EQ(GameManager::PlayerData().level, 1);
  EXPECT_EQ(CompleteEvents(), 1);
  EXPECT_EQ(player().beedsHolding, 8);

  // The camera lands on the end view 0.5 s after the switch, the first of its 25 steps
  // running inside the switch itself.
  Step(23);
  EXPECT_GT(Vector3::Distance(cam.localPosition(), endView->position), 1e-3f);
  Step();
  EXPECT_LT(Vector3::Distance(cam.localPosition(), endView->position), 1e-4f);
  EXPECT_LT(Quaternion::Angle(cam.localRotation(), Quaternion::Euler(endView->rotation)), 0.01f);
  Step();
  EXPECT_NEAR(Camera::main()->fieldOfView, endView->fov, 1e-3f);
  EXPECT_FALSE(rig.transition);
  EXPECT_LT(Vector3::Distance(cam.localPosition(), endView->position), 1e-4f);

  // The pointer no longer walks: no walk event, no further delivery, the level is not completed again.
  Tap();
  Step(150);
  EXPECT_EQ(walkStops, 3);
  EXPECT_FALSE(player().dropCor.running());
  EXPECT_FALSE(rig.follow);
  EXPECT_FALSE(stick.activeSelf());
  EXPECT_EQ(GameManager::PlayerData().level, 1);
  EXPECT_EQ(CompleteEvents(), 1);
}

}  // namespace
}  // namespace bq
