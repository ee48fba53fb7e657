#pragma once
// The real clock, which only a front end reads: the engine's own clocks are
// the real seconds the front end hands to Engine::FrameBegin. The wall clock
// here stamps records for people (the analytics log's "time"); nothing the
// simulation decides depends on it. Each engine has one (Engine::clock);
// NullClock, the default, stands still at the epoch.
#include <cstdint>

namespace bq {

class WallClock {
 public:
  virtual ~WallClock() = default;
  // Milliseconds since 1970-01-01T00:00:00Z.
  virtual int64_t UnixMillis() = 0;
};

class NullClock final : public WallClock {
 public:
  int64_t UnixMillis() override { return 0; }
};

}  // namespace bq
