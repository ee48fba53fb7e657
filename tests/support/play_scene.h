#pragma once
// The game's own "Main" scene in a fresh engine and a throw-away data folder, stepped with fixed
// frames. Log lines are captured (log) instead of printed.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "content/main_scene.h"
#include "game/game_manager.h"
#include "picture/box.h"
#include "picture/group.h"
#include "picture/level.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "player/ball_pool_object.h"
#include "player/player.h"
#include "ui/ui_manager.h"
#include "platform/render.h"
#include "platform/input.h"
#include "support/sdk_log.h"

namespace bq::testing {

class PlaySceneTest : public ::testing::Test {
 protected:
  TempDataFolder data;
  LogCapture log;
  std::unique_ptr<Engine> engine;

  // Builds "Main" for catalogue entry `level` (the save's level when negative). `beforeLoad` runs
  // in the new engine before the scene is built, e.g. to size the ball pool.
  // The screen keeps the size a test gave the engine before (Screen::SetSize then Load).
  void Load(int level = -1, const std::function<void()>& beforeLoad = {}) {
    const Engine::ScreenSize screen = engine ? engine->screen : Engine::ScreenSize{};
    engine.reset();
    engine = std::make_unique<Engine>();
    engine->screen = screen;
    data.Use();
    Startup().testMode = level >= 0;
    Startup().testLevel = level < 0 ? 0 : level;
    RegisterContent();
    if (beforeLoad) beforeLoad();
    engine->LoadSceneImmediately("Main");
    ASSERT_EQ(GameState::Current().startupError, "");
  }
  void TearDown() override {
    engine.reset();
  }

  // n frames of dt real seconds. 0.02 s frames give exactly one physics step each.
  void Step(int n = 1, double dt = 0.02) {
    for (int i = 0; i < n; ++i) engine->Frame(dt);
  }
  // Steps until pred holds (true) or max frames have run (false).
  template <class P>
  bool StepUntil(P pred, int max = 2000, double dt = 0.02) {
    for (int i = 0; i < max; ++i) {
      if (pred()) return true;
      engine->Frame(dt);
    }
    return pred();
  }

  GameObject& Root(const std::string& name) {
    for (auto& r : engine->roots())
      if (r->name == name) return *r;
    ADD_FAILURE() << "no root object " << name;
    return *engine->roots().front();
  }
  Player& player() { return *GameManager::Player(); }
  Transform& character() { return player().transform(); }
  Box& box(int id) { return *GameManager::FindBox(id); }
  Box& bin() { return *Root("RecycleBin").GetComponent<Box>(); }
  GameObject& pictureArea() { return Root("PictureArea"); }
  Level& level() { return *GameManager::Level(); }
  Group& group(int id) { return *GameManager::GetGroup(id); }
  BallPoolObject& pool() { return *GameManager::BallPoolObject(); }
  static Collider& Zone(GameObject& g) { return *g.GetComponent<BoxCollider>(); }
  static Collider& Zone(Box& b) { return Zone(b.gameObject()); }
  static float Scale(Box& b) { return b.boundary->localScale().x; }
  int LockedBoxes() {
    int n = 0;
    for (auto& b : GameManager::Instance()->boxes)
      if (b && b->gameObject().activeSelf() && b->locked()) ++n;
    return n;
  }

  // Puts the character on the ground at p; the next physics step reports the zones it is in.
  void Place(Vector3 p) {
    character().SetPosition({p.x, 0, p.z});
    Step();
  }
  // The menu's tap, as a finger gives it in the middle of the screen.
  void TapToPlay() {
    Vector2 at{static_cast<float>(Screen::width()) * 0.5f, static_cast<float>(Screen::height()) * 0.5f};
    InputSystem::Get().Press(at);
    InputSystem::Get().Release(at);
    Step(2);
  }
  // The menu's tap without input: the in-game screen and the level's start.
  void Play() {
    GameManager::UI()->SwitchScreen(UIScreen::GAME_PLAY_PANEL);
    GameManager::StartGame();
    Step();
  }
  // Walks onto `at`, stops, and steps until the routine it started has ended and its balls landed.
  void StopAt(Vector3 at) {
    Place(at);
    player().OnWalkStopped();
    Player& p = player();
    ASSERT_TRUE(StepUntil([&] {
      return !p.collectCor.running() && !p.dropCor.running() && !p.drainCor.running() &&
             static_cast<int>(p.collectedBalls.size()) == p.beedsHolding &&
             static_cast<size_t>(level().beedsPasted()) == level().fillOrder.size();
    }));
    Step();
  }
  // Stands in box `id` and collects until every fetched ball has landed.
  void CollectFrom(int id) {
    Place(box(id).transform().position());
    ASSERT_EQ(player().playerMode, Player::PlayerMode::COLLECT);
    player().OnWalkStopped();
    ASSERT_TRUE(StepUntil([&] { return !player().collectCor.running(); }));
    ASSERT_EQ(static_cast<int>(player().collectedBalls.size()), player().beedsHolding);
  }
};

}  // namespace bq::testing
