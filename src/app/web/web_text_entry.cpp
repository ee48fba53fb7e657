#include "app/web/web_text_entry.h"

#include <emscripten.h>

#include "platform/engine.h"

namespace bq {

namespace {
class WebTextEntry final : public TextEntry {
 protected:
  void Open(const std::string& text, size_t maxLetters, const Rect& where) override {
    EM_ASM({ if (Module.bqStartText) Module.bqStartText(UTF8ToString($0), $1, $2, $3, $4, $5); }, text.c_str(),
           static_cast<int>(maxLetters), where.x, where.y, where.width, where.height);
  }
  void Close() override {
    EM_ASM({ if (Module.bqStopText) Module.bqStopText(); });
  }
};
}  // namespace

std::unique_ptr<TextEntry> OpenWebTextEntry() { return std::make_unique<WebTextEntry>(); }

}  // namespace bq

extern "C" {
// The page's field (web/pre.js): its whole text, and whether the line goes on (0), is done (1)
// or cancelled (2).
EMSCRIPTEN_KEEPALIVE void bq_web_text(const char* text, int phase) {
  bq::TextEntry* line = bq::Engine::current().textEntry();
  if (!line || !line->typing()) return;
  line->SetText(text ? text : "");
  if (phase != 0) line->Finish(phase == 1);
}
}
