#pragma once
// The page's keyboard for a line of text: an input field of the page's own
// (web/pre.js) laid over the game's field, so that a phone opens its
// keyboard for it. The page hands in the field's text as it changes, and
// its end: Enter or the field left (done), Escape (cancelled).
#include <memory>

#include "platform/text_entry.h"

namespace bq {

std::unique_ptr<TextEntry> OpenWebTextEntry();

}  // namespace bq
