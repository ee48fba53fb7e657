/*
 * Turns an elapsed fraction into an eased one through closed formulas, with no state between
 * calls. Evaluate settles the ends and out-of-range input first, so the formulas in Eased only see
 * t strictly between 0 and 1. The polynomial and bounce families go through small helpers; the
 * rest are written out in the switch. EaseName is a separate switch over the same enumerators, so
 * a new ease needs a case in both.
 */
#include "platform/ease.h"

#include <cassert>
#include <cmath>

#include "platform/math.h"

namespace bq {

namespace {

constexpr float Pi = Mathf::PI;
constexpr float BackC1 = 1.70158f;
constexpr float BackC2 = BackC1 * 1.525f;  // the InOut overshoot, so each half overshoots alike
// The extra 1 makes InBack end on 1: 2.70158 - 1.70158.
constexpr float BackC3 = BackC1 + 1;
constexpr float ElasticC4 = 2 * Pi / 3;     // applied to 10t: a period of 0.3 in t
constexpr float ElasticC5 = 2 * Pi / 4.5f;  // applied to 20t: 0.45 of each half's own length

// Four parabolas of the same steepness, each centred on its own low point. Since n is d squared,
// the first reaches 1 at t = 1/d, and each later offset makes its arc start and end at 1 too. For
// t = 0.5 the second arc applies: t becomes about -0.0455, giving 0.015625 + 0.75 = 0.765625.
float OutBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// Expects n of at least 1; anything lower returns t itself.
float Power(float t, int n) {
  float r = t;
  for (int i = 1; i < n; ++i) r *= t;
  return r;
}

float InPow(float t, int n) { return Power(t, n); }
float OutPow(float t, int n) { return 1 - Power(1 - t, n); }
// Both halves meet at 0.5. With n = 3, t = 0.25 gives 4 * 0.015625 = 0.0625, and t = 0.75 gives 1
// - 0.125 / 2 = 0.9375.
float InOutPow(float t, int n) {
  // Power(2, n - 1) rescales each half of the curve to span half the output.
  return t < 0.5f ? Power(2, n - 1) * Power(t, n) : 1 - Power(-2 * t + 2, n) / 2;
}

// Needs t inside (0, 1): outside it the Circ roots can go negative and yield NaN.
float Eased(Ease ease, float t) {
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * Pi / 2);
    case Ease::OutSine: return std::sin(t * Pi / 2);
    case Ease::InOutSine: return -(std::cos(Pi * t) - 1) / 2;
    case Ease::InQuad: return InPow(t, 2);
    // Shares the OutQuad case, so t = 0.5 gives 0.75.
    case Ease::Unset:
    case Ease::OutQuad: return OutPow(t, 2);
    case Ease::InOutQuad: return InOutPow(t, 2);
    case Ease::InCubic: return InPow(t, 3);
    case Ease::OutCubic: return OutPow(t, 3);
    case Ease::InOutCubic: return InOutPow(t, 3);
    case Ease::InQuart: return InPow(t, 4);
    case Ease::OutQuart: return OutPow(t, 4);
    case Ease::InOutQuart: return InOutPow(t, 4);
    case Ease::InQuint: return InPow(t, 5);
    case Ease::OutQuint: return OutPow(t, 5);
    case Ease::InOutQuint: return InOutPow(t, 5);
    // At t = 0 this would be 2^-10, about 0.001, not 0; Evaluate returns the exact end instead.
    case Ease::InExpo: return std::exp2(10 * t - 10);
    case Ease::OutExpo: return 1 - std::exp2(-10 * t);
    case Ease::InOutExpo:
      return t < 0.5f ? std::exp2(20 * t - 10) / 2 : (2 - std::exp2(-20 * t + 10)) / 2;
    case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
      return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                      : (std::sqrt(1 - (-2 * t + 2) * (-2 * t + 2)) + 1) / 2;
    case Ease::InBack: return BackC3 * t * t * t - BackC1 * t * t;
    case Ease::OutBack: {
      const float u = t - 1;
      return 1 + BackC3 * u * u * u + BackC1 * u * u;
    }
    // Each half is a Back curve at double speed and half height; both give 0.5 at t = 0.5.
    case Ease::InOutBack: {
      if (t < 0.5f) return (2 * t) * (2 * t) * ((BackC2 + 1) * 2 * t - BackC2) / 2;
      const float u = 2 * t - 2;
      return (u * u * ((BackC2 + 1) * u + BackC2) + 2) / 2;
    }
    // The 10.75 shift puts the sine at -1 when t = 1, so the curve arrives at 1.
    case Ease::InElastic: return -std::exp2(10 * t - 10) * std::sin((10 * t - 10.75f) * ElasticC4);
    case Ease::OutElastic: return std::exp2(-10 * t) * std::sin((10 * t - 0.75f) * ElasticC4) + 1;
    case Ease::InOutElastic:
      return t < 0.5f ? -(std::exp2(20 * t - 10) * std::sin((20 * t - 11.125f) * ElasticC5)) / 2
                      : std::exp2(-20 * t + 10) * std::sin((20 * t - 11.125f) * ElasticC5) / 2 + 1;
    // OutBounce run backwards and turned upside down, so the small bounces come first.
    case Ease::InBounce: return 1 - OutBounce(1 - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce:
      // At t = 0.25 this is (1 - 0.765625) / 2, about 0.117.
      return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    case Ease::Flash:
      if (t < 1.0f / 3) return 3 * t;
      if (t < 2.0f / 3) return 2 - 3 * t;
      return 3 * t - 2;
  }
  // Reached only by a value outside the enum; with asserts compiled out it eases as OutQuad.
  assert(false && "unknown Ease");
  return OutPow(t, 2);
}

}  // namespace

float Evaluate(Ease ease, float t) {
  // Exact ends for every ease, whatever rounding the formulas leave there; NaN counts as the start.
  if (!(t > 0)) return 0;
  // Also catches positive infinity.
  if (t >= 1) return 1;
  return Eased(ease, t);
}

// Returns string literals, so the caller frees nothing and may keep the pointer. Unset keeps its
// own name although it moves as OutQuad.
const char* EaseName(Ease ease) {
  switch (ease) {
    case Ease::Unset: return "Unset";
    case Ease::Linear: return "Linear";
    case Ease::InSine: return "InSine";
    case Ease::OutSine: return "OutSine";
    case Ease::InOutSine: return "InOutSine";
    case Ease::InQuad: return "InQuad";
    case Ease::OutQuad: return "OutQuad";
    case Ease::InOutQuad: return "InOutQuad";
    case Ease::InCubic: return "InCubic";
    case Ease::OutCubic: return "OutCubic";
    case Ease::InOutCubic: return "InOutCubic";
    case Ease::InQuart: return "InQuart";
    case Ease::OutQuart: return "OutQuart";
    case Ease::InOutQuart: return "InOutQuart";
    case Ease::InQuint: return "InQuint";
    case Ease::OutQuint: return "OutQuint";
    case Ease::InOutQuint: return "InOutQuint";
    case Ease::InExpo: return "InExpo";
    case Ease::OutExpo: return "OutExpo";
    case Ease::InOutExpo: return "InOutExpo";
    case Ease::InCirc: return "InCirc";
    case Ease::OutCirc: return "OutCirc";
    case Ease::InOutCirc: return "InOutCirc";
    case Ease::InBack: return "InBack";
    case Ease::OutBack: return "OutBack";
    case Ease::InOutBack: return "InOutBack";
    case Ease::InElastic: return "InElastic";
    case Ease::OutElastic: return "OutElastic";
    case Ease::InOutElastic: return "InOutElastic";
    case Ease::InBounce: return "InBounce";
    case Ease::OutBounce: return "OutBounce";
    case Ease::InOutBounce: return "InOutBounce";
    case Ease::Flash: return "Flash";
  }
  // Unlike Eased, a value outside the enum does not assert here, so it can still be logged.
  return "Unknown";
}

}  // namespace bq
