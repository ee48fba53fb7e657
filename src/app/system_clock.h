#pragma once
// The machine's wall clock, which the front ends give their engine
// (Engine::SetClock): the engine itself reads no clock.
#include "platform/clock.h"

namespace bq {

class SystemClock final : public WallClock {
 public:
  int64_t UnixMillis() override;
};

}  // namespace bq
