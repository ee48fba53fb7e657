#pragma once
// Poisson-disc sampling of a rectangle: points at least `radius` apart,
// produced lazily one accepted point at a time. The sampler keeps its grid
// and active list between enumerations.
#include <optional>
#include <vector>

#include "platform/math.h"

namespace bq {

class PoissonDiscSampler {
 public:
  PoissonDiscSampler(float width, float height, float radius);

  // One pass over the samples; each call of Next() runs the algorithm up to
  // the next accepted point, or answers none when no active point is left.
  class Enumerator {
   public:
    std::optional<Vector2> Next();

   private:
    friend class PoissonDiscSampler;
    explicit Enumerator(PoissonDiscSampler& s) : s_(&s) {}
    PoissonDiscSampler* s_;
    bool first_ = true;
  };
  Enumerator Samples() { return Enumerator(*this); }

  const std::vector<Vector2>& activeSamples() const { return activeSamples_; }
  int columns() const { return cols_; }
  int rows() const { return rows_; }

 private:
  struct GridPos {
    int x, y;
  };
  static constexpr int k = 30;
  GridPos GridPosOf(Vector2 p) const;
  bool IsFarEnough(Vector2 sample) const;
  Vector2 AddSample(Vector2 sample);

  Rect rect_;
  float radius2_;
  float cellSize_;
  int cols_ = 0, rows_ = 0;
  std::vector<Vector2> grid_;  // [column, row] at column * rows_ + row
  std::vector<Vector2> activeSamples_;
};

}  // namespace bq
