/*
 * Provides a device that passes nothing on: calls refuse or do nothing, and the only state is the
 * refusal Pick leaves for Take.
 */
#include "platform/device_files.h"

#include <utility>

namespace bq {

namespace {
constexpr const char* kNone = "this run has no share sheet or clipboard (bramblequay share NAME prints a link)";

class NoDevice final : public DeviceFiles {
 public:
  bool HandsFiles() override { return false; }
  void Offer(const std::string&, const std::string&) override {}
  // Answers through Take, as a chooser would, so a polling caller gets the reason.
  void Pick() override { picked_ = PickedFile{"", "", "this run opens no files"}; }
  // Clears as it reads: one Pick yields one answer.
  std::optional<PickedFile> Take() override { return std::exchange(picked_, std::nullopt); }
  bool SharesFiles() override { return false; }
  LinkShared ShareLink(const std::string&, const std::string&, const SharedFile*) override {
    return {LinkShared::Way::Nowhere, false, kNone};
  }
  std::string Address() override { return {}; }
  void Restart() override {}

 private:
  std::optional<PickedFile> picked_;
};
}  // namespace

std::unique_ptr<DeviceFiles> NoDeviceFiles() { return std::make_unique<NoDevice>(); }

}  // namespace bq
