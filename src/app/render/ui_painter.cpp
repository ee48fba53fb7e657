#include "app/render/ui_painter.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <filesystem>

#include "app/render/gl_util.h"
#include "content/legibility.h"
#include "picture/group_shape.h"
#include "platform/image_atlas.h"
#include "platform/joystick.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace bq::gfx {

namespace {

constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// Rasterised sizes (pixels); text is drawn from the nearest one at or above
// its size, scaled down, so large titles stay sharp.
constexpr float kFontSizes[] = {12, 17, 24, 34, 48, 68, 96, 132};
// World-space text is never drawn smaller than this share of the screen
// height (a 16 px font at 960), nor enlarged more than this to get there.
constexpr float kMinTextShare = 16.0f / 960.0f;
constexpr float kMaxTextBoost = 4.0f;
constexpr float kMaxShapeBoost = 1.35f;
// How far (world units) a billboard's depth is brought toward the eye: enough
// that the surface under it never cuts it, not so much that it shows through
// the character standing in front of it.
constexpr float kMaxLift = 0.3f;
// Disc sprites in the atlas (pixels across); each is drawn at most twice
// smaller than it is, so bilinear filtering keeps its edge smooth.
constexpr int kDiscSizes[] = {8, 16, 32, 64, 128};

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

const char* kFs = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

ImU32 ToU32(Color c, float alpha) {
  auto b = [](float v) { return static_cast<int>(std::lround(Mathf::Clamp01(v) * 255)); };
  return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a * alpha));
}

float Alpha(ImU32 c) { return static_cast<float>((c >> IM_COL32_A_SHIFT) & 0xFF) / 255.0f; }

ImU32 WithAlpha(ImU32 c, float a) {
  return (c & ~IM_COL32_A_MASK) | (static_cast<ImU32>(std::lround(Mathf::Clamp01(a) * 255)) << IM_COL32_A_SHIFT);
}

// Dark text gets a light halo and light text a dark one.
ImU32 Contrast(ImU32 c, float alpha) {
  float r = static_cast<float>(c & 0xFF), g = static_cast<float>((c >> 8) & 0xFF), b = static_cast<float>((c >> 16) & 0xFF);
  float luma = (0.3f * r + 0.59f * g + 0.11f * b) / 255.0f;
  return luma > 0.5f ? IM_COL32(20, 24, 40, static_cast<int>(alpha * 255)) : IM_COL32(255, 255, 255, static_cast<int>(alpha * 255));
}

// A pie from the bottom, clockwise on screen (y down: growing angles), as
// convex quarter slices.
void Pie(ImDrawList& l, ImVec2 c, float r, float fraction, ImU32 col) {
  const float start = Mathf::PI / 2, total = 2 * Mathf::PI * fraction;
  ImDrawListFlags saved = l.Flags;
  l.Flags &= ~ImDrawListFlags_AntiAliasedFill;  // slices meet without seams
  for (float a = 0; a < total - 1e-4f; a += Mathf::PI / 2) {
    float b = std::min(total, a + Mathf::PI / 2);
    l.PathLineTo(c);
    l.PathArcTo(c, r, start + a, start + b, std::max(2, static_cast<int>(r * (b - a) / 4)));
    l.PathFillConvex(col);
  }
  l.Flags = saved;
}

void Arc(ImDrawList& l, ImVec2 c, float r, float fraction, ImU32 col, float thickness) {
  const float start = Mathf::PI / 2;
  if (fraction >= 0.999f) {
    l.AddCircle(c, r, col, 0, thickness);
    return;
  }
  l.PathArcTo(c, r, start, start + 2 * Mathf::PI * fraction, std::max(6, static_cast<int>(r * 6.3f * fraction / 3)));
  l.PathStroke(col, 0, thickness);
}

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
  ImU32 hole = IM_COL32(255, 255, 255, static_cast<int>(Alpha(col) * 200));
  l.AddCircleFilled({c.x, bodyTop + h * 0.2f}, sw * 0.4f, hole);
  l.AddRectFilled({c.x - sw * 0.15f, bodyTop + h * 0.2f}, {c.x + sw * 0.15f, bodyTop + h * 0.36f}, hole);
}

void Hand(ImDrawList& l, ImVec2 mn, ImVec2 mx, ImU32 col) {
  float w = mx.x - mn.x, h = mx.y - mn.y;
  ImU32 edge = IM_COL32(40, 44, 66, static_cast<int>(Alpha(col) * 255));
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
  for (float r : {w * 0.16f, w * 0.3f}) {
    l.PathArcTo(arcs, r, -0.8f, 0.8f, 10);
    l.PathStroke(col, 0, thick);
  }
}

}  // namespace

UiPainter::~UiPainter() {
  if (program_) glDeleteProgram(program_);
  GLuint buffers[] = {vbo_, ibo_, depthVbo_};
  glDeleteBuffers(3, buffers);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (fontTexture_) glDeleteTextures(1, &fontTexture_);
  for (auto& [key, a] : atlases_) glDeleteTextures(1, &a.texture);
  if (frameOpen_) ImGui::EndFrame();
  if (contextMade_) ImGui::DestroyContext();
}

bool UiPainter::Init(std::string& error) {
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

  // Latin-1 and the groups' shapes, nothing more: the atlas stays small.
  // The atlas keeps reading the ranges, so they live as long as the program.
  static const ImVector<ImWchar> glyphRanges = [&io] {
    ImFontGlyphRangesBuilder ranges;
    ranges.AddRanges(io.Fonts->GetGlyphRangesDefault());
    for (int id = 1; id <= GroupShape::kCount; ++id) {
      std::string_view glyph = GroupShape::Glyph(id);
      ranges.AddText(glyph.data(), glyph.data() + glyph.size());
    }
    ImVector<ImWchar> built;
    ranges.BuildRanges(&built);
    return built;
  }();
  std::error_code ec;
  if (std::filesystem::exists(kFontFile, ec)) {
    for (float size : kFontSizes) {
      ImFontConfig cfg;
      cfg.OversampleH = size < 30 ? 2 : 1;
      cfg.OversampleV = 1;
      if (ImFont* f = io.Fonts->AddFontFromFileTTF(kFontFile, size, &cfg, glyphRanges.Data)) {
        fonts_.push_back(f);
        fontSizes_.push_back(size);
      }
    }
  }
  if (fonts_.empty()) {
    warning_ = std::string("font ") + kFontFile + " not found (install fonts-dejavu-core); using ImGui's own";
    fonts_.push_back(io.Fonts->AddFontDefault());
    fontSizes_.push_back(13);
  }
  std::vector<std::pair<int, int>> discRects;  // atlas rect id, size
  for (int size : kDiscSizes) discRects.emplace_back(io.Fonts->AddCustomRectRegular(size + 2, size + 2), size);
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  for (auto [id, size] : discRects) {
    const ImFontAtlasCustomRect* r = io.Fonts->GetCustomRectByIndex(id);
    if (!r || !r->IsPacked()) continue;
    // White with coverage in alpha, one texel of margin against bleeding.
    const float c = static_cast<float>(size + 2) * 0.5f, radius = static_cast<float>(size) * 0.5f;
    for (int y = 0; y < size + 2; ++y)
      for (int x = 0; x < size + 2; ++x) {
        float d = std::hypot(static_cast<float>(x) + 0.5f - c, static_cast<float>(y) + 0.5f - c);
        unsigned char* p = pixels + (static_cast<size_t>(r->Y + y) * static_cast<size_t>(w) + static_cast<size_t>(r->X + x)) * 4;
        p[0] = p[1] = p[2] = 255;
        p[3] = static_cast<unsigned char>(std::lround(Mathf::Clamp01(radius - d + 0.5f) * 255));
      }
    ImVec2 uv0, uv1;
    ImFontAtlasCustomRect inner = *r;
    inner.X = static_cast<unsigned short>(r->X + 1), inner.Y = static_cast<unsigned short>(r->Y + 1);
    inner.Width = inner.Height = static_cast<unsigned short>(size);
    io.Fonts->CalcCustomRectUV(&inner, &uv0, &uv1);
    discs_.push_back({static_cast<float>(size), uv0.x, uv0.y, uv1.x, uv1.y});
  }
  glGenTextures(1, &fontTexture_);
  glBindTexture(GL_TEXTURE_2D, fontTexture_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(fontTexture_)));
  io.Fonts->ClearTexData();

  program_ = BuildProgram(kVs, kFs, error);
  if (!program_) return false;
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  glGenBuffers(1, &depthVbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                        reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
  glBindBuffer(GL_ARRAY_BUFFER, depthVbo_);
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(float), nullptr);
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
  if (discs_.empty() || radius > discs_.back().size) {
    l.AddCircleFilled({cx, cy}, radius, color);
    return;
  }
  const DiscSprite* d = &discs_.back();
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
  ImDrawList& world = *ImGui::GetBackgroundDrawList();
  ImDrawList& screen = *ImGui::GetForegroundDrawList();

  std::vector<const CanvasEntry*> worldCanvases, screenCanvases;
  for (const CanvasEntry& e : scene.canvases) {
    if (e.canvas->renderMode == RenderMode::WorldSpace) worldCanvases.push_back(&e);
    else screenCanvases.push_back(&e);
  }
  // Far to near within a sorting order, so nearer billboards overlap farther ones.
  sortKeys_.clear();
  for (const CanvasEntry* e : worldCanvases)
    sortKeys_.push_back({e->canvas->sortingOrder, -Vector3::Dot(e->world.Translation() - view.eye, view.forward), e});
  std::stable_sort(sortKeys_.begin(), sortKeys_.end(), [](const SortKey& a, const SortKey& b) {
    return a.order != b.order ? a.order < b.order : a.nearness < b.nearness;
  });
  for (size_t i = 0; i < sortKeys_.size(); ++i) worldCanvases[i] = sortKeys_[i].entry;
  std::stable_sort(screenCanvases.begin(), screenCanvases.end(), [](const CanvasEntry* a, const CanvasEntry* b) {
    return a->canvas->sortingOrder < b->canvas->sortingOrder;
  });

  highlight_ = sawDim_;
  sawDim_ = false;
  depth_.clear();
  if (view.valid)
    for (const CanvasEntry* e : worldCanvases) PaintWorldCanvas(*e, view, world);
  depth_.resize(static_cast<size_t>(world.VtxBuffer.Size), 1.0f);
  for (const CanvasEntry* e : screenCanvases) PaintScreenCanvas(*e, view, screen);
}

void UiPainter::DrawWorld() {
  if (!frameOpen_) return;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  RenderList(*ImGui::GetBackgroundDrawList(), &depth_, width_, height_);
  glDisable(GL_DEPTH_TEST);
}

void UiPainter::DrawScreen() {
  if (!frameOpen_) return;
  glDisable(GL_DEPTH_TEST);
  RenderList(*ImGui::GetForegroundDrawList(), nullptr, width_, height_);
  ImGui::EndFrame();
  frameOpen_ = false;
}

void UiPainter::PaintWorldCanvas(const CanvasEntry& entry, const ViewInfo& view, ImDrawList& list) {
  const float W = static_cast<float>(view.width), H = static_cast<float>(view.height);
  const float minText = std::max(10.0f, H * kMinTextShare);
  items_.clear();
  float smallestText = FLT_MAX;

  // The canvas is drawn as one billboard: its first element stands at its
  // projected world position, the others keep their offsets in the canvas
  // plane (so labels stacked along the canvas's y do not fold together when
  // seen from above), all at the first element's distance.
  bool anchored = false;
  float anchorX = 0, anchorY = 0, pxPerUnit = 0, depth = 0;
  Vector2 anchorAt{};
  const float canvasScale = entry.world.Column(1).magnitude();
  GameObject& root = entry.canvas->gameObject();
  // A bead's number label: its disc is tinted toward the group's colour (the
  // bead's own, still hidden, body colour) and its number coloured to read on it.
  const MeshRenderer* bead = nullptr;
  if (Transform* parent = root.transform().parent())
    if (auto* r = parent->gameObject().GetComponent<MeshRenderer>(); r && r->mesh == "bead") bead = r;
  std::vector<WorldFrame>& stack = worldStack_;
  stack.assign(1, {&root, Affine{}, entry.alpha});
  while (!stack.empty()) {
    WorldFrame f = stack.back();
    stack.pop_back();
    GameObject& g = *f.object;
    const RectTransform* rt = nullptr;
    for (const auto& c : g.components()) {
      Kind k = KindOf(*c);
      if (k == Kind::RectTransform) rt = static_cast<const RectTransform*>(c.get());
      else if (k == Kind::CanvasGroup && c->enabled() && &g != &root) f.alpha *= static_cast<const CanvasGroup&>(*c).alpha;
    }
    if (rt) {
      Rect r = rt->rect();
      Vector3 centre = f.local.Point({r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0});
      if (!anchored) {
        Vector3 world = entry.world.Point(centre);
        float clip[4];
        view.viewProjection.Transform(world, clip);
        if (clip[3] <= 0.05f) return;  // behind the camera
        anchored = true;
        anchorAt = {centre.x, centre.y};
        anchorX = (clip[0] / clip[3] + 1) * 0.5f * W;
        anchorY = (1 - clip[1] / clip[3]) * 0.5f * H;
        pxPerUnit = view.focal * H * 0.5f / clip[3] * canvasScale;
        float reach = std::min(kMaxLift, 0.5f * std::max(r.width, r.height) * f.local.Column(0).magnitude() * canvasScale);
        Vector3 toward = world + (view.eye - world).normalized() * reach;
        float near[4];
        view.viewProjection.Transform(toward, near);
        depth = near[3] > 1e-4f ? std::clamp(near[2] / near[3], -1.0f, 1.0f) : -1.0f;
      }
      float sx = f.local.Column(0).magnitude(), sy = f.local.Column(1).magnitude();
      for (const auto& c : g.components()) {
        Kind k = KindOf(*c);
        if ((k != Kind::Image && k != Kind::Text && k != Kind::Slider) || !c->enabled()) continue;
        Item it;
        it.graphic = c.get();
        it.kind = k;
        it.alpha = f.alpha;
        it.depth = depth;
        it.w = r.width * sx;  // canvas units until placed below
        it.h = r.height * sy;
        it.cx = centre.x - anchorAt.x;
        it.cy = centre.y - anchorAt.y;
        if (bead) {
          it.bead = true;
          it.group = bead->material.color;
        }
        if (k == Kind::Text) {
          auto& t = static_cast<const Text&>(*c);
          it.textPixels = t.fontSize * sy * pxPerUnit;
          // A group's shape on a bead stands for its disc (same object): it
          // grows as shapes do, and is not text to be made legible.
          it.mark = bead && g.GetComponent<Image>();
          if (!t.text.empty() && !it.mark) smallestText = std::min(smallestText, it.textPixels);
        }
        items_.push_back(it);
      }
    }
    const Transform& t = g.transform();
    for (int i = t.childCount() - 1; i >= 0; --i) {
      GameObject& child = t.GetChild(i).gameObject();
      if (!child.activeInHierarchy()) continue;
      const Transform& ct = child.transform();
      stack.push_back({&child, f.local * Affine::Trs(ct.localPosition(), ct.localRotation(), ct.localScale()), f.alpha});
    }
  }
  if (items_.empty()) return;

  // Text too small to read is drawn at the legible minimum; the shapes grow
  // less, so neighbouring labels do not merge. Text that would need more
  // than kMaxTextBoost is left out: no size could make it readable there.
  float textBoost = smallestText < minText ? minText / smallestText : 1.0f;
  bool dropText = textBoost > kMaxTextBoost;
  float scale = pxPerUnit * std::min(textBoost, kMaxShapeBoost);
  for (Item& it : items_) {
    if (dropText && it.kind == Kind::Text) continue;
    it.cx = anchorX + it.cx * scale;
    it.cy = anchorY - it.cy * scale;  // canvas y is up, pixels run down
    it.w *= scale, it.h *= scale, it.textPixels *= it.mark ? scale / pxPerUnit : textBoost;
    float half = std::max(it.w, it.h) * 0.5f + it.textPixels;
    if (it.cx + half < 0 || it.cx - half > W || it.cy + half < 0 || it.cy - half > H) continue;
    size_t before = static_cast<size_t>(list.VtxBuffer.Size);
    PaintItem(it, list, false);
    depth_.resize(static_cast<size_t>(list.VtxBuffer.Size), 1.0f);
    std::fill(depth_.begin() + static_cast<std::ptrdiff_t>(std::min(before, depth_.size())), depth_.end(), it.depth);
  }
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
  if (t.texture && t.version == atlas.version && t.width == atlas.width && t.height == atlas.height) return t.texture;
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
      if (it.bead && img.sprite == "disc") {
        Color disc = Legibility::BeadLabelColours(it.group, img.color).disc;
        bool lit = img.color.a >= 0.99f;
        if (!lit) sawDim_ = true;
        if (lit && highlight_) {
          // The chosen colour's beads: a ring of the group's own colour.
          Disc(l, c.x, c.y, r * 1.16f, ToU32(Legibility::Over(it.group, Legibility::kMat), it.alpha));
        }
        Disc(l, c.x, c.y, r, ToU32(disc, it.alpha));
        return;
      }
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
      ImU32 markEdge = 0;
      if (it.bead) {
        // The disc under the number is drawn lit or dimmed by the game; the number reads on either.
        const Image* disc = nullptr;
        if (Transform* parent = t.transform().parent())
          if (parent->childCount() > 0) disc = parent->GetChild(0).gameObject().GetComponent<Image>();
        Color under = disc ? disc->color : Color::FromBytes(191, 191, 191);
        // A group's shape in the disc's place is drawn as the disc would be,
        // outlined in the number's colour to tell it from the mat.
        Legibility::BeadLabel colours = Legibility::BeadLabelColours(it.group, under);
        col = ToU32(it.mark ? colours.disc : colours.text, it.alpha);
        if (it.mark) markEdge = ToU32(colours.text, it.alpha * under.a * 0.6f);
        shadowText = false;
      }
      if (t.text.empty() || Alpha(col) <= 0 || it.textPixels < 1) return;
      ImFont* font = FontFor(it.textPixels);
      ImVec2 size = font->CalcTextSizeA(it.textPixels, FLT_MAX, 0, t.text.c_str());
      int a = static_cast<int>(t.alignment);
      float x = a % 3 == 0 ? mn.x : (a % 3 == 1 ? it.cx - size.x * 0.5f : mx.x - size.x);
      float y = a / 3 == 0 ? mn.y : (a / 3 == 1 ? it.cy - size.y * 0.5f : mx.y - size.y);
      // An outline in the opposite shade keeps text readable over any scene;
      // small world labels (thousands of them, on their own discs) go without.
      if (shadowText || (it.textPixels >= 15 && !it.bead)) {
        float o = std::max(1.0f, it.textPixels * 0.045f);
        ImU32 edge = WithAlpha(Contrast(col, 1), Alpha(col) * (shadowText ? 0.45f : 0.7f));
        l.AddText(font, it.textPixels, {x, y + o * 1.6f}, edge, t.text.c_str());
        for (ImVec2 d : {ImVec2{-o, 0}, ImVec2{o, 0}, ImVec2{0, -o}, ImVec2{0, o}})
          l.AddText(font, it.textPixels, {x + d.x, y + d.y}, edge, t.text.c_str());
      }
      if (markEdge) {
        float o = std::max(1.0f, it.textPixels * 0.04f);
        for (ImVec2 d : {ImVec2{-o, 0}, ImVec2{o, 0}, ImVec2{0, -o}, ImVec2{0, o}})
          l.AddText(font, it.textPixels, {x + d.x, y + d.y}, markEdge, t.text.c_str());
      }
      l.AddText(font, it.textPixels, {x, y}, col, t.text.c_str());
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

void UiPainter::RenderList(const ImDrawList& list, const std::vector<float>* depth, int width, int height) {
  if (list.VtxBuffer.Size == 0 || list.IdxBuffer.Size == 0) return;
  glUseProgram(program_);
  glUniform2f(Uniform(program_, "uScreen"), static_cast<float>(width), static_cast<float>(height));
  glUniform1i(Uniform(program_, "uTexture"), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.VtxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawVert)),
               list.VtxBuffer.Data, GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.IdxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawIdx)),
               list.IdxBuffer.Data, GL_STREAM_DRAW);
  if (depth && depth->size() == static_cast<size_t>(list.VtxBuffer.Size)) {
    glBindBuffer(GL_ARRAY_BUFFER, depthVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(depth->size() * sizeof(float)), depth->data(), GL_STREAM_DRAW);
    glEnableVertexAttribArray(3);
  } else {
    glDisableVertexAttribArray(3);
    glVertexAttrib1f(3, 0.0f);
  }
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glEnable(GL_SCISSOR_TEST);
  for (const ImDrawCmd& cmd : list.CmdBuffer) {
    if (cmd.ElemCount == 0 || cmd.UserCallback) continue;
    float x1 = std::max(0.0f, cmd.ClipRect.x), y1 = std::max(0.0f, cmd.ClipRect.y);
    float x2 = std::min(static_cast<float>(width), cmd.ClipRect.z), y2 = std::min(static_cast<float>(height), cmd.ClipRect.w);
    if (x2 <= x1 || y2 <= y1) continue;
    glScissor(static_cast<GLint>(x1), static_cast<GLint>(static_cast<float>(height) - y2), static_cast<GLsizei>(x2 - x1),
              static_cast<GLsizei>(y2 - y1));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<intptr_t>(cmd.TextureId)));
    DrawIndexed(static_cast<GLsizei>(cmd.ElemCount), sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                cmd.IdxOffset * sizeof(ImDrawIdx), static_cast<GLint>(cmd.VtxOffset));
  }
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

}  // namespace bq::gfx
