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
  // The colour-vision aid's label: a world-space canvas whose first Text
  // shows the shape of the ball's group; cloned from shapeTemplate on first
  // show, so a game that never shows shapes makes none. The character shows
  // it on the top ball of its stack.
  Ref<GameObject> shapeTemplate;
  Ref<GameObject> shapeLabel;
  int shapeGroup = 0;  // the group whose shape the label shows (0: none)

  void Start() override;
  // After `delay` scaled seconds, raises onBallCollectEvent.
  void Collect(float delay, Vector3 target, Transform& parent, CollectCallback callback);
  // Jumps onto the bead and reveals it on landing; then back to the pool.
  void Throw(Beed& beed);
  void Put(Vector3 target);
  // Marks the ball as one of group `groupId` and shows or hides its shape.
  void ShowShape(int groupId, bool on);

 private:
  Routine Process(float delay, Vector3 target, Ref<Transform> parent, CollectCallback callback);
};

}  // namespace bq
