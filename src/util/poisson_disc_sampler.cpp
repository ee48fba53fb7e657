/*
 * Scatters points over a rectangle, growing outward from a random first one. Next picks a random
 * active point, tries candidates around it and returns the first that fits, leaving the point
 * active for later calls. AddSample enters an accepted point in both the active list and the grid,
 * so IsFarEnough looks only at nearby cells.
 */
#include "util/poisson_disc_sampler.h"

#include <algorithm>
#include <cmath>

#include "platform/random.h"

namespace bq {

// A cell's diagonal equals the radius, so one slot per cell is enough. For 10 by 10 with radius 2,
// cells are about 1.41 wide and the grid is 8 by 8.
PoissonDiscSampler::PoissonDiscSampler(float width, float height, float radius)
    : rect_(0, 0, width, height), radius2_(radius * radius), cellSize_(radius / 1.4142135f) {
  cols_ = std::max(0, static_cast<int>(std::ceil(width / cellSize_)));
  rows_ = std::max(0, static_cast<int>(std::ceil(height / cellSize_)));
  grid_.assign(static_cast<size_t>(cols_) * static_cast<size_t>(rows_), Vector2{});
}

// Truncated toward zero, then clamped: the first point may lie on the far edge.
PoissonDiscSampler::GridPos PoissonDiscSampler::GridPosOf(Vector2 p) const {
  int x = static_cast<int>(p.x / cellSize_);
  int y = static_cast<int>(p.y / cellSize_);
  return {std::clamp(x, 0, std::max(0, cols_ - 1)), std::clamp(y, 0, std::max(0, rows_ - 1))};
}

bool PoissonDiscSampler::IsFarEnough(Vector2 sample) const {
  GridPos g = GridPosOf(sample);
  // The radius spans about 1.41 cells, so a point that is too close lies at most two cells away.
  int x0 = std::max(g.x - 2, 0), x1 = std::min(g.x + 2, cols_ - 1);
  int y0 = std::max(g.y - 2, 0), y1 = std::min(g.y + 2, rows_ - 1);
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      Vector2 s = grid_[static_cast<size_t>(x) * static_cast<size_t>(rows_) + static_cast<size_t>(y)];
      if (s.sqrMagnitude() < 1e-10f) continue;  // an empty cell
      if ((s - sample).sqrMagnitude() < radius2_) return false;
    }
  }
  return true;
}

Vector2 PoissonDiscSampler::AddSample(Vector2 sample) {
  activeSamples_.push_back(sample);
  if (cols_ > 0 && rows_ > 0) {
    GridPos g = GridPosOf(sample);
    grid_[static_cast<size_t>(g.x) * static_cast<size_t>(rows_) + static_cast<size_t>(g.y)] = sample;
  }
  return sample;
}

std::optional<Vector2> PoissonDiscSampler::Enumerator::Next() {
  PoissonDiscSampler& s = *s_;
  if (first_) {
    first_ = false;
    float x = Random::value() * s.rect_.width;
    float y = Random::value() * s.rect_.height;
    return s.AddSample({x, y});
  }
  while (!s.activeSamples_.empty()) {
    int i = Random::Range(0, static_cast<int>(s.activeSamples_.size()));
    Vector2 sample = s.activeSamples_[static_cast<size_t>(i)];
    for (int j = 0; j < k; ++j) {
      float angle = 2 * Mathf::PI * Random::value();
      // Drawing the squared distance evenly spreads candidates evenly by area between one and two
      // radii: for radius 2, from 2 to 4.
      float r = std::sqrt(s.radius2_ * (3 * Random::value() + 1));
      Vector2 candidate = sample + Vector2{std::cos(angle), std::sin(angle)} * r;
      if (s.rect_.Contains(candidate) && s.IsFarEnough(candidate)) return s.AddSample(candidate);
    }
    // After k misses the point retires; the last one takes its slot, since order does not matter
    // to a random pick.
    s.activeSamples_[static_cast<size_t>(i)] = s.activeSamples_.back();
    s.activeSamples_.pop_back();
  }
  return std::nullopt;
}

}  // namespace bq
