#pragma once
// Small OpenGL helpers (desktop GL 3.3 core and WebGL2 alike, see gl.h):
// shader programs and the frame's render target. Needs a current context.
#include "app/render/gl.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bq::gfx {

// Compiles and links a program from the bodies of its two shaders, each put
// after the shader version line (kShaderVersion) and `defines` (whole lines).
// 0 and a message in `error`, naming the stage, on failure.
GLuint BuildProgram(const char* vertexBody, const char* fragmentBody, std::string& error, const char* defines = "");

// A uniform's location in a built program; -1 (setting it does nothing) for a
// name the program does not use.
inline GLint Uniform(GLuint program, const char* name) { return glGetUniformLocation(program, name); }

// The multisampled buffer the scene (and the world-space UI, which must be
// depth-tested against it) is drawn into, resolved straight into the
// window's back buffer. Blits are costly on a software rasteriser, so there
// is no other copy: the screen-space UI is painted in the back buffer after
// the resolve, and screenshots read the back buffer before the swap.
class RenderTarget {
 public:
  RenderTarget() = default;
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;
  ~RenderTarget();

  // (Re)creates the buffers when the size changed; samples are capped by
  // what the driver offers. False when the framebuffer is incomplete.
  bool Ensure(int width, int height, int samples);
  GLuint framebuffer() const { return fbo_; }
  // Resolves into the default framebuffer's back buffer and binds that.
  void ResolveToWindow() const;

  int width() const { return width_; }
  int height() const { return height_; }
  int samples() const { return samples_; }

 private:
  void Release();
  GLuint fbo_ = 0, color_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0, samples_ = 0;
};

// The default framebuffer's back buffer: rows top to bottom, RGB, 3 bytes a pixel.
std::vector<uint8_t> ReadBackBuffer(int width, int height);

}  // namespace bq::gfx
