/*
 * Runs the character's loop of picking up balls at a supply box, throwing them onto the picture
 * and emptying leftovers into a bin. Trigger events record the mode and zone, and a walk stop then
 * starts the matching coroutine; walking off cancels collecting but lets a drop or drain run on.
 * The load is tracked twice: beedsHolding rises as a ball jumps towards the stack, while
 * collectedBalls gains it on landing. Coins run apart from this, in a queue that Update empties
 * through DisposeCoins. Objects can vanish during a wait or tween, so the callbacks test their Ref
 * before using it.
 */
#include "player/player.h"

#include <algorithm>
#include <cmath>

#include "game/game_manager.h"
#include "game/game_sound.h"
#include "game/settings.h"
#include "motion/infinity_control.h"
#include "motion/racer_camera.h"
#include "picture/beed.h"
#include "picture/box.h"
#include "picture/group.h"
#include "picture/level.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/number_text.h"
#include "platform/physics.h"
#include "platform/tween.h"
#include "player/ball.h"
#include "player/ball_pool_object.h"
#include "ui/ui_manager.h"

namespace bq {

// Has to run before the first Collect, since size stays 0 until then and the balls would all be
// stacked at one height. The listeners hold a Ref, so a walk event raised after the player is
// destroyed does nothing.
void Player::Init() {
  rb = GetComponent<Rigidbody>();
  if (auto* ic = GetComponent<InfinityControl>()) {
    Ref<Player> self = this;
    ic->onWalkStarted.AddListener([self] {
      if (self) self->OnWalkStarted();
    });
    ic->onWalkStopped.AddListener([self] {
      if (self) self->OnWalkStopped();
    });
  }
  // Height of one stack slot: 0.2628752 * 1.1 is about 0.289, so slot 3 sits about 0.867 above the
  // holder. It is computed once, so a later change to beedScaleFactor does not move the slots.
  size = beedScaleFactor.z * 1.1f;
}

// ---------------------------------------------------------------------------
// Zones and walk events

void Player::OnTriggerEnter(Collider& other) {
  GameObject& zone = other.gameObject();
  const bool carry = collectionMode == CollectionMode::CARRY;
  if (zone.CompareTag("RingBox")) {
    Box* box = zone.GetComponent<Box>();
    // While already collecting, a second supply box is ignored, so ringBox and groupIndex keep
    // pointing at the first one until its exit resets the mode.
    if ((box && box->locked()) || playerMode == PlayerMode::COLLECT) return;
    playerMode = PlayerMode::COLLECT;
    if (carry) {
      ringBox = &zone.transform();
      // Drop later uses this id to find the group that receives the balls, so it must outlast the
      // visit to the box.
      groupIndex = box ? box->id() : 0;
      if (box) box->Scale(1.2f);
    }
  } else if (zone.CompareTag("RecycleBin")) {
    if (playerMode == PlayerMode::DRAIN) return;
    playerMode = PlayerMode::DRAIN;
    if (carry) {
      ringBox = &zone.transform();
      if (Box* box = zone.GetComponent<Box>()) box->Scale(1.2f);
    }
  } else if (zone.CompareTag("RingDrop")) {
    if (playerMode != PlayerMode::DROP) {
      playerMode = PlayerMode::DROP;
      ringBox = &zone.transform();
    }
  }
}

// The exit does not clear ringBox, so a drop or drain still running after the character leaves can
// go on reading its zone.
void Player::OnTriggerExit(Collider& other) {
  GameObject& zone = other.gameObject();
  if (zone.CompareTag("RingBox")) {
    if (ringBox)
      if (Box* box = ringBox->gameObject().GetComponent<Box>()) box->Scale(1);
    playerMode = PlayerMode::NONE;
  } else if (zone.CompareTag("RecycleBin")) {
    if (ringBox) {
      if (Box* box = ringBox->gameObject().GetComponent<Box>()) box->Scale(1);
      Log::Debug("recycle exit");
    }
  } else if (zone.CompareTag("RingDrop")) {
    playerMode = PlayerMode::NONE;
  }
}

void Player::OnWalkStarted() {
  if (rb) rb->SetIsKinematic(false);
  // Ending the routine also turns away balls that were fetched but have not jumped yet: when their
  // delay runs out, CollectBeed finds collectCor stopped and returns them to the pool.
  if (playerMode == PlayerMode::COLLECT && collectCor.running()) {
    StopRoutine(collectCor);
    collectCor.reset();
  }
  if (animator) animator->SetFloat("Blend", 1);
}

void Player::OnWalkStopped() {
  if (animator) animator->SetFloat("Blend", 0);
  // Must come before Collect is started, because CollectBeed rejects balls while the body is not
  // kinematic.
  if (rb) rb->SetIsKinematic(true);
  if (collectionMode != CollectionMode::CARRY || !ringBox) return;
  switch (playerMode) {
    case PlayerMode::DRAIN: {
      if (drainCor.running()) return;  // one drain at a time
      // The mode stays DRAIN after the character leaves the bin, so the mode alone does not prove
      // it stands there; a bin collider must be found within 0.5 of its position.
      for (Collider* c : Physics::OverlapSphere(transform().position(), 0.5f)) {
        if (c && c->gameObject().CompareTag("RecycleBin")) {
          drainCor = StartRoutine(Drain());
          return;
        }
      }
      return;
    }
    case PlayerMode::DROP:
      // One drop at a time, so the level can only end once.
      if (!dropCor.running()) dropCor = StartRoutine(Drop());
      return;
    case PlayerMode::COLLECT:
      // With a full stack nothing starts, and the locks on the other boxes stay as they are.
      if (beedsHolding < capacity) {
        Box* box = ringBox->gameObject().GetComponent<Box>();
        GameManager::LockAllBoxesButThis(box ? box->id() : 0);
        collectCor = StartRoutine(Collect());
      }
      return;
    case PlayerMode::NONE:
      return;
  }
}

// ---------------------------------------------------------------------------
// Per frame

void Player::Update() {
  Vector3 p = transform().position();
  if (maxIndicator) maxIndicator->SetPosition({p.x - 3, maxIndicatorY, p.z});
  if (coinTarget) coinTarget->SetPosition(p - transform().forward() * 2 + Vector3{0, 1, 0});
  MarkStack();
  coinTimeElapsed += Time::deltaTime();
  // ThrowCoin sets the timer back to 0, so disposal waits until more than a second has passed
  // without a new coin.
  if (std::fmod(coinTimeElapsed, 60.0f) > 1 && !coinCollectionCor.running()) {
    coinCollectionCor = StartRoutine(DisposeCoins());
    coinTimeElapsed = 0;
  }
}

// Compares the current top ball with the one marked last and touches labels only when they differ.
// With shapes switched off or an empty stack, top is null, which hides the old label and marks
// none.
void Player::MarkStack() {
  Ball* top = nullptr;
  if (GameSettings::Current().shapes && !collectedBalls.empty() && collectedBalls.back())
    top = collectedBalls.back()->GetComponent<Ball>();
  if (top == markedBall_.get()) return;
  if (markedBall_) markedBall_->ShowShape(markedBall_->shapeGroup, false);
  if (top) top->ShowShape(top->shapeGroup, true);
  markedBall_ = top;
}

// ---------------------------------------------------------------------------
// Shared steps

Routine Player::Move(Vector3 startPosition, Vector3 targetPosition, float duration) {
  // With zero steps this is the final position and no frame is waited. Otherwise the first loop
  // pass overwrites it within the same frame.
  transform().SetPosition(targetPosition);
  RacerCamera* cam = GameManager::RacerCamera();
  if (cam) {
    Tweens::Kill(cam->transform());
    cam->follow = false;
  }
  // Counted in whole steps: a float clock summing 0.02 overshoots (0.1 s would take six steps).
  const double step = engine().settings.fixedDeltaTime;
  // Rounds up to whole steps: 0.05 s at 0.02 s per step is 2.5, so three steps with t = 0.4, 0.8
  // and 1 (clamped from 1.2). The 1e-6 keeps a quotient just above 5 from becoming six steps.
  const int steps =
      duration > 0 && step > 0 ? std::max(1, static_cast<int>(std::ceil(duration / step - 1e-6))) : 0;
  for (int i = 1; i <= steps; ++i) {
    float t = Mathf::Clamp01(static_cast<float>(i * step / duration));
    transform().SetPosition(startPosition + (targetPosition - startPosition) * t);
    co_await NextFrame();
  }
  // Fetched again because the earlier raw pointer may not have survived the frames waited above.
  cam = GameManager::RacerCamera();
  if (cam) {
    Ref<RacerCamera> c = cam;
    Tweens::Move(cam->transform(), transform().position(), 0.5f).OnComplete([c] {
      if (c) c->follow = true;
    });
  }
}

void Player::Face(Vector3 up) {
  if (!ringBox) return;
  Vector3 d = (ringBox->position() - transform().position()).normalized();
  // Dropping the height leaves a level direction, so the character turns towards the zone without
  // tilting up or down.
  d.y = 0;
  transform().SetRotation(Quaternion::LookRotation(d, up));
}

// ---------------------------------------------------------------------------
// Collecting

Routine Player::Collect() {
  if (!ringBox) co_return;
  Ref<Box> box = ringBox->gameObject().GetComponent<Box>();
  if (!box) co_return;
  if (Level* level = GameManager::Level()) level->Highlight(true, box->id());
  Vector3 spot = box->FindNearSpot(transform().position());
  co_await Move(transform().position(), {spot.x, 0, spot.z}, 0);
  Face(Vector3::up());
  co_await WaitForSeconds(0.1);
  // Slots are numbered from this snapshot because CollectBeed raises beedsHolding as balls take
  // off. With 3 held and a capacity of 10, k runs from 0 to 6 and fills slots 3 to 9, with delays
  // from 0 to 0.6 s.
  const int h0 = beedsHolding;
  float delay = 0;
  for (int k = 0; h0 + k < capacity && box && ringBox; ++k) {
    GameObject* ballObject = box->FetchBeed();
    if (!ballObject) break;  // the pool is empty: stop fetching
    Ball* ball = ballObject->GetComponent<Ball>();
    if (!ball) break;
    if (ball->collectListener >= 0) ball->onBallCollectEvent.RemoveListener(ball->collectListener);
    // The ball outlives this player (the pool is kept across loads).
    Ref<Player> self = this;
    ball->collectListener = ball->onBallCollectEvent.AddListener(
        [self](Ball& b, Transform& parent, Vector3 target, Ball::CollectCallback cb) {
          if (self) self->CollectBeed(b, parent, target, cb);
          else if (BallPoolObject* pool = GameManager::BallPoolObject()) pool->Return(b.gameObject());
        });
    Vector3 at = ringBox->childCount() > 0 ? ringBox->GetChild(0).position() : ringBox->position();
    ballObject->transform().SetPosition(at + Vector3{0, 0.5f, 0});
    ballObject->SetActive(true);
    if (holder)
      ball->Collect(delay, {0, size * static_cast<float>(h0 + k), 0}, *holder, [self](Ball& b) {
        if (self) self->OnCollected(b);
      });
    delay += 0.1f;
  }
  // Keeps the routine running while the fetched balls take off 0.1 s apart, since CollectBeed
  // accepts a ball only as long as collectCor runs. Seven balls mean a wait of 0.7 s.
  co_await WaitForSeconds(delay);
  maxIndicatorY = 0.7f * static_cast<float>(beedsHolding);
  if (maxIndicator) maxIndicator->gameObject().SetActive(true);
  co_await WaitForSeconds(1.5);
  if (maxIndicator) maxIndicator->gameObject().SetActive(false);
}

void Player::CollectBeed(Ball& ball, Transform& parent, Vector3 target, const std::function<void(Ball&)>& callback) {
  // A ball whose delay ends after the character has moved on goes back to the pool uncounted, so
  // beedsHolding needs no correction.
  if ((rb && !rb->isKinematic()) || !collectCor.running()) {
    if (BallPoolObject* pool = GameManager::BallPoolObject()) pool->Return(ball.gameObject());
    return;
  }
  Transform& t = ball.transform();
  // The parent is set first because the scale, rotation and jump target that follow are all local
  // to it.
  t.SetParent(&parent, true);
  t.SetLocalScale(beedScaleFactor);
  t.SetLocalRotation(Quaternion::identity());
  Tweens::LocalRotate(t, beedRotation, 0.5f, RotateMode::FullTurn);
  Ref<Ball> b = &ball;
  Tweens::LocalJump(t, target, 3, 1, 0.5f).SetEase(Ease::OutSine).OnComplete([b, callback] {
    if (b && callback) callback(*b);
  });
  // Counted at take-off, half a second before OnCollected pushes the ball, so the count can run
  // ahead of collectedBalls.
  beedsHolding += 1;
  GameSound::PickUp(beedsHolding);
}

void Player::OnCollected(Ball& ball) { collectedBalls.emplace_back(&ball.gameObject()); }

// ---------------------------------------------------------------------------
// Delivering

Routine Player::Drop() {
  if (!ringBox) co_return;
  Vector3 p = ringBox->childCount() > 0 ? ringBox->GetChild(0).position() : ringBox->position();
  co_await Move(transform().position(), {p.x, 0, p.z}, 0.05f);
  Face(transform().up());
  co_await WaitForSeconds(0.1);
  Ref<Box> box = GameManager::FindBox(groupIndex);
  Ref<Group> group = GameManager::GetGroup(groupIndex);
  if (maxIndicator) maxIndicator->gameObject().SetActive(false);
  bool completed = false;
  bool threw = false;
  for (;;) {
    Beed* bead = nullptr;
    // beedsRevealed doubles as the id of the next bead, so it must rise by one per throw; a null
    // result means the group has none left to fill.
    if (!collectedBalls.empty() && group) bead = group->findBeedById(group->beedsRevealed);
    if (!collectedBalls.empty() && bead) {
      Ref<GameObject> top = collectedBalls.back();
      collectedBalls.pop_back();
      if (top)
        if (Ball* ball = top->GetComponent<Ball>()) ball->Throw(*bead);
      if (!threw) {
        ++trips;
        threw = true;
      }
      group->beedsRevealed += 1;
      Level* level = GameManager::Level();
      if (level) {
        level->UpdatePastedBeeds();
        float fraction = level->beedsPasted() / level->totalBeeds();
        if (progressImg) progressImg->SetFillAmount(fraction);
        if (progressTxt) progressTxt->text = FormatText("{0}%", FormatNumber(fraction * 100.0f, "00"));
      }
      beedsHolding -= 1;
      co_await WaitForSeconds(dropDelay);
      continue;
    }
    if (!group) co_return;
    if (box) box->UpdateProgress(group->beedsRevealed);
    Level* level = GameManager::Level();
    completed = level && level->IsCompleted();
    co_await WaitForSeconds(1);
    break;
  }
  // Supply boxes stay locked while balls are still held, so a leftover load has to be dropped or
  // drained before another colour can be collected.
  if (beedsHolding <= 0) {
    GameManager::UnLockBoxes();
    if (Level* level = GameManager::Level()) level->Highlight(false, -1);
  }
  if (completed) {
    if (auto* ic = GetComponent<InfinityControl>()) {
      ic->StopControl();
      ic->EnableJoystick(false);
    }
    if (RacerCamera* cam = GameManager::RacerCamera()) {
      // Move's camera tween sets follow back to true when it completes after 0.5 s. The 1 s wait
      // above lets that happen first, so a much shorter wait could undo this line.
      cam->follow = false;
      cam->SwitchCamera(RacerCamera::CameraType::END, true, 0.5f, nullptr);
    }
    GameManager::GameOver(true);
  }
}

// ---------------------------------------------------------------------------
// Recycling

Routine Player::Drain() {
  if (!ringBox) co_return;
  if (maxIndicator) maxIndicator->gameObject().SetActive(false);
  Ref<Box> bin = ringBox->gameObject().GetComponent<Box>();
  Vector3 spot = bin ? bin->FindNearSpot(transform().position()) : ringBox->position();
  co_await Move(transform().position(), {spot.x, 0, spot.z}, 0.05f);
  Face(Vector3::up());
  for (;;) {
    if (!collectedBalls.empty()) {
      Ref<GameObject> b = collectedBalls.back();
      collectedBalls.pop_back();
      // The count falls as the ball leaves, not when it lands, so the boxes can be unlocked while
      // the last 0.3 s jump is still in the air.
      beedsHolding -= 1;
      if (b && ringBox) {
        Vector3 to = (ringBox->childCount() > 0 ? ringBox->GetChild(0).position() : ringBox->position()) +
                     Vector3{0, 0.5f, 0};
        Tweens::Jump(b->transform(), to, 15, 1, 0.3f).OnComplete([b] {
          if (b)
            if (BallPoolObject* pool = GameManager::BallPoolObject()) pool->Return(*b);
        });
      }
      co_await WaitForSeconds(0.05);
      continue;
    }
    if (beedsHolding <= 0) {
      GameManager::UnLockBoxes();
      if (Level* level = GameManager::Level()) level->Highlight(false, -1);
    }
    co_return;
  }
}

// ---------------------------------------------------------------------------
// Coins

void Player::ThrowCoin(Transform& coin) {
  coinTimeElapsed = 0;
  if (!coinTarget) return;
  coin.SetParent(coinTarget.get(), true);
  // Read after SetParent, so it includes this coin: the first one lands at height 0.5, the second
  // at 1.
  int n = coinTarget->childCount();
  Tweens::LocalRotate(coin, {90, 0, 0}, 0.5f, RotateMode::FullTurn);
  Tweens::LocalJump(coin, {0, 0.5f * static_cast<float>(n), 0}, 10, 1, 0.5f);
  coins.emplace_back(&coin);
}

// Sends the queued coins to the camera one by one, 0.05 s apart, and credits each after that wait
// rather than when its 1 s flight ends. Three coins leave at 0, 0.05 and 0.1 s and are credited at
// 0.05, 0.1 and 0.15 s. The save comes once, when the queue is empty.
Routine Player::DisposeCoins() {
  bool afterWait = false;
  for (;;) {
    if (afterWait) {
      GameManager::PlayerData().coins += 1;
      if (GameState::Current().coinsInFlight > 0) --GameState::Current().coinsInFlight;
      GameSound::Coin();
      if (UIManager* ui = GameManager::UI()) ui->RefreshCoins(GameManager::PlayerData().coins);
    }
    while (!coins.empty() && !coins.front()) coins.pop_front();
    if (coins.empty()) {
      if (coinCollectionCor.started()) {  // started from Update, not ended in its first step
        StopRoutine(coinCollectionCor);
        coinCollectionCor.reset();
        GameManager::Save();
      }
      co_return;
    }
    Ref<Transform> c = coins.front();
    coins.pop_front();
    // The coin may still be in its ThrowCoin jump, whose target is local to the old parent and
    // would compete with the new move.
    Tweens::Kill(*c);
    Camera* cam = Camera::main();
    if (cam) c->SetParent(&cam->transform(), true);
    // This local position is applied under the camera, so it matches the target's place only if
    // coinCamTarget is a child of the camera too.
    Vector3 to = coinCamTarget ? coinCamTarget->localPosition() : Vector3{};
    Tweens::LocalMove(*c, to, 1).OnComplete([c] {
      if (c) Destroy(&c->gameObject());
    });
    Tweens::LocalRotate(*c, {720, 720, 0}, 0.9f, RotateMode::FullTurn);
    // Closes the gap below by moving the waiting coins to heights 0, 0.5, 1 and so on. A destroyed
    // coin still uses up its index.
    int i = 0;
    for (auto& waiting : coins) {
      if (waiting) Tweens::LocalMove(*waiting, {0, 0.5f * static_cast<float>(i), 0}, 0.1f);
      ++i;
    }
    co_await WaitForSeconds(0.05);
    afterWait = true;
  }
}

// Flies the tagged coins to the camera and destroys them on arrival; the coin total is not changed
// here.
void Player::CollectCoin(const std::vector<Collider*>& coinColliders) {
  Camera* cam = Camera::main();
  for (Collider* col : coinColliders) {
    if (!col || !col->gameObject().CompareTag("Coin")) continue;
    GameObject& coin = col->gameObject();
    // Without its collider the coin cannot be found by a later physics query and collected twice
    // during its flight.
    Destroy(col);
    if (cam) coin.transform().SetParent(&cam->transform(), true);
    // Stops gravity and collisions from pulling the coin off the path the tween sets.
    if (auto* body = coin.GetComponent<Rigidbody>()) body->SetIsKinematic(true);
    Vector3 to = coinCamTarget ? coinCamTarget->localPosition() : Vector3{};
    Ref<GameObject> c = &coin;
    Tweens::LocalJump(coin.transform(), to, 8, 1, 1).SetEase(Ease::Flash).OnComplete([c] {
      if (c) Destroy(c.get());
    });
  }
}

}  // namespace bq
