#pragma once
// A test hook for front ends: with BQ_TEST_CLICK=<object name> in the
// environment, once a button of that name has been shown and interactable,
// fully faded in, for a third of a second, the front end clicks its centre
// through its own events (once), and says so on standard error.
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

 private:
  std::string name_;
  int readyFrames_ = 0;
  int releaseIn_ = -1;
};

}  // namespace bq
