#include "app/game_runner.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>

#include "app/bot.h"
#include "content/assets.h"
#include "content/main_scene.h"
#include "game/beed_map.h"
#include "game/game_manager.h"
#include "picture/level.h"
#include "platform/digest.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/random.h"
#include "player/player.h"
#include "ui/base_screen.h"
#include "ui/ui_manager.h"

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
  int trips = 0;  // the character's count, kept here because the character goes with its scene
  bool lastLevelDone = false;
  bool reported = false;
};

bool LevelCompleteShown() {
  UIManager* ui = GameManager::UI();
  BaseScreen* panel = ui ? ui->FindByScreen(UIManager::Screen::LEVEL_COMPLETE_PANEL) : nullptr;
  return panel && panel->gameObject().activeInHierarchy();
}

RunResult RunGuarded(const Options& o, FrontEnd& frontEnd) {
  RunResult result;
  Engine engine;
  Random::InitState(o.seed);
  if (!o.dataDir.empty()) Files::SetPersistentDataPath(o.dataDir);
  // Find out now, not at the first save, whether progress can be kept here.
  const std::string probe = Files::persistentDataPath() + "/.write-test";
  FileResult usable = Files::EnsureDirectory(Files::persistentDataPath());
  if (usable) usable = Files::WriteTextAtomic(probe, "ok");
  if (!usable) {
    result.exitCode = Fail("cannot use the data folder: " + usable.error + " (choose another with --data-dir)");
    return result;
  }
  Files::Delete(probe);
  std::error_code ec;
  if (!std::filesystem::is_directory(Assets::Dir(), ec)) {
    result.exitCode = Fail("the assets folder " + Assets::Dir() +
                           " is missing (set BQ_ASSETS_DIR to the folder that holds Levels/)");
    return result;
  }
  std::string catalogueError;
  CatalogueAsset(&catalogueError);
  if (!catalogueError.empty()) {
    result.exitCode = Fail("cannot read the level catalogue: " + catalogueError +
                           " (restore Levels/catalogue.json, or set BQ_ASSETS_DIR to the game's assets folder)");
    return result;
  }
  Startup().clearAll = o.clearSave;
  Startup().testMode = o.testLevel.has_value();
  Startup().testLevel = o.testLevel.value_or(0);
  Startup().picture = o.picture;
  engine.SetAudio(frontEnd.OpenAudio());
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
  // The game manager has logged why; saying it again would only repeat it.
  if (!GameManager::startupError().empty()) {
    result.exitCode = 1;
    return result;
  }
  startWatch();

  // A level counts once its advance is saved. Its line waits until every coin it earned has been
  // counted (so it says what the save holds), unless its scene goes first ("next" tapped early) or
  // the run ends. Answers false when the run has done its --levels.
  auto advanced = [&] { return GameManager::PlayerData().level > watch.startLevel || watch.lastLevelDone; };
  auto settled = [&] {
    Player* p = GameManager::Player();
    return GameManager::coinsInFlight() == 0 && p && p->coins.empty() && !p->coinCollectionCor;
  };
  auto report = [&] {
    watch.reported = true;
    ++result.levelsCompleted;
    const long long shownLevel = static_cast<long long>(watch.startLevel) + 1;
    if (o.report) {
      int coins = static_cast<int>(GameManager::PlayerData().coins - watch.startCoins + 0.5f);
      std::fprintf(o.report, "level %lld complete: %s, %d beads, %d trips, %d coins, %.1f s game time\n", shownLevel,
                   watch.name.c_str(), watch.beads, watch.trips, coins, engine.time - watch.startTime);
      std::fflush(o.report);
    }
    frontEnd.LevelCompleted(shownLevel);
    return !(o.levels && result.levelsCompleted >= *o.levels);
  };

  // One fixed frame of the simulation; `draw` renders before its end.
  auto simulate = [&](bool draw) {
    if (o.autoplay) bot.Tick();
    engine.FrameBegin(kFrameSeconds);
    if (draw) frontEnd.Render();
    engine.FrameEnd();
    ++result.frames;
    if (engine.activeSceneId() != builtScene) {
      builtScene = engine.activeSceneId();
      if (advanced() && !watch.reported && !report()) return false;
      if (!GameManager::startupError().empty()) {
        result.exitCode = 1;
        return false;
      }
      // A new start-up, even of the same level (a retry, or a save that failed).
      bot.Reset();
      startWatch();
    } else {
      if (Player* p = GameManager::Player()) watch.trips = p->trips;
      // The last level number cannot advance: its completion shows only on the screen.
      if (watch.startLevel == GameManager::kLastLevel && LevelCompleteShown()) watch.lastLevelDone = true;
      if (advanced() && !watch.reported && settled() && !report()) return false;
    }
    return !(o.frames && result.frames >= *o.frames);
  };

  for (bool running = true; running;) {
    if (!frontEnd.PollInput()) break;
    int due = frontEnd.FramesDue();
    if (due <= 0) {
      frontEnd.Render();
      continue;
    }
    for (int i = 0; i < due && running; ++i) running = simulate(i == due - 1);
  }
  if (result.exitCode == 0 && advanced() && !watch.reported) report();
  result.gameSeconds = engine.time;
  Digest d;
  AddWorld(d, engine);
  d.Add(ToJson(GameManager::PlayerData()));
  d.AddValue(result.frames);
  d.AddValue(result.levelsCompleted);
  std::string saved;
  if (Files::ReadText(GameManager::filePath(), saved)) d.Add(saved);
  result.digest = d.value;
  frontEnd.Finish();
  return result;
}
}  // namespace

RunResult RunGame(const Options& o, FrontEnd& frontEnd) {
  try {
    return RunGuarded(o, frontEnd);
  } catch (const std::exception& e) {
    // Behaviours' exceptions stay inside the engine; one here is the runner's own (out of memory).
    RunResult result;
    result.exitCode = Fail(std::string("stopped: ") + e.what());
    return result;
  }
}

}  // namespace bq
