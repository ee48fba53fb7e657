#include "game/level_progress.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "game/game_manager.h"
#include "game/record_file.h"
#include "picture/beed.h"
#include "picture/box.h"
#include "picture/group.h"
#include "picture/level.h"
#include "platform/clock.h"
#include "platform/digest.h"
#include "platform/engine.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/number_text.h"
#include "platform/storage.h"
#include "player/player.h"
#include "ui/tutorial.h"
#include "ui/ui_manager.h"
#include "game/played_picture.h"

namespace bq {

namespace {

constexpr Tutorial::Hint kGuideMoves[] = {Tutorial::Hint::BOX, Tutorial::Hint::PICTURE, Tutorial::Hint::BIN};
constexpr size_t kGuideMoveCount = std::size(kGuideMoves);

constexpr Range kCount{0, Limits::kCount};

// One table drives both directions, so the members written are the members read; each member's
// range stands beside its name.
template <class R, class F>
void ForEachField(R& r, F&& f) {
  f("level", r.level, Range{0, Limits::kInt});
  f("picture", r.picture, Range{});
  f("name", r.name, Range{});
  f("beads", r.beads, kCount);
  f("grid", r.grid, Range{});
  f("coins", r.coins, Range{0, Limits::kCoins});
  f("earned", r.earned, kCount);
  f("trips", r.trips, kCount);
  f("seconds", r.seconds, Range{0, Limits::kSeconds});
  f("filled", r.filled, kCount);  // bead indices
  f("gauges", r.gauges, kCount);
  f("locks", r.locks, Range{});
  f("group", r.group, kCount);
  f("guide", r.guide, Range{});
}

std::string Hex(uint64_t v) {
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, v);
  return text;
}

float SettledCoins() { return GameManager::PlayerData().coins + static_cast<float>(GameState::Current().coinsInFlight); }

}  // namespace

std::string ToJson(const LevelProgressRecord& record) {
  Json j = Json::object();
  ForEachField(record, [&](const char* key, const auto& value, Range) { j[key] = value; });
  if (record.finished) j["finished"] = true;
  if (record.played > 0) j["played"] = record.played;
  return j.dump();
}

bool FromJson(const std::string& text, LevelProgressRecord& out, std::string& error) {
  out = LevelProgressRecord{};
  Json j;
  if (!ParseJsonObject(text, j, error)) return false;
  LevelProgressRecord read;
  MemberReader reader(j, true, MemberReader::OutOfRange::Breaks);
  ForEachField(read, reader);
  // Written only at a picture's completion, so older files have none.
  MemberReader optional(j, false, MemberReader::OutOfRange::Breaks);
  optional("finished", read.finished, Range{});
  optional("played", read.played, Range{0, 9e15});
  error = reader.error.empty() ? optional.error : reader.error;
  if (!error.empty()) return false;
  out = std::move(read);
  return true;
}

uint64_t PictureDigest(const Level& level) {
  Digest d;
  for (auto& g : level.orderedGroup) {
    if (!g) continue;
    d.AddValue(g->id);
    d.Add(g->gameObject().name.str());
    const float colour[4] = {g->color.r, g->color.g, g->color.b, g->color.a};
    d.Add(colour, sizeof colour);
    d.AddValue(g->totalBeeds());
  }
  // The indices a record holds: which group each bead is in, and where it lies.
  for (auto& b : level.beeds) {
    if (!b) continue;
    const Transform* parent = b->transform().parent();
    const Group* g = parent ? parent->gameObject().GetComponent<Group>() : nullptr;
    d.AddValue(g ? g->id : 0);
    const Vector3 p = b->transform().localPosition();
    const float place[3] = {p.x, p.y, p.z};
    d.Add(place, sizeof place);
  }
  return d.value;
}

LevelProgress* LevelProgress::Current() {
  GameManager* gm = GameManager::Instance().get();
  return gm ? gm->GetComponent<LevelProgress>() : nullptr;
}

void LevelProgress::Take(Snapshot& s) const {
  s.filled = 0;
  s.gauges.clear();
  s.locks.clear();
  s.guide.clear();
  if (Level* level = GameManager::Level()) s.filled = level->fillOrder.size();
  if (GameManager* gm = GameManager::Instance().get()) {
    for (auto& b : gm->boxes) {
      s.gauges.push_back(b ? static_cast<int>(b->progress()) : 0);
      s.locks.push_back(b && b->locked());
    }
  }
  for (Tutorial::Hint move : kGuideMoves) s.guide.push_back(guide && guide->Done(move));
}

bool LevelProgress::Due() {
  Take(now_);
  if (now_.filled != written_.filled || now_.guide != written_.guide) return true;
  // Locking for a collection alone waits for the throw that follows it; a drain that unlocks
  // everything is kept at once.
  const bool locked = std::find(now_.locks.begin(), now_.locks.end(), true) != now_.locks.end();
  return !locked && now_.locks != written_.locks;
}

LevelProgressRecord LevelProgress::Identity() const {
  LevelProgressRecord r;
  r.level = GameManager::PlayerData().level;
  if (GameManager* gm = GameManager::Instance().get()) r.picture = gm->picture;
  if (Level* level = GameManager::Level()) {
    r.name = level->gameObject().name.str();
    r.beads = static_cast<int>(level->beeds.size());
    r.grid = Hex(PictureDigest(*level));
  }
  return r;
}

std::string LevelProgress::FileNameFor(const std::string& picture) {
  if (picture.empty()) return kFileName;
  Digest d;
  d.Add(picture);
  return kPicturePrefix + Hex(d.value) + ".json";
}

RecordFile LevelProgress::File() const { return {file_, "level progress file", "level progress not kept", kMaxBytes}; }

void LevelProgress::Resume() {
  GameManager* gm = GameManager::Instance().get();
  Level* level = GameManager::Level();
  if (!gm || !level) return;
  active_ = true;
  startTime_ = engine().time;
  levelStartCoins_ = SettledCoins();
  Take(written_);
  file_ = FileNameFor(gm->picture);
  Storage& storage = engine().storage();
  if (gm->clearAll) {
    // Every level's and picture's record: a fresh start.
    storage.Tidy(file_);
    for (const std::string& name : storage.List(""))
      if (name == kFileName || (name.starts_with(kPicturePrefix) && name.ends_with(".json")))
        if (FileResult r = RemoveRecord({name, "level progress file", "level progress not kept", kMaxBytes}); !r) Log::Warning(r.error);
    return;
  }
  if (file_ != kFileName) TakeOlderPictureRecord(gm->picture);
  std::string text, why;
  LevelProgressRecord record;
  const std::string then = "the level starts afresh";
  if (ReadRecord(File(), text, [&](const std::string& t, std::string& w) { return FromJson(t, record, w); }, then) !=
      RecordRead::Read)
    return;
  const LevelProgressRecord me = Identity();
  // The level it was kept for is done: a stop came between its completion's save and the removal.
  if (record.picture.empty() && me.picture.empty() && record.level < me.level) {
    if (FileResult removed = RemoveRecord(File()); !removed) Log::Warning(removed.error);
    return;
  }
  const bool mine = me.picture.empty() ? record.picture.empty() && record.level == me.level && record.name == me.name
                                       : record.picture == me.picture;
  // Another level's (or picture's) progress: left for it, until this level keeps its own.
  if (!mine) return;
  if (record.finished) {
    // A stop came after the picture's completion was kept and before its record went: the finish
    // is kept again, and the picture starts afresh; no bead or coin of it is counted twice.
    FinishAgain(record);
    return;
  }
  if (record.beads != me.beads || record.grid != me.grid) {
    Log::Warning(storage.PathOf(file_) + " was kept for another version of " + me.name + " (" +
                 std::to_string(record.beads) + " beads, picture " + record.grid + "; now " +
                 std::to_string(me.beads) + " beads, picture " + me.grid + "): " + then);
    return;
  }
  if (!Apply(record, why)) SetAside(File(), why, then);
}

void LevelProgress::FinishAgain(const LevelProgressRecord& record) {
  GameManager* gm = GameManager::Instance().get();
  PlayerData& data = GameManager::PlayerData();
  if (data.coins < record.coins) {
    data.coins = record.coins;
    levelStartCoins_ = data.coins;
    if (UIManager* ui = GameManager::UI()) ui->RefreshCoins(data.coins);
    GameManager::Save();
  }
  const bool kept = !PlayedPicture::Current().finished ||
                    PlayedPicture::Current().finished(GameManager::PicturePath(gm->picture), record.seconds);
  // While the finish is not kept its record stays, to be kept at the next start.
  if (kept)
    if (FileResult removed = RemoveRecord(File()); !removed) Log::Warning(removed.error);
}

void LevelProgress::TakeOlderPictureRecord(const std::string& picture) {
  // Before each picture had its own file, the one record in the rotation's file could be a
  // picture's: it moves to that picture's file when the picture is played.
  Storage& storage = engine().storage();
  std::string text, why;
  LevelProgressRecord record;
  if (storage.Exists(file_) || !storage.Exists(kFileName) || !storage.Read(kFileName, text, kMaxBytes) ||
      !FromJson(text, record, why) || record.picture != picture)
    return;
  if (FileResult moved = storage.Rename(kFileName, file_); !moved) Log::Warning(moved.error);
}

bool LevelProgress::Apply(const LevelProgressRecord& r, std::string& why) {
  GameManager* gm = GameManager::Instance().get();
  Level* level = GameManager::Level();
  const size_t boxes = gm->boxes.size();
  // Everything is checked before anything changes: a record refused leaves the level fresh.
  if (r.filled.size() >= level->beeds.size()) {
    why = "it lists every bead as filled";
    return false;
  }
  if (r.gauges.size() != boxes || r.locks.size() != boxes) {
    why = "it has " + std::to_string(r.gauges.size()) + " gauges and " + std::to_string(r.locks.size()) +
          " locks for " + std::to_string(boxes) + " boxes";
    return false;
  }
  if (r.guide.size() != kGuideMoveCount) {
    why = "it has " + std::to_string(r.guide.size()) + " guide moves, not " + std::to_string(kGuideMoveCount);
    return false;
  }
  if (static_cast<size_t>(r.earned) > r.filled.size() || static_cast<float>(r.earned) > r.coins) {
    why = "it has " + std::to_string(r.earned) + " coins earned for " + std::to_string(r.filled.size()) +
          " filled beads";
    return false;
  }
  if (r.group > static_cast<int>(boxes)) {
    why = "group " + std::to_string(r.group) + " has no box";
    return false;
  }
  if (!level->Refill(r.filled, why)) return false;

  for (size_t i = 0; i < boxes; ++i) {
    Box* box = gm->boxes[i].get();
    if (!box) continue;
    // The locks kept are those of the balls carried then, and no ball is carried after a restart:
    // every box is open, as after a visit to the bin.
    box->UpdateLock(false);
    Group* g = box->id() > 0 ? GameManager::GetGroup(box->id()) : nullptr;
    if (!g) continue;
    // A gauge never shows more than the beads that are filled now.
    if (const int shown = std::min(r.gauges[i], g->beedsRevealed); shown > 0) box->UpdateProgress(shown);
  }
  if (Player* p = GameManager::Player()) {
    p->groupIndex = r.group;
    p->trips = r.trips;
    const float fraction = level->totalBeeds() > 0 ? level->beedsPasted() / level->totalBeeds() : 0.0f;
    if (p->progressImg) p->progressImg->SetFillAmount(fraction);
    if (p->progressTxt) p->progressTxt->text = FormatText("{0}%", FormatNumber(fraction * 100.0f, "00"));
  }
  if (guide)
    for (size_t k = 0; k < kGuideMoveCount; ++k)
      if (r.guide[k]) guide->MarkDone(kGuideMoves[k]);
  // The save holds these coins, or lags behind this record by the coins not yet counted when the
  // program stopped; a save that is further on (the rotation played since a picture's record was
  // kept) keeps its total.
  PlayerData& data = GameManager::PlayerData();
  data.coins = std::max(data.coins, r.coins);
  if (UIManager* ui = GameManager::UI()) ui->RefreshCoins(data.coins);
  levelStartCoins_ = data.coins - static_cast<float>(r.earned);
  resumed_ = true;
  resumedCoins_ = r.earned;
  resumedSeconds_ = r.seconds;
  Take(written_);
  // The file still holds the locks of before: the boxes opened on resume are kept at the next check.
  written_.locks = r.locks;
  Log::Debug("level " + std::to_string(static_cast<long long>(data.level) + 1) + " resumed: " + r.name + ", " +
             std::to_string(r.filled.size()) + " of " + std::to_string(level->beeds.size()) + " beads filled, " +
             std::to_string(r.earned) + " coins earned");
  return true;
}

void LevelProgress::Write(bool finished) {
  Level* level = GameManager::Level();
  if (!level) return;
  Take(written_);
  LevelProgressRecord r = Identity();
  const float settled = SettledCoins();
  r.coins = settled;
  r.earned = std::max(0, static_cast<int>(std::lround(settled - levelStartCoins_)));
  r.seconds = Seconds();
  r.filled = level->fillOrder;
  r.gauges = written_.gauges;
  r.locks = written_.locks;
  r.guide = written_.guide;
  if (Player* p = GameManager::Player()) {
    r.group = p->groupIndex;
    r.trips = p->trips;
  }
  r.finished = finished;
  r.played = engine().clock().UnixMillis();
  // Shown under the top bar and tried again while it fails (record_file.h).
  WriteRecord(File(), ToJson(r));
}

double LevelProgress::Seconds() const { return resumedSeconds_ + (engine().time - startTime_); }

void LevelProgress::KeepBeforeSave() {
  if (!active_ || done_) return;
  Level* level = GameManager::Level();
  if (!level || level->IsCompleted()) return;
  Take(now_);
  if (now_.filled != written_.filled) Write();
}

void LevelProgress::Complete() {
  if (!active_ || done_) return;
  done_ = true;
  if (FileResult r = RemoveRecord(File()); !r) Log::Warning(r.error);
}

void LevelProgress::KeepFinished() {
  if (!active_ || done_) return;
  Write(true);
  done_ = true;
}

void LevelProgress::Forget() {
  if (!active_) return;
  done_ = true;
  if (FileResult r = RemoveRecord(File()); !r) Log::Warning(r.error);
}

void LevelProgress::LateUpdate() {
  if (!active_ || done_) return;
  Level* level = GameManager::Level();
  if (!level || level->IsCompleted()) return;
  // A throw is kept once its balls have all landed and its run has ended (with the boxes unlocked
  // when nothing is left to carry), so each throw is one write.
  if (static_cast<size_t>(level->beedsPasted()) != level->fillOrder.size()) return;
  if (Player* p = GameManager::Player(); p && p->dropCor.running()) return;
  if (Due()) Write();
}

}  // namespace bq
