#include "app/game_runner.h"

#include <cstdio>
#include <memory>

#include "app/bot.h"
#include "content/main_scene.h"
#include "game/beed_map.h"
#include "game/game_manager.h"
#include "picture/level.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/random.h"

namespace bq {

namespace {
int Fail(const std::string& message) {
  std::fprintf(stderr, "bramblequay: %s\n", message.c_str());
  return 1;
}

struct LevelWatch {
  int startLevel = -1;
  double startTime = 0;
  float startCoins = 0;
  std::string name;
  int beads = 0;
  bool reported = false;
};
}  // namespace

RunResult RunGame(const Options& o, FrontEnd& frontEnd) {
  RunResult result;
  Engine engine;
  Random::InitState(o.seed);
  if (!o.dataDir.empty()) Files::SetPersistentDataPath(o.dataDir);
  if (FileResult r = Files::EnsureDirectory(Files::persistentDataPath()); !r) {
    result.exitCode = Fail("cannot use the data folder: " + r.error + " (choose another with --data-dir)");
    return result;
  }
  std::string catalogueError;
  CatalogueAsset(&catalogueError);
  if (!catalogueError.empty()) {
    result.exitCode = Fail("cannot read the level catalogue: " + catalogueError);
    return result;
  }
  Startup().clearAll = o.clearSave;
  Startup().testMode = o.testLevel.has_value();
  Startup().testLevel = o.testLevel.value_or(0);
  RegisterContent();
  engine.LoadSceneImmediately("Main");

  Bot bot;
  LevelWatch watch;
  auto startWatch = [&] {
    watch = {};
    watch.startLevel = GameManager::PlayerData().level;
    watch.startTime = engine.time;
    watch.startCoins = GameManager::PlayerData().coins;
    if (Level* l = GameManager::Level()) {
      watch.name = l->gameObject().name;
      watch.beads = static_cast<int>(l->totalBeeds());
    }
  };
  int builtScene = engine.activeSceneId();
  if (!GameManager::startupError.empty()) {
    result.exitCode = Fail(GameManager::startupError);
    return result;
  }
  startWatch();

  for (;;) {
    if (!frontEnd.PollInput()) break;
    if (o.autoplay) bot.Tick();
    engine.FrameBegin(frontEnd.FrameTime());
    frontEnd.Render();
    engine.FrameEnd();
    ++result.frames;

    if (engine.activeSceneId() != builtScene) {
      builtScene = engine.activeSceneId();
      if (!GameManager::startupError.empty()) {
        result.exitCode = Fail(GameManager::startupError);
        break;
      }
      startWatch();
    }
    // A level counts as completed once its advance is saved; the report waits
    // for the coins to be counted when the bot plays.
    bool advanced = GameManager::PlayerData().level > watch.startLevel;
    if (advanced && !watch.reported && (!o.autoplay || bot.readyForNext())) {
      watch.reported = true;
      ++result.levelsCompleted;
      int coins = static_cast<int>(GameManager::PlayerData().coins - watch.startCoins + 0.5f);
      std::printf("level %d complete: %s, %d beads, %d trips, %d coins, %.1f s game time\n", watch.startLevel + 1,
                  watch.name.c_str(), watch.beads, bot.trips(), coins, engine.time - watch.startTime);
      std::fflush(stdout);
      if (o.levels && result.levelsCompleted >= *o.levels) break;
    }
    if (o.frames && result.frames >= *o.frames) break;
  }
  result.gameSeconds = engine.time;
  frontEnd.Finish();
  return result;
}

}  // namespace bq
