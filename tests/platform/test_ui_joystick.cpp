// The floating joystick: deflection, dead zone, visibility, read order.
#include <gtest/gtest.h>

#include "platform/behaviour.h"
#include "platform/input.h"
#include "platform/joystick.h"
#include "platform/ui.h"
#include "support/engine_fixture.h"

namespace bq {
namespace {

using testing::EngineTest;

// Reads the stick in its own Update, which runs before the stick's.
class EarlyReader : public Behaviour {
 public:
  Ref<Joystick> stick;
  Vector2 seen;
  void Update() override { seen = stick->direction(); }
};

class JoystickTest : public EngineTest {
 protected:
  void SetUp() override {
    Screen::SetSize(540, 960);  // 0.5 screen px per reference px: the radius of 150 is 75 px
    // Made before the stick so that its Update comes first, which the read order check relies on.
    reader = &GameObject::Create("Reader").AddComponent<EarlyReader>();
    GameObject& canvas = GameObject::Create("Canvas");
    canvas.AddComponent<Canvas>();
    stick = &GameObject::Create("Stick", &canvas.transform()).AddComponent<Joystick>();
    // Has to be set before the first Step, because the reader's Update dereferences it.
    reader->stick = stick;
  }
  void Press(Vector2 p) {
    InputSystem::Get().Press(p);
    Step();
  }
  void DragTo(Vector2 p) {
    InputSystem::Get().MoveTo(p);
    Step();
  }
  void Release() {
    // Releases where the pointer already is, so letting go adds no movement.
    InputSystem::Get().Release(InputSystem::Get().state().pointerPosition);
    Step();
  }
  EarlyReader* reader = nullptr;
  Joystick* stick = nullptr;
  const Vector2 origin{200, 300};
};

TEST_F(JoystickTest, DirectionFollowsTheDragWithinTheRadius) {
  struct Case {
    const char* what;
    Vector2 dragPx;
    Vector2 direction;
  } cases[] = {
      {"inside", {37.5f, 0}, {0.5f, 0}},
      {"up and left", {-30, 45}, {-0.4f, 0.6f}},
      {"on the radius", {0, -75}, {0, -1}},
      {"beyond", {300, 0}, {1, 0}},
      {"beyond, diagonal", {300, 300}, {0.70710678f, 0.70710678f}},
      {"inside the dead zone", {7, 0}, {0, 0}},
      {"on the dead zone edge", {0, 7.5f}, {0, 0.1f}},
  };
  Press(origin);
  EXPECT_TRUE(stick->visible());
  EXPECT_EQ(stick->origin(), origin);
  EXPECT_EQ(stick->direction(), (Vector2{}));
  for (const Case& c : cases) {
    // Each drag is measured from the press point, so the cases do not build on each other.
    // Direction is the drag over the 75 px radius: (-30, 45) gives (-0.4, 0.6). A drag of 7 px is
    // 0.093 and reads as zero, while 7.5 px is exactly 0.1 and counts.
    DragTo(origin + c.dragPx);
    Vector2 d = stick->direction();
    EXPECT_NEAR(d.x, c.direction.x, 1e-5f) << c.what;
    EXPECT_NEAR(d.y, c.direction.y, 1e-5f) << c.what;
    // The limit is on the length and not on each axis, so (300, 300) gives 0.707 on both.
    EXPECT_LE(d.magnitude(), 1 + 1e-6f) << c.what;
    EXPECT_EQ(reader->seen, d) << c.what << ": a reader earlier in Update sees this frame's value";
  }
  DragTo(origin + Vector2{300, 0});
  EXPECT_NEAR(stick->handle().x, origin.x + 75, 1e-4f);  // the knob stays on the rim
  Release();
  EXPECT_FALSE(stick->visible());
  EXPECT_EQ(stick->direction(), (Vector2{}));
}

TEST_F(JoystickTest, HiddenStickTakesNoInputAndTheExternalDirectionOverrides) {
  stick->gameObject().SetActive(false);
  Press(origin);
  DragTo(origin + Vector2{50, 0});
  EXPECT_FALSE(stick->visible());
  EXPECT_EQ(stick->direction(), (Vector2{}));
  stick->gameObject().SetActive(true);  // the press happened while hidden
  DragTo(origin + Vector2{60, 0});
  EXPECT_FALSE(stick->visible());
  EXPECT_EQ(stick->direction(), (Vector2{}));
  // Ends the press that began while hidden, so the next one is a fresh press on a visible stick.
  Release();

  Press(origin);
  // A full radius to the left, (-1, 0), which stays held while the external direction covers it.
  DragTo(origin + Vector2{-75, 0});
  stick->SetExternalDirection(Vector2{3, 4});
  // (3, 4) has length 5 and is cut to unit length; the shorter (0.01, 0) below is passed through,
  // not stretched.
  EXPECT_NEAR(stick->direction().x, 0.6f, 1e-6f);
  EXPECT_NEAR(stick->direction().y, 0.8f, 1e-6f);
  stick->SetExternalDirection(Vector2{0.01f, 0});  // no dead zone for the keyboard
  EXPECT_EQ(stick->direction(), (Vector2{0.01f, 0}));
  // An empty value hands control back to the drag still in progress, without a new press.
  stick->SetExternalDirection(std::nullopt);
  EXPECT_EQ(stick->direction(), (Vector2{-1, 0}));
  stick->gameObject().SetActive(false);
  stick->SetExternalDirection(Vector2{1, 0});
  EXPECT_EQ(stick->direction(), (Vector2{}));  // hidden reads centred whatever feeds it
}

}  // namespace
}  // namespace bq
