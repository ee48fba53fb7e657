// The world's digest in two parts: a change to the interface's tree moves only the
// interface's digest, a change anywhere else only the simulation's.
#include <gtest/gtest.h>

#include <functional>

#include "platform/digest.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "support/engine_fixture.h"

namespace bq {
namespace {

// The world holds one tree for each side of the split: Ball with its label belongs to the
// simulation, the HUD canvas with its Menu child to the interface. A test changes one of them
// between two calls of Take and compares the digests.
class DigestTest : public testing::EngineTest {
 public:
  GameObject *ball = nullptr, *menu = nullptr, *label = nullptr;
 protected:
  void SetUp() override {
    Build([&] {
      ball = &GameObject::Create("Ball");
      GameObject& hud = GameObject::Create("Canvas");
      hud.AddComponent<Canvas>();
      menu = &GameObject::Create("Menu", &hud.transform());
      // A world-space canvas (a bead's number) belongs to the picture, not the interface.
      label = &GameObject::Create("Label", &ball->transform());
      label->AddComponent<Canvas>().renderMode = RenderMode::WorldSpace;
    });
  }
  struct Digests {
    uint64_t all, simulation, interface;
  };
  // Three separate Digest objects walk the same unchanged world, so no part's value depends on
  // what another has added.
  Digests Take() {
    Digest a, s, i;
    AddWorld(a, engine);
    AddSimulation(s, engine);
    AddInterface(i, engine);
    return {a.value, s.value, i.value};
  }
};

TEST_F(DigestTest, EachPartMovesOnlyWithItsOwnObjects) {
  struct Case {
    const char* change;
    std::function<void(DigestTest&)> apply;
    // Whether that part's digest must differ after the change; false demands that it stays equal,
    // so a change leaking into the other part fails too.
    bool simulation, interface;
  } cases[] = {
      {"a new menu object", [](DigestTest& t) { GameObject::Create("Button", &t.menu->transform()); }, false, true},
      {"the menu hidden", [](DigestTest& t) { t.menu->SetActive(false); }, false, true},
      {"the ball moved", [](DigestTest& t) { t.ball->transform().SetLocalPosition(Vector3(1, 0, 0)); }, true, false},
      {"a bead's label turned", [](DigestTest& t) { t.label->transform().SetLocalScale(Vector3(2, 2, 2)); }, true, false},
      {"a new root object", [](DigestTest&) { GameObject::Create("Confetti"); }, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    // The cases share one world and nothing is undone between them, so the starting digests are
    // taken afresh: the ball moves while the menu is still hidden.
    const Digests before = Take();
    c.apply(*this);
    const Digests after = Take();
    EXPECT_NE(before.all, after.all);
    EXPECT_EQ(before.simulation != after.simulation, c.simulation);
    EXPECT_EQ(before.interface != after.interface, c.interface);
  }
}

}  // namespace
}  // namespace bq
