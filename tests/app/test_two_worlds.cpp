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
#include "platform/analytics_sdk.h"
#include "platform/behaviour.h"
#include "platform/clock.h"
#include "platform/editor.h"
#include "platform/input.h"
#include "platform/java_bridge.h"
#include "platform/random.h"
#include "platform/social_sdk.h"
#include "platform/storage.h"
#include "support/analytics_sdk_fake.h"
#include "support/fake_java_bridge.h"
#include "support/social_sdk_fake.h"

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

// Notes, from inside its own world's frame, what each service it reaches is.
struct Probe : Behaviour {
  int width = 0;
  bool editor = false;
  JavaBridge* java = nullptr;
  AnalyticsSdk* analytics = nullptr;
  SocialSdk* social = nullptr;
  std::string folder, layer20, tag;
  void Update() override {
    width = Screen::width();
    editor = Application::isEditor();
    java = Java();
    analytics = &Analytics();
    social = &Social();
    folder = Files::persistentDataPath();
    layer20 = Layers::LayerToName(20);
    tag = gameObject().tag.str();
  }
};

struct FixedClock : WallClock {
  int64_t millis;
  explicit FixedClock(int64_t m) : millis(m) {}
  int64_t UnixMillis() override { return millis; }
};

// Every service an engine owns, made different in two worlds: nothing one
// installs or writes shows in the other.
TEST(TwoWorlds, EachKeepsItsOwnServices) {
  LogCapture quiet(false);
  struct Installed {
    FakeAnalyticsSdk analytics;
    FakeSocialSdk social;
    testing::FakeJavaBridge java;
    int changes = 0;
  } fakes[2];
  auto a = std::make_unique<World>(1);
  World b(7);
  World* worlds[2] = {a.get(), &b};
  Ref<GameObject> probes[2];
  for (int i = 0; i < 2; ++i) {
    Engine& e = *worlds[i]->engine;
    Engine::Scope in(e);
    e.SetAnalytics(&fakes[i].analytics);
    e.SetSocial(&fakes[i].social);
    if (i == 1) e.SetJava(&fakes[i].java);
    e.screen = {i ? 1080 : 540, i ? 1920 : 960};
    e.isEditor = i == 1;
    e.SetClock(std::make_unique<FixedClock>(i ? 86'400'000 : 0));
    e.storage().onChanged = [&, i] { ++fakes[i].changes; };
    Layers::Define(20, i ? "B20" : "A20");
    GameObject& g = GameObject::Create("probe");
    g.tag = i ? "TagOfB" : "TagOfA";
    g.AddComponent<Probe>();
    DontDestroyOnLoad(g);  // the next level's load keeps it
    probes[i] = &g;
  }
  for (int f = 0; f < kFrames; ++f) {
    a->Frame();
    b.Frame();
  }
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i ? "world b" : "world a");
    Engine::Scope in(*worlds[i]->engine);
    ASSERT_TRUE(probes[i]);
    const Probe& p = *probes[i]->GetComponent<Probe>();
    EXPECT_EQ(p.width, i ? 1080 : 540);
    EXPECT_EQ(p.editor, i == 1);
    EXPECT_EQ(p.java, i ? &fakes[1].java : nullptr);
    EXPECT_EQ(p.analytics, &fakes[i].analytics);
    EXPECT_EQ(p.social, &fakes[i].social);
    EXPECT_EQ(p.folder, worlds[i]->data.dir);
    EXPECT_EQ(p.layer20, i ? "B20" : "A20");
    EXPECT_EQ(p.tag, i ? "TagOfB" : "TagOfA");
    EXPECT_FALSE(fakes[i].analytics.calls.empty()) << "the game reported to its own world's SDK";
    EXPECT_GT(fakes[i].changes, 0) << "its saves went through its own storage";
    // A handle finds its own world's object whichever world is current, though
    // both worlds use the same slots; an object knows its engine.
    ASSERT_TRUE(probes[1 - i]);
    EXPECT_NE(probes[1 - i].get(), probes[i].get());
    EXPECT_EQ(&probes[i]->engine(), worlds[i]->engine.get());
    EXPECT_EQ(&probes[1 - i]->engine(), worlds[1 - i]->engine.get());
  }
  EXPECT_EQ(fakes[0].java.calls.size(), 0u);
  // Each world's save is in its own folder only, and the default SDKs stamp by each world's own clock.
  for (int i = 0; i < 2; ++i) {
    Engine::Scope in(*worlds[i]->engine);
    worlds[i]->engine->SetAnalytics(nullptr);
    worlds[i]->engine->SetSocial(nullptr);
    Analytics().Initialize();
    std::string log;
    ASSERT_TRUE(worlds[i]->engine->storage().Read("analytics.jsonl", log));
    EXPECT_NE(log.find(i ? "1970-01-02T00:00:00.000Z" : "1970-01-01T00:00:00.000Z"), std::string::npos) << log;
    EXPECT_TRUE(Files::Exists(worlds[i]->data.dir + "/" + GameManager::kFileName));
  }
  // The first world goes; the second's objects and services are untouched.
  a.reset();
  Engine::Scope in(*b.engine);
  EXPECT_FALSE(probes[0]) << "a handle of a world that is gone reads as none";
  ASSERT_TRUE(probes[1]);
  for (int f = 0; f < 10; ++f) b.Frame();
  EXPECT_EQ(probes[1]->GetComponent<Probe>()->width, 1080);
  b.engine->SetJava(nullptr);
}

}  // namespace
}  // namespace bq
