// Supply boxes of the real scene: binding, the fill gauge and its text,
// standing spots, balls from the pool, the boundary pulse.
#include <gtest/gtest.h>

#include "player/ball_pool_object.h"
#include "support/main_scene_fixture.h"

namespace bq {
namespace {

class BoxTest : public testing::MainSceneTest {
 protected:
  void SetUp() override {
    MainSceneTest::SetUp();
    LoadMain();
    box = GameManager::Instance()->boxes[0].get();
  }
  // A group of its own, outside the picture.
  Group& MakeGroup(int id, Color color, int beads) {
    Group& g = GameObject::Create("group").AddComponent<Group>();
    g.Init(id, color, beads);
    return g;
  }
  Box* box = nullptr;
};

TEST_F(BoxTest, InitTakesTheGroupsNumberColourAndCount) {
  const Color teal = Color::FromBytes(20, 160, 150);
  box->UpdateLock(true);
  box->Init(MakeGroup(3, teal, 17));
  EXPECT_EQ(box->id(), 3);
  EXPECT_EQ(box->count(), 17);
  EXPECT_EQ(box->GetColor(), teal);
  EXPECT_EQ(box->numberTxt->text, "3");
  EXPECT_EQ(box->skin->material.color, teal);
  EXPECT_EQ(box->border->color, teal);
  EXPECT_FALSE(box->IsLocked());
  EXPECT_FALSE(box->lockImg->gameObject().activeSelf());
}

TEST_F(BoxTest, ProgressOfA120BeadGroup) {
  box->Init(MakeGroup(1, Color::white(), 120));
  struct Case {
    int count;
    const char* text;
  } cases[] = {{37, "31%"}, {5, "04%"}, {120, "100%"}, {0, "00%"}, {119, "99%"}, {1, "01%"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    box->UpdateProgress(c.count);
    EXPECT_EQ(box->percentTxt->text, c.text) << "the text changes at once";
    EXPECT_EQ(box->progress(), static_cast<float>(c.count));
    Step(30, 1.0 / 60);  // the 0.5 s fill tween, on the physics step
    EXPECT_NEAR(box->border->fillAmount, float(c.count) / 120.0f, 1e-5f);
  }
}

TEST_F(BoxTest, NearerSpotAndSpot2OnATie) {
  const Vector3 s1 = box->spot1->position(), s2 = box->spot2->position();
  ASSERT_NE(s1, s2);
  const Vector3 mid = (s1 + s2) * 0.5f;
  const Vector3 above = mid + Vector3::up() * 3;  // equally far from both
  EXPECT_EQ(box->FindNearSpot(mid), s2);
  EXPECT_EQ(box->FindNearSpot(above), s2);
  EXPECT_EQ(box->FindNearSpot(s1 + (s1 - s2) * 0.1f), s1);
  EXPECT_EQ(box->FindNearSpot(s2), s2);

  // The recycle bin's box is unbound and still answers spots and pulses.
  Box* bin = nullptr;
  for (auto& root : engine.roots())
    if (root->CompareTag("RecycleBin")) bin = root->GetComponent<Box>();
  ASSERT_NE(bin, nullptr);
  EXPECT_EQ(bin->id(), 0);
  EXPECT_EQ(bin->FindNearSpot(bin->spot1->position()), bin->spot1->position());
  bin->Scale(1.2f);
  Step(13, 0.02);  // 0.25 s of physics steps
  EXPECT_NEAR(bin->boundary->localScale().x, 1.2f, 1e-5f);
  EXPECT_NEAR(bin->boundary->localScale().z, 1.2f, 1e-5f);
}

TEST_F(BoxTest, FetchBeedPaintsAndDetachesAPooledBall) {
  const Color red = Color::FromBytes(220, 40, 40);
  box->Init(MakeGroup(1, red, 4));
  BallPoolObject* pool = GameManager::BallPoolObject();
  ASSERT_NE(pool, nullptr);
  const size_t idle = pool->balls.size();
  ASSERT_GT(idle, 0u);
  GameObject* ball = box->FetchBeed();
  ASSERT_NE(ball, nullptr);
  EXPECT_EQ(ball->GetComponent<MeshRenderer>()->material.color, red);
  EXPECT_EQ(ball->transform().parent(), nullptr);
  EXPECT_FALSE(ball->activeSelf()) << "the collect routine activates it";
  EXPECT_EQ(pool->balls.size(), idle - 1);
  while (box->FetchBeed()) {
  }
  EXPECT_EQ(box->FetchBeed(), nullptr);
}

}  // namespace
}  // namespace bq
