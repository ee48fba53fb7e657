// Routines: when each wait resumes, nesting, stopping.
#include <gtest/gtest.h>

#include <vector>

#include "platform/behaviour.h"
#include "platform/log.h"
#include "support/engine_fixture.h"

namespace bq {
namespace {

using testing::EngineTest;

// Starts coroutines on a bare behaviour, steps the engine and checks on which frames they get to
// run. The routines call Mark on the fixture, which stores the current frame number, so the list
// of marks shows both how often and when a routine ran. StartRoutine runs a routine up to its
// first wait before it returns, so the first mark carries the frame number from before the next
// Step.
class Host : public Behaviour {};

class RoutineTest : public EngineTest {
 public:
  Host* host = nullptr;
  std::vector<int64_t> marks;  // frame numbers at which a routine passed a point
  void SetUp() override { host = &GameObject::Create("host").AddComponent<Host>(); }
  void Mark() { marks.push_back(engine.frameCount); }
};

// The co_return is what makes this a coroutine, one that ends without ever waiting.
Routine Immediate(RoutineTest* t) {
  t->Mark();
  co_return;
}

// The difference between its two marks is the length of the wait in frames.
Routine WaitThen(RoutineTest* t, WaitAwaiter w) {
  t->Mark();
  co_await w;
  t->Mark();
}

// Immediate is over by the time StartRoutine returns, so there is nothing left for a handle to
// refer to. Its mark is 0 because no frame has run yet.
TEST_F(RoutineTest, FirstStepRunsInsideStartAndEmptyHandleWhenItEnded) {
  RoutineHandle h = host->StartRoutine(Immediate(this));
  EXPECT_FALSE(h.started());
  EXPECT_EQ(marks, (std::vector<int64_t>{0}));
  RoutineHandle h2 = host->StartRoutine(WaitThen(this, NextFrame()));
  EXPECT_TRUE(h2.started());
  EXPECT_TRUE(h2.running());
}

// Even a wait of zero seconds costs one frame.
TEST_F(RoutineTest, WaitsResumeOnTheRightFrame) {
  struct Case {
    const char* name;
    WaitAwaiter wait;
    int64_t resumeFrame;
  } cases[] = {
      {"zero seconds", WaitForSeconds(0), 1},
      {"next frame", NextFrame(), 1},
      {"0.1 s at 60 fps", WaitForSeconds(0.1), 6},
      {"1 s at 60 fps", WaitForSeconds(1.0), 60},
      {"0.1 s real", WaitForSecondsRealtime(0.1), 6},
  };
  for (auto& c : cases) {
    marks.clear();
    host->StartRoutine(WaitThen(this, c.wait));
    int64_t start = engine.frameCount;
    // The limit of 80 lies above the longest case, 60 frames, and turns a wait that never resumes
    // into a failure instead of a hang.
    for (int i = 0; i < 80 && marks.size() < 2; ++i) Step();
    ASSERT_EQ(marks.size(), 2u) << c.name;
    EXPECT_EQ(marks[1] - start, c.resumeFrame) << c.name;
  }
}

// Both routines mark once at the start. 31 frames at 60 fps are about 0.517 s, enough for the
// real-time wait to add the third mark.
TEST_F(RoutineTest, RealTimeWaitRunsUnderTimeScaleZero) {
  Time::SetTimeScale(0);
  host->StartRoutine(WaitThen(this, WaitForSecondsRealtime(0.5)));
  host->StartRoutine(WaitThen(this, WaitForSeconds(0.5)));
  Step(31);
  EXPECT_EQ(marks.size(), 3u) << "the real-time wait ended, the scaled one did not";
}

TEST_F(RoutineTest, EndOfFrameAndPhysicsStepWaits) {
  std::vector<std::string> order;
  class Updater : public Behaviour {
   public:
    std::vector<std::string>* order;
    void LateUpdate() override { order->push_back("late"); }
  };
  auto& u = GameObject::Create("u").AddComponent<Updater>();
  u.order = &order;
  // The list is passed as a parameter because parameters are copied into the coroutine's frame,
  // while captures would stay in the lambda object.
  auto r = [](std::vector<std::string>* o) -> Routine {
    co_await WaitForEndOfFrame();
    o->push_back("eof");
    co_await WaitForFixedUpdate();
    o->push_back("fixed");
  };
  Step(1, 0.02);
  order.clear();
  host->StartRoutine(r(&order));
  // The first frame gives "late" and then "eof". By then its physics step has passed, so "fixed"
  // has to wait for the second frame, where it comes ahead of that frame's "late".
  Step(2, 0.02);
  EXPECT_EQ(order, (std::vector<std::string>{"late", "eof", "fixed", "late"}));
}

// With frames at 0 it never suspends and ends inside its first step.
Routine Child(RoutineTest* t, int frames) {
  for (int i = 0; i < frames; ++i) co_await NextFrame();
  t->Mark();
}

Routine Parent(RoutineTest* t, int childFrames) {
  co_await Child(t, childFrames);
  t->Mark();
}

// A child that waited resumes its parent in the frame it ends, here frame 3. A child that never
// waited still costs the parent one frame.
TEST_F(RoutineTest, AwaitingARoutineResumesRightAfterItEnds) {
  host->StartRoutine(Parent(this, 3));
  Step(5);
  EXPECT_EQ(marks, (std::vector<int64_t>{3, 3})) << "same frame as the child ended";
  marks.clear();
  int64_t f = engine.frameCount;
  host->StartRoutine(Parent(this, 0));  // child ends in its first step
  Step(2);
  EXPECT_EQ(marks, (std::vector<int64_t>{f, f + 1})) << "next frame";
}

// Marks once at the start and once per frame after that, so n steps leave n + 1 marks.
Routine Forever(RoutineTest* t) {
  for (;;) {
    t->Mark();
    co_await NextFrame();
  }
}

TEST_F(RoutineTest, StopFromOutsideAndInside) {
  RoutineHandle h = host->StartRoutine(Forever(this));
  Step(2);
  host->StopRoutine(h);
  EXPECT_FALSE(h.running());
  Step(3);
  EXPECT_EQ(marks.size(), 3u);

  marks.clear();
  RoutineHandle self;
  auto selfStopper = [](RoutineTest* t, Host* runner, RoutineHandle* handle) -> Routine {
    for (;;) {
      // Waiting first lets StartRoutine return and fill in the handle before the routine reads it.
      co_await NextFrame();
      t->Mark();
      if (t->marks.size() == 2) runner->StopRoutine(*handle);
    }
  };
  self = host->StartRoutine(selfStopper(this, host, &self));
  Step(5);
  EXPECT_EQ(marks.size(), 2u);
}

// One mark from the start and one from the single step. Reactivating the owner must not bring the
// routine back, so three more steps leave the count at 2.
TEST_F(RoutineTest, DeactivatingTheOwnerStopsItsRoutines) {
  RoutineHandle h = host->StartRoutine(Forever(this));
  Step();
  host->gameObject().SetActive(false);
  EXPECT_FALSE(h.running());
  host->gameObject().SetActive(true);
  Step(3);
  EXPECT_EQ(marks.size(), 2u);
  LogCapture capture;
  host->gameObject().SetActive(false);
  EXPECT_FALSE(host->StartRoutine(Forever(this)).started());
  EXPECT_TRUE(capture.Contains("inactive"));
}

Routine Throws(RoutineTest* t) {
  co_await NextFrame();
  t->Mark();
  throw std::runtime_error("boom");
}

TEST_F(RoutineTest, AnExceptionEndsTheRoutineNotTheFrame) {
  LogCapture capture;
  capture.ExpectError("routine ended by an exception: boom");
  RoutineHandle h = host->StartRoutine(Throws(this));
  // Shows that the frame carries on for others: this routine has to mark in all three frames
  // despite the exception.
  host->StartRoutine(Forever(this));
  Step(3);
  EXPECT_FALSE(h.running());
  EXPECT_TRUE(capture.Contains("boom"));
  EXPECT_EQ(marks.size(), 5u);  // 1 + 4 from Forever
}

}  // namespace
}  // namespace bq
