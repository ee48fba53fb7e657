#pragma once
// Easing functions for tweens: each maps the elapsed fraction t in [0, 1] (clamped) to the eased
// fraction, exactly 0 at t = 0 and exactly 1 at t = 1. Back and Elastic overshoot in between.
// Formulas are the textbook (Penner) ones: back overshoot 1.70158, elastic period 0.3 (0.45 for
// InOut, as the textbook scales it).
namespace bq {

enum class Ease {
  Unset,  // the tween default: behaves as OutQuad
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
  Flash,  // blinks: 0 to 1, back to 0, and to 1 again, one linear stroke per third of the time
};

// The eased fraction for t.
float Evaluate(Ease ease, float t);
// The enumerator's name, e.g. "OutQuad", for logs.
const char* EaseName(Ease ease);

}  // namespace bq
