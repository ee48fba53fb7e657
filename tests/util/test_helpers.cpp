// Shuffle, Poisson-disc sampling, delayed actions, the curve-movement test, the holder.
#include <gtest/gtest.h>

#include <vector>

#include "platform/random.h"
#include "prototypes/holder.h"
#include "prototypes/tweening_test.h"
#include "support/engine_fixture.h"
#include "util/behaviour_extension.h"
#include "util/list_extensions.h"
#include "util/poisson_disc_sampler.h"

namespace bq {
namespace {

using testing::EngineTest;

// The DeathTest suffix makes googletest run this suite before the ordinary ones. The draw happens
// in a child process, whose error output must contain "no engine"; the assertion first makes sure
// no engine is alive here.
TEST(RandomDeathTest, ADrawWithNoEngineStopsTheProgramSayingWhy) {
  ASSERT_FALSE(Engine::exists());
  EXPECT_DEATH(Random::value(), "no engine");
}

TEST(Shuffle, ShortListsDrawNothingAndLongOnesKeepTheirElements) {
  Engine engine;  // the random stream is an engine's: without one a draw stops the program
  for (size_t n : {0u, 1u}) {
    Random::InitState(7);
    std::vector<int> v(n, 42);
    IListExtensions::Shuffle(v);
    // Seeding with 7 twice gives the same first value, so if Shuffle had drawn even one number,
    // this value would be the stream's second and differ from the one below.
    float next = Random::value();
    Random::InitState(7);
    EXPECT_EQ(next, Random::value()) << "no number drawn for " << n << " elements";
  }
  Random::InitState(3);
  std::vector<int> v{1, 2, 3, 4, 5, 6, 7, 8};
  IListExtensions::Shuffle(v);
  std::vector<int> sorted = v;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  // Holds only because the seed is fixed: a fair shuffle of eight elements can also return them in
  // their old order, so another seed or draw order could change the outcome.
  EXPECT_NE(v, sorted);
}

TEST(PoissonDisc, PointsKeepTheirDistanceAcrossEnumerations) {
  Engine engine;  // the random stream is an engine's
  Random::InitState(11);
  PoissonDiscSampler s(10, 10, 1);
  std::vector<Vector2> first;
  auto e = s.Samples();
  while (auto p = e.Next()) first.push_back(*p);
  // Without a minimum count, the pair loop below would pass on an empty or single-point result.
  ASSERT_GT(first.size(), 20u);
  for (size_t i = 0; i < first.size(); ++i)
    for (size_t j = i + 1; j < first.size(); ++j) EXPECT_GE((first[i] - first[j]).sqrMagnitude(), 1.0f - 1e-4f);
  for (auto p : first) EXPECT_TRUE(p.x >= 0 && p.x <= 10 && p.y >= 0 && p.y <= 10);
  // A second pass continues on the same grid: its first point is unchecked,
  // every later one keeps its distance from all earlier points.
  std::vector<Vector2> second;
  auto e2 = s.Samples();
  while (auto p = e2.Next()) second.push_back(*p);
  ASSERT_FALSE(second.empty());
  for (size_t i = 1; i < second.size(); ++i)
    for (auto q : first) EXPECT_GE((second[i] - q).sqrMagnitude(), 1.0f - 1e-4f);
}

class Host : public Behaviour {};

class DelayedTest : public EngineTest {};

TEST_F(DelayedTest, ZeroDelayRunsOnALaterFrame) {
  Host& h = GameObject::Create("h").AddComponent<Host>();
  int calls = 0;
  // The callback captures the counter by reference, so the counter has to outlive the routine.
  RoutineHandle r = BehaviourExtension::StartDelayed(h, [&] { ++calls; }, 0);
  EXPECT_TRUE(r.started());
  EXPECT_EQ(calls, 0);
  Step();
  EXPECT_EQ(calls, 1);
  BehaviourExtension::StartDelayed(h, [&] { ++calls; }, 0.5f);
  // At 1/60 s a frame, 0.5 s is 30 frames: 29 leave the count at 1 and the next one raises it to
  // 2.
  Step(29);
  EXPECT_EQ(calls, 1);
  Step();
  EXPECT_EQ(calls, 2);
}

TEST_F(DelayedTest, TweeningTestWithNoListMovesOnlyT1) {
  GameObject& a = GameObject::Create("a");
  GameObject& b = GameObject::Create("b");
  b.transform().SetPosition({10, 0, 0});
  auto& tt = GameObject::Create("tt").AddComponent<TweeningTest>();
  tt.t1 = &a.transform();
  tt.t2 = &b.transform();
  tt.duration = 1;
  tt.curve = AnimationCurve::Linear(0, 0, 1, 0);
  // Seventy frames outlast the duration of 1 s, which takes 60, so the move has ended when the
  // positions are read.
  Step(70);
  EXPECT_NEAR(a.transform().position().x, 10, 1e-3);
  EXPECT_NEAR(b.transform().position().x, 10, 1e-3);
}

TEST_F(DelayedTest, HolderShowsItsLetter) {
  GameObject& txt = GameObject::Create("txt");
  auto& h = GameObject::Create("h").AddComponent<Holder>();
  h.alphabetTxt = &txt.AddComponent<Text>();
  h.SetAlphabet("Q");
  EXPECT_EQ(h.GetAlphabet(), "Q");
  // Hiding switches off the label's whole game object, not just its Text component, which is why
  // activeSelf is checked.
  h.EnableAlphabetTxt(false);
  EXPECT_FALSE(txt.activeSelf());
}

}  // namespace
}  // namespace bq
