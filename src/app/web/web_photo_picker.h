#pragma once
// The phone's photo picker in a browser page: Open() clicks a file input
// (accept="image/*") on the page (web/pre.js), which the browser allows
// while the tap that asked for it is recent; the page decodes the chosen
// photo (createImageBitmap onto a canvas, scaled down first so that its long
// side is at most 512 pixels) and hands its RGBA pixels in through
// bq_web_photo. Nothing is decoded in the wasm core.
#include <memory>

#include "platform/photo_picker.h"

namespace bq {

std::unique_ptr<PhotoPicker> OpenWebPhotoPicker();

}  // namespace bq
