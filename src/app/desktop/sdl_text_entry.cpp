#include "app/desktop/sdl_text_entry.h"

#include <SDL.h>

namespace bq {

namespace {
class SdlTextEntry final : public TextEntry {
 public:
  // SDL starts with text input on; it stays off until a line is asked for.
  SdlTextEntry() { SDL_StopTextInput(); }

 protected:
  void Open(const std::string&, size_t, const Rect&) override { SDL_StartTextInput(); }
  void Close() override { SDL_StopTextInput(); }
};
}  // namespace

std::unique_ptr<TextEntry> OpenSdlTextEntry() { return std::make_unique<SdlTextEntry>(); }

}  // namespace bq
