#include "app/render/world_labels.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numeric>

#include "app/render/gl_util.h"
#include "app/render/meshes.h"
#include "stage/label_layout.h"
#include "stage/legibility.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace bq::gfx {

namespace {

// How far (world units) a bead label's depth is brought toward the eye:
// enough that the bead under it never cuts it, not so much that it shows
// through the character standing in front of it.
constexpr float kMaxLift = 0.3f;
// Labels are laid out again when the view makes them this much larger or
// smaller (at their middle). A bead's number that would not be drawn even
// kUnseenMargin times larger than it is seen at its layout gets no quads: a
// picture of thousands of small beads is bound by their vertices. The margin
// exceeds the growth, for labels nearer the eye than their middle.
constexpr float kRelayoutGrowth = 1.25f, kUnseenMargin = 1.6f;
// Modes of a quad: sized with its whole label, with the world, or as a bead's number.
constexpr float kLabelMode = 0, kWorldMode = 1, kBeadNumberMode = 2;

// Sized per vertex by the rules of stage/label_layout.h, which the shader
// is given as source (ShaderRules) before this body.
const char* kVs = R"(
layout(location = 0) in vec4 aAnchor;
layout(location = 1) in vec4 aRect;
layout(location = 2) in vec4 aUv;
layout(location = 3) in vec4 aParams;
layout(location = 4) in vec4 aExtra;
layout(location = 5) in vec4 aColor;
layout(location = 6) in vec4 aGlyph;
layout(location = 7) in vec4 aGlyphUv;
layout(location = 8) in vec4 aText;
layout(location = 9) in float aDisc;
uniform mat4 uViewProj;
uniform vec3 uEye;
uniform vec2 uScreen;
uniform float uFocal;
#ifdef WHOLE
flat out vec4 vColor;
out vec2 vGlyph;
flat out vec4 vGlyphUv;
flat out vec4 vText;
flat out float vDiscPx;
#else
out vec2 vUv;
out vec4 vColor;
flat out float vFill;
#endif
out vec2 vAt;
void main() {
  vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
#ifndef WHOLE
  vUv = mix(aUv.xy, aUv.zw, vec2(corner.x, 1.0 - corner.y));
  vFill = aParams.w;
#endif
  vColor = aColor;
  vAt = corner * 2.0 - 1.0;
  vec4 clip = uViewProj * vec4(aAnchor.xyz, 1.0);
  if (clip.w <= 0.05) {  // behind the eye
    gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
    return;
  }
  float ppu = uFocal * uScreen.y * 0.5 / clip.w;
  vec2 local = mix(aRect.xy, aRect.zw, corner);
  vec2 px;
  if (aParams.x < 0.5) {
    px = local * LabelScale(ppu, aParams.y, uScreen.y);
  } else if (aParams.x < 1.5) {
    px = local * ppu;
  } else {
    px = aExtra.xy * ppu + local * BeadTextPixels(ppu, aParams.y, aParams.z, aExtra.z, uScreen.y);
  }
#ifdef WHOLE
  if (aDisc > 0.5) {
    // Where this corner falls in the number's glyph, sized as a bead number is.
    float textPx = BeadTextPixels(ppu, aParams.y, aParams.z, aExtra.z, uScreen.y);
    vec2 size = (aGlyph.zw - aGlyph.xy) * textPx;
    vGlyph = textPx > 0.0 ? (px - (aExtra.xy * ppu + aGlyph.xy * textPx)) / size : vec2(-1.0);
    vGlyphUv = aGlyphUv;
    vText = aText;
    vDiscPx = (aRect.z - aRect.x) * ppu;
  } else {
    vGlyph = corner;
    vGlyphUv = aUv;
    vText = aColor;
    vDiscPx = 0.0;
  }
#endif
  float depth = -1.0;
  if (aAnchor.w >= 0.0) {
    vec4 near = uViewProj * vec4(aAnchor.xyz + normalize(uEye - aAnchor.xyz) * aAnchor.w, 1.0);
    depth = near.w > 1e-4 ? clamp(near.z / near.w, -1.0, 1.0) : -1.0;
  }
  gl_Position = vec4(clip.xy / clip.w + px / uScreen * 2.0, depth, 1.0);
}
)";

// A fill below 1 sweeps clockwise on the screen from the bottom.
const char* kFs = R"(
in vec2 vUv;
in vec4 vColor;
in vec2 vAt;
flat in float vFill;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
  if (vFill < 0.999) {
    float turn = mod(atan(-vAt.y, vAt.x) - 1.5707963, 6.2831853) / 6.2831853;
    if (turn > vFill) discard;
  }
  fragColor = vColor * texture(uTexture, vUv);
}
)";

// Quads that fill whole (every bead's come first) are drawn without the fill's
// branch, which a software rasteriser runs for every pixel, and with one
// texture read: a bead's disc is reckoned round (an edge a pixel wide) and its
// number's glyph read over it, so a bead costs one quad.
// The colour comes out multiplied by its alpha (drawn with the blend that takes it so).
const char* kWholeFs = R"(
flat in vec4 vColor;
in vec2 vAt;
in vec2 vGlyph;
flat in vec4 vGlyphUv;
flat in vec4 vText;
flat in float vDiscPx;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
  float disc = clamp((1.0 - length(vAt)) * vDiscPx * 0.5 + 0.5, 0.0, 1.0) * vColor.a * step(0.5, vDiscPx);
  vec2 g = clamp(vGlyph, 0.0, 1.0);
  float inside = step(abs(vGlyph.x - 0.5), 0.5) * step(abs(vGlyph.y - 0.5), 0.5);
  float text = inside * vText.a * texture(uTexture, mix(vGlyphUv.xy, vGlyphUv.zw, vec2(g.x, 1.0 - g.y))).a;
  float under = disc * (1.0 - text);
  fragColor = vec4(vText.rgb * text + vColor.rgb * under, text + under);
}
)";

// Decodes the UTF-8 character at `i`, which must be below s.size(), and moves `i` past it. The
// bytes C3 A9 give n = 2, then 3 << 6 | 0x29 = 0xE9. A sequence cut off by the end can leave `i`
// beyond s.size(), so callers loop with `<`.
unsigned NextCodepoint(const std::string& s, size_t& i) {
  const auto c = static_cast<unsigned char>(s[i]);
  const int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  unsigned cp = n == 1 ? c : c & (0x7Fu >> n);
  for (int k = 1; k < n && i + static_cast<size_t>(k) < s.size(); ++k)
    cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3Fu);
  i += static_cast<size_t>(n);
  return cp;
}

// Takes the first font of at least 92% of the wanted size, relying on ascending order: with sizes
// 16 and 24, 17 pixels gets 16 and 18 pixels gets 24. Beyond the largest, the last one is
// stretched; an atlas without fonts gives null.
ImFont* FontFor(const LabelAtlas& atlas, float pixels) {
  for (size_t i = 0; i < atlas.fonts.size(); ++i)
    if (atlas.fontSizes[i] >= pixels * 0.92f) return atlas.fonts[i];
  return atlas.fonts.empty() ? nullptr : atlas.fonts.back();
}

const LabelAtlas::Sprite& DiscFor(const LabelAtlas& atlas, float pixels) {
  for (const LabelAtlas::Sprite& s : atlas.discs)
    if (s.size >= pixels) return s;
  return atlas.discs.empty() ? atlas.white : atlas.discs.back();
}

void SetColor(unsigned char out[4], Color c, float alpha) {
  auto b = [](float v) { return static_cast<unsigned char>(std::lround(Mathf::Clamp01(v) * 255)); };
  out[0] = b(c.r), out[1] = b(c.g), out[2] = b(c.b), out[3] = b(c.a * alpha);
}

// Dark text gets a light halo and light text a dark one.
Color Halo(Color c) {
  float luma = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
  return luma > 0.5f ? Color::FromBytes(20, 24, 40) : Color::FromBytes(255, 255, 255);
}

// The glyphs of `text` in ems around its middle (y up), from `font`.
struct Glyph {
  float x0, y0, x1, y1, u0, v0, u1, v1;
};
// Returns the width in ems, so one layout serves any drawn size. ImGui measures y downward from
// the top of the line; subtracting from `top` turns it upward, which pairs v0 with y1, and the
// vertex shader flips v to match.
float LayOutText(const ImFont& font, const std::string& text, std::vector<Glyph>& out) {
  out.clear();
  const float fs = font.FontSize;
  const ImVec2 size = font.CalcTextSizeA(fs, FLT_MAX, 0, text.c_str());
  float x = -size.x * 0.5f;
  const float top = size.y * 0.5f;
  for (size_t i = 0; i < text.size();) {
    unsigned cp = NextCodepoint(text, i);
    const ImFontGlyph* g = font.FindGlyph(static_cast<ImWchar>(cp));
    if (!g) continue;
    if (g->Visible)
      out.push_back({(x + g->X0) / fs, (top - g->Y1) / fs, (x + g->X1) / fs, (top - g->Y0) / fs, g->U0, g->V0, g->U1, g->V1});
    x += g->AdvanceX;
  }
  return size.x / fs;
}

}  // namespace

WorldLabels::~WorldLabels() {
  if (program_) glDeleteProgram(program_);
  if (wholeProgram_) glDeleteProgram(wholeProgram_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (ibo_) glDeleteBuffers(1, &ibo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool WorldLabels::Init(std::string& error) {
  const std::string rules = LabelLayout::ShaderRules();
  program_ = BuildProgram(kVs, kFs, error, rules.c_str());
  if (!program_) return false;
  wholeProgram_ = BuildProgram(kVs, kWholeFs, error, (rules + "#define WHOLE 1\n").c_str());
  if (!wholeProgram_) return false;
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const auto stride = static_cast<GLsizei>(sizeof(Quad));
  auto attribute = [&](GLuint index, GLint n, GLenum type, GLboolean normalise, size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, n, type, normalise, stride, reinterpret_cast<void*>(offset));
  };
  attribute(0, 4, GL_FLOAT, GL_FALSE, offsetof(Quad, anchor));
  attribute(1, 4, GL_FLOAT, GL_FALSE, offsetof(Quad, rect));
  attribute(2, 4, GL_FLOAT, GL_FALSE, offsetof(Quad, uv));
  attribute(3, 4, GL_FLOAT, GL_FALSE, offsetof(Quad, params));
  attribute(4, 4, GL_FLOAT, GL_FALSE, offsetof(Quad, extra));
  attribute(5, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(Quad, color));
  attribute(6, 4, GL_FLOAT, GL_FALSE, offsetof(Quad, glyph));
  attribute(7, 4, GL_FLOAT, GL_FALSE, offsetof(Quad, glyphUv));
  attribute(8, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(Quad, text));
  attribute(9, 1, GL_FLOAT, GL_FALSE, offsetof(Quad, disc));
  glBindVertexArray(0);
  return true;
}

// The vertex shader's `ppu` worked out on the CPU, with the same cut-off at w = 0.05. Focal 2,
// height 1000 and w 10 give 2 * 1000 * 0.5 / 10 = 100 pixels per unit; a point behind the eye
// gives 0.
float WorldLabels::PixelsPerUnit(Vector3 at, const ViewInfo& view) const {
  float clip[4];
  view.viewProjection.Transform(at, clip);
  return clip[3] > 0.05f ? view.focal * static_cast<float>(view.height) * 0.5f / clip[3] : 0.0f;
}

void WorldLabels::Update(const SceneSnapshot& scene, const ViewInfo& view, const LabelAtlas& atlas) {
  relaid_ = 0;
  texture_ = atlas.texture;
  if (!view.valid || atlas.fonts.empty()) return;
  seen_.clear();
  entries_.clear();
  Vector3 middle{};
  for (const CanvasEntry& e : scene.canvases) {
    if (e.canvas->renderMode != RenderMode::WorldSpace) continue;
    LabelWatch::Seen seen{e.canvas, {}, e.alpha};
    std::copy(std::begin(e.world.m), std::end(e.world.m), seen.place.begin());
    seen_.push_back(seen);
    entries_.push_back(&e);
    middle = middle + e.world.Translation();
  }
  const bool setChanged = watch_.Match(seen_, from_);
  if (setChanged) {
    std::vector<Label> now(seen_.size());
    for (size_t k = 0; k < seen_.size(); ++k)
      if (from_[k] >= 0) now[k] = std::move(labels_[static_cast<size_t>(from_[k])]);
    labels_ = std::move(now);
  }
  if (!seen_.empty()) middle = middle * (1.0f / static_cast<float>(seen_.size()));

  // Fonts are chosen for the size a label is seen at: a large change of view
  // lays every label out again.
  const float scale = PixelsPerUnit(middle, view);
  const bool rescaled = builtScale_ <= 0 || scale <= 0 || scale > builtScale_ * kRelayoutGrowth ||
                        scale < builtScale_ / kRelayoutGrowth;
  if (rescaled) builtScale_ = scale;
  for (size_t k = 0; k < seen_.size(); ++k)
    if (rescaled || watch_.Changed(k, seen_[k])) {
      Layout(labels_[k], *entries_[k], view, atlas);
      watch_.Record(k, seen_[k]);
      ++relaid_;
    }
  // Whether a group is highlighted: one dimmed disc says so, and then every
  // lit disc gets its ring.
  const bool dim = std::any_of(labels_.begin(), labels_.end(), [](const Label& l) { return l.bead && l.dim; });
  if (dim != highlight_) {
    highlight_ = dim;
    for (size_t k = 0; k < seen_.size(); ++k)
      if (labels_[k].bead) Layout(labels_[k], *entries_[k], view, atlas), ++relaid_;
  }
  if (relaid_ == 0 && !setChanged) return;

  // Far to near, beads first (depth-tested), then the labels over the scene.
  std::vector<size_t> order(labels_.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::vector<float> distance(labels_.size());
  std::vector<int> sorting(labels_.size());
  for (size_t k = 0; k < labels_.size(); ++k) {
    distance[k] = Vector3::Dot(entries_[k]->world.Translation() - view.eye, view.forward);
    sorting[k] = entries_[k]->canvas->sortingOrder;
  }
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (labels_[a].bead != labels_[b].bead) return labels_[a].bead;
    if (sorting[a] != sorting[b]) return sorting[a] < sorting[b];
    return distance[a] > distance[b];
  });
  quads_.clear();
  ++rebuilt_;
  for (size_t k : order) quads_.insert(quads_.end(), labels_[k].quads.begin(), labels_[k].quads.end());
  wholeQuads_ = static_cast<size_t>(std::find_if(quads_.begin(), quads_.end(), [](const Quad& q) { return q.params[3] < 0.999f; }) -
                                    quads_.begin());
  // Each quad's four corners (the shader tells them by the vertex's index):
  // a software rasteriser pays for every instance of an instanced draw as
  // for a draw of its own, and thousands of glyphs cost more than their pixels.
  corners_.clear();
  corners_.reserve(quads_.size() * 4);
  for (const Quad& q : quads_) corners_.insert(corners_.end(), 4, q);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const size_t bytes = corners_.size() * sizeof(Quad);
  if (bytes > capacity_) {
    capacity_ = std::max(bytes, capacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_DYNAMIC_DRAW);
  }
  if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), corners_.data());
  if (quads_.size() > indexedQuads_) {
    indexedQuads_ = std::max(quads_.size(), indexedQuads_ * 2);
    std::vector<uint32_t> indices;
    indices.reserve(indexedQuads_ * 6);
    for (uint32_t q = 0; q < indexedQuads_; ++q)
      for (uint32_t k : {0u, 1u, 2u, 2u, 1u, 3u}) indices.push_back(q * 4 + k);
    glBindVertexArray(vao_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
  }
}

// One image or text of a label, in label units around the label's anchor.
struct WorldLabels::Element {
  const Component* graphic = nullptr;
  bool text = false;
  Vector2 centre, size;
  float alpha = 1;
  const Image* under = nullptr;  // the image on the same object (a bead's disc under its shape)
  float fontUnits = 0;           // a text's font size in label units
};

// What a label is made of, and where it stands.
struct WorldLabels::Parts {
  std::vector<Element> elements;  // in drawing order
  bool anchored = false;          // false: nothing with a rectangle to draw
  Vector3 anchorWorld;            // the first rectangle's centre
  float reach = 0;                // how far a bead label's depth is brought toward the eye
  float smallest = 0;             // a box label's smallest text, label units (0: none)
  const Image* beadDisc = nullptr;
};

// Makes one label's quads from the quad they share.
struct WorldLabels::Maker {
  Label& label;
  const LabelAtlas& atlas;
  Color board;  // what a dimmed disc is drawn over
  Quad base;
  std::vector<Glyph> glyphs;

  void Sprite(const LabelAtlas::Sprite& s, Vector2 centre, Vector2 size, Color c, float alpha, float fill) {
    Quad q = base;
    q.rect[0] = centre.x - size.x * 0.5f, q.rect[1] = centre.y - size.y * 0.5f;
    q.rect[2] = centre.x + size.x * 0.5f, q.rect[3] = centre.y + size.y * 0.5f;
    q.uv[0] = s.u0, q.uv[1] = s.v0, q.uv[2] = s.u1, q.uv[3] = s.v1;
    q.params[3] = fill;
    SetColor(q.color, c, alpha);
    label.quads.push_back(q);
  }

  // Text in ems laid at `centre` with `em` label units to the em; or, for a
  // bead's number, sized by the shader (mode kBeadNumberMode). Its width in ems.
  float Text(const Quad& from, const std::string& s, float pixels, Vector2 centre, float em, Color c, float alpha) {
    ImFont* font = FontFor(atlas, pixels);
    if (!font) return 0.0f;
    float width = LayOutText(*font, s, glyphs);
    for (const Glyph& gl : glyphs) {
      Quad q = from;
      if (q.params[0] == kBeadNumberMode) {
        q.rect[0] = gl.x0, q.rect[1] = gl.y0, q.rect[2] = gl.x1, q.rect[3] = gl.y1;
      } else {
        q.rect[0] = centre.x + gl.x0 * em, q.rect[1] = centre.y + gl.y0 * em;
        q.rect[2] = centre.x + gl.x1 * em, q.rect[3] = centre.y + gl.y1 * em;
      }
      q.uv[0] = gl.u0, q.uv[1] = gl.v0, q.uv[2] = gl.u1, q.uv[3] = gl.v1;
      SetColor(q.color, c, alpha);
      label.quads.push_back(q);
    }
    return width;
  }
};

void WorldLabels::Layout(Label& label, const CanvasEntry& entry, const ViewInfo& view, const LabelAtlas& atlas) {
  label.quads.clear();
  label.dim = false;
  entry.canvas->ApplyLayout();
  const MeshRenderer* bead = BeadUnder(*entry.canvas);
  label.bead = bead != nullptr;
  const Parts parts = Collect(entry, label.bead);
  if (!parts.anchored) return;

  const float H = static_cast<float>(view.height);
  const float ppu = PixelsPerUnit(parts.anchorWorld, view);
  Maker make{label, atlas, Legibility::Board(), {}, {}};
  Quad& base = make.base;
  base.anchor[0] = parts.anchorWorld.x, base.anchor[1] = parts.anchorWorld.y, base.anchor[2] = parts.anchorWorld.z;
  base.anchor[3] = bead ? parts.reach : -1.0f;
  base.params[0] = bead ? kWorldMode : kLabelMode;
  base.params[1] = bead ? 0 : parts.smallest;
  base.params[3] = 1;
  if (bead) {
    const Color discColour = parts.beadDisc ? parts.beadDisc->color : Color::FromBytes(191, 191, 191);
    for (const Element& el : parts.elements)
      if (el.text) AddBeadText(make, el, *bead, discColour, ppu, H);
      else AddImage(make, el, bead, ppu);
    MergeNumber(label);
  } else {
    const float scale = LabelLayout::LabelScale(ppu, parts.smallest, H);
    for (const Element& el : parts.elements)
      if (el.text) AddBoxText(make, el, scale);
      else AddImage(make, el, nullptr, scale);
  }
}

void WorldLabels::MergeNumber(Label& label) {
  auto& q = label.quads;
  const auto number = [](const Quad& k) { return k.params[0] == kBeadNumberMode; };
  if (std::count_if(q.begin(), q.end(), number) != 1) return;
  const auto glyph = std::find_if(q.begin(), q.end(), number);
  // The disc it stands on: the last round one before it.
  auto disc = q.end();
  for (auto it = q.begin(); it != glyph; ++it)
    if (it->disc > 0.5f) disc = it;
  if (disc == q.end() || disc->params[3] < 0.999f) return;
  std::copy(std::begin(glyph->rect), std::end(glyph->rect), disc->glyph);
  std::copy(std::begin(glyph->uv), std::end(glyph->uv), disc->glyphUv);
  std::copy(std::begin(glyph->color), std::end(glyph->color), disc->text);
  disc->params[1] = glyph->params[1], disc->params[2] = glyph->params[2];
  std::copy(std::begin(glyph->extra), std::end(glyph->extra), disc->extra);
  q.erase(glyph);
}

const MeshRenderer* WorldLabels::BeadUnder(const Canvas& canvas) {
  if (Transform* parent = canvas.gameObject().transform().parent())
    if (auto* r = parent->gameObject().GetComponent<MeshRenderer>(); r && IsBeadMesh(r->mesh)) return r;
  return nullptr;
}

WorldLabels::Parts WorldLabels::Collect(const CanvasEntry& entry, bool bead) {
  Parts parts;
  GameObject& root = entry.canvas->gameObject();
  const float canvasScale = entry.world.Column(1).magnitude();
  struct Frame {
    GameObject* object;
    Affine local;
    float alpha;
  };
  Vector2 anchorAt{};
  std::vector<Frame> stack{{&root, Affine{}, entry.alpha}};
  while (!stack.empty()) {
    Frame f = stack.back();
    stack.pop_back();
    GameObject& g = *f.object;
    const Transform& t = g.transform();
    const RectTransform* rt = nullptr;
    const Image* image = nullptr;
    for (const auto& c : g.components()) {
      Kind k = KindOf(*c);
      if (k == Kind::RectTransform) rt = static_cast<const RectTransform*>(c.get());
      else if (k == Kind::CanvasGroup && c->enabled() && &g != &root) f.alpha *= static_cast<const CanvasGroup&>(*c).alpha;
      if (k == Kind::Image) image = static_cast<const Image*>(c.get());
    }
    if (rt) {
      Rect r = rt->rect();
      Vector3 centre = f.local.Point({r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0});
      const float sx = f.local.Column(0).magnitude(), sy = f.local.Column(1).magnitude();
      if (!parts.anchored) {
        parts.anchored = true;
        anchorAt = {centre.x, centre.y};
        parts.anchorWorld = entry.world.Point(centre);
        parts.reach = std::min(kMaxLift, 0.5f * std::max(r.width * sx, r.height * sy) * canvasScale);
      }
      for (const auto& c : g.components()) {
        Kind k = KindOf(*c);
        if ((k != Kind::Image && k != Kind::Text) || !c->enabled()) continue;
        Element el{c.get(), k == Kind::Text, {(centre.x - anchorAt.x) * canvasScale, (centre.y - anchorAt.y) * canvasScale},
                   {r.width * sx * canvasScale, r.height * sy * canvasScale}, f.alpha, image, 0};
        if (el.text) {
          auto& txt = static_cast<const Text&>(*c);
          const float size = el.fontUnits = txt.fontSize * sy * canvasScale;
          if (!txt.text.empty() && !bead) parts.smallest = parts.smallest > 0 ? std::min(parts.smallest, size) : size;
        } else if (bead && !parts.beadDisc && static_cast<const Image&>(*c).sprite == "disc") {
          parts.beadDisc = static_cast<const Image*>(c.get());
        }
        parts.elements.push_back(el);
      }
    }
    for (int k = t.childCount() - 1; k >= 0; --k) {
      GameObject& child = t.GetChild(k).gameObject();
      const Transform& ct = child.transform();
      if (!child.activeInHierarchy()) continue;
      stack.push_back({&child, f.local * Affine::Trs(ct.localPosition(), ct.localRotation(), ct.localScale()), f.alpha});
    }
  }
  return parts;
}

void WorldLabels::AddImage(Maker& make, const Element& el, const MeshRenderer* bead, float pixelsPerUnit) {
  auto& img = static_cast<const Image&>(*el.graphic);
  const float fill = img.fillMethod == FillMethod::Radial360 ? img.fillFraction() : 1.0f;
  if (fill <= 0 || el.size.x <= 0 || el.size.y <= 0) return;
  const LabelAtlas& atlas = make.atlas;
  const float pixels = std::max(el.size.x, el.size.y) * pixelsPerUnit;
  if (bead && img.sprite == "disc") {
    Color disc = Legibility::BeadLabelColours(bead->material.color, img.color, make.board).disc;
    bool lit = img.color.a >= 0.99f;
    if (!lit) make.label.dim = true;
    // The chosen colour's beads: a ring of the group's own colour, within the bead.
    if (lit && highlight_) {
      make.Sprite(DiscFor(atlas, pixels * 1.08f), el.centre, el.size * 1.08f,
                  Legibility::Over(bead->material.color, make.board), el.alpha, 1);
      make.label.quads.back().disc = 1;
    }
    make.Sprite(DiscFor(atlas, pixels), el.centre, el.size, disc, el.alpha, 1);
    make.label.quads.back().disc = 1;
  } else if (img.sprite == "disc") {
    make.Sprite(DiscFor(atlas, pixels), el.centre, el.size, img.color, el.alpha, fill);
  } else if (img.sprite == "ring") {
    float side = std::min(el.size.x, el.size.y);
    make.Sprite(atlas.ring, el.centre, {side, side}, img.color, el.alpha, fill);
  } else if (img.sprite == "lock") {
    make.Sprite(atlas.lock, el.centre, el.size, img.color, el.alpha, 1);
  } else {
    make.Sprite(atlas.white, el.centre, el.size, img.color, el.alpha, fill);
  }
}

void WorldLabels::AddBeadText(Maker& make, const Element& el, const MeshRenderer& bead, Color discColour,
                              float ppu, float screenHeight) {
  auto& t = static_cast<const Text&>(*el.graphic);
  if (t.text.empty()) return;
  const float fontUnits = el.fontUnits;
  const Legibility::BeadLabel colours = Legibility::BeadLabelColours(bead.material.color, discColour, make.board);
  if (el.under) {
    // The group's shape in the disc's place: drawn as the disc would be,
    // outlined in the number's colour to tell it from the mat.
    const float px = fontUnits * ppu, o = fontUnits * 0.04f;
    Color edge = colours.text;
    edge.a = discColour.a * 0.6f;
    for (Vector2 d : {Vector2{-o, 0}, Vector2{o, 0}, Vector2{0, -o}, Vector2{0, o}})
      make.Text(make.base, t.text, px, el.centre + d, fontUnits, edge, el.alpha);
    make.Text(make.base, t.text, px, el.centre, fontUnits, colours.disc, el.alpha);
    return;
  }
  Quad q = make.base;
  q.params[0] = kBeadNumberMode;
  q.params[1] = fontUnits;
  q.extra[0] = el.centre.x, q.extra[1] = el.centre.y;
  const float discSize = std::min(el.size.x, el.size.y);
  const ImFont* font = FontFor(make.atlas, LabelLayout::BeadTextPixels(ppu, fontUnits, 0.7f, discSize, screenHeight));
  const float width = font ? font->CalcTextSizeA(font->FontSize, FLT_MAX, 0, t.text.c_str()).x / font->FontSize : 0;
  if (LabelLayout::BeadTextPixels(ppu * kUnseenMargin, fontUnits, width, discSize, screenHeight) <= 0) return;
  q.params[2] = width;
  q.extra[2] = discSize;
  make.Text(q, t.text, LabelLayout::BeadTextPixels(ppu, fontUnits, width, discSize, screenHeight), el.centre, 1,
            colours.text, el.alpha);
}

void WorldLabels::AddBoxText(Maker& make, const Element& el, float labelScale) {
  auto& t = static_cast<const Text&>(*el.graphic);
  if (t.text.empty()) return;
  const float fontUnits = el.fontUnits;
  // Where the text stands in its rectangle, in label units.
  const float px = fontUnits * labelScale;
  ImFont* font = FontFor(make.atlas, px);
  if (!font) return;
  const float width = font->CalcTextSizeA(font->FontSize, FLT_MAX, 0, t.text.c_str()).x / font->FontSize * fontUnits;
  const float height = fontUnits;
  const int a = static_cast<int>(t.alignment);
  Vector2 at = el.centre;
  if (a % 3 == 0) at.x = el.centre.x - el.size.x * 0.5f + width * 0.5f;
  if (a % 3 == 2) at.x = el.centre.x + el.size.x * 0.5f - width * 0.5f;
  if (a / 3 == 0) at.y = el.centre.y + el.size.y * 0.5f - height * 0.5f;
  if (a / 3 == 2) at.y = el.centre.y - el.size.y * 0.5f + height * 0.5f;
  if (px >= 15) {
    // A halo in the opposite shade keeps the text readable over any scene.
    const float o = std::max(1.0f / labelScale, fontUnits * 0.045f);
    Color edge = Halo(t.color);
    edge.a = t.color.a * 0.7f;
    make.Text(make.base, t.text, px, at + Vector2{0, -o * 1.6f}, fontUnits, edge, el.alpha);
    for (Vector2 d : {Vector2{-o, 0}, Vector2{o, 0}, Vector2{0, -o}, Vector2{0, o}})
      make.Text(make.base, t.text, px, at + d, fontUnits, edge, el.alpha);
  }
  make.Text(make.base, t.text, px, at, fontUnits, t.color, el.alpha);
}

void WorldLabels::Draw(const ViewInfo& view) const {
  if (quads_.empty() || !view.valid) return;
  for (GLuint program : {wholeProgram_, program_}) {
    glUseProgram(program);
    glUniformMatrix4fv(Uniform(program, "uViewProj"), 1, GL_FALSE, view.viewProjection.m);
    glUniform3f(Uniform(program, "uEye"), view.eye.x, view.eye.y, view.eye.z);
    glUniform2f(Uniform(program, "uScreen"), static_cast<float>(view.width), static_cast<float>(view.height));
    glUniform1f(Uniform(program, "uFocal"), view.focal);
    glUniform1i(Uniform(program, "uTexture"), 0);
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glBindVertexArray(vao_);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  // The quads that fill whole first (the beads', which come first), then the rest.
  if (wholeQuads_ > 0) {
    glUseProgram(wholeProgram_);
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(wholeQuads_ * 6), GL_UNSIGNED_INT, nullptr);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  }
  if (wholeQuads_ < quads_.size()) {
    glUseProgram(program_);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>((quads_.size() - wholeQuads_) * 6), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(wholeQuads_ * 6 * sizeof(uint32_t)));
  }
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glDisable(GL_DEPTH_TEST);
  glBindVertexArray(0);
}

}  // namespace bq::gfx
