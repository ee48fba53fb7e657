#pragma once
// In-place shuffle of any indexable list, drawing from the global generator.
#include <cstddef>
#include <utility>

#include "platform/random.h"

namespace bq::IListExtensions {

// Forward Fisher–Yates; lists of 0 or 1 elements draw no random number.
template <class List>
void Shuffle(List& ts) {
  const int n = static_cast<int>(ts.size());
  for (int i = 0; i < n - 1; ++i) {
    int r = Random::Range(i, n);
    auto fromI = ts[static_cast<size_t>(i)];
    auto fromR = ts[static_cast<size_t>(r)];
    ts[static_cast<size_t>(i)] = std::move(fromR);
    ts[static_cast<size_t>(r)] = std::move(fromI);
  }
}

}  // namespace bq::IListExtensions
