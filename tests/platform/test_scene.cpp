// The scene graph and lifecycle contract: call order, activation, cloning,
// deferred destroy, scene loads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "support/engine_fixture.h"

namespace bq {
namespace {

using testing::EngineTest;

// Builds small object trees, drives them through activation, cloning, destruction, scene loads and
// frames, and checks the callbacks and state that result. Probe appends each lifecycle call to the
// vector behind g_log, which the fixture points at its own list during a test, so comparing that
// list checks order and count together. Many tests clear it after the setup calls so that only the
// step under test remains. The later tests do not look at the log and check rotations, poses,
// sibling order and layers by value.
std::vector<std::string>* g_log = nullptr;

// Overrides the lifecycle calls only to log them. The id stands in front of each entry.
class Probe : public Behaviour {
 public:
  std::string id = "p";
  void Awake() override { Rec("Awake"); }
  void OnEnable() override { Rec("OnEnable"); }
  void Start() override { Rec("Start"); }
  void FixedUpdate() override { Rec("FixedUpdate"); }
  void Update() override { Rec("Update"); }
  void LateUpdate() override { Rec("LateUpdate"); }
  void OnDisable() override { Rec("OnDisable"); }
  void OnDestroy() override { Rec("OnDestroy"); }
  void Rec(const char* what) {
    // The null check covers calls that arrive after TearDown, when objects are destroyed along
    // with the engine.
    if (g_log) g_log->push_back(id + "." + what);
  }
};

class SceneTest : public EngineTest {
 protected:
  std::vector<std::string> log;
  void SetUp() override { g_log = &log; }
  void TearDown() override { g_log = nullptr; }
};

// Awake and OnEnable come from Build itself, before any frame. Start waits for the first frame,
// where it precedes even FixedUpdate, and the second frame does not repeat it.
TEST_F(SceneTest, FrameOrderFollowsTheLoop) {
  Build([] { GameObject::Create("a").AddComponent<Probe>(); });
  EXPECT_EQ(log, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
  log.clear();
  Step(2, 0.02);  // one physics step per frame
  EXPECT_EQ(log, (std::vector<std::string>{"p.Start", "p.FixedUpdate", "p.Update", "p.LateUpdate", "p.FixedUpdate",
                                           "p.Update", "p.LateUpdate"}));
}

TEST_F(SceneTest, StartRunsBeforeTheFirstUpdateOfALateComponent) {
  GameObject& g = GameObject::Create("a");
  Step(1, 0.02);  // leaves the accumulator empty
  g.AddComponent<Probe>();  // Awake/OnEnable at once, outside a build
  EXPECT_EQ(log, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
  log.clear();
  Step(1, 0.01);  // no physics step in this frame
  EXPECT_EQ(log, (std::vector<std::string>{"p.Start", "p.Update", "p.LateUpdate"}));
}

// The object is switched off before the component is added, so the end of the build wakes nothing.
// Going off and on again before the first frame repeats OnEnable but not Awake, and the Start
// still owed comes exactly once.
TEST_F(SceneTest, InactiveObjectWakesOnlyWhenActivated) {
  GameObject* g = nullptr;
  Build([&] {
    g = &GameObject::Create("a");
    g->SetActive(false);
    g->AddComponent<Probe>();
  });
  Step(3, 0.02);
  EXPECT_TRUE(log.empty());
  g->SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
  log.clear();
  g->SetActive(false);
  g->SetActive(true);
  Step(1, 0.02);
  EXPECT_EQ(log, (std::vector<std::string>{"p.OnDisable", "p.OnEnable", "p.Start", "p.FixedUpdate", "p.Update",
                                           "p.LateUpdate"}));
}

// Copies what is visible at the time of Awake. A seenChildren of -1 would mean that Awake never
// ran.
class Finder : public Behaviour {
 public:
  int seenChildren = -1;
  std::string field;
  std::string seenField;
  void Awake() override {
    seenChildren = transform().childCount();
    seenField = field;
  }
};

// The field and both children are set up after AddComponent, so Awake can see them only if waking
// is held back until the build callback has returned.
TEST_F(SceneTest, SceneAwakeRunsAfterTheWholeSceneIsBuilt) {
  Finder* f = nullptr;
  Build([&] {
    GameObject& root = GameObject::Create("root");
    f = &root.AddComponent<Finder>();
    f->field = "set after AddComponent";
    GameObject::Create("child", &root.transform());
    GameObject::Create("child2", &root.transform());
  });
  EXPECT_EQ(f->seenChildren, 2);
  EXPECT_EQ(f->seenField, "set after AddComponent");
}

// Destroying the parent must empty the references to its child and component too. The object still
// gets Update and LateUpdate in its last frame.
TEST_F(SceneTest, DestroyIsDeferredAndRefsThenReadNone) {
  GameObject& g = GameObject::Create("doomed");
  Probe& p = g.AddComponent<Probe>();
  GameObject& child = GameObject::Create("child", &g.transform());
  Ref<GameObject> rg(g), rc(child);
  Ref<Probe> rp(p);
  Step(1, 0.01);
  log.clear();
  Destroy(&g);
  EXPECT_TRUE(rg) << "alive until the end of the frame";
  EXPECT_TRUE(log.empty());
  // 0.01 + 0.005 stays below the 0.02 physics step, so no FixedUpdate appears in the expected log.
  Step(1, 0.005);
  EXPECT_FALSE(rg);
  EXPECT_FALSE(rc);
  EXPECT_FALSE(rp);
  EXPECT_EQ(log, (std::vector<std::string>{"p.Update", "p.LateUpdate", "p.OnDisable", "p.OnDestroy"}));
}

TEST_F(SceneTest, DestroyingAComponentKeepsTheObject) {
  GameObject& g = GameObject::Create("g");
  Probe& p = g.AddComponent<Probe>();
  Ref<Probe> rp(p);
  Destroy(&p);
  Step();
  EXPECT_FALSE(rp);
  EXPECT_EQ(g.GetComponent<Probe>(), nullptr);
}

// Holds references of three kinds for the cloning test: to a child's transform, to an object
// elsewhere in the scene and to a component on the child.
class Linker : public Behaviour {
 public:
  Ref<Transform> inside;
  Ref<GameObject> outside;
  Ref<Probe> probe;
};

// References to something inside the template must lead to the matching part of the clone, while
// those pointing outside it stay as they are. Otherwise a clone would act on its template's parts.
TEST_F(SceneTest, CloneRemapsReferencesIntoTheTemplate) {
  GameObject& outsider = GameObject::Create("outsider");
  GameObject& tpl = CreateTemplate("tpl");
  GameObject& part = GameObject::Create("part", &tpl.transform());
  part.transform().SetLocalPosition({1, 2, 3});
  Linker& l = tpl.AddComponent<Linker>();
  l.inside = &part.transform();
  l.outside = &outsider;
  l.probe = &part.AddComponent<Probe>();
  EXPECT_TRUE(log.empty()) << "templates never wake";

  GameObject& clone = Instantiate(tpl);
  Linker* cl = clone.GetComponent<Linker>();
  ASSERT_NE(cl, nullptr);
  EXPECT_EQ(cl->inside.get(), &clone.transform().GetChild(0));
  EXPECT_EQ(cl->outside.get(), &outsider);
  EXPECT_EQ(cl->probe.get(), clone.transform().GetChild(0).gameObject().GetComponent<Probe>());
  EXPECT_NE(cl->probe.get(), l.probe.get());
  EXPECT_EQ(clone.transform().GetChild(0).localPosition(), (Vector3{1, 2, 3}));
  // The log was empty until Instantiate, so this one pair comes from the clone's Probe.
  EXPECT_EQ(log, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
}

// Clones share their template's name texts: each holder must still read its
// own after the others rename or go.
TEST_F(SceneTest, ClonedNamesStayTheirOwn) {
  GameObject& tpl = CreateTemplate("coin");
  GameObject::Create("mesh", &tpl.transform());
  GameObject& a = Instantiate(tpl);
  GameObject& b = Instantiate(tpl);
  b.name = "renamed";
  tpl.name = std::string(40, 'x');  // longer than any short-string buffer
  Destroy(&tpl);
  // Destruction waits for the end of a frame, so this frame is needed for the names below to be
  // read after the template has gone.
  engine.Frame(0.01);
  EXPECT_EQ(a.name, "coin");
  EXPECT_EQ(b.name, "renamed");
  EXPECT_EQ(a.transform().GetChild(0).gameObject().name, "mesh");
  EXPECT_EQ("'" + a.name + "'", "'coin'");
  GameObject& unnamed = GameObject::Create("");
  EXPECT_TRUE(unnamed.name.empty());
  // An empty name must still give a valid, terminated C string and not a null pointer.
  EXPECT_STREQ(unnamed.name.c_str(), "");
}

// Overrides OnEnable and nothing else, so nothing in it reacts to the deactivation itself.
class EnableOnly : public Component {
 public:
  int enables = 0;
  void OnEnable() override { ++enables; }
};
// Overrides nothing; a running routine is the only reason its object has to be noticed.
class Plain : public Behaviour {};

// Deactivation skips the components of objects with nothing that notices;
// each case has exactly one thing that does.
TEST_F(SceneTest, SwitchingOffReachesTheComponentsThatNotice) {
  GameObject& a = GameObject::Create("a");
  EnableOnly& e = a.AddComponent<EnableOnly>();
  a.SetActive(false);
  a.SetActive(true);
  // One call from AddComponent on the active object and one from the reactivation.
  EXPECT_EQ(e.enables, 2) << "OnEnable alone must see the object come back";

  GameObject& b = GameObject::Create("b");
  Plain& p = b.AddComponent<Plain>();
  int ticks = 0;
  auto tick = [](int* n) -> Routine {
    for (;;) {
      ++*n;
      co_await NextFrame();
    }
  };
  p.StartRoutine(tick(&ticks));
  Step(2);
  b.SetActive(false);
  // At this point the count is 3: one from the start and one for each of the two frames.
  int stopped = ticks;
  Step(2);
  EXPECT_EQ(ticks, stopped) << "a routine of a class without lifecycle calls stops with its object";
}

// The scene is loaded twice, at once and then deferred to the end of a frame. The second load must
// remove the old level object, keep the marked one and leave a single new level.
TEST_F(SceneTest, SceneReloadKeepsObjectsKeptAcrossLoads) {
  int builds = 0;
  engine.RegisterScene("Main", [&] {
    ++builds;
    GameObject::Create("level");
  });
  engine.LoadSceneImmediately("Main");
  GameObject& kept = GameObject::Create("kept");
  DontDestroyOnLoad(kept);
  // The level is the first root because the scene builds it before the kept object is created.
  Ref<GameObject> level(engine.roots()[0].get());
  ASSERT_EQ(level->name, "level");
  engine.LoadScene("Main");
  EXPECT_TRUE(level) << "the load waits for the end of the frame";
  Step();
  EXPECT_EQ(builds, 2);
  EXPECT_FALSE(level);
  EXPECT_EQ(kept.name, "kept");
  int levels = 0;
  // Adds 1 for each root with that name, so a leftover from the first load would make it 2.
  for (auto& r : engine.roots()) levels += r->name == "level";
  EXPECT_EQ(levels, 1);
}

// activeSelf is the object's own switch and stays on under an inactive parent; activeInHierarchy
// also depends on the parents. Detaching b is therefore enough to make it active again.
TEST_F(SceneTest, ActiveInHierarchyFollowsParents) {
  GameObject& a = GameObject::Create("a");
  GameObject& b = GameObject::Create("b", &a.transform());
  a.SetActive(false);
  EXPECT_TRUE(b.activeSelf());
  EXPECT_FALSE(b.activeInHierarchy());
  b.transform().SetParent(nullptr);
  EXPECT_TRUE(b.activeInHierarchy());
}

// ---------------------------------------------------------------------------
// Transforms

TEST_F(SceneTest, EulerAnglesReadBackInZeroTo360) {
  struct Case {
    Vector3 in, out;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0}},       {{10, 20, 30}, {10, 20, 30}},   {{-10, -20, -30}, {350, 340, 330}},
      {{0, 450, 0}, {0, 90, 0}},    {{45, 0, 0}, {45, 0, 0}},      {{0, -124.194f, -90}, {0, 235.806f, 270}},
      {{0, 65, 0}, {0, 65, 0}},
  };
  // Negative and oversized angles come back wrapped: -10 reads as 350 and 450 as 90. The x inputs
  // stay within 90 degrees of zero, because beyond that the same rotation can read back as a
  // different set of three angles.
  for (auto& c : cases) {
    Vector3 e = Quaternion::Euler(c.in).eulerAngles();
    EXPECT_NEAR(e.x, c.out.x, 1e-3) << c.in.x << "," << c.in.y << "," << c.in.z;
    EXPECT_NEAR(e.y, c.out.y, 1e-3) << c.in.x << "," << c.in.y << "," << c.in.z;
    EXPECT_NEAR(e.z, c.out.z, 1e-3) << c.in.x << "," << c.in.y << "," << c.in.z;
  }
}

TEST_F(SceneTest, EulerOrderIsZThenXThenY) {
  // z 90 turns +x to +y; then x 90 turns +y to +z; then y 90 turns +z to +x.
  Vector3 v = Quaternion::Euler(90, 90, 90) * Vector3::right();
  EXPECT_NEAR(v.x, 1, 1e-5);
  EXPECT_NEAR(v.y, 0, 1e-5);
  EXPECT_NEAR(v.z, 0, 1e-5);
  Vector3 f = Quaternion::Euler(0, 90, 0) * Vector3::forward();
  EXPECT_NEAR(f.x, 1, 1e-5);
}

// Scale applies first, then rotation, then position: the child's (0, 0, 1) is doubled to (0, 0,
// 2), turned by 90 degrees to (2, 0, 0) and moved to (12, 0, 0).
TEST_F(SceneTest, WorldAndLocalPose) {
  GameObject& p = GameObject::Create("p");
  p.transform().SetLocalPosition({10, 0, 0});
  p.transform().SetLocalRotation(Quaternion::Euler(0, 90, 0));
  p.transform().SetLocalScale({2, 2, 2});
  GameObject& c = GameObject::Create("c", &p.transform());
  c.transform().SetLocalPosition({0, 0, 1});
  Vector3 w = c.transform().position();
  EXPECT_NEAR(w.x, 12, 1e-5);
  EXPECT_NEAR(w.z, 0, 1e-5);
  c.transform().SetPosition({10, 4, 0});
  // The world height of 4 is divided by the parent's scale of 2.
  EXPECT_NEAR(c.transform().localPosition().y, 2, 1e-5);
  // Reparenting with worldPositionStays keeps the world pose.
  c.transform().SetParent(nullptr, true);
  EXPECT_NEAR(c.transform().position().y, 4, 1e-5);
  // The parent's turn has to move into the child's own rotation when it is detached, or it would
  // face +z again.
  EXPECT_NEAR(c.transform().forward().x, 1, 1e-5);
}

// Moving c to the front gives c, a, b. An index past the end is clamped, so 99 puts c last again
// and b back in the middle at index 1.
TEST_F(SceneTest, SiblingOrderAndLookAt) {
  GameObject& p = GameObject::Create("p");
  for (const char* n : {"a", "b", "c"}) GameObject::Create(n, &p.transform());
  p.transform().GetChild(2).SetSiblingIndex(0);
  EXPECT_EQ(p.transform().GetChild(0).gameObject().name, "c");
  p.transform().GetChild(0).SetSiblingIndex(99);
  EXPECT_EQ(p.transform().GetChild(2).gameObject().name, "c");
  EXPECT_EQ(p.transform().GetChild(1).GetSiblingIndex(), 1);

  GameObject& g = GameObject::Create("g");
  // The argument is a point and not a direction; the object sits at the origin, so it ends up
  // facing -z.
  g.transform().LookAt(Vector3{0, 0, -5});
  EXPECT_NEAR(g.transform().forward().z, -1, 1e-5);
  EXPECT_NEAR(g.transform().up().y, 1, 1e-5);
  g.transform().Rotate(0, 90, 0);  // about its own up: facing -z, then -x
  EXPECT_NEAR(g.transform().forward().x, -1, 1e-5);
}

// An unknown name gives -1 rather than a usable layer index.
TEST_F(SceneTest, LayersByName) {
  EXPECT_EQ(Layers::NameToLayer("UI"), 5);
  EXPECT_EQ(Layers::NameToLayer("Ball"), 8);
  EXPECT_EQ(Layers::NameToLayer("Nope"), -1);
}

}  // namespace
}  // namespace bq
