#pragma once
// The desktop's side of DeviceFiles (platform/device_files.h): a link goes to
// the clipboard (SDL's, so it pastes anywhere), and opens the game at the
// address --address gives. The desktop hands no files out or in through the
// window: MOVE is the command line's backup and restore, so Offer and Pick
// refuse, naming those commands.
#include <memory>
#include <string>

#include "platform/device_files.h"

namespace bq {

std::unique_ptr<DeviceFiles> OpenSdlDeviceFiles(const std::string& address);

}  // namespace bq
