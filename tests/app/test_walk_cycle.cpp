#include "app/render/walk_cycle.h"

#include <gtest/gtest.h>

namespace bq::gfx {

// A character that stops must come to rest: the drawn pose stops changing, so
// a still screen draws nothing (an ease that only ever approaches its target
// crawls through denormals for thousands of frames).
TEST(WalkCycle, StopsAndStaysStill) {
  WalkCycle w;
  for (int i = 0; i < 120; ++i) w.Step(1, 1.0f / 60);
  EXPECT_FLOAT_EQ(w.blend, 1);
  EXPECT_GT(w.phase, 0);
  int frames = 0;
  while (w.blend != 0 && frames < 1000) w.Step(0, 1.0f / 60), ++frames;
  EXPECT_LT(frames, 60) << "a stop takes under a second to settle";
  const WalkCycle rest = w;
  for (int i = 0; i < 600; ++i) w.Step(0, 1.0f / 60);
  EXPECT_EQ(w.blend, rest.blend);
  EXPECT_EQ(w.phase, rest.phase);
}

}  // namespace bq::gfx
