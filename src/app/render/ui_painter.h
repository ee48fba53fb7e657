#pragma once
// Paints the UI model (platform/ui.h) through Dear ImGui draw lists with the
// DejaVu Sans Bold font, into the bound framebuffer, after the scene.
//
// Screen-space canvases come from RectTransform::GetScreenRect, in draw
// order, over everything. World-space canvases are the labels of
// world_labels.h, drawn from the same font atlas.
//
// Owns the ImGui context; ImGui's own input is not used (clicks are the UI
// model's, from the pointer the window reports).
#include "app/render/gl.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/render/scene_renderer.h"
#include "app/render/scene_walk.h"
#include "app/render/text_sprites.h"
#include "app/render/world_labels.h"

struct ImDrawList;
struct ImFont;

namespace bq {
struct ImageAtlas;
class GameObject;
}

namespace bq::gfx {

class UiPainter {
 public:
  UiPainter() = default;
  UiPainter(const UiPainter&) = delete;
  UiPainter& operator=(const UiPainter&) = delete;
  ~UiPainter();

  // Creates the ImGui context, the fonts and the GL objects; false and a
  // message on failure. A missing font file falls back to ImGui's own font.
  bool Init(std::string& error);
  // Builds the frame's UI from every active root canvas of the snapshot (laid
  // out beforehand with Canvas::ForceUpdateCanvases).
  void Build(const SceneSnapshot& scene, const ViewInfo& view, float realDt);
  // Draws the world-space canvases into the bound framebuffer, bead labels
  // depth-tested against what the scene left in it.
  void DrawWorld();
  // Draws the screen-space canvases into the bound framebuffer, over all;
  // ends the frame's UI.
  void DrawScreen();
  // Warnings from Init (a missing font), for the log.
  const std::string& warning() const { return warning_; }
  // The world-space labels (how many were laid out again in the last frame).
  const WorldLabels& worldLabels() const { return labels_; }
  // What Build made, for telling a frame equal to the last one.
  void AddTo(FrameFingerprint& f) const;
  // True when the last Build found an opaque plain rectangle over the whole
  // screen (a full-screen panel): nothing drawn before it shows, so neither
  // the 3D scene nor the world labels nor the UI under it are drawn.
  bool coversScreen() const { return cover_.index >= 0 && shownRows().top >= shownRows().bottom; }
  // The rows where what is drawn before the last panel shows: all of them,
  // or those outside a panel across the screen's whole width, from its top
  // or to its bottom, at least half its height (the 3D scene, the world
  // labels and the UI under the panel are drawn in these rows only).
  ScreenRows shownRows() const;

 private:
  // The last panel: an opaque plain rectangle as shownRows() has it.
  struct Cover {
    int index = -1;  // where it starts in the draw list's indices; -1: none
    int top = 0, bottom = 0;
  };
  // An opaque plain upright rectangle of some size, drawn as a clear of its
  // pixels to its colour: a software rasteriser fills a rectangle more
  // slowly than it clears it.
  struct Clear {
    int index = 0;                   // where its two triangles start in the draw list's indices
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the pixels whose centres it covers, y down
    unsigned colour = 0;
  };
  // One element to paint, in window pixels (y down).
  struct Item {
    const Component* graphic = nullptr;  // an Image, Text, Slider or Joystick
    Kind kind = Kind::Other;
    float cx = 0, cy = 0, w = 0, h = 0;  // centre and size
    float alpha = 1;                     // canvas groups above
    float textPixels = 0;                // a Text's font size in pixels
    bool upright = true;                 // its edges follow the screen's
  };
  // The steps of Init: the ImGui context; the font at every size; the
  // sprites (discs, ring, lock) painted into the font's atlas, which is then
  // uploaded; the shaders and the vertex layout.
  void CreateContext();
  void LoadFonts();
  void PaintSprites();
  void UploadFontAtlas(const unsigned char* pixels, int width, int height);
  bool BuildPrograms(std::string& error);
  void PaintScreenCanvas(const CanvasEntry& entry, const ViewInfo& view, ImDrawList& list);
  void PaintItem(const Item& item, ImDrawList& list, bool shadowText);
  // Draws `list` into the bound framebuffer, `cover` over what comes before
  // it, `clears` (in index order) in place of their rectangles.
  void RenderList(const ImDrawList& list, int width, int height, const Cover& cover, const std::vector<Clear>& clears);
  ImFont* FontFor(float pixels) const;

  // A soft-edged disc drawn as one textured quad: thousands of bead labels
  // cost two triangles each instead of a fan with a smoothed rim.
  void Disc(ImDrawList& list, float cx, float cy, float radius, unsigned color) const;

  Cover cover_;
  std::vector<Clear> clears_;
  // The screen's draw list as last built (vertices, indices, commands) and
  // how many times it has differed from the one before: a frame's
  // fingerprint takes the count, and a comparison costs less than hashing it.
  std::vector<unsigned char> lastList_, scratchList_;
  uint64_t listChanges_ = 0;
  void CountListChange();
  bool contextMade_ = false;
  bool frameOpen_ = false;
  int width_ = 0, height_ = 0;
  struct DiscSprite {
    float size = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  };
  std::vector<DiscSprite> discs_;  // ascending sizes
  std::vector<ImFont*> fonts_;  // ascending sizes
  std::vector<float> fontSizes_;
  GLuint program_ = 0, solidProgram_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0, fontTexture_ = 0;
  // Textures of the engine's image atlases, uploaded again when an atlas's version changes.
  struct AtlasTexture {
    GLuint texture = 0;
    uint32_t version = 0;
    int width = 0, height = 0;
  };
  std::map<const void*, AtlasTexture> atlases_;
  GLuint AtlasTextureOf(const ImageAtlas& atlas);
  std::string warning_;
  WorldLabels labels_;
  TextSprites sprites_;
  LabelAtlas atlas_;
  ViewInfo view_;
};

}  // namespace bq::gfx
