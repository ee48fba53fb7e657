#pragma once
// A test hook for front ends: with BQ_TEST_CLICK=<object name> in the
// environment, once a button of that name has been shown and interactable,
// fully faded in, for a third of a second, the front end clicks its centre
// through its own events (once), and says so on standard error. With
// BQ_TEST_SCROLL=1 as well, once that click is spent (or at once, with no
// click) it presses at the screen's middle and drags up and down without
// letting go: a list under the pointer scrolls for as long as the run lasts.
#include <optional>
#include <string>

#include "platform/math.h"

namespace bq {

class TestClick {
 public:
  // Reads BQ_TEST_CLICK.
  TestClick();
  bool active() const { return !name_.empty(); }
  // Called once per poll: the point to press (screen pixels, y up) on the
  // poll it is due, else none.
  std::optional<Vector2> PressDue();
  // Called once per poll after the press: true on the poll the release is due
  // (two polls after the press); the hook is spent then.
  bool ReleaseDue();
  bool pressed() const { return releaseIn_ >= 0; }
  const std::string& name() const { return name_; }
  bool scrolling() const { return scroll_; }
  // Called once per poll while scrolling: where the pointer is held this poll
  // (screen pixels, y up; the first one is the press), or none before its time.
  std::optional<Vector2> ScrollPoint();

 private:
  std::string name_;
  int readyFrames_ = 0;
  int releaseIn_ = -1;
  bool scroll_ = false;
  int scrollFrames_ = 0;
};

}  // namespace bq
