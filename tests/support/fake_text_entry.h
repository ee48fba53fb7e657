#pragma once
// A keyboard for tests: the line is edited by the engine's own rules, and what the device was
// asked to show is kept.
#include <string>

#include "platform/text_entry.h"

namespace bq::testing {

struct FakeTextEntry : TextEntry {
  std::string shown;  // the text the field opened with
  size_t bound = 0;
  Rect place{};
  int opened = 0, closed = 0;

 protected:
  void Open(const std::string& text, size_t maxLetters, const Rect& where) override {
    shown = text, bound = maxLetters, place = where, ++opened;
  }
  void Close() override { ++closed; }
};

}  // namespace bq::testing
