#pragma once
// The front end without a window: fixed 1/60 s frames as fast as the machine allows, no GL,
// no sound (the null implementation of each part of the platform seam).
#include "platform/front_end.h"

namespace bq {

// No window, yet a screen of the size asked for: framing follows the screen's shape, so a run
// without a window plays as a window or a page of that size does (which take their size at
// their first poll, after the scene was built, as this one does).
class HeadlessFrontEnd : public FrontEnd {
 public:
  HeadlessFrontEnd(int width, int height) : width_(width), height_(height) {}
  bool PollInput() override;

 private:
  int width_, height_;
};

}  // namespace bq
