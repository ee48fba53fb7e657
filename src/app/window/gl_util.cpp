/*
 * Compiles shader programs and keeps the off-screen buffers a frame passes through. Ensure must
 * succeed first: it makes a plain single-sample framebuffer and, when two or more samples are
 * granted, a multisampled one beside it. Resolve then copies the multisampled scene into the plain
 * buffer and leaves that one bound. PresentToWindow and ReadRgb both take their pixels from the
 * plain buffer, so with multisampling they see the scene only after Resolve.
 */
#include "app/window/gl_util.h"

#include <algorithm>
#include <cstring>

namespace bq::gfx {

namespace {
GLuint Compile(GLenum type, const char* source, std::string& error) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (ok) return s;
  char log[2048] = {};
  glGetShaderInfoLog(s, sizeof log, nullptr, log);
  error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
  glDeleteShader(s);
  return 0;
}
}  // namespace

GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, std::string& error) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, error);
  if (!vs) return 0;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // Deleting an attached shader only marks it; GL frees it when the program goes, so neither the
  // success path nor the failure path has shaders left to clean up.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (ok) return p;
  char log[2048] = {};
  glGetProgramInfoLog(p, sizeof log, nullptr, log);
  error = std::string("shader link: ") + log;
  glDeleteProgram(p);
  return 0;
}

// These are GL calls, so the target has to be destroyed while its context still exists and is
// current.
RenderTarget::~RenderTarget() {
  Free(msaa_);
  Free(plain_);
}

void RenderTarget::Free(Buffers& b) {
  if (b.fbo) glDeleteFramebuffers(1, &b.fbo);
  if (b.color) glDeleteRenderbuffers(1, &b.color);
  if (b.depth) glDeleteRenderbuffers(1, &b.depth);
  // Zeroed names make a second Free do nothing, and make Ensure see a missing plain buffer.
  b = {};
}

bool RenderTarget::Make(Buffers& b, int width, int height, int samples) {
  glGenFramebuffers(1, &b.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, b.fbo);
  glGenRenderbuffers(1, &b.color);
  glBindRenderbuffer(GL_RENDERBUFFER, b.color);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, b.color);
  glGenRenderbuffers(1, &b.depth);
  glBindRenderbuffer(GL_RENDERBUFFER, b.depth);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, b.depth);
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return ok;
}

bool RenderTarget::Ensure(int width, int height, int samples) {
  if (plain_.fbo && width == width_ && height == height_) return true;
  Free(msaa_);
  Free(plain_);
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // After these two steps samples_ is either 0 or at least 2: asking for 4 where the driver allows
  // 8 gives 4, while 1 becomes 0 and no second buffer is made.
  samples_ = std::clamp(samples, 0, static_cast<int>(maxSamples));
  if (samples_ < 2) samples_ = 0;
  width_ = width;
  height_ = height;
  if (!Make(plain_, width, height, 0)) return false;
  return samples_ == 0 || Make(msaa_, width, height, samples_);
}

void RenderTarget::Resolve() const {
  // The scissor box also clips blits, so one left on by the scene would cut the copy short.
  glDisable(GL_SCISSOR_TEST);
  if (samples_ > 1) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msaa_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, plain_.fbo);
    // A depth blit needs GL_NEAREST and equal depth formats; Make gives both buffers
    // GL_DEPTH_COMPONENT24.
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT,
                      GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, plain_.fbo);
  glViewport(0, 0, width_, height_);
}

void RenderTarget::PresentToWindow() const {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, plain_.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

std::vector<uint8_t> RenderTarget::ReadRgb() const {
  std::vector<uint8_t> rgb;
  if (!plain_.fbo || width_ <= 0 || height_ <= 0) return rgb;
  std::vector<uint8_t> rgba(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, plain_.fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // GL rows run bottom to top; images run top to bottom.
  const size_t w = static_cast<size_t>(width_), h = static_cast<size_t>(height_);
  rgb.resize(w * h * 3);
  for (size_t y = 0; y < h; ++y) {
    // With h = 3, image row 0 is read from GL row 2 and image row 2 from GL row 0.
    const uint8_t* src = rgba.data() + (h - 1 - y) * w * 4;
    uint8_t* dst = rgb.data() + y * w * 3;
    for (size_t x = 0; x < w; ++x) std::memcpy(dst + x * 3, src + x * 4, 3);
  }
  return rgb;
}

}  // namespace bq::gfx
