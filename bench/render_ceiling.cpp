// The renderer's ceiling on this machine: the cheapest frame that still covers
// the screen once. Each frame clears depth, draws one full-screen quad that
// reads a 256x256 texture bilinearly (no mipmaps, no tiling, no blending) and
// swaps, with no vsync. The quad writes every pixel, so clearing the colour
// too would be work that no frame needs. Whatever a game frame does, it fills the
// screen at least once, so its rate is measured against this one.
//   render_ceiling [--size WxH] [--frames N]
// Prints "frame time: X ms average, Y fps" as the game's window does at exit,
// and "ceiling_fps Y", over the frames after the first 10 (the driver's
// warm-up), ending with glFinish so that no queued frame is left uncounted.
#include <SDL.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kWarmUpFrames = 10;
constexpr int kTextureSide = 256;

const char* kVs = R"(#version 330 core
layout(location = 0) in vec2 aPos;
out vec2 vUv;
void main() { vUv = aPos * 0.5 + 0.5; gl_Position = vec4(aPos, 0.0, 1.0); }
)";
const char* kFs = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv); }
)";

// Ends the process when compilation fails, so a caller can hand the result straight to
// glAttachShader without testing it.
GLuint Compile(GLenum type, const char* source) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[512];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    std::fprintf(stderr, "render_ceiling: shader: %s\n", log);
    std::exit(1);
  }
  return s;
}

int Usage() {
  std::fprintf(stderr, "usage: render_ceiling [--size WxH] [--frames N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int width = 540, height = 960, frames = 600;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--size" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width < 1 || height < 1) return Usage();
    } else if (a == "--frames" && i + 1 < argc) {
      frames = std::atoi(argv[++i]);
      if (frames < 1) return Usage();
    } else {
      return Usage();
    }
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "render_ceiling: no display (%s)\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);  // as the game's window has
  SDL_Window* window = SDL_CreateWindow("ceiling", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                        SDL_WINDOW_OPENGL);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    std::fprintf(stderr, "render_ceiling: no OpenGL 3.3 core window (%s)\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetSwapInterval(0);
  int drawW = width, drawH = height;
  SDL_GL_GetDrawableSize(window, &drawW, &drawH);
  if (drawW != width || drawH != height) {  // a screen too small for the size would measure another one
    std::fprintf(stderr, "render_ceiling: the window is %dx%d, not the %dx%d asked for (a larger screen?)\n", drawW,
                 drawH, width, height);
    return 1;
  }

  GLuint program = glCreateProgram();
  glAttachShader(program, Compile(GL_VERTEX_SHADER, kVs));
  glAttachShader(program, Compile(GL_FRAGMENT_SHADER, kFs));
  glLinkProgram(program);
  // Texels that vary everywhere, so no sampler shortcut for flat texture applies.
  std::vector<unsigned char> texels(static_cast<size_t>(kTextureSide * kTextureSide * 4));
  for (int i = 0; i < kTextureSide * kTextureSide; ++i) {
    unsigned char* t = &texels[static_cast<size_t>(i) * 4];
    t[0] = static_cast<unsigned char>(i * 7), t[1] = static_cast<unsigned char>(i >> 8),
    t[2] = static_cast<unsigned char>(i >> 3), t[3] = 255;
  }
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTextureSide, kTextureSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  const float quad[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
  GLuint vao = 0, vbo = 0;
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glUseProgram(program);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);

  using Clock = std::chrono::steady_clock;
  Clock::time_point first{};
  for (int f = 0; f < frames + kWarmUpFrames; ++f) {
    if (f == kWarmUpFrames) first = Clock::now();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    glViewport(0, 0, drawW, drawH);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    SDL_GL_SwapWindow(window);
  }
  glFinish();
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - first).count() / frames;
  std::printf("frame time: %.3f ms average, %.1f fps\n", ms, 1000.0 / ms);
  std::printf("ceiling_fps %.1f\n", 1000.0 / ms);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
