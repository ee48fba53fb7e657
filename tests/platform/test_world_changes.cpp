// Changing the world while the engine walks it: hierarchy edits inside
// activation, deactivation and destroy; loads and throws from behaviours;
// killing tweens inside sequences; one clock tolerance.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/log.h"
#include "platform/tween.h"
#include "support/engine_fixture.h"

namespace bq {
namespace {

using testing::EngineTest;

// Runs a hook from one lifecycle call, and counts the calls it sees.
class Hook : public Behaviour {
 public:
  // An empty function means no hook. The hook gets its own Hook as argument, so one lambda can
  // serve several objects.
  std::function<void(Hook&)> onEnable, onDisable, onDestroy, onUpdate;
  int enables = 0, disables = 0, destroys = 0;
  void OnEnable() override {
    // Counted before the hook runs, so the call is on record even when the hook edits the
    // hierarchy or throws.
    ++enables;
    if (onEnable) onEnable(*this);
  }
  void OnDisable() override {
    ++disables;
    if (onDisable) onDisable(*this);
  }
  void OnDestroy() override {
    ++destroys;
    if (onDestroy) onDestroy(*this);
  }
  void Update() override {
    if (onUpdate) onUpdate(*this);
  }
};

class WorldChanges : public EngineTest {
 protected:
  // parent (inactive) with children a, b, c, each with a Hook.
  GameObject* parent = nullptr;
  GameObject* other = nullptr;
  Hook *a = nullptr, *b = nullptr, *c = nullptr;
  void SetUp() override {
    Build([&] {
      other = &GameObject::Create("other");
      parent = &GameObject::Create("parent");
      a = &GameObject::Create("a", &parent->transform()).AddComponent<Hook>();
      b = &GameObject::Create("b", &parent->transform()).AddComponent<Hook>();
      c = &GameObject::Create("c", &parent->transform()).AddComponent<Hook>();
    });
  }
};

// The first of three siblings edits the hierarchy from its own callback, in the middle of the
// walk. A walk by live index would go wrong here: once child 0 leaves, child 1 moves to index 0
// and the next index, 1, is already child 2.
TEST_F(WorldChanges, HierarchyEditsDuringActivationWalksReachEverySibling) {
  struct Case {
    const char* what;
    bool activate;  // the walk: activation (parent off, then on) or deactivation
    std::function<void(Hook&)> edit;
  };
  // Captured by reference, because the edits are built before any case's engine exists; each case
  // sets it before its walk.
  GameObject* fresher = nullptr;  // "other" of the case's own engine
  auto toOther = [&](Hook& h) { h.transform().SetParent(&fresher->transform()); };
  auto toFront = [&](Hook& h) { h.transform().SetSiblingIndex(0); };
  auto toRoot = [&](Hook& h) { h.transform().SetParent(nullptr); };
  const Case cases[] = {
      {"reparent in OnEnable", true, toOther},
      {"to the scene root in OnEnable", true, toRoot},
      {"sibling index in OnEnable", true, toFront},
      {"reparent in OnDisable", false, toOther},
      {"sibling index in OnDisable", false, toFront},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Engine fresh;
    Engine::Scope in(fresh);
    GameObject& o = GameObject::Create("other");
    GameObject& p = GameObject::Create("parent");
    Hook* hooks[3];
    for (int i = 0; i < 3; ++i) hooks[i] = &GameObject::Create("h", &p.transform()).AddComponent<Hook>();
    // Turned off before the edit is installed, so the edit first runs in the walk under test.
    if (k.activate) p.SetActive(false);
    // Setting up has already enabled the hooks, and disabled them in the activation cases. From
    // zero, exactly one call per sibling is expected.
    for (Hook* h : hooks) h->enables = h->disables = 0;
    fresher = &o;
    hooks[0]->onEnable = hooks[0]->onDisable = k.edit;
    p.SetActive(k.activate);
    // Starts at 1: hook 0 may have left the parent, so its state depends on where it went.
    for (int i = 1; i < 3; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(hooks[i]->gameObject().activeInHierarchy(), k.activate);
      EXPECT_EQ(k.activate ? hooks[i]->enables : hooks[i]->disables, 1);
    }
  }
}

TEST_F(WorldChanges, AnObjectLeavingADestroyedTreeDuringItsTeardownDoesNotDangle) {
  // b's OnDisable takes c out of the tree being destroyed: c lives on, active
  // and updated under its new parent; a and b are gone.
  int cUpdates = 0;
  c->onUpdate = [&](Hook&) { ++cUpdates; };
  b->onDisable = [&](Hook&) { c->transform().SetParent(&other->transform()); };
  // A Ref turns false once its object is destroyed, so the outcome can be tested without touching
  // a raw pointer that may dangle.
  Ref<Hook> ra = a, rb = b, rc = c;
  Destroy(parent);
  Step();
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rb);
  ASSERT_TRUE(rc);
  EXPECT_TRUE(c->gameObject().activeInHierarchy());
  EXPECT_EQ(c->destroys, 0);
  // At least two, not exactly two: the step that tore the tree down may have updated c as well.
  Step(2);
  EXPECT_GE(cUpdates, 2);
  // A child's OnDestroy that moves a sibling out leaves the sibling alive too.
  GameObject& p2 = GameObject::Create("p2");
  Hook& x = GameObject::Create("x", &p2.transform()).AddComponent<Hook>();
  Hook& y = GameObject::Create("y", &p2.transform()).AddComponent<Hook>();
  Ref<Hook> ry = &y;
  // The same escape one phase later, from OnDestroy instead of OnDisable.
  x.onDestroy = [&](Hook&) { y.transform().SetParent(&other->transform()); };
  Destroy(&p2);
  Step();
  ASSERT_TRUE(ry);
  EXPECT_EQ(ry->destroys, 0);
  EXPECT_TRUE(ry->gameObject().activeInHierarchy());
}

TEST_F(WorldChanges, LoadSceneImmediatelyInsideAFrameIsDeferredToItsEnd) {
  int built = 0;
  // Each build installs a behaviour that asks for the same scene again on every Update. Loading on
  // the spot would destroy the object whose Update is still running.
  engine.RegisterScene("S", [&] {
    ++built;
    GameObject::Create("s").AddComponent<Hook>().onUpdate = [&](Hook&) { engine.LoadSceneImmediately("S"); };
  });
  // Outside a frame the load happens at once, so the first build is counted before any step.
  engine.LoadSceneImmediately("S");
  ASSERT_EQ(built, 1);
  LogCapture log;
  Step();
  EXPECT_EQ(built, 2) << "loaded once, at the end of the frame";
  EXPECT_TRUE(log.Contains("LoadScene")) << ::testing::PrintToString(log.lines());
}

TEST_F(WorldChanges, ABehaviourThrowingAnythingIsLoggedAndTheFrameGoesOn) {
  // Derives from nothing, so a handler for std::exception alone would miss it, as it would the int
  // thrown by b.
  struct Odd {};
  int later = 0;
  a->onUpdate = [](Hook&) { throw Odd{}; };
  b->onUpdate = [](Hook&) { throw 42; };
  c->onUpdate = [&](Hook&) { ++later; };
  LogCapture log;
  log.ExpectError("Update of 'a' threw").ExpectError("Update of 'b' threw").ExpectError("tween callback threw");
  Step(2);
  // One update of c in each of the two steps: neither throw ended its frame early.
  EXPECT_EQ(later, 2);
  EXPECT_TRUE(log.Contains("Update of 'a' threw")) << ::testing::PrintToString(log.lines());
  EXPECT_TRUE(log.Contains("Update of 'b' threw"));
  // Tween callbacks too.
  Tweens::LocalMove(other->transform(), {1, 0, 0}, 0.01f).OnComplete([] { throw Odd{}; });
  Step(3);
  EXPECT_TRUE(log.Contains("tween callback threw"));
}

TEST_F(WorldChanges, KillByTargetStopsItsTweensInsideSequences) {
  Tweens::defaults().update = TweenUpdate::Fixed;
  Transform& t = other->transform();
  Transform& u = parent->transform();
  bool done = false;
  Sequence& outer = Tweens::MakeSequence();
  Sequence& inner = Tweens::MakeSequence();
  inner.Append(Tweens::LocalMove(t, {0, 10, 0}, 1).SetEase(Ease::Linear));
  // The move of t and the 2 s move of u start together, and the nested sequence follows them, so
  // its move of t has not begun when the kill comes at 0.2 s. The kill has to find waiting tweens
  // as well as running ones.
  outer.Append(Tweens::LocalMove(t, {10, 0, 0}, 1).SetEase(Ease::Linear))
      .Join(Tweens::LocalMove(u, {0, 0, 10}, 2).SetEase(Ease::Linear))
      .Append(inner)
      .OnComplete([&] { done = true; });
  Step(10, 0.02);
  const Vector3 at = t.localPosition();
  ASSERT_GT(at.x, 0);
  EXPECT_EQ(Tweens::Kill(t), 2) << "the outer's move and the nested one";
  // 4 s more, past the end of the whole sequence, so a surviving tween of t would show as a
  // changed position.
  Step(200, 0.02);
  EXPECT_EQ(t.localPosition(), at) << "the target keeps still";
  EXPECT_NEAR(u.localPosition().z, 10, 1e-4) << "other targets of the sequence go on";
  EXPECT_TRUE(done);
}

TEST_F(WorldChanges, GetChildOutOfRangeFailsSafe) {
  LogCapture log;
  log.ExpectError("given a detached stand-in");
  // The valid indices are 0 to 2: one below, one just past the end, and one far out.
  for (int index : {-1, 3, 1000}) {
    SCOPED_TRACE(index);
    Transform& none = parent->transform().GetChild(index);
    none.SetLocalPosition({5, 5, 5});  // writes go nowhere
    EXPECT_NE(none.parent(), &parent->transform());
    EXPECT_FALSE(none.gameObject().activeInHierarchy());
  }
  EXPECT_TRUE(log.Contains("GetChild")) << ::testing::PrintToString(log.lines());
  EXPECT_EQ(parent->transform().childCount(), 3);
  EXPECT_EQ(parent->transform().localPosition(), Vector3::zero());
  // The two roots are other and parent from SetUp.
  EXPECT_EQ(engine.roots().size(), 2u) << "nothing new in the scene";
}

TEST_F(WorldChanges, PhysicsStepsRoutinesAndTweensAgreeOnWhenTimeIsUp) {
  // A frame a hair short of one physics step: every clock of the engine must
  // read it the same way, within one tolerance.
  for (double shortBy : {0.0, 5e-10, 5e-8, 5e-6}) {
    SCOPED_TRACE(shortBy);
    // A new engine for each shortfall, so no time left over from the last case can complete a step
    // in this one.
    Engine e;
    Engine::Scope in(e);
    // The tween runs on frame time, so it has to judge the shortfall for itself instead of
    // following the physics step.
    Tweens::defaults().update = TweenUpdate::Frame;
    GameObject& g = GameObject::Create("g");
    Hook& h = g.AddComponent<Hook>();
    bool resumed = false, completed = false;
    // The flag is a parameter and not a capture: a coroutine copies its parameters into its frame,
    // while captures stay in the lambda object.
    auto wait = [](bool* flag) -> Routine {
      co_await WaitForSeconds(0.02);
      *flag = true;
    };
    h.StartRoutine(wait(&resumed));
    Tweens::LocalMove(g.transform(), {1, 0, 0}, 0.02f - 0.0f).OnComplete([&] { completed = true; });
    e.Frame(0.02 - shortBy);
    // The physics step is the reference. Which shortfalls still count as a full step is left open;
    // the routine and the tween only have to give the same answer.
    const bool stepped = e.physicsStepCount == 1;
    EXPECT_EQ(resumed, stepped);
    EXPECT_EQ(completed, stepped);
  }
}

}  // namespace
}  // namespace bq
