#include "ui/tutorial.h"

#include <cmath>

#include "game/game_manager.h"
#include "picture/box.h"
#include "picture/group.h"
#include "picture/level.h"
#include "platform/ease.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "player/player.h"
#include "ui/ui_manager.h"

namespace bq {

namespace {
// The part of a stroke spent moving; the rest the hand rests on the target.
constexpr float kMoving = 0.7f;
// How far toward glowColor and how much larger the glowing box gets at the pulse's top.
constexpr float kGlowMix = 0.6f;
constexpr float kGlowGrow = 0.08f;
// Heights above the ground the hand points at: the character's chest, the top of a box.
constexpr float kCharacterHeight = 1.0f;
constexpr float kTargetHeight = 0.7f;
}  // namespace

const char* Tutorial::HintText(Hint hint) {
  switch (hint) {
    case Hint::BOX: return "Walk into the glowing box";
    case Hint::PICTURE: return "Walk onto the picture";
    case Hint::BIN: return "Take leftovers to the bin";
    case Hint::NONE: break;
  }
  return "";
}

void Tutorial::Start() {
  GameManager* gm = GameManager::Instance().get();
  const PlayerData& data = GameManager::PlayerData();
  // Only the rotation's first picture teaches: a test level or an imported picture at saved
  // level 0 is some other picture.
  active_ = gm && GameManager::Level() && !gm->testMode && gm->picture.empty() && data.level == 0 && data.tutorial;
  if (Player* p = GameManager::Player()) lastCarried_ = p->beedsHolding;
}

void Tutorial::Watch(const Player& p) {
  const int carried = p.beedsHolding;
  if (carried > 0) done_[static_cast<int>(Hint::BOX)] = true;
  // Carried balls only ever leave by a throw run or a drain; the running routine (or the
  // zone, for the frame a routine ends in) tells which.
  if (carried < lastCarried_) {
    if (p.dropCor.running() || p.playerMode == Player::PlayerMode::DROP)
      done_[static_cast<int>(Hint::PICTURE)] = true;
    else if (p.drainCor.running() || p.playerMode == Player::PlayerMode::DRAIN)
      done_[static_cast<int>(Hint::BIN)] = true;
  }
  lastCarried_ = carried;
}

Tutorial::Hint Tutorial::Choose(const Player& p, Box*& box) const {
  box = nullptr;
  if (GameManager::status() != GameManager::Status::STARTED) return Hint::NONE;
  // Nothing to say while the character is busy: a hint shows what to do next.
  const bool busy = p.collectCor.running() || p.dropCor.running() || p.drainCor.running() ||
                    static_cast<int>(p.collectedBalls.size()) != p.beedsHolding;
  if (busy) return Hint::NONE;
  if (p.beedsHolding <= 0) {
    if (Done(Hint::BOX)) return Hint::NONE;
    box = GameManager::NextBoxToPick();
    return box ? Hint::BOX : Hint::NONE;
  }
  // Balls of a colour whose group is full have nowhere to go on the picture.
  Group* g = GameManager::GetGroup(p.groupIndex);
  const Hint next = !g || g->IsCompleted() ? Hint::BIN : Hint::PICTURE;
  if (Done(next)) return Hint::NONE;
  if (next == Hint::BIN && !bin) return Hint::NONE;
  if (next == Hint::PICTURE && !picturePoint) return Hint::NONE;
  return next;
}

void Tutorial::Show(Hint hint, Box* box) {
  if (glowing_.get() != box) {
    // Hand the box back as its binding painted it.
    if (glowing_) {
      if (glowing_->skin) {
        glowing_->skin->material.color = glowing_->GetColor();
        glowing_->skin->transform().SetLocalScale(glowScale_);
      }
    }
    glowing_ = box;
    if (box && box->skin) glowScale_ = box->skin->transform().localScale();
  }
  if (hint == shown_) return;
  shown_ = hint;
  clock_ = 0;  // each hint starts its stroke at the character
  UIManager* ui = GameManager::UI();
  if (!ui) return;
  const bool on = hint != Hint::NONE;
  if (on) ui->SetTutorialTxt(HintText(hint));
  ui->EnableTutorialTxt(on);
  ui->EnableHandCursor(on);
}

void Tutorial::Point(const Player& p, Vector3 target) {
  UIManager* ui = GameManager::UI();
  Camera* cam = Camera::main();
  if (!ui || !ui->handIcon || !cam) return;
  const Vector3 from = cam->WorldToScreenPoint(p.transform().position() + Vector3{0, kCharacterHeight, 0});
  const Vector3 to = cam->WorldToScreenPoint(target + Vector3{0, kTargetHeight, 0});
  const bool visible = from.z > 0 && to.z > 0;
  ui->EnableHandCursor(visible);
  if (!visible) return;
  // Under the screen-space canvas a world position is a position in screen pixels.
  if (ui->handStart) ui->handStart->SetPosition({from.x, from.y, 0});
  if (ui->handEnd) ui->handEnd->SetPosition({to.x, to.y, 0});
  const Vector3 a = ui->handStart ? ui->HandStartPosition() : Vector3{from.x, from.y, 0};
  const Vector3 b = ui->handEnd ? ui->HandEndPosition() : Vector3{to.x, to.y, 0};
  const float phase = strokeTime > 0 ? std::fmod(clock_, strokeTime) / strokeTime : 1.0f;
  const float t = Evaluate(Ease::InOutSine, phase / kMoving);
  ui->handIcon->transform().SetPosition(Vector3::Lerp(a, b, t));
}

void Tutorial::Glow() {
  if (!glowing_ || !glowing_->skin) return;
  const float phase = glowTime > 0 ? std::fmod(clock_, glowTime) / glowTime : 0.0f;
  const float pulse = 0.5f - 0.5f * std::cos(2 * Mathf::PI * phase);  // 0 at rest, 1 at the top
  glowing_->skin->material.color = Color::Lerp(glowing_->GetColor(), glowColor, kGlowMix * pulse);
  glowing_->skin->transform().SetLocalScale(glowScale_ * (1 + kGlowGrow * pulse));
}

void Tutorial::Finish() {
  Show(Hint::NONE, nullptr);
  active_ = false;
  PlayerData& data = GameManager::PlayerData();
  if (!data.tutorial) return;
  data.SetTutorial(false);
  GameManager::Save();
}

void Tutorial::LateUpdate() {
  if (!active_) return;
  Player* p = GameManager::Player();
  Level* level = GameManager::Level();
  if (!p || !level) return;
  Watch(*p);
  if (level->IsCompleted() || (Done(Hint::BOX) && Done(Hint::PICTURE) && Done(Hint::BIN))) {
    Finish();
    return;
  }
  Box* box = nullptr;
  const Hint hint = Choose(*p, box);
  Show(hint, box);
  if (hint == Hint::NONE) return;
  clock_ += Time::unscaledDeltaTime();
  Glow();
  Vector3 target = hint == Hint::BOX ? box->transform().position()
                   : hint == Hint::PICTURE ? picturePoint->position()
                                           : bin->position();
  Point(*p, target);
}

void Tutorial::OnDisable() { Show(Hint::NONE, nullptr); }

}  // namespace bq
