#include "app/web/web_device_files.h"

#include <emscripten.h>

#include <cstdlib>
#include <utility>

// The page's answer (web/pre.js): 1 the share sheet, 2 the clipboard, 0 neither; 4 added when the
// file went in the sheet with the link.
EM_JS(int, bq_share_link, (const char* title, const char* url, const char* name, const char* type, const char* bytes,
                           int size), {
  if (!Module.bqShareLink) return 0;
  var file = name ? { name: UTF8ToString(name), type: UTF8ToString(type), bytes: HEAPU8.slice(bytes, bytes + size) } : null;
  return Module.bqShareLink(UTF8ToString(title), UTF8ToString(url), file);
});

namespace bq {

namespace {
// The file the page handed in and the game has not taken yet; a newer one replaces it.
std::optional<PickedFile> pending;

class WebDeviceFiles final : public DeviceFiles {
 public:
  bool HandsFiles() override { return true; }
  void Offer(const std::string& name, const std::string& bytes) override {
    EM_ASM({ if (Module.bqOfferFile) Module.bqOfferFile(UTF8ToString($0), HEAPU8.slice($1, $1 + $2)); }, name.c_str(),
           bytes.data(), bytes.size());
  }
  void Pick() override {
    EM_ASM({ if (Module.bqPickFile) Module.bqPickFile(); });
  }
  std::optional<PickedFile> Take() override { return std::exchange(pending, std::nullopt); }
  bool SharesFiles() override {
    return EM_ASM_INT({ return Module.bqSharesFiles ? (Module.bqSharesFiles() ? 1 : 0) : 0; }) != 0;
  }
  LinkShared ShareLink(const std::string& title, const std::string& url, const SharedFile* file) override {
    const int how = bq_share_link(title.c_str(), url.c_str(), file ? file->name.c_str() : nullptr,
                                  file ? file->type.c_str() : nullptr, file ? file->bytes.data() : nullptr,
                                  file ? static_cast<int>(file->bytes.size()) : 0);
    LinkShared r;
    r.way = (how & 3) == 1 ? LinkShared::Way::Sheet : (how & 3) == 2 ? LinkShared::Way::Copied : LinkShared::Way::Nowhere;
    r.fileWithLink = (how & 4) != 0;
    if (r.way == LinkShared::Way::Nowhere) r.why = "this browser has neither a share sheet nor a clipboard for the game";
    return r;
  }
  std::string Address() override {
    char* s = reinterpret_cast<char*>(EM_ASM_INT({
      var a = location.origin + location.pathname;
      var n = lengthBytesUTF8(a) + 1;
      var p = _malloc(n);
      stringToUTF8(a, p, n);
      return p;
    }));
    std::string address = s ? s : "";
    std::free(s);
    return address;
  }
  void Restart() override {
    EM_ASM({ if (Module.bqRestart) Module.bqRestart(); });
  }
};
}  // namespace

std::unique_ptr<DeviceFiles> OpenWebDeviceFiles() { return std::make_unique<WebDeviceFiles>(); }

}  // namespace bq

extern "C" {
// The page's picked file (web/pre.js): its name and bytes, or no bytes and why the browser could not read it.
EMSCRIPTEN_KEEPALIVE void bq_web_file(const char* name, const unsigned char* bytes, int size, const char* error) {
  bq::PickedFile f;
  f.name = name ? name : "";
  f.error = error ? error : "";
  if (f.error.empty() && bytes && size > 0) f.bytes.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
  else if (f.error.empty()) f.error = "the file is empty";
  bq::pending = std::move(f);
}
}
