// The desktop's picture decoder: every kind of PNG and JPEG a camera or a
// drawing program writes comes out as the same RGBA, and a failure always
// leaves nothing decoded. (Refusals of other formats, truncated and oversized
// files are met through the import command, tests/app/test_import.cpp.)
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "import/picture_decoder.h"

namespace bq {
namespace {

// A PNG of `w` x `h` whose packed rows are given as they are stored.
std::string EncodePng(int w, int h, int depth, int type, bool interlaced, const std::vector<std::vector<unsigned char>>& rows,
                      const std::vector<png_color>& palette = {}, const std::vector<png_byte>& alphas = {}) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(
      png, &out, [](png_structp p, png_bytep data, size_t n) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), n);
      },
      nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), depth, type,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  if (!alphas.empty()) png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
  png_write_info(png, info);
  std::vector<png_bytep> pointers;
  std::vector<std::vector<unsigned char>> copy = rows;
  for (auto& r : copy) pointers.push_back(r.data());
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// A JPEG of `w` x `h` from `components`-byte pixels in `space`, with `app1` (when given) as an
// APP1 marker.
std::string EncodeJpeg(int w, int h, int components, J_COLOR_SPACE space, bool progressive,
                       const std::vector<unsigned char>& pixels, const std::string& app1 = {}) {
  jpeg_compress_struct c{};
  jpeg_error_mgr errors{};
  c.err = jpeg_std_error(&errors);
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = components;
  c.in_color_space = space;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 100, TRUE);
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  if (!app1.empty())
    jpeg_write_marker(&c, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(app1.data()), static_cast<unsigned>(app1.size()));
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<unsigned char*>(pixels.data()) + static_cast<size_t>(c.next_scanline) * static_cast<size_t>(w * components);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::string out(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return out;
}

using Rgba = std::vector<unsigned char>;

TEST(PictureDecoder, EveryKindOfPngComesOutAsRgba) {
  // 3 x 2 pixels: red, green, blue / white, black, a half-transparent grey.
  const Rgba want = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255, 128, 128, 128, 128};
  const Rgba opaque = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255, 128, 128, 128, 255};
  const Rgba grey = {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255};
  struct Case {
    const char* what;
    std::string png;
    Rgba pixels;
  };
  const Case cases[] = {
      {"RGBA, interlaced", EncodePng(3, 2, 8, PNG_COLOR_TYPE_RGB_ALPHA, true,
                                     {{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255}, {255, 255, 255, 255, 0, 0, 0, 255, 128, 128, 128, 128}}),
       want},
      {"RGB", EncodePng(3, 2, 8, PNG_COLOR_TYPE_RGB, false, {{255, 0, 0, 0, 255, 0, 0, 0, 255}, {255, 255, 255, 0, 0, 0, 128, 128, 128}}),
       opaque},
      {"RGB of 16 bits", EncodePng(3, 2, 16, PNG_COLOR_TYPE_RGB, false,
                                   {{255, 255, 0, 0, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0, 0, 0, 255, 255},
                                    {255, 255, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 128, 0, 128, 0, 128, 0}}),
       opaque},
      {"grey of 1 bit", EncodePng(3, 2, 1, PNG_COLOR_TYPE_GRAY, false, {{0b10100000}, {0b01000000}}), grey},
      {"grey with alpha", EncodePng(1, 2, 8, PNG_COLOR_TYPE_GRAY_ALPHA, false, {{255, 255}, {128, 128}}),
       {255, 255, 255, 255, 128, 128, 128, 128}},
      {"a palette of 4 bits with transparency", EncodePng(3, 2, 4, PNG_COLOR_TYPE_PALETTE, false, {{0x12, 0x30}, {0x45, 0x00}},
                                                          {{128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {0, 0, 0}},
                                                          {128}),
       want},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.png.empty());
    DecodedPicture out;
    std::string error;
    ASSERT_TRUE(DecodePicture(c.png, 1000, out, error)) << error;
    EXPECT_EQ(out.rgba, c.pixels);
    EXPECT_EQ(out.width * out.height * 4, static_cast<int>(c.pixels.size()));
  }
}

TEST(PictureDecoder, EveryKindOfJpegComesOutAsRgba) {
  // 16 x 16, of one colour each, so that the JPEG keeps it nearly exactly.
  auto flat = [](int n, std::vector<unsigned char> px) {
    std::vector<unsigned char> all;
    for (int i = 0; i < 256; ++i) all.insert(all.end(), px.begin(), px.begin() + n);
    return all;
  };
  struct Case {
    const char* what;
    std::string jpeg;
    std::vector<int> rgb;
  };
  const Case cases[] = {
      {"colour", EncodeJpeg(16, 16, 3, JCS_RGB, false, flat(3, {200, 40, 60})), {200, 40, 60}},
      {"colour, progressive", EncodeJpeg(16, 16, 3, JCS_RGB, true, flat(3, {200, 40, 60})), {200, 40, 60}},
      {"grey", EncodeJpeg(16, 16, 1, JCS_GRAYSCALE, false, flat(1, {90})), {90, 90, 90}},
      // Stored inverted, as print software writes it: no cyan, full magenta, no yellow, no black.
      {"CMYK", EncodeJpeg(16, 16, 4, JCS_CMYK, false, flat(4, {255, 0, 255, 255})), {255, 0, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DecodedPicture out;
    std::string error;
    ASSERT_TRUE(DecodePicture(c.jpeg, 1000, out, error)) << error;
    ASSERT_EQ(out.width, 16);
    ASSERT_EQ(out.height, 16);
    for (size_t ch = 0; ch < 3; ++ch) EXPECT_NEAR(out.rgba[ch], c.rgb[ch], 3) << ch;
    EXPECT_EQ(out.rgba[3], 255);
  }
}

// A phone stores its photo as the sensor lies and says in Exif how it was held: the picture
// comes out standing as the phone showed it, for all eight orientations and both byte orders;
// an Exif block that does not read leaves the pixels as stored.
TEST(PictureDecoder, AJpegStandsAsItsExifOrientationSays) {
  // 32 x 16 in quadrants of 16 x 8: red, blue above; green, white below.
  std::vector<unsigned char> px;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) {
      const bool right = x >= 16, low = y >= 8;
      std::vector<unsigned char> c = low ? (right ? std::vector<unsigned char>{255, 255, 255} : std::vector<unsigned char>{0, 255, 0})
                                         : (right ? std::vector<unsigned char>{0, 0, 255} : std::vector<unsigned char>{255, 0, 0});
      px.insert(px.end(), c.begin(), c.end());
    }
  auto exif = [](bool little, int tag, int type, int count, int value) {
    auto u16 = [&](int v) { return little ? std::string{char(v & 255), char(v >> 8)} : std::string{char(v >> 8), char(v & 255)}; };
    auto u32 = [&](int v) { return little ? u16(v & 0xffff) + u16(v >> 16) : u16(v >> 16) + u16(v & 0xffff); };
    std::string tiff = std::string(little ? "II" : "MM") + u16(42) + u32(8) + u16(1);
    tiff += u16(tag) + u16(type) + u32(count) + u16(value) + u16(0) + u32(0);  // a short sits first in its 4 bytes
    return std::string("Exif\0\0", 6) + tiff;
  };
  enum Corner { kRed, kBlue, kGreen, kWhite };
  const int colour[4][3] = {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}, {255, 255, 255}};
  struct Case {
    int orientation;
    Corner topLeft, topRight;
  } cases[] = {{1, kRed, kBlue},   {2, kBlue, kRed},   {3, kWhite, kGreen}, {4, kGreen, kWhite},
               {5, kRed, kGreen},  {6, kGreen, kRed},  {7, kWhite, kBlue},  {8, kBlue, kWhite}};
  auto corners = [&](const std::string& app1, Corner wantLeft, Corner wantRight, bool across) {
    DecodedPicture out;
    std::string error;
    ASSERT_TRUE(DecodePicture(EncodeJpeg(32, 16, 3, JCS_RGB, false, px, app1), 1000, out, error)) << error;
    ASSERT_EQ(out.width, across ? 16 : 32);
    ASSERT_EQ(out.height, across ? 32 : 16);
    const size_t right = static_cast<size_t>(out.width - 1) * 4;
    for (int ch = 0; ch < 3; ++ch) {
      EXPECT_NEAR(out.rgba[static_cast<size_t>(ch)], colour[wantLeft][ch], 8) << "top left, channel " << ch;
      EXPECT_NEAR(out.rgba[right + static_cast<size_t>(ch)], colour[wantRight][ch], 8) << "top right, channel " << ch;
    }
  };
  for (bool little : {true, false})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(little ? "II" : "MM") + " orientation " + std::to_string(c.orientation));
      corners(exif(little, 0x0112, 3, 1, c.orientation), c.topLeft, c.topRight, c.orientation >= 5);
    }
  // Blocks that say nothing readable: not Exif, cut short, another tag, a bad type or value.
  const std::string rotated = exif(true, 0x0112, 3, 1, 6);
  for (const std::string& app1 : {std::string("http://ns.adobe.com/xap/1.0/\0<x/>", 33), rotated.substr(0, 20),
                                  exif(true, 0x0110, 3, 1, 6), exif(true, 0x0112, 4, 1, 6), exif(true, 0x0112, 3, 1, 9),
                                  exif(false, 0x0112, 3, 1000000, 6)}) {
    SCOPED_TRACE(::testing::PrintToString(app1));
    corners(app1, kRed, kBlue, false);
  }
}

TEST(PictureDecoder, AFailureLeavesNothingDecodedAndTheLimitIsTheCallers) {
  const std::string png = EncodePng(40, 30, 8, PNG_COLOR_TYPE_RGB, false, std::vector<std::vector<unsigned char>>(30, std::vector<unsigned char>(120, 7)));
  DecodedPicture out;
  std::string error;
  EXPECT_FALSE(DecodePicture(png, 1199, out, error));
  EXPECT_EQ(error, "is too large (40 x 30 pixels; at most 1199)");
  EXPECT_TRUE(out.rgba.empty());
  EXPECT_EQ(out.width, 0);
  EXPECT_TRUE(DecodePicture(png, 1200, out, error)) << error;
  EXPECT_FALSE(DecodePicture(png.substr(0, png.size() - 30), 1200, out, error));
  EXPECT_NE(error.find("ends before the picture"), std::string::npos) << error;
  EXPECT_TRUE(out.rgba.empty());
  EXPECT_FALSE(DecodePicture("", 1200, out, error));
  EXPECT_NE(error.find("only PNG and JPEG"), std::string::npos) << error;
}

}  // namespace
}  // namespace bq
