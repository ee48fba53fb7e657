#include "app/bot.h"

#include <cmath>

#include "stage/layout.h"
#include "stage/stage.h"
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

// The bot's waits, in its ticks: one a simulation frame of 1/60 s.
constexpr int Seconds(int s) { return s * 60; }
// After letting go in a zone, the frames its routine has to start in.
constexpr int kLetGoSettle = 3;
// A walk that has not arrived by then is given up (something stands in the way).
constexpr int kGiveUpWalking = Seconds(20);
// The level-complete screen shows at least this long, and longer while coins are counted,
// up to the most.
constexpr int kCompleteShownAtLeast = Seconds(4);
constexpr int kCompleteShownAtMost = Seconds(12);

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
  Enter(State::Starting);
  goal_ = Goal::None;
  target_.reset();
  pressed_ = false;
  letGoFrames_ = 0;
}

void Bot::Enter(State s) {
  state_ = s;
  stateFrames_ = 0;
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
    if (state_ == State::Starting) {
      Vector2 at{float(Screen::width()) * 0.5f, float(Screen::height()) * 0.5f};
      in.Press(at);
      in.Release(at);
      Enter(State::MenuTapped);
    }
    return;
  }

  // Level complete: let the coins be counted, then press "next" once.
  if (Shown(UIScreen::LEVEL_COMPLETE_PANEL)) {
    if (pressed_) Stop();
    if (state_ != State::CountingCoins && state_ != State::ReadyForNext && state_ != State::NextTapped)
      Enter(State::CountingCoins);
    if (state_ == State::NextTapped) return;
    Player* p = GameManager::Player();
    bool coinsLeft = p && (!p->coins.empty() || p->coinCollectionCor.running());
    // Frames on the screen, whichever of the two counting states.
    const int shown = ++stateFrames_ + (state_ == State::ReadyForNext ? readyAt_ : 0);
    if ((coinsLeft || shown < kCompleteShownAtLeast) && shown < kCompleteShownAtMost) return;
    if (state_ == State::CountingCoins) {
      readyAt_ = shown;
      Enter(State::ReadyForNext);
      return;  // one frame in which readyForNext() holds, before the tap
    }
    if (holdOnComplete_) return;
    UIManager* ui = GameManager::UI();
    BaseScreen* panel = ui ? ui->FindByScreen(UIScreen::LEVEL_COMPLETE_PANEL) : nullptr;
    Transform* next = panel ? panel->transform().Find("NextButton") : nullptr;
    Vector2 at = next ? ScreenCentreOf(*next) : Vector2{float(Screen::width()) * 0.5f, float(Screen::height()) * 0.2f};
    in.Press(at);
    in.Release(at);
    Enter(State::NextTapped);
    return;
  }
  if (!Shown(UIScreen::GAME_PLAY_PANEL)) return;
  if (state_ == State::Starting || state_ == State::MenuTapped) Enter(State::Choosing);
  Play();
}

// The play screen: walk to a zone, let go, wait for what the zone does, choose again.
void Bot::Play() {
  Player* p = GameManager::Player();
  if (!p) return;
  // While a routine of the character runs (or balls are still landing), wait.
  bool busy = p->collectCor.running() || p->dropCor.running() || p->drainCor.running() ||
              static_cast<int>(p->collectedBalls.size()) != p->beedsHolding;
  switch (state_) {
    case State::Walking:
      if (AtTarget()) {
        Stop();
        Enter(State::LetGo);
        letGoFrames_ = kLetGoSettle;
        expectRoutine_ = goal_ != Goal::None;
      } else {
        Walk(*target_);
        if (++stateFrames_ > kGiveUpWalking) {  // could not get there: start over
          Stop();
          goal_ = Goal::None;
          Enter(State::Choosing);
        }
      }
      return;
    case State::LetGo:
      if (busy || letGoFrames_ > 0) {
        if (letGoFrames_ > 0) --letGoFrames_;
        if (busy) expectRoutine_ = false;
        return;
      }
      if (expectRoutine_) {
        // The stop started nothing (the zone did not take): step out into the
        // open lane between the boxes and the picture, then choose again.
        expectRoutine_ = false;
        goal_ = Goal::None;
        Walk(Lane());
        Enter(State::Walking);
        return;
      }
      Enter(State::Choosing);
      [[fallthrough]];
    case State::Choosing:
      if (!busy) Choose();
      return;
    default:
      return;
  }
}

void Bot::Choose() {
  Level* level = GameManager::Level();
  if (level && level->IsCompleted()) return;  // the end sequence is on its way
  Player* p = GameManager::Player();
  if (p->beedsHolding > 0) {
    Group* g = GameManager::GetGroup(p->groupIndex);
    if (g && !g->IsCompleted()) {
      goal_ = Goal::Deliver;
      Walk(DeliveryPoint());
    } else {
      goal_ = Goal::Recycle;
      Walk(BinCentre());
    }
  } else if (Box* box = GameManager::NextBoxToPick()) {
    goal_ = Goal::Collect;
    Walk(box->transform().position());
  } else {
    // Nothing to collect from: every open box is locked, so recycle.
    goal_ = Goal::Recycle;
    Walk(BinCentre());
  }
  Enter(State::Walking);
}

}  // namespace bq
