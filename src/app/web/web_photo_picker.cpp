#include "app/web/web_photo_picker.h"

#include <emscripten.h>

#include <utility>

namespace bq {

namespace {
// The photo the page handed in and the game has not taken yet; a newer one replaces it.
std::optional<PickedPhoto> pending;

class WebPhotoPicker final : public PhotoPicker {
 public:
  void Open() override {
    EM_ASM({ if (Module.bqPickPhoto) Module.bqPickPhoto(); });
  }
  std::optional<PickedPhoto> Take() override { return std::exchange(pending, std::nullopt); }
};
}  // namespace

std::unique_ptr<PhotoPicker> OpenWebPhotoPicker() { return std::make_unique<WebPhotoPicker>(); }

}  // namespace bq

extern "C" {
// The page's decoded photo (web/pre.js): its file name, its size and
// width x height x 4 bytes of RGBA, or no pixels and why the browser could not read it.
EMSCRIPTEN_KEEPALIVE void bq_web_photo(const char* name, int width, int height, const unsigned char* rgba,
                                       const char* error) {
  bq::PickedPhoto p;
  p.name = name ? name : "";
  p.error = error ? error : "";
  if (p.error.empty() && rgba && width > 0 && height > 0) {
    p.width = width, p.height = height;
    p.rgba.assign(rgba, rgba + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  } else if (p.error.empty()) {
    p.error = "the picture is empty (no pixels)";
  }
  bq::pending = std::move(p);
}
}
