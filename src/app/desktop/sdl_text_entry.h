#pragma once
// The desktop's keyboard for a line of text: SDL's text input, on only while
// a line is being typed (so no input method pops up otherwise). SdlInput
// hands it the typed text, Backspace, Enter and Escape while it is on.
#include <memory>

#include "platform/text_entry.h"

namespace bq {

std::unique_ptr<TextEntry> OpenSdlTextEntry();

}  // namespace bq
