#pragma once
// Paints the UI model (platform/ui.h) through Dear ImGui draw lists with the
// DejaVu Sans Bold font, into the bound framebuffer, after the scene.
//
// Screen-space canvases come from RectTransform::GetScreenRect, in draw
// order, over everything. World-space canvases are billboards: each element
// faces the camera at its projected centre, sized by its distance, and is
// depth-tested against the scene (a little toward the camera, so the surface
// it floats over never hides it). Text never shrinks below a legible size:
// a canvas whose text would be smaller is enlarged as a whole.
//
// Owns the ImGui context; ImGui's own input is not used (clicks are the UI
// model's, from the pointer the window reports).
#include "app/render/gl.h"

#include <map>
#include <string>
#include <vector>

#include "app/render/scene_renderer.h"
#include "app/render/scene_walk.h"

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
  // Draws the world-space canvases into the bound framebuffer, depth-tested
  // against what the scene left in it.
  void DrawWorld();
  // Draws the screen-space canvases into the bound framebuffer, over all;
  // ends the frame's UI.
  void DrawScreen();
  // Warnings from Init (a missing font), for the log.
  const std::string& warning() const { return warning_; }

 private:
  // One element to paint, in window pixels (y down).
  struct Item {
    const Component* graphic = nullptr;  // an Image, Text, Slider or Joystick
    Kind kind = Kind::Other;
    float cx = 0, cy = 0, w = 0, h = 0;  // centre and size
    float alpha = 1;                     // canvas groups above
    bool bead = false;                   // part of an unfilled bead's label
    bool mark = false;                   // that label's shape, in its disc's place
    Color group;                         // that bead's group colour
    float textPixels = 0;                // a Text's font size in pixels
    float depth = 0;                     // NDC depth (world-space canvases)
  };
  void PaintWorldCanvas(const CanvasEntry& entry, const ViewInfo& view, ImDrawList& list);
  void PaintScreenCanvas(const CanvasEntry& entry, const ViewInfo& view, ImDrawList& list);
  void PaintItem(const Item& item, ImDrawList& list, bool shadowText);
  void RenderList(const ImDrawList& list, const std::vector<float>* depth, int width, int height);
  ImFont* FontFor(float pixels) const;

  // A soft-edged disc drawn as one textured quad: thousands of bead labels
  // cost two triangles each instead of a fan with a smoothed rim.
  void Disc(ImDrawList& list, float cx, float cy, float radius, unsigned color) const;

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
  GLuint program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0, depthVbo_ = 0, fontTexture_ = 0;
  std::vector<float> depth_;
  // Textures of the engine's image atlases, uploaded again when an atlas's version changes.
  struct AtlasTexture {
    GLuint texture = 0;
    uint32_t version = 0;
    int width = 0, height = 0;
  };
  std::map<const void*, AtlasTexture> atlases_;
  GLuint AtlasTextureOf(const ImageAtlas& atlas);
  std::vector<Item> items_;
  struct WorldFrame {
    GameObject* object;
    Affine local;  // relative to the canvas object
    float alpha;
  };
  std::vector<WorldFrame> worldStack_;
  struct SortKey {
    int order;
    float nearness;
    const CanvasEntry* entry;
  };
  std::vector<SortKey> sortKeys_;
  std::string warning_;
  // Whether some bead's disc was dimmed in the last frame: then one group is
  // highlighted, and its lit discs get a ring in their colour.
  bool sawDim_ = false, highlight_ = false;
};

}  // namespace bq::gfx
