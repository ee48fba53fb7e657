#pragma once
// A device's share sheet, downloads and file chooser for tests: what was offered and shared is
// kept, and a file to pick is handed in at the next Take after Pick.
#include <optional>
#include <string>
#include <utility>

#include "platform/device_files.h"

namespace bq::testing {

struct FakeDeviceFiles : DeviceFiles {
  std::string offeredName, offered, sharedTitle, sharedUrl;
  std::optional<PickedFile> toPick;
  bool picking = false;
  int restarts = 0;
  void Offer(const std::string& name, const std::string& bytes) override { offeredName = name, offered = bytes; }
  void Pick() override { picking = true; }
  std::optional<PickedFile> Take() override {
    if (!picking) return std::nullopt;
    picking = false;
    return std::exchange(toPick, std::nullopt);
  }
  void ShareLink(const std::string& title, const std::string& url) override { sharedTitle = title, sharedUrl = url; }
  std::string Address() override { return "https://example.org/"; }
  void Restart() override { ++restarts; }
};

}  // namespace bq::testing
