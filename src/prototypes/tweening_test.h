#pragma once
// Tries curve-driven movement: moves t1 and then each of ts toward t2, with a
// sideways and upward offset taken from `curve`.
#include <vector>

#include "platform/behaviour.h"
#include "platform/curve.h"

namespace bq {

class TweeningTest : public Behaviour {
 public:
  Ref<Transform> t1;
  Ref<Transform> t2;
  AnimationCurve curve;
  float duration = 2;
  std::vector<Ref<Transform>> ts;

  void Start() override;

 private:
  Routine TweenAll();
  Routine Tween(Ref<Transform> moved, float seconds, int direction);
};

}  // namespace bq
