#pragma once
// The front ends' side of FrameCapture (platform/capture.h): a drawn frame's pixels are cut to each
// request's area, encoded as PNG and handed to a sink, which keeps them somewhere and says where.
//
// Desktop: KeepPicture, the data folder's pictures/. Browser: the web front end passes its own sink
// (OfferPicture of app/web/picture_share.h: a download, or the phone's share sheet), and calls
// ServeCaptures the same way, after drawing and before the frame is presented.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bq {

// Where a picture went ("saved" true), or why it could not be kept.
// The data folder's sub-folder of kept pictures.
inline constexpr const char* kPicturesFolder = "pictures";

struct PictureResult {
  bool saved = false;
  std::string where;
};
// Keeps the PNG bytes of a picture called `name` (already a safe name, see FrameCapture::SafeName).
using PictureSink = std::function<PictureResult(const std::string& name, std::string_view png)>;

// Writes `png` into the data folder's pictures/ (made when missing) as <name>-<n>.png, n the first
// number not taken, atomically. Logs one line: where it went, or why not.
PictureResult KeepPicture(const std::string& name, std::string_view png);

// RGB pixels, rows top to bottom, as PNG bytes; empty when they cannot be encoded.
std::string EncodePng(const std::vector<uint8_t>& rgb, int width, int height);

// Answers the pending requests: a sheet drawn off screen (app/keepsake.h), or a part of a frame's
// pixels (`frame`: RGB, rows top to bottom, the whole width x height frame); `read` gives them and
// is called only when a request wants a part of the frame. Call it
// after drawing, before presenting. Returns how many pictures were kept.
int ServeCaptures(const std::function<std::vector<uint8_t>()>& read, int width, int height,
                  const PictureSink& sink = KeepPicture);

}  // namespace bq
