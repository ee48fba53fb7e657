#include "app/game_runner.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>

#include "app/bot.h"
#include "app/picture_capture.h"
#include "app/system_clock.h"
#include "content/assets.h"
#include "content/data_backup.h"
#include "content/imported_levels.h"
#include "content/main_scene.h"
#include "game/beed_map.h"
#include "game/game_manager.h"
#include "game/level_progress.h"
#include "game/record_file.h"
#include "picture/level.h"
#include "platform/capture.h"
#include "platform/digest.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/storage.h"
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
  int startCompletions = 0;
  bool reported = false;
};

}  // namespace

void TidyDataFolder(Storage& storage) {
  // What writes cut short by a kill left: the folder's own files' and those of its sub-folders.
  for (const char* folder : {"", kImportedLevelsFolder, kPicturesFolder}) storage.TidyFolder(folder);
  FinishPendingRestore();
}

struct GameSession::State {
  State(const Options& options, FrontEnd& f, LevelListener* l) : o(options), frontEnd(f), listener(l) {}
  const Options& o;
  FrontEnd& frontEnd;
  LevelListener* listener;
  RunResult result;
  Engine engine;
  Bot bot;
  LevelWatch watch;
  int builtScene = 0;
  bool started = false, over = false, finished = false;
  bool storageGiven = false;  // the host put the data folder somewhere of its own (UseStorage)

  void StartWatch();
  bool Simulate(bool draw);
  // A level (or a picture beside the rotation) counts once it is completed. Its line waits until
  // every coin it earned has been counted (so it says what the save holds), unless its scene goes
  // first ("next" tapped early) or the run ends.
  bool Advanced() const { return GameState::Current().completions > watch.startCompletions; }
  static bool Settled() {
    Player* p = GameManager::Player();
    return GameState::Current().coinsInFlight == 0 && p && p->coins.empty() && !p->coinCollectionCor.running();
  }
  // Prints the level's line; false when the run has done its --levels.
  bool Report();
};

GameSession::GameSession(const Options& options, FrontEnd& frontEnd, LevelListener* listener)
    : s_(std::make_unique<State>(options, frontEnd, listener)) {}

GameSession::~GameSession() = default;

const RunResult& GameSession::result() const { return s_->result; }

Engine& GameSession::engine() { return s_->engine; }

void GameSession::SetBotPointer(BotPointer* pointer) { s_->bot.SetPointer(pointer); }

void GameSession::UseStorage(std::unique_ptr<Storage> storage) {
  s_->engine.SetStorage(std::move(storage));
  s_->storageGiven = true;
}

void GameSession::State::StartWatch() {
  watch = {};
  watch.startLevel = GameManager::PlayerData().level;
  watch.startCompletions = GameState::Current().completions;
  watch.startTime = engine.time;
  watch.startCoins = GameManager::PlayerData().coins;
  if (Level* l = GameManager::Level()) {
    watch.name = l->gameObject().name;
    watch.beads = static_cast<int>(l->totalBeeds());
  }
  // A level resumed half-way: its line counts the whole level.
  if (LevelProgress* progress = LevelProgress::Current()) {
    watch.startCoins -= static_cast<float>(progress->resumedCoins());
    watch.startTime -= progress->resumedSeconds();
  }
}

bool GameSession::Start() {
  const Options& o = s_->o;
  RunResult& result = s_->result;
  Engine& engine = s_->engine;
  s_->over = true;
  // The machine's clock unless the front end gives its own.
  std::unique_ptr<WallClock> clock = s_->frontEnd.OpenClock();
  engine.SetClock(clock ? std::move(clock) : std::make_unique<SystemClock>());
  Random::InitState(o.seed);
  // The player's folder on the disk (--data-dir, or the default one), unless the host keeps it elsewhere.
  if (!s_->storageGiven) engine.SetStorage(std::make_unique<DiskStorage>(o.dataDir));
  // Find out now, not at the first save, whether progress can be kept here.
  Storage& storage = engine.storage();
  FileResult usable = storage.Prepare();
  if (!usable) {
    result.exitCode = Fail("cannot use the data folder: " + usable.error + " (choose another with --data-dir)");
    return false;
  }
  // One game per folder: two would each write their own progress over the other's.
  if (FileResult mine = storage.Claim(); !mine) {
    result.exitCode = Fail("cannot use the data folder: " + mine.error + " (or choose another with --data-dir)");
    return false;
  }
  TidyDataFolder(storage);
  usable = storage.Replace(".write-test", "ok");
  if (Files::NoRoom(usable)) {
    // Room may come while the game plays: it plays on, the notice saying why nothing is kept yet.
    storage.SetUnkept(Storage::kFolderKind, "nothing can be saved: " + Files::Reason(usable));
    Log::Warning("the data folder has no room (" + usable.error +
                 "); playing on, and progress is saved once there is room");
  } else if (!usable) {
    result.exitCode = Fail("cannot use the data folder: " + usable.error + " (choose another with --data-dir)");
    return false;
  }
  storage.Remove(".write-test");
  std::error_code ec;
  if (!std::filesystem::is_directory(Assets::Dir(), ec)) {
    result.exitCode = Fail("the assets folder " + Assets::Dir() +
                           " is missing (set BQ_ASSETS_DIR to the folder that holds Levels/)");
    return false;
  }
  std::string catalogueError;
  CatalogueAsset(&catalogueError);
  if (!catalogueError.empty()) {
    result.exitCode = Fail("cannot read the level catalogue: " + catalogueError +
                           " (restore Levels/catalogue.json, or set BQ_ASSETS_DIR to the game's assets folder)");
    return false;
  }
  s_->frontEnd.Show();
  Startup().clearAll = o.clearSave;
  Startup().testMode = o.testLevel.has_value();
  Startup().testLevel = o.testLevel.value_or(0);
  Startup().picture = o.picture;
  Startup().playAtOnce = o.playAtOnce;
  Startup().link = o.link;
  engine.SetAudio(s_->frontEnd.OpenAudio());
  engine.SetPhotoPicker(s_->frontEnd.OpenPhotoPicker());
  engine.SetDeviceFiles(s_->frontEnd.OpenDeviceFiles());
  engine.SetTextEntry(s_->frontEnd.OpenTextEntry());
  s_->bot.SetHoldOnComplete(o.holdComplete);
  RegisterContent();
  engine.LoadSceneImmediately("Main");

  s_->builtScene = engine.activeSceneId();
  // The game manager has logged why; saying it again would only repeat it.
  if (!GameState::Current().startupError.empty()) {
    result.exitCode = 1;
    return false;
  }
  s_->StartWatch();
  s_->started = true;
  s_->over = false;
  return true;
}

bool GameSession::State::Report() {
  watch.reported = true;
  ++result.levelsCompleted;
  const long long shownLevel = static_cast<long long>(watch.startLevel) + 1;
  if (o.report) {
    // With the coins still flying counted in, as the save counts them: a run that ends first says so too.
    const float settled = GameManager::PlayerData().coins + static_cast<float>(GameState::Current().coinsInFlight);
    int coins = static_cast<int>(settled - watch.startCoins + 0.5f);
    std::fprintf(o.report, "level %lld complete: %s, %d beads, %d trips, %d coins, %.1f s game time\n", shownLevel,
                 watch.name.c_str(), watch.beads, watch.trips, coins, engine.time - watch.startTime);
    std::fflush(o.report);
  }
  if (listener) listener->LevelCompleted(shownLevel);
  return !(o.levels && result.levelsCompleted >= *o.levels);
}

// One fixed frame of the simulation; `draw` renders before its end.
bool GameSession::State::Simulate(bool draw) {
  if (o.autoplay) bot.Tick();
  engine.FrameBegin(kFrameSeconds);
  if (draw) frontEnd.Render();
  engine.FrameEnd();
  ++result.frames;
  if (o.frameDigests) {
    Digest d;
    AddWorld(d, engine);
    std::printf("frame %lld digest %016llx\n", static_cast<long long>(result.frames),
                static_cast<unsigned long long>(d.value));
  }
  if (engine.activeSceneId() != builtScene) {
    builtScene = engine.activeSceneId();
    if (Advanced() && !watch.reported && !Report()) return false;
    if (!GameState::Current().startupError.empty()) {
      result.exitCode = 1;
      return false;
    }
    // A new start-up, even of the same level (a retry, or a save that failed).
    bot.Reset();
    StartWatch();
  } else {
    if (Player* p = GameManager::Player()) watch.trips = p->trips;
    if (Advanced() && !watch.reported && Settled() && !Report()) {
      // A picture asked for in this frame is kept before the run ends (a frame not drawn here
      // would never serve it).
      if (!draw && FrameCapture::Pending()) frontEnd.Render();
      return false;
    }
  }
  return !(o.frames && result.frames >= *o.frames);
}

bool GameSession::Step() {
  if (s_->over) return false;
  if (!s_->frontEnd.PollInput()) {
    s_->over = true;
    return false;
  }
  int due = s_->frontEnd.FramesDue();
  if (due <= 0) {
    s_->frontEnd.Render();
    return true;
  }
  bool running = true;
  for (int i = 0; i < due && running; ++i) running = s_->Simulate(i == due - 1);
  s_->over = !running;
  return running;
}

RunResult GameSession::Finish() {
  RunResult& result = s_->result;
  if (s_->finished) return result;
  s_->finished = true;
  s_->over = true;
  // A run that never started has no world to digest and nothing to show.
  if (!s_->started) return result;
  if (result.exitCode == 0 && s_->Advanced() && !s_->watch.reported) s_->Report();
  Engine& engine = s_->engine;
  // A last try for what could not be written; what is still not kept makes the run a failure.
  // The analytics log is not a record: a line it could not append changes nothing here.
  RetryRecords(true);
  if (const std::vector<std::string> unkept = UnkeptRecords(); !unkept.empty() && result.exitCode == 0) {
    std::string what;
    for (const std::string& u : unkept) what += (what.empty() ? "" : "; ") + u;
    result.exitCode = Fail("the run ends with progress not kept: " + what);
  }
  result.gameSeconds = engine.time;
  std::string saved;
  if (!engine.storage().Read(GameManager::kFileName, saved)) saved.clear();
  // What the game did besides the world's poses: its counters and what it saved.
  auto addRecords = [&](Digest& d) {
    d.Add(ToJson(GameManager::PlayerData()));
    d.AddValue(result.frames);
    d.AddValue(result.levelsCompleted);
    d.Add(saved);
  };
  Digest all, simulation, interface;
  AddWorld(all, engine);
  addRecords(all);
  AddSimulation(simulation, engine);
  addRecords(simulation);
  AddInterface(interface, engine);
  result.digest = all.value;
  result.simulationDigest = simulation.value;
  result.interfaceDigest = interface.value;
  s_->frontEnd.Finish();
  return result;
}

void PrintDigests(const RunResult& r) {
  std::printf("digest %016llx\nsimulation digest %016llx\ninterface digest %016llx\n",
              static_cast<unsigned long long>(r.digest), static_cast<unsigned long long>(r.simulationDigest),
              static_cast<unsigned long long>(r.interfaceDigest));
}

RunResult RunGame(const Options& o, FrontEnd& frontEnd, LevelListener* listener) {
  try {
    GameSession session(o, frontEnd, listener);
    if (session.Start())
      while (session.Step()) {
      }
    return session.Finish();
  } catch (const std::exception& e) {
    // Behaviours' exceptions stay inside the engine; one here is the runner's own (out of memory).
    RunResult result;
    result.exitCode = Fail(std::string("stopped: ") + e.what());
    return result;
  }
}

}  // namespace bq
