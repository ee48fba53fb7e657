#include "ui/finish_replay.h"

#include <algorithm>
#include <cmath>

#include "game/gallery_record.h"
#include "game/game_manager.h"
#include "motion/racer_camera.h"
#include "picture/beed.h"
#include "picture/level.h"
#include "platform/capture.h"
#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/render.h"

namespace bq {

namespace {
// The longest a press waits for the coins (real seconds): the last ones land about 5 s after the
// last bead.
constexpr float kMostWait = 10;

// Blends the three colour channels and keeps the alpha of `c`: 0.2 toward 1 by 0.5 gives 0.6.
Color Toward(Color c, Color to, float f) {
  return {c.r + (to.r - c.r) * f, c.g + (to.g - c.g) * f, c.b + (to.b - c.b) * f, c.a};
}
}  // namespace

void FinishReplay::OnEnable() {
  entries_.clear();
  elapsed_ = 0;
  shown_ = 0;
  playing_ = false;
  waiting_ = false;
  Level* level = GameManager::Level();
  // Only a finished picture is replayed (the screen is also woken once at start-up).
  if (!level || level->fillOrder.empty() || !level->IsCompleted()) return;
  for (int i : level->fillOrder) {
    Beed* b = level->beeds[static_cast<size_t>(i)].get();
    auto* body = b ? b->GetComponent<MeshRenderer>() : nullptr;
    // Beads without a body are left out, so the timing below counts entries_, not the fill order.
    if (!body) continue;
    entries_.push_back({b, body->enabled(), b->numberInstance && b->numberInstance->activeSelf(), body->material.color});
  }
  shown_ = static_cast<int>(entries_.size());
  playing_ = !entries_.empty();
  waiting_ = playing_;
}

void FinishReplay::OnDisable() { Finish(); }

void FinishReplay::Update() {
  if (!playing_) return;
  // A tap anywhere (NEXT included) has seen enough.
  if (Input::GetMouseButtonUp(0)) {
    Finish();
    return;
  }
  if (waiting_) {
    // The picture stays whole while the camera moves to the end view; the replay begins there.
    if (RacerCamera* rig = GameManager::RacerCamera(); rig && rig->transition) return;
    waiting_ = false;
    // Emptied in one frame; the clock starts from 0 with the next update.
    for (const Entry& e : entries_) Show(e, false, 0);
    shown_ = 0;
    return;
  }
  elapsed_ += Time::deltaTime();
  const float n = static_cast<float>(entries_.size());
  const float t = elapsed_ - holdSeconds;
  const float step = fillSeconds / n;
  // With 50 beads over 2.5 seconds a step is 0.05, so t = 0.12 gives floor(2.4) + 1 = 3 beads.
  // During the hold t is negative and the clamp keeps the count at 0.
  const int due = std::clamp(static_cast<int>(std::floor(t / step)) + 1, 0, static_cast<int>(entries_.size()));
  const float glowAt = holdSeconds + fillSeconds;
  if (elapsed_ >= glowAt + glowSeconds) {
    Finish();
    return;
  }
  // Half a sine wave: 0 at the start, glowStrength in the middle and 0 again at the end, so the
  // colours settle without a jump.
  const float glow = elapsed_ > glowAt ? glowStrength * std::sin(3.14159265f * (elapsed_ - glowAt) / glowSeconds) : 0;
  // Every bead due is shown again each frame, which lets its flash fade back to the recorded
  // colour. The stronger of flash and glow is used, not their sum.
  for (int i = 0; i < due; ++i) {
    const float since = t - static_cast<float>(i) * step;
    const float pop = since < popSeconds ? popStrength * (1 - since / popSeconds) : 0;
    Show(entries_[static_cast<size_t>(i)], true, std::max(pop, glow));
  }
  shown_ = due;
}

void FinishReplay::Show(const Entry& e, bool filled, float brighten) const {
  if (!e.beed) return;
  if (auto* body = e.beed->GetComponent<MeshRenderer>()) {
    body->SetEnabled(filled);
    body->material.color = Toward(e.color, Color::white(), brighten);
  }
  if (e.beed->numberInstance) e.beed->numberInstance->SetActive(!filled);
}

void FinishReplay::Finish() {
  // Does nothing unless a replay runs, so its several callers need not check or keep an order.
  if (!playing_) return;
  playing_ = false;
  waiting_ = false;
  for (const Entry& e : entries_) {
    if (!e.beed) continue;
    if (auto* body = e.beed->GetComponent<MeshRenderer>()) {
      body->SetEnabled(e.body);
      body->material.color = e.color;
    }
    if (e.beed->numberInstance) e.beed->numberInstance->SetActive(e.number);
  }
  shown_ = static_cast<int>(entries_.size());
  entries_.clear();
}

void SavePicture::Update() {
  if (Input::GetKeyDown('p')) Save();
}

void SavePicture::LateUpdate() {
  // After the frame's routines, which count the coins: the picture is asked for in the frame the
  // last one lands, and that frame's drawing keeps it.
  // Coins that never arrive (a level left half counted) must not keep the picture for ever.
  if (waiting_) waited_ += Time::unscaledDeltaTime();
  if (waiting_ && (!settled || settled() || waited_ > kMostWait)) {
    waiting_ = false;
    Request();
  }
}

void SavePicture::Save() {
  // The picture as it ends, never half replayed.
  if (replay) replay->Finish();
  if (!kept_.empty()) {
    // Kept already: the same picture again would be a copy.
    if (label) label->text = "SAVED";
    if (keptTxt) keptTxt->text = "Kept as " + kept_.substr(kept_.find_last_of("/\\") + 1);
    return;
  }
  if (waiting_) return;
  if (settled && !settled()) {
    waiting_ = true;
    waited_ = 0;
    if (label) label->text = "SAVING...";
    return;
  }
  Request();
}

void SavePicture::Request() {
  Level* level = GameManager::Level();
  CaptureRequest r;
  Ref<SavePicture> self = this;
  r.sheet = [self] { return self ? self->Sheet() : BeadSheet{}; };
  r.name = level ? level->gameObject().name.str() : std::string("picture");
  r.done = [self](bool saved, const std::string& where) {
    if (!self) return;
    if (saved) self->kept_ = where.empty() ? std::string("picture") : where;
    if (self->label) self->label->text = saved ? "SAVED" : "NOT SAVED";
  };
  FrameCapture::Request(std::move(r));
}

std::string SavePicture::DayText(int64_t unixMillis) {
  // Whole days since 1970, rounded down (before 1970 too).
  const CivilDate c = DayCivil((unixMillis >= 0 ? unixMillis : unixMillis - 86399999) / 86400000);
  static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
  return std::to_string(c.day) + " " + kMonths[c.month - 1] + " " + std::to_string(c.year);
}

BeadSheet SavePicture::Sheet() const {
  BeadSheet sheet;
  sheet.ground = ground;
  sheet.longSide = longSide;
  Level* level = GameManager::Level();
  if (!level || level->beeds.empty()) return sheet;
  // The grid from the beads' places on the board: columns along x, rows from the far side (+z).
  const float pitch = level->beedsRoot ? std::max(level->beedsRoot->lossyScale().x, 1e-4f) : 1.0f;
  float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
  for (const Ref<Beed>& b : level->beeds)
    if (b) {
      const Vector3 p = b->transform().position();
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
    }
  if (minX > maxX) return sheet;
  sheet.columns = static_cast<int>(std::lround((maxX - minX) / pitch)) + 1;
  sheet.rows = static_cast<int>(std::lround((maxZ - minZ) / pitch)) + 1;
  if (sheet.columns > 512 || sheet.rows > 512) return BeadSheet{};
  sheet.beads.assign(static_cast<size_t>(sheet.columns) * static_cast<size_t>(sheet.rows), Color::clear());
  for (const Ref<Beed>& b : level->beeds) {
    auto* body = b ? b->GetComponent<MeshRenderer>() : nullptr;
    if (!body || !body->enabled()) continue;
    const Vector3 p = b->transform().position();
    const int c = static_cast<int>(std::lround((p.x - minX) / pitch)), r = static_cast<int>(std::lround((maxZ - p.z) / pitch));
    Color colour = body->material.color;
    colour.a = 1;
    sheet.beads[static_cast<size_t>(r) * static_cast<size_t>(sheet.columns) + static_cast<size_t>(c)] = colour;
  }
  sheet.title = level->gameObject().name.str();
  std::replace(sheet.title.begin(), sheet.title.end(), '-', ' ');
  sheet.caption = DayText(engine().clock().UnixMillis());
  return sheet;
}

}  // namespace bq
