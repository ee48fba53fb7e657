#pragma once
// A line of text typed by the player: the desktop's keyboard, a phone's
// on-screen one through the page's own input field, or a test's fake. The
// front end provides it where the machine has a keyboard to type with;
// elsewhere (headless runs) Engine::textEntry() is null. The line itself
// (its bound, backspace by whole characters, how it ends) is kept here, so
// every device edits it alike; a device feeds it what the player types.
// Main thread only.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/math.h"

namespace bq {

class TextEntry {
 public:
  enum class State { Idle, Typing, Done, Cancelled };
  virtual ~TextEntry() = default;

  // Starts taking a line: `initial` in the field, at most `maxLetters` characters (code points).
  // `where` is the field's place on the screen (pixels, y up), where a device that shows a field
  // of its own lays it. A browser opens a phone's keyboard only while it handles a tap: call this
  // from a click.
  void Start(const std::string& initial, size_t maxLetters, const Rect& where);
  // Ends it without an answer: whoever asked is gone.
  void Stop();
  State state() const { return state_; }
  bool typing() const { return state_ == State::Typing; }
  // The line as it stands (as typed so far, or as it ended).
  const std::string& text() const { return text_; }
  // Done or Cancelled once the line has ended, then Idle; Typing while it goes on.
  State Take();

  // What the device reports. Typed text is added as far as the bound lets it, whole characters
  // only; a field that the device edits itself hands its whole text to SetText.
  void Type(std::string_view utf8);
  void Backspace();
  void SetText(std::string_view utf8);
  // Enter, OK or the field left (done), or Escape (cancelled).
  void Finish(bool done);

 protected:
  // The device's side: show its keyboard or field with this text, and put it away.
  virtual void Open(const std::string& text, size_t maxLetters, const Rect& where) = 0;
  virtual void Close() = 0;

 private:
  State state_ = State::Idle;
  std::string text_;
  size_t maxLetters_ = 0;
};

}  // namespace bq
