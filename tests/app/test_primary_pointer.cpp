// Touch first: the first finger owns the pointer until it lifts.
#include <gtest/gtest.h>

#include "app/primary_pointer.h"
#include "platform/input.h"
#include "support/engine_fixture.h"

namespace bq {
namespace {

class PrimaryPointerTest : public testing::EngineTest {
 protected:
  PrimaryPointer pointer;
  const InputState& Frame() {
    Step();
    return InputSystem::Get().state();
  }
};

TEST_F(PrimaryPointerTest, FurtherFingersAreIgnoredUntilTheFirstLifts) {
  pointer.TouchStart(7, {100, 200});
  const InputState* s = &Frame();
  EXPECT_TRUE(s->pointerDown && s->pointerHeld);
  EXPECT_EQ(s->pointerPosition, (Vector2{100, 200}));

  // A second finger lands, moves and lifts: the first still steers.
  pointer.TouchStart(8, {400, 400});
  pointer.TouchMove(8, {450, 450});
  pointer.TouchMove(7, {120, 210});
  pointer.TouchEnd(8, {450, 450});
  s = &Frame();
  EXPECT_FALSE(s->pointerDown || s->pointerUp);
  EXPECT_TRUE(s->pointerHeld);
  EXPECT_EQ(s->pointerPosition, (Vector2{120, 210}));

  // The mouse cannot take over either.
  pointer.MouseDown({10, 10});
  pointer.MouseMove({20, 20});
  pointer.MouseUp({20, 20});
  s = &Frame();
  EXPECT_TRUE(s->pointerHeld);
  EXPECT_EQ(s->pointerPosition, (Vector2{120, 210}));

  pointer.TouchEnd(7, {130, 220});
  s = &Frame();
  EXPECT_TRUE(s->pointerUp);
  EXPECT_FALSE(s->pointerHeld);

  // A finger that was down while another owned the pointer stays ignored; a new one drives it.
  pointer.TouchMove(9, {300, 300});
  pointer.TouchStart(10, {50, 60});
  s = &Frame();
  EXPECT_TRUE(s->pointerDown);
  EXPECT_EQ(s->pointerPosition, (Vector2{50, 60}));
}

// A second finger makes a pinch until every finger is up: the state says so (the stick stays
// still) and the spread of the two fingers is the frame's zoom.
TEST_F(PrimaryPointerTest, TwoFingersPinchAndNeverSteer) {
  pointer.TouchStart(1, {100, 100});
  EXPECT_FALSE(Frame().gesture);
  pointer.TouchStart(2, {200, 100});
  const InputState* s = &Frame();
  EXPECT_TRUE(s->gesture);
  EXPECT_FLOAT_EQ(s->zoom, 1.0f);
  pointer.TouchMove(2, {250, 100});
  pointer.TouchMove(1, {50, 100});
  s = &Frame();
  EXPECT_NEAR(s->zoom, 2.0f, 1e-5f) << "spread from 100 to 200 px";
  EXPECT_FLOAT_EQ(Frame().zoom, 1.0f) << "a zoom lasts one frame";
  // The second finger lifts: the first alone still makes no steer until it lifts too.
  pointer.TouchEnd(2, {250, 100});
  pointer.TouchMove(1, {80, 100});
  s = &Frame();
  EXPECT_TRUE(s->gesture);
  EXPECT_FLOAT_EQ(s->zoom, 1.0f);
  pointer.TouchEnd(1, {80, 100});
  s = &Frame();
  EXPECT_FALSE(s->gesture);
  EXPECT_TRUE(s->pointerUp);
  pointer.TouchStart(3, {10, 10});
  pointer.TouchStart(4, {20, 20});
  pointer.Cancel();
  EXPECT_FALSE(Frame().gesture) << "a page hidden mid-pinch lets go of it";
}

TEST_F(PrimaryPointerTest, TheMouseDrivesAloneAndCancelLetsGo) {
  pointer.MouseMove({5, 5});
  pointer.MouseDown({30, 40});
  pointer.MouseMove({35, 45});
  const InputState* s = &Frame();
  EXPECT_TRUE(s->pointerDown && s->pointerHeld);
  EXPECT_EQ(s->pointerPosition, (Vector2{35, 45}));
  pointer.TouchStart(1, {200, 200});  // a finger while the mouse holds: ignored
  pointer.Cancel();
  s = &Frame();
  EXPECT_TRUE(s->pointerUp);
  EXPECT_FALSE(s->pointerHeld);
  EXPECT_FALSE(pointer.held());
}

}  // namespace
}  // namespace bq
