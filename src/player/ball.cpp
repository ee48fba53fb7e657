/*
 * Runs the moves of a ball: a delayed collect, a jump onto a bead, a plain jump, and the shape
 * label. Collect only waits and raises an event; attaching and moving the ball is left to the
 * listener. The landing step of a throw holds Refs, since the ball or the bead can be gone by
 * then.
 */
#include "player/ball.h"

#include "game/game_manager.h"
#include "game/game_sound.h"
#include "picture/beed.h"
#include "picture/group_shape.h"
#include "picture/level.h"
#include "platform/physics.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "player/ball_pool_object.h"

namespace bq {

void Ball::Start() {
  rb = GetComponent<Rigidbody>();
  if (!ballTemplate) return;
  for (int i = 0; i < splitQuantity; ++i) {
    GameObject& split = Instantiate(*ballTemplate);
    split.SetActive(false);
    splitBalls.emplace_back(&split);
  }
}

void Ball::Collect(float d, Vector3 target, Transform& parent, CollectCallback callback) {
  delay = d;
  StartRoutine(Process(d, target, &parent, std::move(callback)));
}

Routine Ball::Process(float d, Vector3 target, Ref<Transform> parent, CollectCallback callback) {
  co_await WaitForSeconds(d);
  // If the parent is destroyed during the wait, no event is raised and the callback is not passed
  // on.
  if (parent) onBallCollectEvent.Invoke(*this, *parent, target, callback);
}

void Ball::Throw(Beed& beed) {
  ejected = true;
  // A tween still moving the ball, such as its jump onto the stack, would compete with the throw
  // for its position.
  Tweens::Kill(transform());
  transform().SetParent(nullptr, true);
  Ref<Beed> target = &beed;
  Ref<GameObject> self = &gameObject();
  GameSound::Throw();
  Tweens::Jump(transform(), beed.transform().position(), 15, 1, 0.5f)
      .SetEase(Ease::OutSine)
      .OnComplete([target, self] {
        // Bead and ball are checked separately, so the ball still goes back to the pool when the
        // bead no longer exists.
        if (target) {
          target->ActivateNumber(false);
          if (Level* level = GameManager::Level()) level->RecordReveal(*target);
          target->ActivateCoin(true);
          target->gameObject().SetActive(true);
          GameSound::Landed(*target);
        }
        if (self)
          if (BallPoolObject* pool = GameManager::BallPoolObject()) pool->Return(*self);
      });
}

void Ball::Put(Vector3 target) {
  ejected = true;
  Tweens::Jump(transform(), target, 8, 1, 0.3f);
}

void Ball::ShowShape(int groupId, bool on) {
  shapeGroup = groupId;
  // A group with an empty glyph counts as hidden, so a label that already exists is switched off.
  on = on && !GroupShape::Glyph(groupId).empty();
  if (on && !shapeLabel && shapeTemplate) shapeLabel = &Instantiate(*shapeTemplate, &transform());
  if (!shapeLabel) return;
  if (auto* t = shapeLabel->GetComponentInChildren<Text>(true)) t->text = std::string(GroupShape::Glyph(groupId));
  shapeLabel->SetActive(on);
}

}  // namespace bq
