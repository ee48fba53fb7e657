#include "app/bot.h"

#include <cmath>

#include "content/layout.h"
#include "content/stage.h"
#include "game/game_manager.h"
#include "picture/box.h"
#include "picture/group.h"
#include "picture/level.h"
#include "platform/input.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "player/player.h"
#include "ui/base_screen.h"
#include "ui/ui_manager.h"

namespace bq {

namespace {
// Where the scene put things: the boxes and the bin stand beside the picture on a wide screen.
Vector3 Lane() {
  const Stage* s = Stage::Find();
  return s ? s->LanePoint() : Layout::kLane;
}
Vector3 DeliveryPoint() {
  const Stage* s = Stage::Find();
  if (s && s->pictureZone && s->pictureZone->childCount() > 0) return s->pictureZone->GetChild(0).position();
  return Layout::kDeliveryPoint;
}
Vector3 BinCentre() {
  const Stage* s = Stage::Find();
  return s && s->bin ? s->bin->position() : Layout::kBinCentre;
}
}  // namespace

namespace {
// How far from a zone's point the character must be before the bot lets go.
constexpr float kArrive = 0.35f;
// A drag this long deflects the stick fully whatever its radius.
constexpr float kDrag = 400;

bool Shown(UIScreen s) {
  UIManager* ui = GameManager::UI();
  BaseScreen* panel = ui ? ui->FindByScreen(s) : nullptr;
  return panel && panel->gameObject().activeInHierarchy();
}

Vector2 ScreenCentreOf(Transform& t) {
  Vector3 p = t.position();  // screen-space UI: world position is in pixels
  return {p.x, p.y};
}

// The bot's input, to its pointer or else the engine's.
struct Out {
  BotPointer* pointer;
  void Press(Vector2 p) const { pointer ? pointer->Press(p) : InputSystem::Get().Press(p); }
  void Release(Vector2 p) const { pointer ? pointer->Release(p) : InputSystem::Get().Release(p); }
  void MoveTo(Vector2 p) const { pointer ? pointer->MoveTo(p) : InputSystem::Get().MoveTo(p); }
};
}  // namespace

void Bot::Reset() {
  goal_ = Goal::None;
  target_.reset();
  pressed_ = false;
  waitFrames_ = 0;
  completeFrames_ = 0;
  idleFrames_ = 0;
  readyForNext_ = false;
  tappedMenu_ = false;
}

void Bot::Walk(Vector3 target) {
  target_ = target;
  Out in{pointer_};
  if (!pressed_) {
    pressAt_ = {float(Screen::width()) * 0.5f, float(Screen::height()) * 0.25f};
    in.Press(pressAt_);
    pressed_ = true;
    return;
  }
  Player* p = GameManager::Player();
  if (!p) return;
  Vector3 d = target - p->transform().position();
  d.y = 0;
  Vector3 n = d.normalized();
  in.MoveTo(pressAt_ + Vector2{n.x, n.z} * kDrag);
}

void Bot::Stop() {
  if (pressed_) Out{pointer_}.Release(pressAt_);
  pressed_ = false;
  target_.reset();
}

bool Bot::AtTarget() const {
  Player* p = GameManager::Player();
  if (!p || !target_) return false;
  Vector3 d = *target_ - p->transform().position();
  d.y = 0;
  return d.magnitude() < kArrive;
}

void Bot::Tick() {
  GameManager* gm = GameManager::Instance().get();
  if (!gm || !GameManager::Level()) return;
  if (lastLevelSeen_ != GameManager::PlayerData().level && GameManager::status() == GameManager::Status::NOT_STARTED) {
    lastLevelSeen_ = GameManager::PlayerData().level;
    Reset();
  }
  Out in{pointer_};

  // The menu waits for a tap.
  if (Shown(UIScreen::MENU_PANEL)) {
    if (!tappedMenu_) {
      Vector2 at{float(Screen::width()) * 0.5f, float(Screen::height()) * 0.5f};
      in.Press(at);
      in.Release(at);
      tappedMenu_ = true;
    }
    return;
  }

  // Level complete: let the coins be counted, then press "next".
  if (Shown(UIScreen::LEVEL_COMPLETE_PANEL)) {
    if (pressed_) Stop();
    Player* p = GameManager::Player();
    bool coinsLeft = p && (!p->coins.empty() || p->coinCollectionCor.running());
    ++completeFrames_;
    if ((coinsLeft || completeFrames_ < 60 * 4) && completeFrames_ < 60 * 12) return;
    if (!readyForNext_) {
      readyForNext_ = true;
      return;  // one frame in which readyForNext() holds, before the tap
    }
    if (holdOnComplete_) return;
    UIManager* ui = GameManager::UI();
    BaseScreen* panel = ui ? ui->FindByScreen(UIScreen::LEVEL_COMPLETE_PANEL) : nullptr;
    Transform* next = panel ? panel->transform().Find("NextButton") : nullptr;
    Vector2 at = next ? ScreenCentreOf(*next) : Vector2{float(Screen::width()) * 0.5f, float(Screen::height()) * 0.2f};
    in.Press(at);
    in.Release(at);
    readyForNext_ = false;
    completeFrames_ = -100000;  // one tap; the reload resets the bot
    return;
  }
  if (!Shown(UIScreen::GAME_PLAY_PANEL)) return;

  Player* p = GameManager::Player();
  if (!p) return;
  // While a routine of the character runs (or balls are still landing), wait.
  bool busy = p->collectCor.running() || p->dropCor.running() || p->drainCor.running() ||
              static_cast<int>(p->collectedBalls.size()) != p->beedsHolding;
  if (target_) {
    if (AtTarget()) {
      Stop();
      waitFrames_ = 3;
      expectRoutine_ = goal_ != Goal::None;
    } else {
      Walk(*target_);
      if (++idleFrames_ > 60 * 20) {  // could not get there: start over
        Stop();
        idleFrames_ = 0;
        goal_ = Goal::None;
      }
    }
    return;
  }
  if (busy || waitFrames_ > 0) {
    if (waitFrames_ > 0) --waitFrames_;
    if (busy) expectRoutine_ = false;
    return;
  }
  idleFrames_ = 0;
  if (expectRoutine_) {
    // The stop started nothing (the zone did not take): step out into the
    // open lane between the boxes and the picture, then choose again.
    expectRoutine_ = false;
    goal_ = Goal::None;
    Walk(Lane());
    return;
  }
  Level* level = GameManager::Level();
  if (level && level->IsCompleted()) return;  // the end sequence is on its way

  if (p->beedsHolding > 0) {
    Group* g = GameManager::GetGroup(p->groupIndex);
    if (g && !g->IsCompleted()) {
      goal_ = Goal::Deliver;
      Walk(DeliveryPoint());
    } else {
      goal_ = Goal::Recycle;
      Walk(BinCentre());
    }
    return;
  }
  if (Box* box = GameManager::NextBoxToPick()) {
    goal_ = Goal::Collect;
    Walk(box->transform().position());
    return;
  }
  // Nothing to collect from: every open box is locked, so recycle.
  goal_ = Goal::Recycle;
  Walk(BinCentre());
}

}  // namespace bq
