#include "app/picture_capture.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>

#include "app/keepsake.h"
#include "platform/capture.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/storage.h"

namespace bq {

namespace {
// Enough for a picture a day for years; past it something is wrong (a loop), not a keen player.
constexpr int kMaxNumber = 100000;

struct Crop {
  int x = 0, y = 0, w = 0, h = 0;  // rows counted from the top
};

// The request's area (y up) as whole pixels of the frame (y down); the whole frame when empty.
Crop CropOf(const CaptureRequest& r, int width, int height) {
  Crop whole{0, 0, width, height};
  if (!r.area) return whole;
  Rect a = r.area();
  float x0 = std::max(0.0f, std::floor(a.xMin())), x1 = std::min(static_cast<float>(width), std::ceil(a.xMax()));
  float y0 = std::max(0.0f, std::floor(a.yMin())), y1 = std::min(static_cast<float>(height), std::ceil(a.yMax()));
  if (!(x1 - x0 >= 1 && y1 - y0 >= 1)) return whole;  // also NaN from a camera gone mad
  const int top = height - static_cast<int>(y1);
  return {static_cast<int>(x0), top, static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
}

// The PNG to the request's own taker when it has one, else to the front end's place for pictures.
PictureResult Deliver(const CaptureRequest& r, const std::string& png, const PictureSink& sink) {
  if (!r.png) return sink(r.name, png);
  if (png.empty()) {
    Log::Error("picture not shared: it could not be encoded as PNG");
    return {false, "it could not be encoded as PNG"};
  }
  r.png(png);
  return {true, "handed over"};
}
}  // namespace

std::string EncodePng(const std::vector<uint8_t>& rgb, int width, int height) {
  std::string out;
  if (width <= 0 || height <= 0 || rgb.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 3)
    return out;
  auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
  };
  // The encoder may have appended some bytes before failing; clearing them keeps an empty string
  // as the one sign of failure.
  if (!stbi_write_png_to_func(append, &out, width, height, 3, rgb.data(), width * 3)) out.clear();
  return out;
}

PictureResult KeepPicture(const std::string& name, std::string_view png) {
  // Through the engine's storage: pictures/ is written only inside the data folder.
  Storage& storage = Engine::current().storage();
  const std::string folder = storage.PathOf(kPicturesFolder);
  auto fail = [](const std::string& why) {
    Log::Error("picture not saved: " + why);
    return PictureResult{false, why};
  };
  if (png.empty()) return fail("it could not be encoded as PNG");
  if (FileResult r = storage.Prepare(kPicturesFolder); !r) return fail(r.error);
  // The first free number is taken, gaps included: with -1 and -3 present the picture becomes -2.
  // A failed write ends the search instead of trying the next number.
  for (int n = 1; n <= kMaxNumber; ++n) {
    const std::string file = std::string(kPicturesFolder) + "/" + name + "-" + std::to_string(n) + ".png";
    if (storage.Exists(file)) continue;
    if (FileResult r = storage.Replace(file, png); !r) return fail(r.error);
    Log::Info("picture saved: " + storage.PathOf(file));
    return {true, storage.PathOf(file)};
  }
  return fail(folder + " already holds " + std::to_string(kMaxNumber) + " pictures called " + name);
}

int ServeCaptures(const std::function<std::vector<uint8_t>()>& read, int width, int height, const PictureSink& sink) {
  if (!FrameCapture::Pending()) return 0;
  std::vector<CaptureRequest> requests = FrameCapture::Take();
  if (requests.empty()) return 0;
  // The frame is read only for a request that wants a part of it.
  const bool framed = std::any_of(requests.begin(), requests.end(), [](const CaptureRequest& r) { return !r.sheet; });
  const std::vector<uint8_t> frame = framed ? read() : std::vector<uint8_t>{};
  int kept = 0;
  for (const CaptureRequest& r : requests) {
    PictureResult result;
    if (r.sheet) {
      const KeepsakeImage image = DrawKeepsake(r.sheet(), kKeepsakeFont);
      if (image.rgb.empty()) {
        result = {false, "there is no picture to keep"};
        Log::Error("picture not saved: " + result.where);
      } else {
        result = Deliver(r, EncodePng(image.rgb, image.width, image.height), sink);
      }
    } else if (frame.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 3 || width <= 0 || height <= 0) {
      result = {false, "the frame could not be read"};
      Log::Error("picture not saved: " + result.where);
    } else {
      Crop c = CropOf(r, width, height);
      std::vector<uint8_t> rgb(static_cast<size_t>(c.w) * static_cast<size_t>(c.h) * 3);
      for (int row = 0; row < c.h; ++row) {
        const uint8_t* from = frame.data() + (static_cast<size_t>(c.y + row) * static_cast<size_t>(width) +
                                              static_cast<size_t>(c.x)) * 3;
        std::copy(from, from + static_cast<size_t>(c.w) * 3, rgb.begin() + static_cast<std::ptrdiff_t>(row) * c.w * 3);
      }
      result = Deliver(r, EncodePng(rgb, c.w, c.h), sink);
    }
    kept += result.saved;
    if (r.done) r.done(result.saved, result.where);
  }
  return kept;
}

}  // namespace bq
