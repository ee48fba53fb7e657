/*
 * Renders a bead sheet into an RGB byte image in memory. DrawKeepsake settles the image size and
 * the bead cell from the sheet's proportions, fills a float Canvas with the ground colour, paints
 * the beads over it, then writes the two texts in the band above. Beads and glyphs both reach the
 * pixels through Canvas::Blend, which clips, so neither painter checks the edges. The floats
 * become bytes only in the last step.
 */
#include "app/keepsake.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace bq {

namespace {

const Color kInk = Color::FromBytes(30, 34, 48);

struct Canvas {
  int w, h;
  std::vector<float> px;  // RGB, 0..1
  // Mixes c into the pixel by a and ignores c.a; a position outside the canvas changes nothing.
  void Blend(int x, int y, Color c, float a) {
    if (x < 0 || y < 0 || x >= w || y >= h || a <= 0) return;
    float* p = &px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3];
    a = std::min(a, 1.0f);
    p[0] += (c.r - p[0]) * a, p[1] += (c.g - p[1]) * a, p[2] += (c.b - p[2]) * a;
  }
};

// A bead: a disc lit from the top left, darker toward its rim, with a soft edge of one pixel.
void Bead(Canvas& cv, float cx, float cy, float r, Color c) {
  const int x0 = static_cast<int>(std::floor(cx - r - 1)), x1 = static_cast<int>(std::ceil(cx + r + 1));
  const int y0 = static_cast<int>(std::floor(cy - r - 1)), y1 = static_cast<int>(std::ceil(cy + r + 1));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
      const float d = std::sqrt(dx * dx + dy * dy);
      // Coverage falls from 1 half a pixel inside the radius to 0 half a pixel outside: with r =
      // 10, d = 9.5 gives 1 and d = 10 gives 0.5.
      const float cover = std::clamp(r - d + 0.5f, 0.0f, 1.0f);
      if (cover <= 0) continue;
      const float rim = std::clamp(d / r, 0.0f, 1.0f);
      // The highlight is centred 0.35 r left of and above the middle and fades out 0.9 r from
      // there; squared, it moves the shade at most 35% toward white.
      const float hx = dx + r * 0.35f, hy = dy + r * 0.35f;
      const float light = std::max(0.0f, 1 - std::sqrt(hx * hx + hy * hy) / (r * 0.9f));
      Color shade{c.r * (1 - 0.25f * rim * rim), c.g * (1 - 0.25f * rim * rim), c.b * (1 - 0.25f * rim * rim), 1};
      shade = {shade.r + (1 - shade.r) * 0.35f * light * light, shade.g + (1 - shade.g) * 0.35f * light * light,
               shade.b + (1 - shade.b) * 0.35f * light * light, 1};
      cv.Blend(x, y, shade, cover);
    }
}

// info points into bytes, so bytes must not change or go away while the font is in use.
struct Font {
  std::vector<unsigned char> bytes;
  stbtt_fontinfo info{};
  bool ok = false;
  explicit Font(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    ok = !bytes.empty() && stbtt_InitFont(&info, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0)) != 0;
  }
  // The text's advance in pixels at `size` (pixels per em, roughly the cap height over 0.73).
  float Width(const std::string& text, float scale) const {
    float w = 0;
    for (unsigned char ch : text) {
      int advance = 0, lsb = 0;
      stbtt_GetCodepointHMetrics(&info, ch, &advance, &lsb);
      w += static_cast<float>(advance) * scale;
    }
    return w;
  }
  // Draws `text` (ASCII) centred on cx with its baseline at `baseline`, no wider than `most`.
  void Draw(Canvas& cv, const std::string& text, float cx, float baseline, float size, float most) const {
    if (!ok || text.empty()) return;
    float scale = stbtt_ScaleForPixelHeight(&info, size);
    const float w = Width(text, scale);
    // Width grows in proportion to scale, so one correction is enough: 600 pixels with room for
    // 300 halves the scale.
    if (w > most) scale *= most / w;
    float x = cx - Width(text, scale) * 0.5f;
    for (unsigned char ch : text) {
      int advance = 0, lsb = 0, bw = 0, bh = 0, ox = 0, oy = 0;
      stbtt_GetCodepointHMetrics(&info, ch, &advance, &lsb);
      // The glyph is rasterised with the fraction of x and then placed from the whole pixel: x =
      // 10.75 shifts it by 0.75 and counts from column 10.
      unsigned char* glyph = stbtt_GetCodepointBitmapSubpixel(&info, scale, scale, x - std::floor(x), 0, ch, &bw, &bh, &ox, &oy);
      for (int gy = 0; gy < bh; ++gy)
        for (int gx = 0; gx < bw; ++gx)
          cv.Blend(static_cast<int>(std::floor(x)) + ox + gx, static_cast<int>(baseline) + oy + gy, kInk,
                   static_cast<float>(glyph[gy * bw + gx]) / 255.0f);
      stbtt_FreeBitmap(glyph, nullptr);
      x += static_cast<float>(advance) * scale;
    }
  }
};

}  // namespace

KeepsakeImage DrawKeepsake(const BeadSheet& sheet, const std::string& fontFile) {
  KeepsakeImage out;
  // Too few beads for the grid also give the empty image, since the loop below indexes every cell.
  if (sheet.columns <= 0 || sheet.rows <= 0 ||
      sheet.beads.size() < static_cast<size_t>(sheet.columns) * static_cast<size_t>(sheet.rows))
    return out;
  const float L = static_cast<float>(std::max(sheet.longSide, 64));
  const float cols = static_cast<float>(sheet.columns), rows = static_cast<float>(sheet.rows);
  // The band for the title and its line above the beads, and a margin round them.
  const float band = L * 0.14f, margin = L * 0.05f;
  float cell = 0, W = 0, H = 0;
  // Compares the two possible cell sizes, cross-multiplied, and takes the smaller, which fits both
  // ways. With L = 1000, band 140 and margin 50, 20 x 10 beads compare 15200 with 9000: cell 900 /
  // 20 = 45, height 690. 10 x 20 beads compare 7600 with 18000: cell 760 / 20 = 38.
  if (cols * (L - band - 2 * margin) >= rows * (L - 2 * margin)) {  // wide: the width is the long side
    W = L;
    cell = (L - 2 * margin) / cols;
    H = rows * cell + band + 2 * margin;
  } else {
    H = L;
    cell = (L - band - 2 * margin) / rows;
    W = std::max(cols * cell + 2 * margin, L * 0.62f);  // room for the title
  }
  out.width = static_cast<int>(std::ceil(W)), out.height = static_cast<int>(std::ceil(H));
  Canvas cv{out.width, out.height, {}};
  cv.px.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 3);
  for (size_t i = 0; i < cv.px.size(); i += 3)
    cv.px[i] = sheet.ground.r, cv.px[i + 1] = sheet.ground.g, cv.px[i + 2] = sheet.ground.b;
  // The width may be the minimum kept for the title, so the beads are centred in it: 380 pixels of
  // beads in 620 start at 120.
  const float left = (static_cast<float>(out.width) - cols * cell) * 0.5f, top = margin + band;
  for (int r = 0; r < sheet.rows; ++r)
    for (int c = 0; c < sheet.columns; ++c) {
      const Color bead = sheet.beads[static_cast<size_t>(r) * static_cast<size_t>(sheet.columns) + static_cast<size_t>(c)];
      if (bead.a <= 0) continue;
      Bead(cv, left + (static_cast<float>(c) + 0.5f) * cell, top + (static_cast<float>(r) + 0.5f) * cell, cell * 0.46f, bead);
    }
  const Font font(fontFile);
  const float mid = static_cast<float>(out.width) * 0.5f, most = static_cast<float>(out.width) - 2 * margin;
  font.Draw(cv, sheet.title, mid, margin + band * 0.52f, band * 0.5f, most);
  font.Draw(cv, sheet.caption, mid, margin + band * 0.86f, band * 0.24f, most);
  out.rgb.resize(cv.px.size());
  for (size_t i = 0; i < cv.px.size(); ++i)
    out.rgb[i] = static_cast<uint8_t>(std::lround(std::clamp(cv.px[i], 0.0f, 1.0f) * 255));
  return out;
}

}  // namespace bq
