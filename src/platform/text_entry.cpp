/*
 * Keeps one line of UTF-8 text and its state, while the device's Open and Close show and hide the
 * input. Edits count only between Start and the Finish or Stop that closes the line; Take hands
 * out Finish's result once, then falls back to Idle.
 */
#include "platform/text_entry.h"

namespace bq {

namespace {
bool Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
// The characters of `s`: every byte that does not continue one starts one.
size_t Letters(std::string_view s) {
  size_t n = 0;
  for (char c : s) n += !Continuation(c);
  return n;
}
}  // namespace

void TextEntry::Start(const std::string& initial, size_t maxLetters, const Rect& where) {
  maxLetters_ = maxLetters;
  text_.clear();
  // Must come before Type, which ignores input in any other state; Open then gets the initial text
  // already cut to the bound.
  state_ = State::Typing;
  Type(initial);
  Open(text_, maxLetters, where);
}

void TextEntry::Stop() {
  if (state_ == State::Typing) Close();
  state_ = State::Idle;
}

TextEntry::State TextEntry::Take() {
  const State s = state_;
  if (s == State::Done || s == State::Cancelled) state_ = State::Idle;
  return s;
}

void TextEntry::Type(std::string_view utf8) {
  if (state_ != State::Typing) return;
  size_t letters = Letters(text_);
  for (size_t at = 0; at < utf8.size();) {
    size_t end = at + 1;
    while (end < utf8.size() && Continuation(utf8[end])) ++end;
    // Control characters are keys (Enter, Tab), never part of a line.
    const auto first = static_cast<unsigned char>(utf8[at]);
    if (first >= 0x20 && first != 0x7F) {
      if (letters >= maxLetters_) break;
      text_.append(utf8.substr(at, end - at));
      ++letters;
    }
    at = end;
  }
}

void TextEntry::Backspace() {
  if (state_ != State::Typing || text_.empty()) return;
  // Steps back over continuation bytes to the character's first byte: for "aé", 3 bytes, at goes
  // from 2 to 1 and "a" remains.
  size_t at = text_.size() - 1;
  while (at > 0 && Continuation(text_[at])) --at;
  text_.resize(at);
}

void TextEntry::SetText(std::string_view utf8) {
  if (state_ != State::Typing) return;
  text_.clear();
  Type(utf8);
}

void TextEntry::Finish(bool done) {
  if (state_ != State::Typing) return;
  Close();
  state_ = done ? State::Done : State::Cancelled;
}

}  // namespace bq
