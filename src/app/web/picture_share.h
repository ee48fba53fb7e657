#pragma once
// The browser's place for a saved picture, compiled only for the web build (__EMSCRIPTEN__): the
// phone's share sheet where the browser offers one for files (navigator.share), else a download
// (a link to a blob with the download attribute, clicked).
//
// The web front end passes it to ServeCaptures (app/picture_capture.h) right after drawing a
// frame, before the browser takes the frame (WebFrontEnd::Draw):
//     ServeCaptures([&] { return painter_->ReadPixels(width_, height_); }, width_, height_, OfferPicture);
// The save is asked for by a tap on the screen's button and answered in that same animation
// frame, so the browser still counts it as the player's gesture when the share sheet opens. A
// page may set Module.bqOfferPicture(fileName, blob) to take pictures itself (true when it did).
#include <string>
#include <string_view>

#include "app/picture_capture.h"

namespace bq {

// Offers the PNG as "<name>.png"; `where` says how ("share sheet" or "download").
PictureResult OfferPicture(const std::string& name, std::string_view png);

}  // namespace bq
