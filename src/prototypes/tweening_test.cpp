/*
 * Runs one routine per moved transform, each heading for the place t2 had when that routine began.
 * Those from `ts` start 0.1 seconds apart and lean to alternate sides.
 */
#include "prototypes/tweening_test.h"

#include "platform/engine.h"
#include "platform/tween.h"

namespace bq {

void TweeningTest::Start() {
  StartRoutine(TweenAll());
  StartRoutine(Tween(t1, duration, 1));
  if (t1) Tweens::LocalRotate(*t1, {90, 90, 90}, duration, RotateMode::Fast);
}

Routine TweeningTest::TweenAll() {
  for (size_t i = 0; i < ts.size(); ++i) {
    co_await WaitForSeconds(0.1);
    StartRoutine(Tween(ts[i], duration, i % 2 == 0 ? 1 : -1));
  }
}

Routine TweeningTest::Tween(Ref<Transform> moved, float seconds, int direction) {
  if (!moved || !t2) co_return;
  float time = 0;
  Vector3 from = moved->position();
  Vector3 to = t2->position();
  while (time < seconds) {
    time += Time::deltaTime();
    float a = curve.Evaluate(time / seconds);
    float f = Mathf::Clamp01(time / seconds);
    if (!moved) co_return;
    // The straight path plus the curve's offset: a curve value of 0.5 with direction -1 adds -1.5
    // in x and 1 in y. The mover ends exactly on the target only if the curve ends at 0.
    moved->SetPosition(from + (to - from) * f + Vector3{3 * a * static_cast<float>(direction), 2 * a, 0});
    co_await WaitForEndOfFrame();
  }
}

}  // namespace bq
