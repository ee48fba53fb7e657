#include "app/desktop/sdl_window.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace bq {

SdlWindow::~SdlWindow() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  if (initialised_) SDL_Quit();
}

int SdlWindow::Open(int width, int height, bool vsync) {
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // SDL falls back to drawing off-screen when there is no display; a window
  // nobody sees is no window, unless SDL_VIDEODRIVER asked for exactly that.
  const char* driverWanted = std::getenv("SDL_VIDEODRIVER");
  bool chosen = driverWanted && *driverWanted;
  auto set = [](const char* v) { return v && *v; };
  if (!chosen && !set(std::getenv("DISPLAY")) && !set(std::getenv("WAYLAND_DISPLAY"))) {
    std::fprintf(stderr, "bramblequay: no display to open a window on (DISPLAY is not set); use --headless, "
                         "or run under xvfb-run\n");
    return 2;
  }
  // Only the display the environment names: no probing of others, whose
  // libraries print their own complaints.
  if (!chosen) SDL_SetHint(SDL_HINT_VIDEODRIVER, set(std::getenv("WAYLAND_DISPLAY")) ? "wayland,x11" : "x11");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bramblequay: no display to open a window on (%s); use --headless, or run under xvfb-run\n",
                 SDL_GetError());
    SDL_Quit();
    return 2;
  }
  initialised_ = true;
  if (const char* driver = SDL_GetCurrentVideoDriver();
      !chosen && driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy")) {
    std::fprintf(stderr, "bramblequay: no display to open a window on; use --headless, or run under xvfb-run\n");
    return 2;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // Depth for drawing straight into the window when there is no multisampling,
  // and stencil for the shadows (each pixel darkened once).
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  window_ = SDL_CreateWindow("Bramblequay", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                             SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (!window_) {
    std::fprintf(stderr, "bramblequay: cannot open a window (%s); use --headless, or run under xvfb-run\n",
                 SDL_GetError());
    return 2;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    std::fprintf(stderr, "bramblequay: no OpenGL 3.3 core context (%s); use --headless\n", SDL_GetError());
    return 2;
  }
  SDL_GL_MakeCurrent(window_, context_);
  // Benchmark runs must not wait for the display; a failure here only means
  // the driver does not let us choose (Xvfb).
  if (!vsync) SDL_GL_SetSwapInterval(0);
  else vsync_ = SDL_GL_SetSwapInterval(1) == 0;
  return 0;
}

void SdlWindow::DrawableSize(int& width, int& height) const { SDL_GL_GetDrawableSize(window_, &width, &height); }

void SdlWindow::WindowSize(int& width, int& height) const {
  width = height = 1;
  SDL_GetWindowSize(window_, &width, &height);
}

}  // namespace bq
