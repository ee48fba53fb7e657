#pragma once
// The labels that float in the world (bead numbers and their discs, the
// colour-vision aid's shapes, box labels) as textured quads from the UI
// font atlas, drawn in one instanced call after the scene.
//
// Each label is laid out once into quads in its own units around an anchor
// in the world; the vertex shader projects the anchor and sizes the quads for
// the frame (stage/label_layout.h holds the rules, which the shader
// compiles from the same text). A label is laid out again only when app/label_watch.h says it
// changed; otherwise a frame costs a comparison of what it is made of, and
// the instance buffer stays.
//
// Bead labels are depth-tested against the scene, a little toward the eye;
// every other label is drawn over the scene, as what stands in a box never
// hides its number.
#include "app/render/gl.h"

#include <cstdint>
#include <string>
#include <vector>

#include "app/label_watch.h"
#include "app/render/scene_renderer.h"
#include "app/render/scene_walk.h"

struct ImFont;

namespace bq {
class MeshRenderer;
}

namespace bq::gfx {

// Where the label quads find their pictures in the UI painter's atlas.
struct LabelAtlas {
  struct Sprite {
    float size = 0;  // pixels across
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  };
  GLuint texture = 0;
  std::vector<ImFont*> fonts;  // ascending sizes
  std::vector<float> fontSizes;
  std::vector<Sprite> discs;  // ascending sizes
  Sprite ring, lock, white;
};

class WorldLabels {
 public:
  WorldLabels() = default;
  WorldLabels(const WorldLabels&) = delete;
  WorldLabels& operator=(const WorldLabels&) = delete;
  ~WorldLabels();

  // Builds the shader and buffers; false and a message on failure.
  bool Init(std::string& error);
  // Brings the quads up to date with the snapshot's world-space canvases.
  void Update(const SceneSnapshot& scene, const ViewInfo& view, const LabelAtlas& atlas);
  // Draws every label into the bound framebuffer, depth-tested where it is a bead's.
  void Draw(const ViewInfo& view) const;
  // Labels laid out again by the last Update, and quads drawn.
  int relaidLast() const { return relaid_; }
  int quadCount() const { return static_cast<int>(quads_.size()); }
  // What Update left to draw, for telling a frame equal to the last one: the
  // quads are only ever rebuilt by Update, which counts each rebuilding.
  void AddTo(FrameFingerprint& f) const {
    f.AddValue(rebuilt_);
    f.AddValue(highlight_);
  }

 private:
  struct Quad {
    float anchor[4];  // world point; w: lift toward the eye, < 0 over the scene
    float rect[4];    // x0 y0 x1 y1, label units around the anchor (y up); ems around `extra` for a bead number
    float uv[4];
    float params[4];  // mode, smallest text or font size, a bead number's width (ems), fill
    float extra[4];   // a bead number's centre and its disc's size (label units)
    unsigned char color[4];
    // A bead's disc is drawn round in the shader (disc = 1), with its number's
    // one glyph in it when it has one: the glyph's rectangle (ems around
    // `extra`), its place in the atlas and colour (alpha 0: none). Any other
    // quad (disc = 0) is its own picture.
    float glyph[4] = {};
    float glyphUv[4] = {};
    unsigned char text[4] = {};
    float disc = 0;
  };
  // What a label draws, as last laid out.
  struct Label {
    bool bead = false, dim = false;
    std::vector<Quad> quads;
  };
  // Folds a bead label's one-glyph number into its disc's quad: one quad a bead.
  static void MergeNumber(Label& label);
  struct Element;
  struct Parts;
  struct Maker;
  // Lays a label out again: what it is made of (Collect), then the quads of
  // each image and text, sized for the view.
  void Layout(Label& label, const CanvasEntry& entry, const ViewInfo& view, const LabelAtlas& atlas);
  // The bead a label stands on (its canvas's parent), or none: a box label.
  static const MeshRenderer* BeadUnder(const Canvas& canvas);
  // The images and texts under a label's canvas, in drawing order, and its anchor.
  static Parts Collect(const CanvasEntry& entry, bool bead);
  // An image's quads, `pixelsPerUnit` the label's scale (a bead's: the world's).
  void AddImage(Maker& make, const Element& el, const MeshRenderer* bead, float pixelsPerUnit);
  // A bead's number (sized by the shader) or its group's shape.
  static void AddBeadText(Maker& make, const Element& el, const MeshRenderer& bead, Color discColour, float ppu,
                          float screenHeight);
  // A box label's text, placed by its alignment, with a halo where it is large enough.
  static void AddBoxText(Maker& make, const Element& el, float labelScale);
  float PixelsPerUnit(Vector3 at, const ViewInfo& view) const;

  LabelWatch watch_;
  std::vector<Label> labels_;  // in the watch's order
  std::vector<LabelWatch::Seen> seen_;
  std::vector<const CanvasEntry*> entries_;
  std::vector<int> from_;
  std::vector<Quad> quads_;
  bool highlight_ = false;  // some bead's disc is dimmed: the lit ones get a ring
  float builtScale_ = 0;    // pixels per unit at the labels' middle when last laid out
  int relaid_ = 0;
  uint64_t rebuilt_ = 0;  // times quads_ was rebuilt
  // The quads as drawn: each one's four corners, two triangles by index.
  std::vector<Quad> corners_;
  // The first wholeQuads_ quads fill whole, and are drawn by wholeProgram_, without the partial fill.
  size_t wholeQuads_ = 0;
  GLuint program_ = 0, wholeProgram_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0, texture_ = 0;
  size_t capacity_ = 0, indexedQuads_ = 0;
};

}  // namespace bq::gfx
