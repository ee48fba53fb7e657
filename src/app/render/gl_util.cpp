/*
 * Builds shader programs, keeps a multisampled framebuffer and reads the window's pixels back. A
 * build compiles both stages and links them; on failure it deletes what it made and returns 0 with
 * the driver's log. A render target is used in order: Ensure, drawing into its framebuffer, then
 * ResolveToWindow, which leaves framebuffer 0 bound for what is drawn next.
 */
#include "app/render/gl_util.h"

#include <algorithm>
#include <cstring>

namespace bq::gfx {

namespace {
// Whether a shader compiled or a program linked; if not, `stage` and the
// driver's log in `error`. The two differ only in their query functions.
template <class GetStatus, class GetLog>
bool Succeeded(GLuint object, GLenum status, GetStatus getStatus, GetLog getLog, const char* stage,
               std::string& error) {
  GLint ok = 0;
  getStatus(object, status, &ok);
  if (ok) return true;
  char log[2048] = {};
  getLog(object, static_cast<GLsizei>(sizeof log), nullptr, log);
  error = std::string(stage) + ": " + log;
  return false;
}

GLuint Compile(GLenum type, const char* defines, const char* body, std::string& error) {
  GLuint s = glCreateShader(type);
  // GLSL wants the version line before any other code, so kShaderVersion leads; the null lengths
  // below mean that each part ends at its zero byte.
  const char* parts[] = {kShaderVersion, defines, body};
  glShaderSource(s, 3, parts, nullptr);
  glCompileShader(s);
  const char* stage = type == GL_VERTEX_SHADER ? "vertex shader" : "fragment shader";
  if (Succeeded(s, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog, stage, error)) return s;
  glDeleteShader(s);
  return 0;
}
}  // namespace

GLuint BuildProgram(const char* vertexBody, const char* fragmentBody, std::string& error, const char* defines) {
  GLuint vs = Compile(GL_VERTEX_SHADER, defines, vertexBody, error);
  if (!vs) return 0;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, defines, fragmentBody, error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // An attached shader marked for deletion lives until its program is deleted, so both can be
  // dropped here whether or not the link worked.
  glDeleteShader(vs);
  glDeleteShader(fs);
  if (Succeeded(p, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, "shader link", error)) return p;
  glDeleteProgram(p);
  return 0;
}

RenderTarget::~RenderTarget() { Release(); }

void RenderTarget::Release() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (color_) glDeleteRenderbuffers(1, &color_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  // Zeroed names and sizes make a second Release do nothing and the next Ensure build anew.
  fbo_ = color_ = depth_ = 0;
  width_ = height_ = 0;
}

bool RenderTarget::Ensure(int width, int height, int samples) {
  if (fbo_ && width == width_ && height == height_) return true;
  Release();
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // Asking for 8 samples where the driver offers 4 gives 4.
  samples_ = std::clamp(samples, 0, static_cast<int>(maxSamples));
  width_ = width;
  height_ = height;
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glGenRenderbuffers(1, &color_);
  glBindRenderbuffer(GL_RENDERBUFFER, color_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  // Colour and depth need the same sample count, or the framebuffer is incomplete.
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH24_STENCIL8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return ok;
}

void RenderTarget::ResolveToWindow() const {
  // A scissor left on would clip the blit. Its two rectangles are equal because a multisampled
  // resolve cannot scale.
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width_, height_);
}

std::vector<uint8_t> ReadBackBuffer(int width, int height) {
  std::vector<uint8_t> rgb;
  if (width <= 0 || height <= 0) return rgb;
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // ES 3.0 accepts RGBA with unsigned bytes for a buffer like this, so alpha is read too and
  // dropped in the copy below.
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // GL rows run bottom to top; images run top to bottom.
  const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
  rgb.resize(w * h * 3);
  for (size_t y = 0; y < h; ++y) {
    // With h = 3, output row 0 comes from GL row 2 and output row 2 from GL row 0.
    const uint8_t* src = rgba.data() + (h - 1 - y) * w * 4;
    uint8_t* dst = rgb.data() + y * w * 3;
    for (size_t x = 0; x < w; ++x) std::memcpy(dst + x * 3, src + x * 4, 3);
  }
  return rgb;
}

}  // namespace bq::gfx
