#include "app/render/ui_painter.h"

#include <imgui.h>
#include <imgui_internal.h>  // ImTextCharFromUtf8: the decoding RenderText does

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/render/gl_util.h"
#include "app/ui_font.h"
#include "content/assets.h"
#include "stage/legibility.h"
#include "platform/image_atlas.h"
#include "platform/joystick.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace bq::gfx {

namespace {

// Rasterised sizes (pixels); text is drawn from the nearest one at or above
// its size, scaled down, so large titles stay sharp.
constexpr float kFontSizes[] = {12, 17, 24, 34, 48, 68, 96, 132};
// Disc sprites in the atlas (pixels across); each is drawn at most twice
// smaller than it is, so bilinear filtering keeps its edge smooth.
constexpr int kDiscSizes[] = {8, 16, 32, 64, 128};
// The box ring and the lock, as sprites for the world labels (pixels across).
constexpr int kRingSize = 128, kLockSize = 64;
// An opaque plain triangle covering at least this share of the screen is
// drawn without blending; an opaque plain rectangle of at least kClearShare
// is a clear.
constexpr float kOpaqueShare = 1.0f / 32, kClearShare = 1.0f / 256;
// The ring's width as a share of its radius.
constexpr float kRingWidth = 0.14f;

// Coverage of the lock icon at (x, y), both 0..1 across its square, y down:
// a shackle arc over a rounded body with a keyhole, as Lock() draws it.
float LockCoverage(float x, float y, float texel) {
  // The ramp is one texel wide: a distance of 0 gives 0.5, half a texel inside gives 1 and half a
  // texel outside gives 0.
  auto edge = [texel](float d) { return Mathf::Clamp01(0.5f - d / texel); };  // d: signed distance, < 0 inside
  const float bodyTop = 0.45f;
  // The body: a rounded rectangle from x 0.14 to 0.86, y bodyTop to 0.95.
  float qx = std::abs(x - 0.5f) - 0.36f + 0.08f, qy = std::abs(y - (bodyTop + 0.95f) / 2) - (0.95f - bodyTop) / 2 + 0.08f;
  // Distance to a rectangle shrunk by the corner radius, less that radius of 0.08. At the body's
  // centre (0.5, 0.7) qx is -0.28 and qy -0.17, so the result is -0.25, half the body's height.
  float body = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - 0.08f;
  // The shackle: a band of radius 0.24 and width 0.1 above bodyTop, legs down to it.
  float ring = std::abs(std::hypot(x - 0.5f, y - bodyTop) - 0.24f) - 0.05f;
  // The band is a full circle, so lower down it is replaced by a distance of 1, far outside. The
  // 0.05 of overlap lets it run into the body without a gap.
  float shackle = y <= bodyTop + 0.05f ? ring : 1.0f;
  float cover = std::max(edge(body), edge(shackle));
  // The keyhole: a round top and a slot, cut out.
  float hole = std::min(std::hypot(x - 0.5f, y - (bodyTop + 0.2f)) - 0.07f,
                        std::max(std::abs(x - 0.5f) - 0.033f, std::abs(y - (bodyTop + 0.28f)) - 0.08f));
  // A fifth of the coverage stays inside the keyhole, so a full texel there drops to 0.2 and not
  // to nothing.
  return cover * (1 - edge(hole) * 0.8f);
}

// Maps window pixels with y down to clip space: on an 800 by 600 screen (0, 0) becomes (-1, 1) and
// (800, 600) becomes (1, -1). With w fixed at 1, aDepth is the normalised depth as it stands.
const char* kVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aDepth;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, aDepth, 1.0);
}
)";

// Glyphs and sprites are white with their coverage in alpha, so multiplying by the vertex colour
// tints them and keeps their soft edges.
const char* kFs = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

// Plates, bars and circles take the atlas's white texel: drawn without the
// fetch, which a software rasteriser pays for on every pixel they cover.
const char* kSolidFs = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// alpha scales the colour's own alpha before the clamp: 0.5 times 0.5 gives 64 of 255. Clamping
// each channel keeps an out-of-range value from spilling into its neighbour's bits.
ImU32 ToU32(Color c, float alpha) {
  auto b = [](float v) { return static_cast<int>(std::lround(Mathf::Clamp01(v) * 255)); };
  return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a * alpha));
}

float Alpha(ImU32 c) { return static_cast<float>((c >> IM_COL32_A_SHIFT) & 0xFF) / 255.0f; }

// Replaces the alpha instead of scaling it, so a caller who wants the old alpha to count
// multiplies it into a first.
ImU32 WithAlpha(ImU32 c, float a) {
  return (c & ~IM_COL32_A_MASK) | (static_cast<ImU32>(std::lround(Mathf::Clamp01(a) * 255)) << IM_COL32_A_SHIFT);
}

// Dark text gets a light halo and light text a dark one.
ImU32 Contrast(ImU32 c, float alpha) {
  // Reads red, green and blue from the low bits up, which holds for ImGui's default colour
  // packing; another packing would need other shifts.
  float r = static_cast<float>(c & 0xFF), g = static_cast<float>((c >> 8) & 0xFF), b = static_cast<float>((c >> 16) & 0xFF);
  // Weighted brightness in 0..1: pure yellow gives 0.3 + 0.59 = 0.89 and so gets the dark halo,
  // pure blue gives 0.11 and gets the light one.
  float luma = (0.3f * r + 0.59f * g + 0.11f * b) / 255.0f;
  return luma > 0.5f ? IM_COL32(20, 24, 40, static_cast<int>(alpha * 255)) : IM_COL32(255, 255, 255, static_cast<int>(alpha * 255));
}

// The box of the ink `text` lays down at `px` pixels from its origin (y
// down), as ImFont::RenderText places its glyphs; from > to when it has none.
void InkBox(const ImFont& font, float px, const std::string& text, ImVec2& from, ImVec2& to) {
  const float scale = px / font.FontSize, line = font.FontSize * scale;
  float x = 0, y = 0;
  for (const char* s = text.c_str(); *s;) {
    unsigned int c = static_cast<unsigned char>(*s);
    if (c < 0x80) ++s;
    else s += ImTextCharFromUtf8(&c, s, nullptr);
    if (c == '\n') {
      x = 0, y += line;
      continue;
    }
    if (c == '\r') continue;
    const ImFontGlyph* g = font.FindGlyph(static_cast<ImWchar>(c));
    if (!g) continue;
    if (g->Visible) {
      from.x = std::min(from.x, x + g->X0 * scale), from.y = std::min(from.y, y + g->Y0 * scale);
      to.x = std::max(to.x, x + g->X1 * scale), to.y = std::max(to.y, y + g->Y1 * scale);
    }
    x += g->AdvanceX * scale;
  }
}

// How far a text's outline reaches out from it, pixels.
float OutlineWidth(float pixels) { return std::max(1.0f, pixels * 0.045f); }

// Text with an outline in the opposite shade, which keeps it readable over
// any scene: four copies around it and one below, `edgeShare` as opaque as it.
void PaintOutlinedText(ImDrawList& l, ImFont* font, float px, ImVec2 at, ImU32 col, float edgeShare, const char* text) {
  const float o = OutlineWidth(px);
  const ImU32 edge = WithAlpha(Contrast(col, 1), Alpha(col) * edgeShare);
  l.AddText(font, px, {at.x, at.y + o * 1.6f}, edge, text);
  for (ImVec2 d : {ImVec2{-o, 0}, ImVec2{o, 0}, ImVec2{0, -o}, ImVec2{0, o}})
    l.AddText(font, px, {at.x + d.x, at.y + d.y}, edge, text);
  l.AddText(font, px, at, col, text);
}

// A pie from the bottom, clockwise on screen (y down: growing angles), as
// convex quarter slices.
void Pie(ImDrawList& l, ImVec2 c, float r, float fraction, ImU32 col) {
  // PathFillConvex needs a convex outline, which a pie of more than half a turn is not, hence
  // slices of at most a quarter. A fraction of 0.6 gives two quarters and a rest of about 0.63
  // radians; a fraction of 0 draws nothing.
  const float start = Mathf::PI / 2, total = 2 * Mathf::PI * fraction;
  ImDrawListFlags saved = l.Flags;
  l.Flags &= ~ImDrawListFlags_AntiAliasedFill;  // slices meet without seams
  // The small slack keeps rounding from adding a sliver of a slice after the last full quarter.
  for (float a = 0; a < total - 1e-4f; a += Mathf::PI / 2) {
    float b = std::min(total, a + Mathf::PI / 2);
    l.PathLineTo(c);
    // About one segment for every 4 pixels of arc, and at least two: a quarter at radius 40 is
    // 62.8 pixels long and gets 15.
    l.PathArcTo(c, r, start + a, start + b, std::max(2, static_cast<int>(r * (b - a) / 4)));
    l.PathFillConvex(col);
  }
  // The flags belong to the whole list, so they go back before any other shape is added.
  l.Flags = saved;
}

void Arc(ImDrawList& l, ImVec2 c, float r, float fraction, ImU32 col, float thickness) {
  const float start = Mathf::PI / 2;
  // A nearly full ring is drawn as a closed circle, since an open path would show a joint where
  // its ends meet at the bottom.
  if (fraction >= 0.999f) {
    l.AddCircle(c, r, col, 0, thickness);
    return;
  }
  // The arc's length at one segment per 3 pixels, and at least six: radius 50 at half a turn is
  // about 157 pixels and gets 52.
  l.PathArcTo(c, r, start, start + 2 * Mathf::PI * fraction, std::max(6, static_cast<int>(r * 6.3f * fraction / 3)));
  l.PathStroke(col, 0, thickness);
}

// Draws the icon as vector shapes. Shackle and body use the same proportions as LockCoverage, so a
// change to one belongs in the other too, or the locks on screen canvases and in the sprite drift
// apart.
void Lock(ImDrawList& l, ImVec2 mn, ImVec2 mx, ImU32 col) {
  float w = mx.x - mn.x, h = mx.y - mn.y;
  ImVec2 c{(mn.x + mx.x) / 2, (mn.y + mx.y) / 2};
  float bodyTop = mn.y + h * 0.45f;
  float sw = w * 0.22f;
  l.PathArcTo({c.x, bodyTop}, w * 0.24f, Mathf::PI, 2 * Mathf::PI, 12);
  l.PathStroke(col, 0, w * 0.1f);
  l.AddLine({c.x - w * 0.24f, bodyTop}, {c.x - w * 0.24f, bodyTop + h * 0.05f}, col, w * 0.1f);
  l.AddLine({c.x + w * 0.24f, bodyTop}, {c.x + w * 0.24f, bodyTop + h * 0.05f}, col, w * 0.1f);
  l.AddRectFilled({c.x - w * 0.36f, bodyTop}, {c.x + w * 0.36f, mx.y - h * 0.05f}, col, w * 0.08f);
  // The keyhole is translucent white laid over the body, not a cut; its alpha follows the lock's,
  // so both fade together.
  ImU32 hole = IM_COL32(255, 255, 255, static_cast<int>(Alpha(col) * 200));
  l.AddCircleFilled({c.x, bodyTop + h * 0.2f}, sw * 0.4f, hole);
  l.AddRectFilled({c.x - sw * 0.15f, bodyTop + h * 0.2f}, {c.x + sw * 0.15f, bodyTop + h * 0.36f}, hole);
}

void Hand(ImDrawList& l, ImVec2 mn, ImVec2 mx, ImU32 col) {
  float w = mx.x - mn.x, h = mx.y - mn.y;
  ImU32 edge = IM_COL32(40, 44, 66, static_cast<int>(Alpha(col) * 255));
  // The silhouette is painted twice, first dark and grown by at least 1.5 pixels, then at its true
  // size in col, which leaves the dark rim as an outline. The finger's lower end does not grow
  // because the palm covers it.
  auto shape = [&](ImU32 c, float grow) {
    l.AddRectFilled({mn.x + w * 0.3f - grow, mn.y + h * 0.05f - grow}, {mn.x + w * 0.48f + grow, mn.y + h * 0.6f},
                    c, w * 0.09f + grow);  // raised finger
    l.AddRectFilled({mn.x + w * 0.22f - grow, mn.y + h * 0.45f - grow}, {mn.x + w * 0.82f + grow, mx.y - h * 0.02f + grow},
                    c, w * 0.16f + grow);  // palm and folded fingers
    l.AddRectFilled({mn.x + w * 0.08f - grow, mn.y + h * 0.5f - grow}, {mn.x + w * 0.3f + grow, mn.y + h * 0.78f + grow},
                    c, w * 0.09f + grow);  // thumb
  };
  shape(edge, std::max(1.5f, w * 0.035f));
  shape(col, 0);
}

// A loudspeaker with two sound arcs, or crossed out when muted; a dark disc
// behind it keeps it readable over any scene.
void Speaker(ImDrawList& l, ImVec2 mn, ImVec2 mx, ImU32 col, bool muted) {
  float w = mx.x - mn.x, h = mx.y - mn.y;
  ImVec2 c{(mn.x + mx.x) / 2, (mn.y + mx.y) / 2};
  l.AddCircleFilled(c, std::min(w, h) * 0.5f, IM_COL32(36, 42, 60, static_cast<int>(Alpha(col) * 150)));
  float x0 = mn.x + w * 0.2f;
  l.AddRectFilled({x0, c.y - h * 0.1f}, {x0 + w * 0.14f, c.y + h * 0.1f}, col);
  // The cone is a convex four-point outline, narrow at the box and wide to the right. It starts
  // 0.02 of the width inside the box, so no gap shows between them.
  l.PathLineTo({x0 + w * 0.12f, c.y - h * 0.1f});
  l.PathLineTo({x0 + w * 0.32f, c.y - h * 0.27f});
  l.PathLineTo({x0 + w * 0.32f, c.y + h * 0.27f});
  l.PathLineTo({x0 + w * 0.12f, c.y + h * 0.1f});
  l.PathFillConvex(col);
  float thick = std::max(1.5f, w * 0.06f);
  ImVec2 arcs{x0 + w * 0.3f, c.y};
  if (muted) {
    float x = mn.x + w * 0.6f, d = w * 0.13f;
    l.AddLine({x, c.y - d}, {x + 2 * d, c.y + d}, col, thick);
    l.AddLine({x, c.y + d}, {x + 2 * d, c.y - d}, col, thick);
    return;
  }
  // Both arcs share a centre near the cone's mouth and span 0.8 radians either side of angle 0, so
  // they open to the right.
  for (float r : {w * 0.16f, w * 0.3f}) {
    l.PathArcTo(arcs, r, -0.8f, 0.8f, 10);
    l.PathStroke(col, 0, thick);
  }
}

}  // namespace

// Needs the GL context still current. It also cleans up after an Init that stopped halfway: names
// still 0 are skipped, and glDeleteBuffers ignores zeros by itself. An open ImGui frame is ended
// while its context still exists.
UiPainter::~UiPainter() {
  if (program_) glDeleteProgram(program_);
  if (solidProgram_) glDeleteProgram(solidProgram_);
  GLuint buffers[] = {vbo_, ibo_};
  glDeleteBuffers(2, buffers);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (fontTexture_) glDeleteTextures(1, &fontTexture_);
  for (auto& [key, a] : atlases_) glDeleteTextures(1, &a.texture);
  if (frameOpen_) ImGui::EndFrame();
  if (contextMade_) ImGui::DestroyContext();
}

bool UiPainter::Init(std::string& error) {
  CreateContext();
  LoadFonts();
  PaintSprites();
  // BQ_TEXT_SPRITES=0 draws every text afresh each frame, for comparing the two.
  if (const char* v = std::getenv("BQ_TEXT_SPRITES"); !v || std::string(v) != "0") sprites_.Init();
  return labels_.Init(error) && BuildPrograms(error);
}

void UiPainter::CreateContext() {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  contextMade_ = true;
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  // Without base vertices, 32-bit indices keep every list in one vertex range.
  static_assert(kHasBaseVertex || sizeof(ImDrawIdx) == 4, "build ImGui with ImDrawIdx=unsigned int here");
  if (kHasBaseVertex) io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  io.DisplaySize = {1, 1};
}

void UiPainter::LoadFonts() {
  ImGuiIO& io = ImGui::GetIO();
  // The code points the font holds (app/ui_font.h), nothing more: the atlas
  // stays small. The atlas keeps reading the ranges, so they live as long as
  // the program.
  static const ImVector<ImWchar> glyphRanges = [] {
    ImVector<ImWchar> built;
    for (auto [first, last] : UiFont::Ranges()) {
      built.push_back(static_cast<ImWchar>(first));
      built.push_back(static_cast<ImWchar>(last));
    }
    built.push_back(0);
    return built;
  }();
  const std::string fontFile = Assets::Dir() + "/" + UiFont::kFile;
  std::error_code ec;
  if (std::filesystem::exists(fontFile, ec)) {
    for (float size : kFontSizes) {
      ImFontConfig cfg;
      cfg.OversampleH = size < 30 ? 2 : 1;
      cfg.OversampleV = 1;
      if (ImFont* f = io.Fonts->AddFontFromFileTTF(fontFile.c_str(), size, &cfg, glyphRanges.Data)) {
        fonts_.push_back(f);
        fontSizes_.push_back(size);
      }
    }
  }
  if (fonts_.empty()) {
    warning_ = "font " + fontFile + " not found (restore it, or run scripts/make-font); using ImGui's own";
    fonts_.push_back(io.Fonts->AddFontDefault());
    fontSizes_.push_back(13);
  }
}

namespace {
// Paints a sprite into the atlas's rectangle `id` (`size` texels across and a
// texel of margin on each side, against bleeding): the coverage `coverage(x, y)`
// of each texel (0..1, texels from the margin's corner), one byte a texel, as
// the atlas is built (white where it is drawn). Its UVs, without the margin;
// none when the rectangle was not packed.
template <class Coverage>
std::optional<LabelAtlas::Sprite> PaintSprite(ImFontAtlas& atlas, unsigned char* pixels, int width, int id, int size,
                                              Coverage coverage) {
  const ImFontAtlasCustomRect* r = atlas.GetCustomRectByIndex(id);
  if (!r || !r->IsPacked()) return std::nullopt;
  for (int y = 0; y < size + 2; ++y)
    for (int x = 0; x < size + 2; ++x)
      pixels[static_cast<size_t>(r->Y + y) * static_cast<size_t>(width) + static_cast<size_t>(r->X + x)] =
          static_cast<unsigned char>(std::lround(Mathf::Clamp01(coverage(x, y)) * 255));
  ImVec2 uv0, uv1;
  ImFontAtlasCustomRect inner = *r;
  inner.X = static_cast<unsigned short>(r->X + 1), inner.Y = static_cast<unsigned short>(r->Y + 1);
  inner.Width = inner.Height = static_cast<unsigned short>(size);
  atlas.CalcCustomRectUV(&inner, &uv0, &uv1);
  return LabelAtlas::Sprite{static_cast<float>(size), uv0.x, uv0.y, uv1.x, uv1.y};
}
}  // namespace

void UiPainter::PaintSprites() {
  ImFontAtlas& fonts = *ImGui::GetIO().Fonts;
  std::vector<std::pair<int, int>> discRects;  // atlas rect id, size
  for (int size : kDiscSizes) discRects.emplace_back(fonts.AddCustomRectRegular(size + 2, size + 2), size);
  const int ringRect = fonts.AddCustomRectRegular(kRingSize + 2, kRingSize + 2);
  const int lockRect = fonts.AddCustomRectRegular(kLockSize + 2, kLockSize + 2);
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  // Everything in the atlas is white with its coverage in alpha, so it is
  // built as coverage alone and widened to RGBA a strip at a time on upload:
  // the whole RGBA copy would be four times the atlas in memory at once.
  fonts.GetTexDataAsAlpha8(&pixels, &w, &h);
  for (auto [id, size] : discRects) {
    const float c = static_cast<float>(size + 2) * 0.5f, radius = static_cast<float>(size) * 0.5f;
    auto disc = [c, radius](int x, int y) {
      return radius - std::hypot(static_cast<float>(x) + 0.5f - c, static_cast<float>(y) + 0.5f - c) + 0.5f;
    };
    if (auto sprite = PaintSprite(fonts, pixels, w, id, size, disc)) {
      discs_.push_back({sprite->size, sprite->u0, sprite->v0, sprite->u1, sprite->v1});
      atlas_.discs.push_back(*sprite);
    }
  }
  // The ring and the lock from their coverage across their square.
  auto across = [](int size, auto coverage) {
    return [size, coverage](int x, int y) {
      return coverage((static_cast<float>(x) - 0.5f) / static_cast<float>(size),
                      (static_cast<float>(y) - 0.5f) / static_cast<float>(size));
    };
  };
  const float ringTexel = 1.0f / kRingSize, lockTexel = 1.0f / kLockSize;
  auto ring = [ringTexel](float u, float v) {
    float d = std::abs(std::hypot(u - 0.5f, v - 0.5f) - 0.5f * (1 - kRingWidth * 0.5f)) - 0.25f * kRingWidth;
    return Mathf::Clamp01(0.5f - d / ringTexel);
  };
  if (auto sprite = PaintSprite(fonts, pixels, w, ringRect, kRingSize, across(kRingSize, ring))) atlas_.ring = *sprite;
  auto lock = [lockTexel](float u, float v) { return LockCoverage(u, v, lockTexel); };
  if (auto sprite = PaintSprite(fonts, pixels, w, lockRect, kLockSize, across(kLockSize, lock))) atlas_.lock = *sprite;
  {
    // A texel inside the largest disc: plain rectangles.
    const DiscSprite& d = discs_.empty() ? DiscSprite{} : discs_.back();
    float u = (d.u0 + d.u1) * 0.5f, v = (d.v0 + d.v1) * 0.5f;
    atlas_.white = {1, u, v, u, v};
  }
  UploadFontAtlas(pixels, w, h);
}

void UiPainter::UploadFontAtlas(const unsigned char* pixels, int width, int height) {
  glGenTextures(1, &fontTexture_);
  glBindTexture(GL_TEXTURE_2D, fontTexture_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  {
    constexpr int kStrip = 64;  // rows
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * kStrip * 4);
    for (int y0 = 0; y0 < height; y0 += kStrip) {
      const int rows = std::min(kStrip, height - y0);
      const unsigned char* from = pixels + static_cast<size_t>(y0) * static_cast<size_t>(width);
      for (size_t i = 0, n = static_cast<size_t>(width) * static_cast<size_t>(rows); i < n; ++i) {
        unsigned char* t = &rgba[i * 4];
        t[0] = t[1] = t[2] = 255;
        t[3] = from[i];
      }
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y0, width, rows, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    }
  }
  ImFontAtlas& fonts = *ImGui::GetIO().Fonts;
  fonts.SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(fontTexture_)));
  fonts.ClearTexData();
  atlas_.texture = fontTexture_;
  atlas_.fonts = fonts_;
  atlas_.fontSizes = fontSizes_;
}

bool UiPainter::BuildPrograms(std::string& error) {
  program_ = BuildProgram(kVs, kFs, error);
  if (!program_) return false;
  solidProgram_ = BuildProgram(kVs, kSolidFs, error);
  if (!solidProgram_) return false;
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                        reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBindVertexArray(0);
  return true;
}

ImFont* UiPainter::FontFor(float pixels) const {
  for (size_t i = 0; i < fonts_.size(); ++i)
    if (fontSizes_[i] >= pixels * 0.92f) return fonts_[i];
  return fonts_.back();
}

void UiPainter::Disc(ImDrawList& l, float cx, float cy, float radius, unsigned color) const {
  // Sprite sizes are diameters, so a radius above the largest size would stretch that sprite to
  // more than double; a real circle is drawn instead.
  if (discs_.empty() || radius > discs_.back().size) {
    l.AddCircleFilled({cx, cy}, radius, color);
    return;
  }
  const DiscSprite* d = &discs_.back();
  // Takes the smallest sprite that covers the diameter: radius 10 needs 20 pixels and gets the 32.
  // If none is large enough, the largest stays chosen and is enlarged.
  for (const DiscSprite& s : discs_)
    if (s.size >= radius * 2) {
      d = &s;
      break;
    }
  l.AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(fontTexture_)), {cx - radius, cy - radius}, {cx + radius, cy + radius}, {d->u0, d->v0},
             {d->u1, d->v1}, color);
}

void UiPainter::Build(const SceneSnapshot& scene, const ViewInfo& view, float realDt) {
  if (frameOpen_) ImGui::EndFrame();
  frameOpen_ = false;
  width_ = view.width, height_ = view.height;
  if (view.width <= 0 || view.height <= 0) return;
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = {static_cast<float>(view.width), static_cast<float>(view.height)};
  io.DisplayFramebufferScale = {1, 1};
  io.DeltaTime = std::max(realDt, 1e-4f);
  ImGui::NewFrame();
  frameOpen_ = true;
  sprites_.BeginFrame();
  ImDrawList& screen = *ImGui::GetForegroundDrawList();

  view_ = view;
  cover_ = {};
  clears_.clear();
  std::vector<const CanvasEntry*> screenCanvases;
  for (const CanvasEntry& e : scene.canvases)
    if (e.canvas->renderMode != RenderMode::WorldSpace) screenCanvases.push_back(&e);
  std::stable_sort(screenCanvases.begin(), screenCanvases.end(), [](const CanvasEntry* a, const CanvasEntry* b) {
    return a->canvas->sortingOrder < b->canvas->sortingOrder;
  });

  for (const CanvasEntry* e : screenCanvases) PaintScreenCanvas(*e, view, screen);
  CountListChange();
  // Labels behind a full-screen panel would not show: they wait, laid out as
  // they were, until it closes.
  if (!coversScreen()) labels_.Update(scene, view, atlas_);
}

void UiPainter::DrawWorld() {
  if (!frameOpen_ || coversScreen()) return;
  labels_.Draw(view_);
}

void UiPainter::DrawScreen() {
  if (!frameOpen_) return;
  glDisable(GL_DEPTH_TEST);
  sprites_.Fill([this](const ImDrawList& list, int width, int height) { RenderList(list, width, height, {}, {}); });
  glViewport(0, 0, width_, height_);
  RenderList(*ImGui::GetForegroundDrawList(), width_, height_, cover_, clears_);
  ImGui::EndFrame();
  frameOpen_ = false;
}

void UiPainter::PaintScreenCanvas(const CanvasEntry& entry, const ViewInfo& view, ImDrawList& list) {
  const float H = static_cast<float>(view.height);
  struct Frame {
    GameObject* object;
    float alpha;
  };
  std::vector<Frame> stack{{&entry.canvas->gameObject(), entry.alpha}};
  while (!stack.empty()) {
    Frame f = stack.back();
    stack.pop_back();
    GameObject& g = *f.object;
    RectTransform* rt = nullptr;
    bool drawable = false;
    for (const auto& c : g.components()) {
      Kind k = KindOf(*c);
      if (k == Kind::RectTransform) rt = static_cast<RectTransform*>(c.get());
      else if (k == Kind::CanvasGroup && c->enabled() && &g != &entry.canvas->gameObject())
        f.alpha *= static_cast<const CanvasGroup&>(*c).alpha;
      else if (k == Kind::Image || k == Kind::Text || k == Kind::Slider || k == Kind::Joystick)
        drawable = drawable || c->enabled();
    }
    if (drawable) {
      Item base;
      base.alpha = f.alpha;
      float unitPixels = entry.world.Column(1).magnitude();
      if (rt) {
        ScreenRect sr = rt->GetScreenRect();
        Rect r = rt->rect();
        base.cx = sr.center.x;
        base.cy = H - sr.center.y;
        float side = (sr.corners[1] - sr.corners[0]).magnitude(), top = (sr.corners[2] - sr.corners[1]).magnitude();
        base.w = top, base.h = side;
        base.upright = std::fabs(sr.corners[1].x - sr.corners[0].x) < 0.5f && std::fabs(sr.corners[3].y - sr.corners[0].y) < 0.5f;
        if (r.height > 1e-4f) unitPixels = side / r.height;
        else if (r.width > 1e-4f) unitPixels = top / r.width;
      }
      for (const auto& c : g.components()) {
        Kind k = KindOf(*c);
        if ((k != Kind::Image && k != Kind::Text && k != Kind::Slider && k != Kind::Joystick) || !c->enabled()) continue;
        Item it = base;
        it.graphic = c.get();
        it.kind = k;
        if (k == Kind::Text) it.textPixels = static_cast<const Text&>(*c).fontSize * unitPixels;
        PaintItem(it, list, true);
      }
    }
    const Transform& t = g.transform();
    for (int i = t.childCount() - 1; i >= 0; --i) {
      GameObject& child = t.GetChild(i).gameObject();
      if (child.activeInHierarchy()) stack.push_back({&child, f.alpha});
    }
  }
}

GLuint UiPainter::AtlasTextureOf(const ImageAtlas& atlas) {
  AtlasTexture& t = atlases_[&atlas];
  const bool sameSize = t.width == atlas.width && t.height == atlas.height;
  if (t.texture && t.version == atlas.version && sameSize) return t.texture;
  if (t.texture && sameSize && atlas.ChangedRowsSince(t.version)) {
    // Only the rows drawn since: a whole atlas is several megabytes, and a software driver takes
    // milliseconds for each.
    glBindTexture(GL_TEXTURE_2D, t.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    int top = atlas.height, bottom = 0;
    for (const ImageAtlas::Change& c : atlas.changes)
      if (c.version > t.version) top = std::min(top, c.top), bottom = std::max(bottom, c.bottom);
    top = std::clamp(top, 0, atlas.height), bottom = std::clamp(bottom, top, atlas.height);
    if (bottom > top)
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, top, atlas.width, bottom - top, GL_RGBA, GL_UNSIGNED_BYTE,
                      atlas.rgba.data() + static_cast<size_t>(top) * static_cast<size_t>(atlas.width) * 4);
    t.version = atlas.version;
    return t.texture;
  }
  if (!t.texture) glGenTextures(1, &t.texture);
  glBindTexture(GL_TEXTURE_2D, t.texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, atlas.width, atlas.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, atlas.rgba.data());
  t.version = atlas.version;
  t.width = atlas.width;
  t.height = atlas.height;
  return t.texture;
}

void UiPainter::PaintItem(const Item& it, ImDrawList& l, bool shadowText) {
  const ImVec2 mn{it.cx - it.w * 0.5f, it.cy - it.h * 0.5f}, mx{it.cx + it.w * 0.5f, it.cy + it.h * 0.5f};
  const ImVec2 c{it.cx, it.cy};
  const float r = std::min(it.w, it.h) * 0.5f;
  switch (it.kind) {
    case Kind::Image: {
      auto& img = static_cast<const Image&>(*it.graphic);
      ImU32 col = ToU32(img.color, it.alpha);
      if (Alpha(col) <= 0 || it.w <= 0 || it.h <= 0) return;
      const std::string& s = img.sprite;
      float fill = img.fillMethod == FillMethod::None ? 1.0f : img.fillFraction();
      if (fill <= 0) return;
      if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        // Reward labels: the sprite's name is what it shows.
        float px = it.h * 0.9f;
        ImFont* font = FontFor(px);
        ImVec2 size = font->CalcTextSizeA(px, FLT_MAX, 0, s.c_str());
        ImVec2 at{it.cx - size.x * 0.5f, it.cy - size.y * 0.5f};
        ImU32 edge = IM_COL32(60, 40, 10, static_cast<int>(Alpha(col) * 255));
        float o = std::max(1.5f, px * 0.05f);
        for (ImVec2 d : {ImVec2{-o, 0}, ImVec2{o, 0}, ImVec2{0, -o}, ImVec2{0, o}})
          l.AddText(font, px, {at.x + d.x, at.y + d.y}, edge, s.c_str());
        l.AddText(font, px, at, col, s.c_str());
        return;
      }
      bool horizontal = img.fillMethod == FillMethod::Horizontal && fill < 1;
      if (horizontal) l.PushClipRect(mn, {mn.x + it.w * fill, mx.y}, true);
      bool radial = img.fillMethod == FillMethod::Radial360 && fill < 1;
      if (const ImageAtlas* atlas = Atlases::ForSprite(s);
          atlas && atlas->rgba.size() == static_cast<size_t>(atlas->width) * static_cast<size_t>(atlas->height) * 4) {
        const Rect& uv = img.uvRect;
        l.AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(AtlasTextureOf(*atlas))), mn, mx,
                   {uv.x, uv.y}, {uv.xMax(), uv.yMax()}, col);
      } else if (s == "disc") {
        if (radial) Pie(l, c, r, fill, col);
        else Disc(l, c.x, c.y, r, col);
      } else if (s == "ring") {
        float thick = std::max(1.5f, r * 0.14f);
        Arc(l, c, r - thick * 0.5f, radial ? fill : 1.0f, col, thick);
      } else if (s == "lock") {
        Lock(l, mn, mx, col);
      } else if (s == "hand") {
        Hand(l, mn, mx, col);
      } else if (s == "speaker" || s == "speaker-muted") {
        Speaker(l, mn, mx, col, s == "speaker-muted");
      } else if (radial) {
        Pie(l, c, std::hypot(it.w, it.h) * 0.5f, fill, col);
      } else if (s.empty()) {
        const ImVec2 screen = ImGui::GetIO().DisplaySize;
        // The pixels whose centres it covers, within the screen.
        auto first = [](float edge, float limit) { return static_cast<int>(std::ceil(std::clamp(edge, 0.0f, limit) - 0.5f)); };
        const Clear rect{l.IdxBuffer.Size, first(mn.x, screen.x), first(mn.y, screen.y), first(mx.x, screen.x),
                         first(mx.y, screen.y), col};
        const float pixels = static_cast<float>(rect.x1 - rect.x0) * static_cast<float>(rect.y1 - rect.y0);
        if (Alpha(col) >= 1 && it.upright && pixels >= screen.x * screen.y * kClearShare) {
          clears_.push_back(rect);
          if (!horizontal && mn.x <= 0 && mx.x >= screen.x && (mn.y <= 0 || mx.y >= screen.y) &&
              static_cast<float>(rect.y1 - rect.y0) >= screen.y * 0.5f)
            cover_ = {rect.index, rect.y0, rect.y1};
        }
        l.AddRectFilled(mn, mx, col);
      } else {  // "rounded" and anything else: a pill-ended rounded rectangle
        l.AddRectFilled(mn, mx, col, std::min(r, std::max(it.w, it.h) * 0.25f));
      }
      if (horizontal) l.PopClipRect();
      return;
    }
    case Kind::Text: {
      auto& t = static_cast<const Text&>(*it.graphic);
      ImU32 col = ToU32(t.color, it.alpha);
      if (t.text.empty() || Alpha(col) <= 0 || it.textPixels < 1) return;
      ImFont* font = FontFor(it.textPixels);
      ImVec2 size = font->CalcTextSizeA(it.textPixels, FLT_MAX, 0, t.text.c_str());
      int a = static_cast<int>(t.alignment);
      float x = a % 3 == 0 ? mn.x : (a % 3 == 1 ? it.cx - size.x * 0.5f : mx.x - size.x);
      float y = a / 3 == 0 ? mn.y : (a / 3 == 1 ? it.cy - size.y * 0.5f : mx.y - size.y);
      if (!shadowText && it.textPixels < 15) {
        l.AddText(font, it.textPixels, {x, y}, col, t.text.c_str());
        return;
      }
      const float px = it.textPixels, edgeShare = shadowText ? 0.45f : 0.7f;
      const float o = OutlineWidth(px);
      // Drawn once into a sprite, with the text's own colour; a fade scales the sprite.
      const ImU32 own = ToU32(t.color, 1);
      // A new sprite holds the ink's box and the outline around it.
      auto lay = [&] {
        ImVec2 inkFrom{FLT_MAX, FLT_MAX}, inkTo{-FLT_MAX, -FLT_MAX};
        InkBox(*font, px, t.text, inkFrom, inkTo);
        return TextSprites::Layout{{inkFrom.x - o - 2, inkFrom.y - o - 2},
                                   {inkTo.x + o + 2, inkTo.y + o * 1.6f + 2},
                                   [font, px, own, edgeShare, text = t.text](ImDrawList& list, ImVec2 at) {
                                     PaintOutlinedText(list, font, px, at, own, edgeShare, text.c_str());
                                   }};
      };
      if (const TextSprites::Sprite* sprite = sprites_.Use({t.text, px, own}, lay)) {
        const ImVec2 at{std::floor(x) - sprite->margin.x, std::floor(y) - sprite->margin.y};
        const int fade = static_cast<int>(std::lround(Mathf::Clamp01(it.alpha) * 255));
        l.PushTextureID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(sprites_.texture())));
        l.PrimReserve(6, 4);
        l.PrimRectUV(at, {at.x + sprite->size.x, at.y + sprite->size.y}, sprite->uv0, sprite->uv1,
                     IM_COL32(fade, fade, fade, fade));
        l.PopTextureID();
        return;
      }
      PaintOutlinedText(l, font, px, {x, y}, col, edgeShare, t.text.c_str());
      return;
    }
    case Kind::Slider: {
      auto& s = static_cast<const Slider&>(*it.graphic);
      if (s.fillRect) return;  // drawn by its own images
      float rr = it.h * 0.5f;
      l.AddRectFilled(mn, mx, IM_COL32(255, 255, 255, static_cast<int>(90 * it.alpha)), rr);
      float f = s.normalizedValue();
      if (f > 0)
        l.AddRectFilled(mn, {mn.x + it.w * f, mx.y}, IM_COL32(120, 220, 110, static_cast<int>(255 * it.alpha)), rr);
      return;
    }
    case Kind::Joystick: {
      auto& j = static_cast<const Joystick&>(*it.graphic);
      if (!j.visible()) return;
      const float H = ImGui::GetIO().DisplaySize.y;
      float radius = j.radius * CanvasScaleOf(j.gameObject());
      Vector2 o = j.origin(), k = j.handle();
      ImVec2 base{o.x, H - o.y}, knob{k.x, H - k.y};
      int a = static_cast<int>(255 * it.alpha);
      l.AddCircleFilled(base, radius, IM_COL32(20, 24, 40, a * 50 / 255));
      l.AddCircle(base, radius, IM_COL32(255, 255, 255, a * 150 / 255), 0, std::max(2.0f, radius * 0.05f));
      l.AddCircleFilled({knob.x, knob.y + radius * 0.05f}, radius * 0.42f, IM_COL32(20, 24, 40, a * 70 / 255));
      l.AddCircleFilled(knob, radius * 0.42f, IM_COL32(255, 255, 255, a * 230 / 255));
      return;
    }
    default:
      return;
  }
}

void UiPainter::RenderList(const ImDrawList& list, int width, int height, const Cover& cover,
                           const std::vector<Clear>& clears) {
  if (list.VtxBuffer.Size == 0 || list.IdxBuffer.Size == 0) return;
  for (GLuint program : {solidProgram_, program_}) {
    glUseProgram(program);
    glUniform2f(Uniform(program, "uScreen"), static_cast<float>(width), static_cast<float>(height));
    glUniform1i(Uniform(program, "uTexture"), 0);
  }
  GLuint current = program_;
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.VtxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawVert)),
               list.VtxBuffer.Data, GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.IdxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawIdx)),
               list.IdxBuffer.Data, GL_STREAM_DRAW);
  glDisableVertexAttribArray(3);
  glVertexAttrib1f(3, 0.0f);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glEnable(GL_SCISSOR_TEST);
  bool blending = true, premultiplied = false;
  size_t nextClear = 0;
  const float largeArea = static_cast<float>(width) * static_cast<float>(height) * kOpaqueShare;
  const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
  for (const ImDrawCmd& cmd : list.CmdBuffer) {
    if (cmd.ElemCount == 0 || cmd.UserCallback) continue;
    float x1 = std::max(0.0f, cmd.ClipRect.x), y1 = std::max(0.0f, cmd.ClipRect.y);
    float x2 = std::min(static_cast<float>(width), cmd.ClipRect.z), y2 = std::min(static_cast<float>(height), cmd.ClipRect.w);
    if (x2 <= x1 || y2 <= y1) continue;
    // Scissors to the command's clip rectangle within [x0, x1) x [y0, y1) (y down); false: nothing shows.
    auto scissor = [&](float fx0, float fy0, float fx1, float fy1) {
      const float left = std::max(x1, fx0), right = std::min(x2, fx1), top = std::max(y1, fy0), bottom = std::min(y2, fy1);
      if (right <= left || bottom <= top) return false;
      glScissor(static_cast<GLint>(left), static_cast<GLint>(static_cast<float>(height) - bottom),
                static_cast<GLsizei>(right - left), static_cast<GLsizei>(bottom - top));
      return true;
    };
    const auto texture = static_cast<GLuint>(reinterpret_cast<intptr_t>(cmd.TextureId));
    glBindTexture(GL_TEXTURE_2D, texture);
    // Text sprites hold colours already multiplied by their alpha.
    if (const bool sprite = texture == sprites_.texture(); sprite != premultiplied) {
      premultiplied = sprite;
      glBlendFuncSeparate(sprite ? GL_ONE : GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    // Runs of triangles in draw order, each with the program it needs.
    const ImDrawIdx* idx = list.IdxBuffer.Data + cmd.IdxOffset;
    const ImDrawVert* vtx = list.VtxBuffer.Data + cmd.VtxOffset;
    // 0: textured; 1: one colour, blended; 2: one colour, opaque at every
    // corner and large, drawn without blending (the same pixels, without
    // reading the ones under it: a panel covers much of the screen). Small
    // opaque triangles stay with their blended neighbours: a switch of
    // blending costs more than it saves on a few pixels.
    auto shading = [&](unsigned t) {
      bool opaque = true;
      for (unsigned k = 0; k < 3; ++k) {
        const ImDrawVert& v = vtx[idx[t * 3 + k]];
        if (v.uv.x != white.x || v.uv.y != white.y) return 0;
        opaque = opaque && ((v.col >> IM_COL32_A_SHIFT) & 0xFF) == 0xFF;
      }
      if (!opaque) return 1;
      const ImVec2 a = vtx[idx[t * 3]].pos, b = vtx[idx[t * 3 + 1]].pos, c = vtx[idx[t * 3 + 2]].pos;
      const float area = std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
      return area >= largeArea ? 2 : 1;
    };
    // Draws triangles [from, to) of the command, in runs that take one program each.
    auto draw = [&](unsigned from, unsigned to) {
      for (unsigned start = from; start < to;) {
        const int kind = shading(start);
        unsigned end = start + 1;
        while (end < to && shading(end) == kind) ++end;
        GLuint wanted = kind ? solidProgram_ : program_;
        if (wanted != current) glUseProgram(current = wanted);
        if ((kind == 2) == blending) {
          blending = kind != 2;
          if (blending) glEnable(GL_BLEND);
          else glDisable(GL_BLEND);
        }
        DrawIndexed(static_cast<GLsizei>((end - start) * 3), sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                    (cmd.IdxOffset + start * 3) * sizeof(ImDrawIdx), static_cast<GLint>(cmd.VtxOffset));
        start = end;
      }
    };
    const unsigned triangles = cmd.ElemCount / 3;
    // What comes before the panel shows outside its rows only.
    const ScreenRows shown = shownRows();
    const float all = static_cast<float>(std::max(width, height));
    auto hidden = [&](unsigned t) { return cover.index >= 0 && cmd.IdxOffset + t * 3 < static_cast<unsigned>(cover.index); };
    unsigned t = 0;
    auto drawTo = [&](unsigned to) {
      while (t < to) {
        const bool under = hidden(t);
        const unsigned end = under ? std::min(to, (static_cast<unsigned>(cover.index) - cmd.IdxOffset) / 3) : to;
        if (under ? scissor(0, static_cast<float>(shown.top), all, static_cast<float>(shown.bottom)) : scissor(0, 0, all, all))
          draw(t, end);
        t = end;
      }
    };
    for (; nextClear < clears.size() && clears[nextClear].index < static_cast<int>(cmd.IdxOffset + cmd.ElemCount); ++nextClear) {
      const Clear& c = clears[nextClear];
      if (c.index < static_cast<int>(cmd.IdxOffset)) continue;
      const unsigned at = (static_cast<unsigned>(c.index) - cmd.IdxOffset) / 3;
      drawTo(at);
      float top = static_cast<float>(c.y0), bottom = static_cast<float>(c.y1);
      if (hidden(at)) top = std::max(top, static_cast<float>(shown.top)), bottom = std::min(bottom, static_cast<float>(shown.bottom));
      if (scissor(static_cast<float>(c.x0), top, static_cast<float>(c.x1), bottom)) {
        auto channel = [&](int shift) { return static_cast<float>((c.colour >> shift) & 0xFF) / 255.0f; };
        glClearColor(channel(IM_COL32_R_SHIFT), channel(IM_COL32_G_SHIFT), channel(IM_COL32_B_SHIFT), 1);
        glClear(GL_COLOR_BUFFER_BIT);
      }
      t = std::min(triangles, at + 2);
    }
    drawTo(triangles);
  }
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

}  // namespace bq::gfx

namespace bq::gfx {

void UiPainter::CountListChange() {
  const ImDrawList& list = *ImGui::GetForegroundDrawList();
  // Each part with its size before it, so that no two different lists read the same.
  std::vector<unsigned char>& now = scratchList_;
  now.clear();
  auto put = [&](const void* data, size_t bytes) {
    const size_t at = now.size();
    now.resize(at + sizeof bytes + bytes);
    std::memcpy(now.data() + at, &bytes, sizeof bytes);
    if (bytes) std::memcpy(now.data() + at + sizeof bytes, data, bytes);
  };
  put(list.VtxBuffer.Data, static_cast<size_t>(list.VtxBuffer.Size) * sizeof(ImDrawVert));
  put(list.IdxBuffer.Data, static_cast<size_t>(list.IdxBuffer.Size) * sizeof(ImDrawIdx));
  for (const ImDrawCmd& cmd : list.CmdBuffer) {
    put(&cmd.ClipRect, sizeof cmd.ClipRect), put(&cmd.TextureId, sizeof cmd.TextureId);
    put(&cmd.ElemCount, sizeof cmd.ElemCount), put(&cmd.IdxOffset, sizeof cmd.IdxOffset);
    put(&cmd.VtxOffset, sizeof cmd.VtxOffset);
  }
  if (now == lastList_) return;
  std::swap(now, lastList_);
  ++listChanges_;
}

ScreenRows UiPainter::shownRows() const {
  if (cover_.index < 0) return {0, height_};
  if (cover_.top <= 0) return {std::min(cover_.bottom, height_), height_};
  if (cover_.bottom >= height_) return {0, cover_.top};
  return {0, height_};
}

void UiPainter::AddTo(FrameFingerprint& f) const {
  f.AddValue(frameOpen_);
  if (!frameOpen_) return;
  f.AddValue(cover_.index), f.AddValue(cover_.top), f.AddValue(cover_.bottom);
  f.AddValue(listChanges_);
  labels_.AddTo(f);
  // An atlas drawn over several frames (the gallery's thumbnails) changes what shows under the same lists.
  for (const auto& [key, a] : atlases_) f.AddValue(a.version);
}

}  // namespace bq::gfx
