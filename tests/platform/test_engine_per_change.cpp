// One engine per change: a write to an object reaches the engine it lives in,
// whichever engine is current; and the engine's own guards (the clone's remap
// table, systems met during a system's call, a scope whose engine died);
// which engine is current, and the stores each engine keeps.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/behaviour.h"
#include "platform/engine.h"
#include "platform/tween.h"

namespace bq {
namespace {

class Counter : public Behaviour {
 public:
  int enables = 0, disables = 0, updates = 0, ticks = 0;
  bool spawn = false;  // makes an object at the root of the current world, once
  void OnEnable() override {
    ++enables;
    if (std::exchange(spawn, false)) GameObject::Create("made");
  }
  void OnDisable() override { ++disables; }
  void Update() override { ++updates; }
};

Routine Tick(Counter* c, int times) {
  for (int i = 0; i < times; ++i) {
    co_await NextFrame();
    ++c->ticks;
  }
}

std::string Names(const Transform& t) {
  std::string s;
  for (int i = 0; i < t.childCount(); ++i) s += t.GetChild(i).gameObject().name + " ";
  return s;
}

// Builds a small world in `home`, changes it with `elsewhere` current
// (activation, reparenting, a sibling move, a tag, a clone, a destroy, a
// tween, a routine), steps `home`, and tells how it ended.
std::string Play(Engine& home, Engine& elsewhere) {
  GameObject *root, *a, *b, *c, *tpl;
  Counter *ca, *cb;
  {
    Engine::Scope in(home);
    root = &GameObject::Create("root");
    a = &GameObject::Create("a", &root->transform());
    b = &GameObject::Create("b", &root->transform());
    c = &GameObject::Create("c", &root->transform());
    ca = &a->AddComponent<Counter>();
    cb = &b->AddComponent<Counter>();
    tpl = &CreateTemplate("tpl");
    tpl->AddComponent<Counter>();
  }
  RoutineHandle routine;
  int bEnables = 0;
  {
    Engine::Scope in(elsewhere);
    ca->spawn = true;
    a->SetActive(false);
    a->SetActive(true);
    cb->SetEnabled(false);
    cb->SetEnabled(true);
    b->transform().SetParent(&c->transform());
    c->transform().SetSiblingIndex(0);
    a->SetTag("Picked");
    GameObject& clone = Instantiate(*tpl, &root->transform());
    clone.name = "clone";
    Destroy(c);
    Tweens::LocalMove(a->transform(), {1, 0, 0}, 0.05f);
    routine = ca->StartRoutine(Tick(ca, 100));  // still running at the end
    bEnables = cb->enables;  // b goes with c at the frame's end
  }
  for (int i = 0; i < 6; ++i) home.Frame(1.0 / 60);
  Engine::Scope in(elsewhere);
  return "enables " + std::to_string(ca->enables) + "/" + std::to_string(bEnables) + ", disables " +
         std::to_string(ca->disables) + ", updates " + std::to_string(ca->updates) + ", ticks " +
         std::to_string(ca->ticks) + (routine.running() ? ", running" : ", ended") + ", tagged " +
         (a->CompareTag("Picked") ? "yes" : "no") + ", children " + Names(root->transform()) + ", objects " +
         std::to_string(home.objectCount()) + ", x " + std::to_string(a->transform().localPosition().x);
}

TEST(OneEnginePerChange, TwoWorldsChangedInTurnEachEndAsAlone) {
  std::string alone;
  {
    Engine solo;
    alone = Play(solo, solo);
  }
  Engine first, second;
  const size_t secondObjects = second.objectCount();
  EXPECT_EQ(Play(first, second), alone);
  EXPECT_EQ(second.objectCount(), secondObjects) << "the other world gained nothing";
  EXPECT_EQ(second.activeTweenCount(), 0u);
  EXPECT_EQ(second.runningRoutineCount(), 0u);
  EXPECT_EQ(Play(second, first), alone);
}

// A component whose copy throws, in the middle of a clone.
class Fragile : public Behaviour {
 public:
  Fragile() = default;
  Fragile(const Fragile& o) : Behaviour(o) { throw std::runtime_error("no copy"); }
  Ref<GameObject> target;
};

TEST(EngineGuards, ACloneThatThrowsLeavesNoRemapTableBehind) {
  Engine engine;
  GameObject& tpl = CreateTemplate("tpl");
  tpl.AddComponent<Fragile>().target = &tpl;
  EXPECT_THROW(Instantiate(tpl), std::runtime_error);
  EXPECT_EQ(detail::activeRemap, nullptr);
  GameObject& other = GameObject::Create("other");
  Ref<GameObject> r(&other);
  Ref<GameObject> copy = r;  // with a dead table left set, this would be looked up there
  EXPECT_EQ(copy.get(), &other);
}

struct Joiner : EngineSystem {
  int before = 0, steps = 0;
  void BeforePhysicsStep() override { ++before; }
  void PhysicsStep(double) override { ++steps; }
};
// Brings many systems into being from inside a system's call, as a first raycast in a
// physics callback does.
struct Spawner : EngineSystem {
  Engine* engine = nullptr;
  std::vector<std::unique_ptr<Joiner>> made;
  void BeforePhysicsStep() override {
    if (!made.empty()) return;
    for (int i = 0; i < 64; ++i) {
      made.push_back(std::make_unique<Joiner>());
      engine->AddSystem(made.back().get());
    }
  }
};

TEST(EngineGuards, ASystemMadeDuringASystemsCallJoinsThatCall) {
  Engine engine;
  Spawner spawner;
  Joiner first;  // after the spawner: the walk goes on past it while the list grows
  spawner.engine = &engine;
  engine.AddSystem(&spawner);
  engine.AddSystem(&first);
  engine.Frame(engine.settings.fixedDeltaTime);
  ASSERT_EQ(spawner.made.size(), 64u);
  EXPECT_EQ(first.before, 1);
  for (auto& j : spawner.made) {
    EXPECT_EQ(j->before, 1) << "called in the walk it joined";
    EXPECT_EQ(j->steps, 1);
  }
  for (auto& j : spawner.made) engine.RemoveSystem(j.get());
  engine.RemoveSystem(&first);
  engine.RemoveSystem(&spawner);
}

TEST(CurrentEngineDeathTest, WithSeveralAliveTheOneMeantMustBeMadeCurrent) {
  Engine a;
  EXPECT_EQ(&Engine::current(), &a) << "the only one alive answers";
  auto b = std::make_unique<Engine>();
  EXPECT_FALSE(Engine::exists()) << "a second engine does not make itself current";
  const std::string alive = "several are alive \\(engine " + std::to_string(b->tag()) + ", engine " +
                            std::to_string(a.tag()) + "\\)";
  EXPECT_DEATH(Engine::current(), alive);
  EXPECT_DEATH(GameObject::Create("stray"), alive) << "a new object asks which world it joins";
  {
    Engine::Scope inA(a);
    EXPECT_EQ(&Engine::current(), &a);
    {
      Engine::Scope inB(*b);
      EXPECT_EQ(&Engine::current(), b.get());
    }
    EXPECT_EQ(&Engine::current(), &a) << "a scope's end gives back the one made current before it";
    b.reset();
  }
  EXPECT_EQ(&Engine::current(), &a) << "the only one alive again";
  auto c = std::make_unique<Engine>();
  {
    Engine::Scope inA(a);
    {
      Engine::Scope inC(*c);
      GameObject::Create("c's");
      EXPECT_EQ(c->roots().size(), 1u);
      // a goes inside c's scope: the scope before it cannot give it back, nor another in its place
    }
  }
  EXPECT_FALSE(Engine::exists());
}

struct Tally {
  int value = 0;
};
struct OtherTally {  // the same shape, another store
  int value = 0;
};
struct OfItsEngine {
  Engine* engine;
  explicit OfItsEngine(Engine& e) : engine(&e) {}
};

TEST(EngineStores, OneRecordPerTypeAndEngineMadeOnFirstUse) {
  Engine a, b;
  Engine::Scope in(a);
  int made = 0;
  auto make = [&] {
    ++made;
    return Tally{7};
  };
  Tally& t = a.Store<Tally>(make);
  EXPECT_EQ(t.value, 7);
  t.value = 8;
  EXPECT_EQ(&a.Store<Tally>(make), &t);
  EXPECT_EQ(made, 1) << "made once";
  EXPECT_EQ(a.Store<OtherTally>().value, 0) << "keyed by type, not by shape";
  EXPECT_EQ(b.Store<Tally>().value, 0) << "each engine has its own";
  EXPECT_EQ(a.Store<OfItsEngine>().engine, &a);
  EXPECT_EQ(b.Store<OfItsEngine>().engine, &b);
  a.DropStore<Tally>();
  EXPECT_EQ(a.Store<Tally>(make).value, 7) << "made again after a drop";
  EXPECT_EQ(b.Store<Tally>().value, 0);
}

// A store made from another may use it until it goes: the newest goes first.
TEST(EngineStores, GoWithTheirEngineNewestFirst) {
  struct Log {
    std::vector<std::string> lines;
  };
  auto log = std::make_shared<Log>();
  struct First {
    std::shared_ptr<Log> log;
    ~First() { if (log) log->lines.push_back("first"); }
  };
  struct Second {
    std::shared_ptr<Log> log;
    First* first;
    ~Second() {
      if (log) log->lines.push_back(first->log ? "second, first still there" : "second");
    }
  };
  {
    Engine e;
    First& f = e.Store<First>([&] { return First{log}; });
    e.Store<Second>([&] { return Second{log, &f}; });
  }
  EXPECT_EQ(log->lines, (std::vector<std::string>{"second, first still there", "first"}));
}

}  // namespace
}  // namespace bq
