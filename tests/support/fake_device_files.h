#pragma once
// A device's share sheet, downloads and file chooser for tests: what was offered and shared is
// kept, and a file to pick is handed in at the next Take after Pick. `sheet` says whether it has
// a share sheet (else links are copied), `filesInSheet` whether that sheet takes files.
#include <optional>
#include <string>
#include <utility>

#include "platform/device_files.h"

namespace bq::testing {

struct FakeDeviceFiles : DeviceFiles {
  std::string offeredName, offered, sharedTitle, sharedUrl;
  std::optional<SharedFile> sharedFile;  // the file that went with the last link, in its sheet
  int links = 0;
  std::optional<PickedFile> toPick;
  bool picking = false, sheet = true, filesInSheet = false;
  int restarts = 0;
  bool HandsFiles() override { return true; }
  void Offer(const std::string& name, const std::string& bytes) override { offeredName = name, offered = bytes; }
  void Pick() override { picking = true; }
  std::optional<PickedFile> Take() override {
    if (!picking) return std::nullopt;
    picking = false;
    return std::exchange(toPick, std::nullopt);
  }
  bool SharesFiles() override { return sheet && filesInSheet; }
  LinkShared ShareLink(const std::string& title, const std::string& url, const SharedFile* file) override {
    sharedTitle = title, sharedUrl = url, ++links;
    sharedFile.reset();
    LinkShared r;
    r.way = sheet ? LinkShared::Way::Sheet : LinkShared::Way::Copied;
    if (file && SharesFiles()) sharedFile = *file, r.fileWithLink = true;
    else if (file) Offer(file->name, file->bytes);
    return r;
  }
  std::string Address() override { return "https://example.org/"; }
  void Restart() override { ++restarts; }
};

}  // namespace bq::testing
