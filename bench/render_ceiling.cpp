// The renderer's ceiling on this machine: a window that each frame clears,
// draws one textured quad over the whole screen and swaps, with no vsync.
// Whatever a game frame does, it fills the screen at least once, so its rate
// is measured against this one.
//   render_ceiling [--size WxH] [--frames N]     prints "ceiling_fps F"
#include <SDL.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The position doubles as the texture coordinate: -1 maps to 0 and 1 maps to 1, so the corners of
// the quad span the full 0 to 1 range without a second vertex attribute.
const char* kVs = R"(#version 330 core
layout(location = 0) in vec2 aPos;
out vec2 vUv;
void main() { vUv = aPos * 0.5 + 0.5; gl_Position = vec4(aPos, 0.0, 1.0); }
)";
// Scaling by 3 runs the coordinates from 0 to 3, so under OpenGL's default repeat wrapping the
// checker appears three times along each axis. uTexture keeps its initial value 0, which is the
// texture unit that main binds on.
const char* kFs = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv * 3.0); }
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
      // Both numbers must be read: "540x" fills only the width, makes sscanf return 1 and ends in
      // the usage message.
      if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width < 1 || height < 1) return Usage();
    } else if (a == "--frames" && i + 1 < argc) {
      frames = std::atoi(argv[++i]);
      // The rate is taken over the gaps between frames, so one frame would leave nothing to
      // measure. Text that is not a number reads as 0 and is refused here too.
      if (frames < 2) return Usage();
    } else {
      return Usage();
    }
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "render_ceiling: no display (%s)\n", SDL_GetError());
    return 1;
  }
  // These attributes take effect when the window and its context are created, so they must be set
  // before both calls.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);  // as the game's window has
  SDL_Window* window = SDL_CreateWindow("ceiling", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                        SDL_WINDOW_OPENGL);
  // A failed window leaves the context null as well, so the one test below covers both failures.
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    std::fprintf(stderr, "render_ceiling: no OpenGL 3.3 core window (%s)\n", SDL_GetError());
    return 1;
  }
  // The swap interval belongs to the current context, so this has to follow its creation.
  SDL_GL_SetSwapInterval(0);

  GLuint program = glCreateProgram();
  glAttachShader(program, Compile(GL_VERTEX_SHADER, kVs));
  glAttachShader(program, Compile(GL_FRAGMENT_SHADER, kFs));
  glLinkProgram(program);
  // A 64x64 checker with mipmaps, sampled as a picture would be.
  std::vector<unsigned char> texels(64 * 64 * 4);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // The squares are 8 texels wide, coloured by the parity of their column plus row: texel (8,
      // 0) gives 1 and 220, texel (8, 8) gives 2 and 90.
      unsigned char v = ((x / 8 + y / 8) & 1) ? 220 : 90;
      unsigned char* t = &texels[static_cast<size_t>((y * 64 + x) * 4)];
      t[0] = v, t[1] = static_cast<unsigned char>(v / 2 + 60), t[2] = 200, t[3] = 255;
    }
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  // This filter reads the smaller levels, so it depends on glGenerateMipmap above; without them
  // the texture would be incomplete and sample as black.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  const float quad[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
  GLuint vao = 0, vbo = 0;
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  // The null pointer means offset 0 in the buffer bound to GL_ARRAY_BUFFER, so the bind must come
  // first.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glUseProgram(program);

  using Clock = std::chrono::steady_clock;
  Clock::time_point first{};
  for (int f = 0; f < frames; ++f) {
    SDL_Event e;
    // Events are drained so that the window stays responsive, and dropped, so a close request does
    // not shorten the run.
    while (SDL_PollEvent(&e)) {
    }
    glViewport(0, 0, width, height);
    glClearColor(0.6f, 0.8f, 0.9f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    SDL_GL_SwapWindow(window);
    if (f == 0) first = Clock::now();  // as the game's frame timer: from the first frame shown
  }
  double seconds = std::chrono::duration<double>(Clock::now() - first).count();
  // The clock starts after the first swap, so 600 frames span 599 intervals: 2 seconds would print
  // 299.5.
  std::printf("ceiling_fps %.1f\n", static_cast<double>(frames - 1) / seconds);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
