#pragma once
// The character: its mode (which zone it stands in), the recorded zone, the
// stack of carried balls and the coin queue. A walk stop starts the routine of
// the mode: collect in a supply box, drop on the picture, drain in the bin.
#include <deque>
#include <vector>

#include "platform/behaviour.h"
#include "platform/curve.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace bq {

class Ball;
class Collider;
class Rigidbody;

class Player : public Behaviour {
 public:
  enum class PlayerMode { COLLECT = 0, DROP = 1, DRAIN = 2, NONE = 3 };
  enum class CollectionMode { CARRY = 0, ON_TOP = 1 };

  Ref<Animator> animator;
  Ref<Transform> holder;
  AnimationCurve animationCurve;
  RoutineHandle collectCor;
  RoutineHandle dropCor;
  RoutineHandle drainCor;
  CollectionMode collectionMode = CollectionMode::ON_TOP;
  std::vector<Ref<GameObject>> collectedBalls;  // a stack: the back is the top
  PlayerMode playerMode = PlayerMode::NONE;
  float startY = 1;
  Ref<Transform> ringBox;
  Ref<Rigidbody> rb;
  Ref<Transform> dropBox;
  Ref<Transform> coinTarget;
  Ref<Transform> coinTarget2;
  Ref<Transform> coinCamTarget;
  Ref<Transform> maxIndicator;
  float maxIndicatorY = 0;
  int groupIndex = 0;
  int capacity = 10;
  int beedsHolding = 0;
  int coinLayer = 0;
  std::deque<Ref<Transform>> coins;
  Ref<Image> progressImg;
  Ref<Text> progressTxt;
  Vector3 beedScaleFactor{0.6f, 0.6f, 0.2628752f};
  Vector3 beedRotation{0, 25, 0};
  float dropDelay = 0.01f;
  float size = 0;
  RoutineHandle coinCollectionCor;
  float coinTimeElapsed = 0;
  int trips = 0;  // drops that threw at least one ball since this level was built; not saved

  // Subscribes to the walk events of the InfinityControl on this object.
  void Init();
  void OnWalkStarted();
  void OnWalkStopped();
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  void Update() override;

  // Moves the character to target at once, then along the way from start over
  // `duration` (physics-step clock, one step per frame); hands the camera back.
  Routine Move(Vector3 startPosition, Vector3 targetPosition, float duration);
  Routine Collect();
  Routine Drop();
  Routine Drain();
  Routine DisposeCoins();

  void CollectBeed(Ball& ball, Transform& parent, Vector3 target, const std::function<void(Ball&)>& callback);
  void OnCollected(Ball& ball);
  void ThrowCoin(Transform& coin);
  void CollectCoin(const std::vector<Collider*>& coinColliders);

 private:
  void Face(Vector3 up);
  // The colour-vision aid marks the carried stack once, on its top ball.
  void MarkStack();
  Ref<Ball> markedBall_;
};

}  // namespace bq
