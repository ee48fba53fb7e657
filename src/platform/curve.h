#pragma once
// Keyframed curves of one float over time (seconds, or any unit the owner picks). Between two keys
// the curve is a cubic Hermite segment; before the first key and after the last it holds the end
// value. Tangents are slopes, dvalue/dtime.
#include <vector>

namespace bq {

struct Keyframe {
  float time = 0, value = 0, inTangent = 0, outTangent = 0;
};

class AnimationCurve {
 public:
  // Sorted by time. Keep them sorted when editing directly.
  std::vector<Keyframe> keys;

  AnimationCurve() = default;
  // Takes keys in any order and sorts them by time (keys with equal times keep their order).
  explicit AnimationCurve(std::vector<Keyframe> keys);
  // A straight line from (t0, v0) to (t1, v1).
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  // From (t0, v0) to (t1, v1), flat at both ends.
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
  // The value at time: 0 with no keys, the key's value with one.
  float Evaluate(float time) const;
};

}  // namespace bq
