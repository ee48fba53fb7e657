#pragma once
// One drawn frame of the current engine's scene, shared by every front end
// that draws: the walk of the scene, the 3D scene, the world-space UI, the
// screen-space UI, in that order, into the default framebuffer (through a
// multisampled buffer when asked). Needs a current GL context (gl.h).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/render/gl_util.h"
#include "app/render/scene_renderer.h"
#include "app/render/scene_walk.h"
#include "app/render/ui_painter.h"

namespace bq::gfx {

class FramePainter {
 public:
  // Builds the renderer and the UI painter; false and a message on failure.
  // `samples`: multisampling of the scene (0 or 1: none).
  bool Init(int samples, std::string& error);
  // Warnings from Init (a missing font), for the log.
  const std::string& warning() const { return painter_.warning(); }
  // Draws the current state at width x height pixels; `drawnSeconds` is the
  // game time since the last drawing (animation). A frame equal to the last
  // one drawn is not drawn again unless `always`: false then, and the window
  // still shows it.
  bool Draw(int width, int height, float drawnSeconds, bool always = false);
  // The default framebuffer's back buffer, rows top to bottom, RGB; read
  // before presenting.
  std::vector<uint8_t> ReadPixels(int width, int height) const { return ReadBackBuffer(width, height); }
  // True when the GL renderer is a software rasteriser, where multisampling
  // costs more than the rest of a frame.
  static bool SoftwareRenderer();

 private:
  RenderTarget target_;
  SceneRenderer renderer_;
  UiPainter painter_;
  SceneSnapshot snapshot_;
  int samples_ = 0;
  uint64_t lastDrawn_ = 0;
  bool drawnOnce_ = false;
};

}  // namespace bq::gfx
