// A scene unload: everything that can see the old scene loses it at once
// (handles, OnDisable and OnDestroy, the call lists, routines), even deep in
// branches the unload does not walk; its memory goes over the next frames.
#include <gtest/gtest.h>

#include <string>

#include "platform/behaviour.h"
#include "platform/routine.h"
#include "support/engine_fixture.h"

namespace bq {
namespace {

using testing::EngineTest;

// No lifecycle calls of its own: the unload never visits a branch of these.
class Plain : public Component {};

class Teller : public Behaviour {
 public:
  int* disables = nullptr;
  int* destroys = nullptr;
  void OnDisable() override { ++*disables; }
  void OnDestroy() override { ++*destroys; }
};

class Ticker : public Behaviour {
 public:
  int* ticks = nullptr;
  void Update() override { ++*ticks; }
};

int g_freed = 0;
class Counted : public Component {
 public:
  ~Counted() override { ++g_freed; }
};

// A chain of plain objects under `parent`, `depth` long; returns the last.
GameObject& PlainChain(Transform& parent, int depth) {
  Transform* t = &parent;
  for (int i = 0; i < depth; ++i) {
    GameObject& g = GameObject::Create("plain" + std::to_string(i), t);
    g.AddComponent<Plain>();
    t = &g.transform();
  }
  return t->gameObject();
}

class SceneUnload : public EngineTest {
 protected:
  void Reload() {
    engine.LoadScene("Main");
    Step();
  }
};

TEST_F(SceneUnload, HandlesIntoTheOldSceneReadAsNoneAndSurvivorsKeepTheirs) {
  Ref<GameObject> leaf, kept, keptChild, moved, clone, templ;
  Ref<Plain> leafComponent, cloneComponent;
  Ref<Transform> leafTransform;
  bool first = true;
  engine.RegisterScene("Main", [&] {
    if (!first) return;
    first = false;
    GameObject& level = GameObject::Create("level");
    GameObject& deep = PlainChain(level.transform(), 4);
    leaf = &deep;
    leafComponent = deep.GetComponent<Plain>();
    leafTransform = &deep.transform();
    // Its handle is taken before it is kept, and its child's before it moves in.
    GameObject& k = GameObject::Create("kept");
    kept = &k;
    GameObject& kc = GameObject::Create("keptChild", &k.transform());
    keptChild = &kc;
    DontDestroyOnLoad(k);
    GameObject& m = PlainChain(level.transform(), 2);
    moved = &m;
    m.transform().SetParent(&k.transform());
    GameObject& t = CreateTemplate("template");
    t.AddComponent<Plain>();
    templ = &t;
    GameObject& c = Instantiate(t, &level.transform());
    clone = &c;
    cloneComponent = c.GetComponent<Plain>();
  });
  engine.LoadSceneImmediately("Main");
  ASSERT_TRUE(leaf && leafComponent && leafTransform && clone && cloneComponent);
  Reload();
  EXPECT_FALSE(leaf) << "an object deep in the old scene";
  EXPECT_FALSE(leafComponent) << "its component";
  EXPECT_FALSE(leafTransform) << "its transform";
  EXPECT_FALSE(clone) << "a clone placed in the old scene";
  EXPECT_FALSE(cloneComponent) << "a clone's component";
  EXPECT_TRUE(kept) << "kept after its handle was taken";
  EXPECT_TRUE(keptChild) << "under a kept object";
  EXPECT_TRUE(moved) << "moved from the old scene under a kept object";
  EXPECT_TRUE(templ) << "a template";
  EXPECT_TRUE(templ->GetComponent<Plain>());
}

TEST_F(SceneUnload, HandlersDeepInPlainBranchesAreToldAndPerFrameCallsStop) {
  int disables = 0, destroys = 0, ticks = 0, routineTicks = 0;
  Teller* late = nullptr;
  GameObject* plainHolder = nullptr;
  bool first = true;
  engine.RegisterScene("Main", [&] {
    if (!first) return;
    first = false;
    GameObject& level = GameObject::Create("level");
    // Found in a branch walked for it; added after the branch exists.
    Teller& deep = PlainChain(level.transform(), 3).AddComponent<Teller>();
    deep.disables = &disables;
    deep.destroys = &destroys;
    GameObject& lateHolder = PlainChain(level.transform(), 3);
    late = &lateHolder.AddComponent<Teller>();
    late->disables = &disables;
    late->destroys = &destroys;
    // Moved into a plain branch after it was built.
    GameObject& mover = GameObject::Create("mover");
    Teller& moving = mover.AddComponent<Teller>();
    moving.disables = &disables;
    moving.destroys = &destroys;
    mover.transform().SetParent(&PlainChain(level.transform(), 2).transform());
    // A clone of a template that has one.
    GameObject& t = CreateTemplate("template");
    GameObject& tc = GameObject::Create("child", &t.transform());
    Teller& tt = tc.AddComponent<Teller>();
    tt.disables = &disables;
    tt.destroys = &destroys;
    Instantiate(t, &PlainChain(level.transform(), 2).transform());
    // Per-frame calls with no OnDisable, and a routine of a plain component.
    PlainChain(level.transform(), 3).AddComponent<Ticker>().ticks = &ticks;
    plainHolder = &PlainChain(level.transform(), 3);
  });
  engine.LoadSceneImmediately("Main");
  Step();
  auto tick = [](int* n) -> Routine {
    for (;;) {
      ++*n;
      co_await NextFrame();
    }
  };
  plainHolder->AddComponent<Ticker>().ticks = &ticks;
  plainHolder->GetComponent<Ticker>()->StartRoutine(tick(&routineTicks));
  Step();
  ASSERT_GT(ticks, 0);
  ASSERT_GT(routineTicks, 0);
  Reload();
  EXPECT_EQ(disables, 4);
  EXPECT_EQ(destroys, 4);
  const int ticksBefore = ticks, routineBefore = routineTicks;
  Step(3);
  EXPECT_EQ(ticks, ticksBefore) << "Update stops with the scene";
  EXPECT_EQ(routineTicks, routineBefore) << "routines stop with the scene";
}

TEST_F(SceneUnload, TheOldSceneIsFreedOverTheNextFramesAPartEach) {
  constexpr int kObjects = 3 * static_cast<int>(Engine::kRetiredFreedPerFrame) + 10;
  engine.RegisterScene("Main", [&] {
    GameObject& level = GameObject::Create("level");
    for (int i = 0; i < kObjects - 1; ++i) GameObject::Create("o", &level.transform()).AddComponent<Counted>();
  });
  engine.LoadSceneImmediately("Main");
  g_freed = 0;
  engine.LoadScene("Main");
  constexpr int kShare = static_cast<int>(Engine::kRetiredFreedPerFrame);
  int frames = 0;
  while (g_freed < kObjects - 1 && frames < 20) {
    const int before = g_freed;
    Step();
    ++frames;
    EXPECT_LE(g_freed - before, kShare) << "frame " << frames << " frees at most its share";
  }
  EXPECT_EQ(g_freed, kObjects - 1);
  EXPECT_LE(frames, (kObjects + kShare - 1) / kShare + 1) << "the load's frame, then a share a frame";
  EXPECT_EQ(engine.objectCount(), static_cast<size_t>(kObjects)) << "the new scene is whole";
}

}  // namespace
}  // namespace bq
