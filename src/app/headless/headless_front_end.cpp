/*
 * Sets the same screen size at every poll and never ends the run.
 */
#include "app/headless/headless_front_end.h"

#include "platform/input.h"

namespace bq {

bool HeadlessFrontEnd::PollInput() {
  Screen::SetSize(width_, height_);
  return true;
}

}  // namespace bq
