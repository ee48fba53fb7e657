#include "game/game_manager.h"

#include <exception>
#include <utility>

#include "analytics/ga.h"
#include "game/game_sound.h"
#include "game/played_picture.h"
#include "game/level_progress.h"
#include "game/record_file.h"
#include "motion/racer_camera.h"
#include "picture/box.h"
#include "picture/group.h"
#include "picture/level.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/storage.h"
#include "platform/log.h"
#include "platform/particles.h"
#include "platform/resources.h"
#include "platform/tween.h"
#include "player/ball_pool_object.h"
#include "player/player.h"
#include "ui/ui_manager.h"

namespace bq {

// Level file names never hold a '/': a picture with one is a resource path.
std::string GameManager::PicturePath(const std::string& picture) {
  return picture.find('/') != std::string::npos ? picture : "Imported/" + picture;
}

Player* GameManager::Player() {
  if (!Instance() || !Instance()->player) return nullptr;
  return Instance()->player->GetComponent<class Player>();
}
UIManager* GameManager::UI() { return Instance() ? Instance()->ui.get() : nullptr; }
RacerCamera* GameManager::RacerCamera() { return Instance() ? Instance()->racerCamera.get() : nullptr; }
BallPoolObject* GameManager::BallPoolObject() { return Instance() ? Instance()->ballPoolObject : nullptr; }
Level* GameManager::Level() { return Instance() ? Instance()->level.get() : nullptr; }

Group* GameManager::GetGroup(int groupId) {
  class Level* l = Level();
  return l ? l->findGroupById(groupId) : nullptr;
}

Box* GameManager::FindBox(int groupId) {
  if (!Instance()) return nullptr;
  for (auto& b : Instance()->boxes)
    if (b && b->id() == groupId) return b.get();
  return nullptr;
}

Box* GameManager::NextBoxToPick() {
  class Level* level = Level();
  if (!level) return nullptr;
  for (auto& g : level->orderedGroup) {
    if (!g || g->IsCompleted()) continue;
    Box* box = FindBox(g->id);
    if (box && !box->locked() && box->gameObject().activeInHierarchy()) return box;
  }
  return nullptr;
}

void GameManager::LockAllBoxesButThis(int groupId) {
  if (!Instance()) return;
  for (auto& b : Instance()->boxes)
    if (b && b->id() != groupId) b->UpdateLock(true);
}

void GameManager::UnLockBoxes() {
  if (!Instance()) return;
  for (auto& b : Instance()->boxes)
    if (b) b->UpdateLock(false);
}

namespace {
std::string LevelName() {
  Level* l = GameManager::Level();
  return l ? l->gameObject().name : std::string();
}

GA* Analytics() {
  if (GA* ga = GA::Instance().get()) return ga;
  Log::Warning("no analytics wrapper in the scene: the level event is not sent");
  return nullptr;
}
}  // namespace

void GameManager::StartGame() {
  if (status() != Status::NOT_STARTED) return;
  status() = Status::STARTED;
  GameState::Current().startedAt = Engine::current().time;
  if (GA* ga = Analytics()) ga->OnStageStart(PlayerData().level, LevelName());
}

void GameManager::GameOver(bool success) {
  UIManager* ui = UI();
  if (success) {
    if (GA* ga = Analytics()) ga->OnStageComple(PlayerData().level, LevelName());
    PlayConfetti();
    GameSound::LevelComplete();
    if (ui) ui->SwitchScreen(UIManager::Screen::LEVEL_COMPLETE_PANEL);
    ++GameState::Current().completions;
    LevelProgress* progress = LevelProgress::Current();
    if (Instance() && Instance()->keepLevel) {
      // A picture beside the rotation: the saved level stays. Its record, marked finished, is kept
      // first, so that a stop anywhere after it keeps the finish and never replays the picture.
      const double seconds = progress ? progress->Seconds() : Engine::current().time - GameState::Current().startedAt;
      if (progress) progress->KeepFinished();
      Save();
      const bool kept = !PlayedPicture::Current().finished ||
                        PlayedPicture::Current().finished(PicturePath(Instance()->picture), seconds);
      if (progress && kept) progress->Forget();
    } else {
      // Past the last number the level would wrap negative, a record no start-up accepts.
      if (PlayerData().level < kLastLevel)
        PlayerData().level += 1;
      else
        Log::Warning("level " + std::to_string(static_cast<long long>(kLastLevel) + 1) +
                     " is the last level number: progress cannot advance past it, so it is played again");
      Save();
      // After the save: a stop between the two finds the level advanced, and the record not its own.
      if (progress) progress->Complete();
    }
  } else {
    if (ui) ui->SwitchScreen(UIManager::Screen::LEVEL_FAILED_PANEL);
    if (GA* ga = Analytics()) ga->OnStageFailed(PlayerData().level, LevelName());
  }
}

void GameManager::PlayConfetti() {
  if (Instance() && Instance()->confettiPS) Instance()->confettiPS->Play();
}

std::string GameManager::filePath() { return Engine::current().storage().PathOf(kFileName); }

namespace {
RecordFile SaveFile() { return {GameManager::kFileName, "save file", "progress not saved", GameManager::kMaxSaveBytes}; }

std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : "; ") + p;
  return out;
}
}  // namespace

PlayerData& GameManager::Load() {
  GameState::Current().playerData = {};
  const RecordFile file = SaveFile();
  bq::PlayerData read;
  std::vector<std::string> outside;
  std::string text;
  // Keep what the player had: an unreadable file is set aside, never deleted or replaced, not even
  // an earlier one set aside.
  if (ReadRecord(file, text, [&](const std::string& t, std::string& why) { return FromJson(t, read, why, &outside); },
                 "starting from a new record") != RecordRead::Read)
    return PlayerData();
  GameState::Current().playerData = std::move(read);
  if (outside.empty()) return PlayerData();
  // A value the game can never have: that member starts again, and the rest of the record plays
  // on. The file as it was is kept aside first, then the record is written without it, so that a
  // stop in between loses nothing.
  Storage& storage = Engine::current().storage();
  const std::string aside = KeepAside(file, text);
  Log::Warning(filePath() + ": " + Joined(outside) + "; " +
               (aside.empty() ? "could not keep the file aside"
                              : "kept the file as " + storage.PathOf(aside)) +
               "; " + (outside.size() == 1 ? "it takes its" : "these take their") +
               " new-record value, the other members are kept");
  if (!aside.empty()) WriteRecord(file, ToJson(PlayerData()));
  return PlayerData();
}

bool GameManager::Save() {
  // The level's progress first, so the save never counts a coin whose bead it has not kept.
  if (LevelProgress* progress = LevelProgress::Current()) progress->KeepBeforeSave();
  bq::PlayerData settled = PlayerData();
  settled.coins += static_cast<float>(GameState::Current().coinsInFlight);
  // A failure shows the notice and is tried again until a save is kept; the record in memory
  // is then newer than the file.
  GameState::Current().unsaved = !WriteRecord(SaveFile(), ToJson(settled));
  return !GameState::Current().unsaved;
}

void GameManager::Update() { RetryRecords(); }

bool GameManager::LoadLevel(int levelId) {
  int n = testMode ? testLevel : levelId;
  auto fail = [&](const std::string& why) {
    GameState::Current().startupError = "cannot build level " + std::to_string(n) + ": " + why;
    Log::Error(GameState::Current().startupError);
    return false;
  };
  if (n < 0) return fail("the level number is negative (the save file's \"level\" must be 0 or more)");
  // The rotation is the catalogue, however long it is.
  const int count = levelSorter ? static_cast<int>(levelSorter->beedMaps.size()) : 0;
  const BeedMap* entry = count > 0 ? levelSorter->FindLevel(n % count) : nullptr;
  if (!entry && picture.empty()) return fail("the catalogue has no entry 0 (Levels/catalogue.json lists 0 levels)");
  const std::string path = picture.empty() ? "Levels/" + entry->name : PicturePath(picture);
  std::string why;
  GameObject* tpl = Resources::Load(path, why);
  if (!tpl) return fail("template \"" + path + "\": " + why);
  GameObject& clone = Instantiate(*tpl);
  // One level is played per scene: keeping every template built so far would
  // grow memory level by level through the first rotation.
  Resources::Unload(path);
  level = clone.GetComponent<class Level>();
  if (!level) {
    Destroy(&clone);
    return fail("template \"" + path + "\" has no Level on its root");
  }
  return true;
}

void GameManager::Awake() {
  GameState::Current().startupError.clear();
  GameState::Current().coinsInFlight = 0;  // the record just loaded holds those of the last scene
  try {
    StartUp();
  } catch (const std::exception& e) {
    // Without a level nothing can be played; the front end stops on this error.
    GameState::Current().startupError = std::string("start-up failed: ") + e.what();
    Log::Error(GameState::Current().startupError);
  }
}

void GameManager::OnDestroy() {
  if (GameState::Current().coinsInFlight <= 0 || Instance().get() != this) return;
  PlayerData().coins += static_cast<float>(GameState::Current().coinsInFlight);
  GameState::Current().coinsInFlight = 0;
  Save();
}

void GameManager::StartUp() {
  Application::SetTargetFrameRate(60);
  status() = Status::NOT_STARTED;
  winner() = false;
  Instance() = this;
  Tweens::defaults().update = TweenUpdate::Fixed;
  Tweens::defaults().ignoreTimeScale = true;
  // A save still waiting to be retried goes with the file: it would bring the old record back.
  if (clearAll)
    if (FileResult r = RemoveRecord(SaveFile()); !r) Log::Warning(r.error);
  // After a save that failed the file is older than the record held: play on from the record
  // (the next save tries the file again).
  if (clearAll || !GameState::Current().unsaved) Load();
  GameState::Current().unsaved = GameState::Current().unsaved && !clearAll;
  bool chosen = false;
  if (!PlayedPicture::Current().chosen.empty()) {
    picture = std::exchange(PlayedPicture::Current().chosen, std::string());
    chosen = true;
  } else if (!PlayedPicture::Current().preview.empty()) {
    picture = std::exchange(PlayedPicture::Current().preview, std::string());
    previewing = true;
  }
  // Every picture beside the rotation, however it was started; a test level is the rotation's.
  keepLevel = !picture.empty();
  if (UIManager* u = UI()) {
    u->Init();
    // An imported picture is named in the bar; a level of the rotation (a test level too, whose
    // completion advances the saved level) shows the saved level's number.
    if (!picture.empty()) {
      const std::string path = PicturePath(picture);
      u->SetLevelName(PlayedPicture::Current().title ? PlayedPicture::Current().title(path) : path.substr(path.rfind('/') + 1));
    }
    else u->SetLevel(static_cast<long long>(PlayerData().level) + 1);
    u->RefreshCoins(PlayerData().coins);
  }
  if (!LoadLevel(PlayerData().level)) return;
  if (class Player* p = Player()) p->Init();
  if (ballPoolObject) ballPoolObject->Init();
  level->Init();
  int nextId = 1;
  for (auto& b : boxes) {
    if (!b) continue;
    if (Group* g = level->findGroupById(nextId)) {
      b->Init(*g);
      ++nextId;
    } else {
      b->gameObject().SetActive(false);
    }
  }
  if (auto* progress = GetComponent<LevelProgress>()) progress->Resume();
  // The player chose it on the menu, or imported it, a moment ago: no second tap to start.
  const bool atOnce = chosen || playAtOnce;
  if (UIManager* u = UI())
    u->SwitchScreen(atOnce ? UIManager::Screen::GAME_PLAY_PANEL : UIManager::Screen::MENU_PANEL);
  if (atOnce) StartGame();
}

}  // namespace bq
