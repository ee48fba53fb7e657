#pragma once
// A bead ball: fetched from a supply box, jumps onto the character's stack,
// is thrown onto a bead or drained into the bin, and goes back to the pool.
#include <functional>
#include <vector>

#include "platform/behaviour.h"
#include "platform/events.h"

namespace bq {

class Beed;
class Rigidbody;

class Ball : public Behaviour {
 public:
  using CollectCallback = std::function<void(Ball&)>;

  bool rotate = true;
  bool ejected = false;
  Ref<Rigidbody> rb;
  int splitQuantity = 10;
  Ref<GameObject> ballTemplate;
  std::vector<Ref<GameObject>> splitBalls;
  // (ball, parent, target, callback): raised when the collect delay ends.
  Event<Ball&, Transform&, Vector3, CollectCallback> onBallCollectEvent;
  float delay = 0;
  // The listener the character added at the latest fetch, so a fetch of a
  // ball that went round the pool replaces it instead of adding another.
  int collectListener = -1;

  void Start() override;
  // After `delay` scaled seconds, raises onBallCollectEvent.
  void Collect(float delay, Vector3 target, Transform& parent, CollectCallback callback);
  // Jumps onto the bead and reveals it on landing; then back to the pool.
  void Throw(Beed& beed);
  void Put(Vector3 target);

 private:
  Routine Process(float delay, Vector3 target, Ref<Transform> parent, CollectCallback callback);
};

}  // namespace bq
