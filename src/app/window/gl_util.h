#pragma once
// Small OpenGL 3.3 core helpers: shader programs and the frame's render
// target. Needs a current context (epoxy resolves the entry points).
#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <vector>

namespace bq::gfx {

// Compiles and links; 0 and a message in `error` on failure.
GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

// The frame: the scene is drawn into a multisampled colour + depth buffer,
// then resolved (colour and depth) into a plain one, where the UI is painted
// (ImGui smooths its own edges, and blending at one sample a pixel is far
// cheaper on a software rasteriser), and which is shown and read back.
class RenderTarget {
 public:
  RenderTarget() = default;
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;
  ~RenderTarget();

  // (Re)creates the buffers when the size changed; samples are capped by
  // what the driver offers (0 or 1: no multisampling). False when a
  // framebuffer is incomplete.
  bool Ensure(int width, int height, int samples);
  // The framebuffer the scene is drawn into.
  GLuint sceneFramebuffer() const { return samples_ > 1 ? msaa_.fbo : plain_.fbo; }
  // Resolves the scene into the plain buffer and binds it for the UI.
  void Resolve() const;
  // Copies the plain buffer into the default framebuffer's back buffer.
  void PresentToWindow() const;
  // The plain buffer's pixels: rows top to bottom, RGB, 3 bytes a pixel.
  std::vector<uint8_t> ReadRgb() const;

  int width() const { return width_; }
  int height() const { return height_; }
  int samples() const { return samples_; }

 private:
  struct Buffers {
    GLuint fbo = 0, color = 0, depth = 0;
  };
  static bool Make(Buffers& b, int width, int height, int samples);
  static void Free(Buffers& b);
  Buffers msaa_, plain_;
  int width_ = 0, height_ = 0, samples_ = 0;
};

}  // namespace bq::gfx
