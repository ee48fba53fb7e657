// The camera: world <-> screen projection and the main camera lookup.
#include <gtest/gtest.h>

#include "platform/input.h"
#include "platform/render.h"
#include "support/engine_fixture.h"

namespace bq {
namespace {

using testing::EngineTest;

// Checks how Camera maps world points to screen pixels and back, and which camera Camera::main()
// picks. The screen size is shared state that the projection depends on, so the projection tests
// set it first and TearDown puts back 540 by 960. MakeCamera gives its object the tag that the
// lookup goes by, unless the caller asks for an untagged one.
class CameraTest : public EngineTest {
 protected:
  void TearDown() override { Screen::SetSize(540, 960); }
  Camera& MakeCamera(const char* name, bool mainTag = true) {
    GameObject& g = GameObject::Create(name);
    if (mainTag) g.tag = "MainCamera";
    return g.AddComponent<Camera>();
  }
};

TEST_F(CameraTest, ProjectsLeftHandedWithScreenYUp) {
  Screen::SetSize(540, 960);
  Camera& cam = MakeCamera("Cam");
  cam.fieldOfView = 90;  // at distance 10 the screen spans 20 units high
  Vector3 centre = cam.WorldToScreenPoint({0, 0, 10});
  EXPECT_NEAR(centre.x, 270, 1e-3f);
  EXPECT_NEAR(centre.y, 480, 1e-3f);
  EXPECT_NEAR(centre.z, 10, 1e-5f);
  Vector3 top = cam.WorldToScreenPoint({0, 10, 10});
  EXPECT_NEAR(top.y, 960, 1e-2f);
  // With a 90 degree field of view the half height at distance 10 is 10, so the half width is 10 *
  // 540 / 960 = 5.625, which lands on the right edge.
  Vector3 right = cam.WorldToScreenPoint({10 * cam.aspect(), 0, 10});
  EXPECT_NEAR(right.x, 540, 1e-2f);
  EXPECT_LT(cam.WorldToScreenPoint({0, 0, -5}).z, 0);  // behind
}

TEST_F(CameraTest, ScreenAndWorldPointsRoundTrip) {
  struct Setup {
    int w, h;
    float fov;
    Vector3 pos, euler;
  } setups[] = {{540, 960, 60, {0, 0, 0}, {0, 0, 0}},
                {1080, 1920, 35, {3, 12, -8}, {40, 20, 0}},
                {960, 540, 75, {-5, 2, 4}, {10, 200, 15}}};
  const Vector3 points[] = {{0, 0, 10}, {2, -1, 25}, {-7, 4, 3}};
  for (const Setup& s : setups) {
    Screen::SetSize(s.w, s.h);
    GameObject& g = GameObject::Create("Cam");
    g.transform().SetPosition(s.pos);
    g.transform().SetEulerAngles(s.euler);
    g.transform().SetLocalScale({3, 3, 3});  // scale does not enter the view
    Camera& cam = g.AddComponent<Camera>();
    cam.fieldOfView = s.fov;
    for (Vector3 local : points) {
      // Built from position and rotation without the scale of 3, so the depth on screen has to
      // equal local.z.
      Vector3 world = g.transform().position() + g.transform().rotation() * local;
      Vector3 screen = cam.WorldToScreenPoint(world);
      EXPECT_NEAR(screen.z, local.z, 1e-3f);
      // The z of the screen point carries the depth, which picks one point along the ray through
      // that pixel.
      Vector3 back = cam.ScreenToWorldPoint(screen);
      EXPECT_NEAR(back.x, world.x, 1e-3f) << s.w << " " << local.z;
      EXPECT_NEAR(back.y, world.y, 1e-3f) << s.w << " " << local.z;
      EXPECT_NEAR(back.z, world.z, 1e-3f) << s.w << " " << local.z;
    }
  }
}

TEST_F(CameraTest, MainIsTheEnabledTaggedCameraOnAnActiveObject) {
  EXPECT_EQ(Camera::main(), nullptr);
  MakeCamera("Untagged", false);
  Camera& first = MakeCamera("First");
  Camera& second = MakeCamera("Second");
  // Both cameras qualify here, and the one made first wins.
  EXPECT_EQ(Camera::main(), &first);
  first.SetEnabled(false);
  EXPECT_EQ(Camera::main(), &second);
  second.gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  // Enabled again before it is destroyed, so that a disabled component cannot be the reason for
  // the null below.
  first.SetEnabled(true);
  Destroy(&first.gameObject());
  Step();
  EXPECT_EQ(Camera::main(), nullptr);
  // The second camera's component was not disabled, so activating its object is enough to bring it
  // back.
  second.gameObject().SetActive(true);
  EXPECT_EQ(Camera::main(), &second);
}

}  // namespace
}  // namespace bq
