// The physics prototypes: the rope swing driven by the pointer, the delayed
// throw, the limb that keeps its place.
#include <gtest/gtest.h>

#include "platform/input.h"
#include "platform/physics.h"
#include "prototypes/non_sticky_limb.h"
#include "prototypes/ragdoll_swing.h"
#include "prototypes/rm_player.h"
#include "support/engine_fixture.h"

namespace bq {
namespace {

using testing::EngineTest;

// A holder up at (0, 6), the rope's free end at (0, 4), and a two-part
// ragdoll whose torso hangs at (1, 2); one more part is inactive.
class RagdollSwingTest : public EngineTest {
 protected:
  RagdollSwing* swing = nullptr;
  GameObject *holder = nullptr, *end = nullptr, *torso = nullptr, *arm = nullptr;
  LineRenderer* line = nullptr;

  static Rigidbody& Part(GameObject& g) {
    g.AddComponent<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
    return g.AddComponent<Rigidbody>();
  }
  void SetUp() override {
    Build([&] {
      holder = &GameObject::Create("RopeHolder");
      holder->transform().SetPosition({0, 6, 0});
      end = &GameObject::Create("Joint");
      end->transform().SetPosition({0, 4, 0});
      GameObject& ragdoll = GameObject::Create("Ragdoll");
      torso = &GameObject::Create("Torso", &ragdoll.transform());
      torso->transform().SetPosition({1, 2, 0});
      Part(*torso);
      arm = &GameObject::Create("Arm", &torso->transform());
      arm->transform().SetLocalPosition({0.6f, 0, 0});
      Part(*arm);
      GameObject& off = GameObject::Create("Off", &ragdoll.transform());
      off.SetActive(false);
      off.AddComponent<Rigidbody>();
      GameObject& g = GameObject::Create("Swing");
      line = &g.AddComponent<LineRenderer>();
      swing = &g.AddComponent<RagdollSwing>();
      swing->ropeHolder = holder->transform();
      swing->joint = *end;
      swing->ragdoll = torso->transform();
      swing->line = *line;
      swing->root = ragdoll;
    });
  }
  void Frame() { Step(1, 0.02); }
  void Press() { InputSystem::Get().Press({100, 100}); }
  void Release() { InputSystem::Get().Release({100, 100}); }
  HingeJoint* hinge() const { return end->GetComponent<HingeJoint>(); }
};

TEST_F(RagdollSwingTest, PressAttachesTheRopeAndPullsItToHeightFive) {
  Frame();
  ASSERT_EQ(swing->rbs.size(), 2u);  // the inactive part is left out
  EXPECT_EQ(swing->rbs[0].get(), torso->GetComponent<Rigidbody>());
  EXPECT_EQ(swing->rbs[1].get(), arm->GetComponent<Rigidbody>());

  Press();
  Frame();
  EXPECT_TRUE(swing->pressed);
  EXPECT_EQ(torso->GetComponent<Rigidbody>()->velocity(), Vector3::zero());
  Vector3 torsoAt = torso->transform().position();
  // The ragdoll is right of the holder: the holder jumps to 3 units left of it.
  EXPECT_EQ(holder->transform().position(), (Vector3{torsoAt.x - 3, 6, 0}));
  EXPECT_EQ(end->transform().position(), torsoAt);
  EXPECT_EQ(end->transform().rotation(), Quaternion::identity());
  HingeJoint* h = hinge();
  ASSERT_NE(h, nullptr);
  EXPECT_NE(end->GetComponent<Rigidbody>(), nullptr);
  EXPECT_FALSE(h->useLimits);
  EXPECT_EQ(h->limits.min, -75);
  EXPECT_EQ(h->limits.max, 75);
  EXPECT_EQ(h->axis, (Vector3{0, 0, 1}));
  EXPECT_FALSE(h->autoConfigureConnectedAnchor);
  EXPECT_EQ(h->connectedAnchor, (Vector3{torsoAt.x - 3, 6, 0}));
  auto* fixed = torso->GetComponent<FixedJoint>();
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->connectedBody.get(), end->GetComponent<Rigidbody>());
  // The anchor points from the joint to the holder; the first pull step ran inside the
  // press: 1/50 of the way to 5.
  float start = 6 - torsoAt.y;
  EXPECT_EQ(h->anchor.x, -3);
  EXPECT_FLOAT_EQ(h->anchor.y, start + (5 - start) * 0.02f);

  Step(60, 0.02);
  EXPECT_EQ(h->anchor.y, 5);
  Step(100, 0.02);
  // The rope holds: the joint's anchor stays on the holder point while the ragdoll swings.
  Vector3 pinned = end->transform().TransformPoint(h->anchor);
  EXPECT_LT(Vector3::Distance(pinned, h->connectedAnchor), 0.05f);
  EXPECT_LT(Vector3::Distance(torso->transform().position(), end->transform().position()), 0.05f);
}

TEST_F(RagdollSwingTest, PressAndReleaseInOneFrameAttachAndKeepTheRope) {
  Frame();
  Press();
  Release();
  Frame();
  Step(10, 0.02);
  EXPECT_TRUE(swing->pressed);
  EXPECT_NE(hinge(), nullptr);
  EXPECT_NE(torso->GetComponent<FixedJoint>(), nullptr);

  Release();
  Frame();
  EXPECT_FALSE(swing->pressed);
  EXPECT_EQ(hinge(), nullptr);
  EXPECT_EQ(torso->GetComponent<FixedJoint>(), nullptr);
  EXPECT_EQ(end->GetComponent<Rigidbody>(), nullptr);
}

TEST_F(RagdollSwingTest, ReleaseDuringThePullEndsItAndTheLineIsDrawnWhileDetached) {
  Frame();
  EXPECT_EQ(line->positions, (std::vector<Vector3>{{0, 6, 0}, {0, 4, 0}}));
  Press();
  Frame();
  Step(10, 0.02);
  Release();
  Frame();
  Step(60, 0.02);  // the pull routine would have run past its removed hinge here
  EXPECT_EQ(hinge(), nullptr);
  end->transform().SetPosition({2, 2, 2});
  Frame();
  EXPECT_EQ(line->positions, (std::vector<Vector3>{holder->transform().position(), {2, 2, 2}}));
  EXPECT_EQ(swing->points[1], (Vector3{2, 2, 2}));
}

TEST_F(RagdollSwingTest, BodiesAddedAfterTheStartAreNotStopped) {
  Frame();
  GameObject& late = GameObject::Create("Late", &torso->transform());
  auto& rb = late.AddComponent<Rigidbody>();
  rb.SetUseGravity(false);
  rb.SetVelocity({0, 0, 3});
  Press();
  Frame();
  EXPECT_EQ(rb.velocity(), (Vector3{0, 0, 3}));
  EXPECT_EQ(torso->GetComponent<Rigidbody>()->velocity(), Vector3::zero());
  EXPECT_EQ(swing->rbs.size(), 2u);
}

class PrototypeTest : public EngineTest {};

TEST_F(PrototypeTest, RMPlayerReleasesAndThrowsOneSecondAfterTheStart) {
  Rigidbody* rb = nullptr;
  Build([&] {
    GameObject& g = GameObject::Create("Thrown");
    g.transform().SetRotation(Quaternion::Euler(0, 90, 0));  // forward is +x
    g.AddComponent<SphereCollider>();
    rb = &g.AddComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    g.AddComponent<RMPlayer>();
  });
  int frames = 0;
  while (rb->isKinematic() && frames < 100) {
    Step(1, 0.02);
    ++frames;
    if (rb->isKinematic()) {
      EXPECT_EQ(rb->transform().position(), Vector3::zero());
    }
  }
  EXPECT_NEAR(frames * 0.02, 1.02, 1e-9);  // Start in the first frame, then a second
  Vector3 v = rb->velocity();
  EXPECT_NEAR(v.x, -200, 1e-3f);
  EXPECT_NEAR(v.y, 500, 1e-3f);
  EXPECT_NEAR(v.z, 0, 1e-3f);
  Step(1, 0.02);
  EXPECT_NEAR(rb->velocity().y, 500 - 9.81f * 0.02f, 1e-3f);  // falls although it was kinematic when added
  EXPECT_GT(rb->transform().position().y, 9.0f);
  EXPECT_LT(rb->transform().position().x, -3.9f);
}

TEST_F(PrototypeTest, NonStickyLimbGoesBackToItsPlaceEveryStepWithItsRotationFree) {
  GameObject* limb = nullptr;
  Build([&] {
    GameObject& body = GameObject::Create("Body");
    limb = &GameObject::Create("Limb", &body.transform());
    limb->transform().SetLocalPosition({1, 0, 0});
    limb->AddComponent<NonStickyLimb>();
  });
  Step(1, 0.02);
  limb->transform().SetLocalPosition({5, 5, 5});
  limb->transform().SetLocalRotation(Quaternion::Euler(0, 0, 30));
  Step(1, 0.01);  // no physics step in this frame
  EXPECT_EQ(limb->transform().localPosition(), (Vector3{5, 5, 5}));
  Step(1, 0.01);
  EXPECT_EQ(limb->transform().localPosition(), (Vector3{1, 0, 0}));
  EXPECT_EQ(limb->transform().localRotation(), Quaternion::Euler(0, 0, 30));
}

}  // namespace
}  // namespace bq
