#pragma once
// The browser's share sheet, downloads and file chooser (web/pre.js): a file
// offered goes to the share sheet when the browser can share files, else it
// is downloaded; a file picked is read whole by the page and handed in through
// bq_web_file; a link is shared, or copied when there is no share sheet.
#include <memory>

#include "platform/device_files.h"

namespace bq {

std::unique_ptr<DeviceFiles> OpenWebDeviceFiles();

}  // namespace bq
