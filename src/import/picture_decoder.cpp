#include "import/picture_decoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

// Both libraries report a failure by calling back into us; the callbacks
// jump back to the setjmp in the decoding function, which then frees what
// the library holds. Nothing with a destructor lives in the frames jumped
// over (they are the libraries' own C frames).
#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

namespace bq {

namespace {

// A progressive JPEG can have any number of scans, each one a pass over the
// whole picture; real files have a dozen at most.
constexpr int kMaxJpegScans = 100;

bool StartsWith(std::string_view bytes, std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; }

// The name of a picture format other than PNG or JPEG that the bytes start
// with, or nullptr. Only for a clear refusal: none of these is ever decoded.
const char* OtherFormat(std::string_view b) {
  if (StartsWith(b, "GIF87a") || StartsWith(b, "GIF89a")) return "GIF";
  if (b.size() >= 14 && StartsWith(b, "BM")) return "BMP";
  if (StartsWith(b, "8BPS")) return "Photoshop (PSD)";
  if (StartsWith(b, "#?RADIANCE") || StartsWith(b, "#?RGBE")) return "Radiance HDR";
  if (StartsWith(b, "\x53\x80\xf6\x34")) return "Softimage PIC";
  if (b.size() >= 12 && StartsWith(b, "RIFF") && b.substr(8, 4) == "WEBP") return "WebP";
  if (StartsWith(b, std::string_view("II*\0", 4)) || StartsWith(b, std::string_view("MM\0*", 4))) return "TIFF";
  if (StartsWith(b, "qoif")) return "QOI";
  if (b.size() >= 3 && b[0] == 'P' && b[1] >= '1' && b[1] <= '7' &&
      (b[2] == ' ' || b[2] == '\n' || b[2] == '\r' || b[2] == '\t'))
    return "PNM";
  return nullptr;
}

std::string TooLarge(uint64_t w, uint64_t h, int64_t maxPixels) {
  std::string limit = maxPixels >= 1'000'000 ? std::to_string(maxPixels / 1'000'000) + " million"
                                             : std::to_string(maxPixels);
  return "is too large (" + std::to_string(w) + " x " + std::to_string(h) + " pixels; at most " + limit + ")";
}

constexpr const char* kTruncated = "cannot be decoded: the file ends before the picture does (cut short?)";

// ---- PNG ----

struct PngState {
  std::string_view bytes;
  size_t at = 0;
  std::string reason;  // set before the jump, or by OnPngError
  std::vector<png_bytep> rows;
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
  auto* s = static_cast<PngState*>(png_get_error_ptr(png));
  if (s->reason.empty()) s->reason = std::string("cannot be decoded: the PNG is damaged (") + message + ")";
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}  // a damaged ancillary chunk is passed over

void ReadPngBytes(png_structp png, png_bytep to, size_t length) {
  auto* s = static_cast<PngState*>(png_get_io_ptr(png));
  if (s->bytes.size() - s->at < length) {
    s->reason = kTruncated;
    png_error(png, "end of data");
  }
  std::memcpy(to, s->bytes.data() + s->at, length);
  s->at += length;
}

bool DecodePng(std::string_view bytes, int64_t maxPixels, DecodedPicture& out, std::string& error) {
  PngState state;
  state.bytes = bytes;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, OnPngError, OnPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    error = "cannot be decoded: out of memory";
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    out = {};
    error = state.reason;
    return false;
  }
  png_set_read_fn(png, &state, ReadPngBytes);
  // The size is bounded here, by the caller's limit, not by the library's defaults.
  png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
  png_read_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  if (static_cast<uint64_t>(w) * h > static_cast<uint64_t>(maxPixels)) {
    state.reason = TooLarge(w, h, maxPixels);
    png_error(png, "too large");
  }
  const int type = png_get_color_type(png, info);
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  if (png_get_bit_depth(png, info) < 8) png_set_expand(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  png_set_strip_16(png);
  if (!(type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) {
    state.reason = "cannot be decoded: the PNG's pixel format is not one this game can read";
    png_error(png, "pixel format");
  }
  out.width = static_cast<int>(w);
  out.height = static_cast<int>(h);
  out.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
  state.rows.resize(h);
  for (png_uint_32 y = 0; y < h; ++y) state.rows[y] = out.rgba.data() + static_cast<size_t>(y) * w * 4;
  png_read_image(png, state.rows.data());
  // What follows the pixels (text, time) is not needed: a file cut after them still reads.
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// ---- JPEG ----

// The Exif orientation (1 to 8) in the body of an APP1 marker: how the stored pixels turn to
// stand as the camera was held. 0 when the marker is not Exif; 1 (as stored) when it says
// nothing that reads.
int ExifOrientation(const unsigned char* d, size_t n) {
  if (n < 6 || std::memcmp(d, "Exif\0\0", 6) != 0) return 0;
  d += 6, n -= 6;  // the TIFF structure: a byte order, 42, the first directory's offset
  if (n < 8) return 1;
  const bool little = d[0] == 'I' && d[1] == 'I';
  if (!little && !(d[0] == 'M' && d[1] == 'M')) return 1;
  auto u16 = [&](uint64_t at) -> uint32_t {
    return little ? d[at] | static_cast<uint32_t>(d[at + 1]) << 8 : static_cast<uint32_t>(d[at]) << 8 | d[at + 1];
  };
  auto u32 = [&](uint64_t at) -> uint32_t { return little ? u16(at) | u16(at + 2) << 16 : u16(at) << 16 | u16(at + 2); };
  const uint64_t ifd = u32(4);
  if (u16(2) != 42 || ifd + 2 > n) return 1;
  for (uint64_t i = 0, count = u16(ifd); i < count; ++i) {
    const uint64_t entry = ifd + 2 + i * 12;  // tag, type, count, value
    if (entry + 12 > n) return 1;
    if (u16(entry) != 0x0112) continue;
    const uint32_t v = u16(entry + 8);
    return u16(entry + 2) == 3 && u32(entry + 4) == 1 && v >= 1 && v <= 8 ? static_cast<int>(v) : 1;
  }
  return 1;
}

// Turns the pixels as an Exif orientation asks: mirrored (2, 4), half a turn (3), a quarter
// turn clockwise (6) or back (8), and across either diagonal (5, 7).
void Orient(DecodedPicture& p, int orientation) {
  if (orientation <= 1) return;
  const int w = p.width, h = p.height;
  const bool across = orientation >= 5;
  const int ow = across ? h : w, oh = across ? w : h;
  std::vector<unsigned char> out(p.rgba.size());
  for (int y = 0; y < oh; ++y)
    for (int x = 0; x < ow; ++x) {
      int sx = x, sy = y;  // the stored pixel that shows at (x, y)
      switch (orientation) {
        case 2: sx = w - 1 - x; break;
        case 3: sx = w - 1 - x, sy = h - 1 - y; break;
        case 4: sy = h - 1 - y; break;
        case 5: sx = y, sy = x; break;
        case 6: sx = y, sy = h - 1 - x; break;
        case 7: sx = w - 1 - y, sy = h - 1 - x; break;
        case 8: sx = w - 1 - y, sy = x; break;
        default: break;
      }
      std::memcpy(&out[(static_cast<size_t>(y) * ow + x) * 4], &p.rgba[(static_cast<size_t>(sy) * w + sx) * 4], 4);
    }
  p.rgba = std::move(out);
  p.width = ow, p.height = oh;
}

// Reached from libjpeg's callbacks through the decoder's client_data.
struct JpegState {
  std::jmp_buf jump;
  std::string reason;
};

JpegState* StateOf(j_common_ptr c) { return static_cast<JpegState*>(c->client_data); }

[[noreturn]] void OnJpegError(j_common_ptr c) {
  JpegState* e = StateOf(c);
  if (e->reason.empty()) {
    char message[JMSG_LENGTH_MAX];
    c->err->format_message(c, message);
    e->reason = std::string("cannot be decoded: the JPEG is damaged (") + message + ")";
  }
  std::longjmp(e->jump, 1);
}

void OnJpegMessage(j_common_ptr c, int level) {
  // Warnings about stray bytes are common in cameras' files and harmless; a
  // file that ends early would be filled out with grey, so it is refused.
  if (level < 0 && c->err->msg_code == JWRN_JPEG_EOF) {
    StateOf(c)->reason = kTruncated;
    c->err->error_exit(c);
  }
}

void OnJpegProgress(j_common_ptr c) {
  auto* d = reinterpret_cast<j_decompress_ptr>(c);
  if (d->input_scan_number > kMaxJpegScans) {
    StateOf(c)->reason =
        "cannot be decoded: the JPEG has more than " + std::to_string(kMaxJpegScans) + " scans";
    c->err->error_exit(c);
  }
}

bool DecodeJpeg(std::string_view bytes, int64_t maxPixels, DecodedPicture& out, std::string& error) {
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr errorManager{};
  jpeg_progress_mgr progress{};
  JpegState state;
  cinfo.err = jpeg_std_error(&errorManager);
  errorManager.error_exit = OnJpegError;
  errorManager.emit_message = OnJpegMessage;
  if (setjmp(state.jump)) {
    jpeg_destroy_decompress(&cinfo);
    out = {};
    error = state.reason;
    return false;
  }
  cinfo.client_data = &state;  // kept by jpeg_create_decompress
  jpeg_create_decompress(&cinfo);
  progress.progress_monitor = OnJpegProgress;
  cinfo.progress = &progress;
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);  // Exif (and XMP, passed over)
  jpeg_read_header(&cinfo, TRUE);
  int orientation = 1;
  for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next)
    if (int o = ExifOrientation(m->data, m->data_length)) {
      orientation = o;
      break;
    }
  const JDIMENSION w = cinfo.image_width, h = cinfo.image_height;
  if (static_cast<uint64_t>(w) * h > static_cast<uint64_t>(maxPixels)) {
    state.reason = TooLarge(w, h, maxPixels);
    cinfo.err->error_exit(reinterpret_cast<j_common_ptr>(&cinfo));
  }
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_components != 4 || cinfo.output_width != w || cinfo.output_height != h) {
    state.reason = "cannot be decoded: the JPEG's pixel format is not one this game can read";
    cinfo.err->error_exit(reinterpret_cast<j_common_ptr>(&cinfo));
  }
  out.width = static_cast<int>(w);
  out.height = static_cast<int>(h);
  out.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
  while (cinfo.output_scanline < h) {
    JSAMPROW row = out.rgba.data() + static_cast<size_t>(cinfo.output_scanline) * w * 4;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  if (cmyk) {
    // Files with an Adobe marker (nearly all CMYK JPEGs) store the inks inverted.
    const bool inverted = cinfo.saw_Adobe_marker;
    for (size_t i = 0; i < out.rgba.size(); i += 4) {
      unsigned char* p = &out.rgba[i];
      const int k = inverted ? p[3] : 255 - p[3];
      for (int ch = 0; ch < 3; ++ch) p[ch] = static_cast<unsigned char>((inverted ? p[ch] : 255 - p[ch]) * k / 255);
      p[3] = 255;
    }
  }
  // What follows the last scan is not needed.
  jpeg_destroy_decompress(&cinfo);
  Orient(out, orientation);
  return true;
}

}  // namespace

bool DecodePicture(std::string_view bytes, int64_t maxPixels, DecodedPicture& out, std::string& error) {
  out = {};
  if (StartsWith(bytes, "\x89PNG\r\n\x1a\n")) return DecodePng(bytes, maxPixels, out, error);
  if (StartsWith(bytes, "\xff\xd8\xff")) return DecodeJpeg(bytes, maxPixels, out, error);
  if (const char* other = OtherFormat(bytes)) {
    error = std::string("is a ") + other + " picture: only " + kAcceptedPictureFormats + " pictures are accepted";
    return false;
  }
  error = std::string("is not a picture this game can read (only ") + kAcceptedPictureFormats + " pictures are accepted)";
  return false;
}

}  // namespace bq
