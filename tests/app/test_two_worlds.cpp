// Two game worlds in one process: each engine owns its objects' lifetimes,
// clocks, random stream, data folder and the game manager's class-level
// state, so stepping two worlds in turn plays each as it plays alone.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/bot.h"
#include "content/main_scene.h"
#include "game/game_manager.h"
#include "platform/digest.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/random.h"

namespace bq {
namespace {

// One world: its engine, data folder and bot, played by the bot.
struct World {
  // A throw-away data folder, given to this world's engine only.
  struct Folder {
    std::string dir;
    Folder() {
      char tmpl[] = "/tmp/bq_world_XXXXXX";
      if (mkdtemp(tmpl)) dir = tmpl;
    }
    ~Folder() {
      std::error_code ec;
      if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
  } data;
  std::unique_ptr<Engine> engine;
  Bot bot;
  int scene = 0;
  explicit World(uint64_t seed) {
    engine = std::make_unique<Engine>();
    Engine::Scope in(*engine);
    Files::SetPersistentDataPath(data.dir);
    Random::InitState(seed);
    RegisterContent();
    engine->LoadSceneImmediately("Main");
    scene = engine->activeSceneId();
  }
  void Frame() {
    Engine::Scope in(*engine);
    bot.Tick();
    engine->Frame(1.0 / 60.0);
    if (engine->activeSceneId() != scene) {
      scene = engine->activeSceneId();
      bot.Reset();
    }
  }
  uint64_t Digest() {
    Engine::Scope in(*engine);
    bq::Digest d;
    AddWorld(d, *engine);
    d.Add(ToJson(GameManager::PlayerData()));
    std::string saved;
    if (Files::ReadText(GameManager::filePath(), saved)) d.Add(saved);
    return d.value;
  }
};

constexpr int kFrames = 6000;  // more than one level at 1/60 s

TEST(TwoWorlds, SteppedInTurnEachPlaysAsItDoesAlone) {
  LogCapture quiet(false);
  uint64_t alone[2];
  int levels[2];
  for (int i = 0; i < 2; ++i) {
    World w(1 + i * 6);
    for (int f = 0; f < kFrames; ++f) w.Frame();
    alone[i] = w.Digest();
    Engine::Scope in(*w.engine);
    levels[i] = GameManager::PlayerData().level;
  }
  ASSERT_GE(levels[0], 1) << "the bot completed a level";
  {
    auto a = std::make_unique<World>(1);
    World b(7);
    for (int f = 0; f < kFrames; ++f) {
      a->Frame();
      b.Frame();
    }
    EXPECT_EQ(a->Digest(), alone[0]);
    EXPECT_EQ(b.Digest(), alone[1]);
    // The first world goes; the second is still there and still current.
    a.reset();
    ASSERT_TRUE(Engine::exists());
    EXPECT_EQ(&Engine::current(), b.engine.get());
    for (int f = 0; f < 10; ++f) b.Frame();
  }
}

}  // namespace
}  // namespace bq
