/*
 * Answers a windowed run's file and sharing requests, mostly by declining: an offered file only
 * logs a warning, and a pick stores an error that the following take hands back. Sharing a link
 * does real work, copying it to SDL's clipboard.
 */
#include "app/desktop/sdl_device_files.h"

#include <SDL.h>

#include <utility>

#include "platform/log.h"

namespace bq {

namespace {
class SdlDeviceFiles final : public DeviceFiles {
 public:
  explicit SdlDeviceFiles(std::string address) : address_(std::move(address)) {}
  bool HandsFiles() override { return false; }
  void Offer(const std::string& name, const std::string&) override {
    Log::Warning(name + " not kept: the window hands no files out (bramblequay backup FILE writes one)");
  }
  void Pick() override {
    picked_ = PickedFile{"", "", "the window opens no files (bramblequay restore FILE reads one)"};
  }
  // The exchange empties picked_, so each refusal is delivered once; with no pick since, the
  // caller gets nothullopt.
  std::optional<PickedFile> Take() override { return std::exchange(picked_, std::nullopt); }
  bool SharesFiles() override { return false; }
  LinkShared ShareLink(const std::string&, const std::string& url, const SharedFile*) override {
    LinkShared r;
    // Nonzero means SDL failed: way is left as constructed and why carries SDL's reason. Only the
    // url is copied.
    if (SDL_SetClipboardText(url.c_str()) != 0) {
      r.why = std::string("the link could not be copied: ") + SDL_GetError();
      return r;
    }
    r.way = LinkShared::Way::Copied;
    return r;
  }
  std::string Address() override { return address_; }
  // A restore is the command line's, which ends with the game closed.
  void Restart() override {}

 private:
  std::string address_;
  std::optional<PickedFile> picked_;
};
}  // namespace

std::unique_ptr<DeviceFiles> OpenSdlDeviceFiles(const std::string& address) {
  return std::make_unique<SdlDeviceFiles>(address);
}

}  // namespace bq
