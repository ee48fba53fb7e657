#pragma once
// The desktop window: SDL2 with an OpenGL 3.3 core context, portrait
// width x height points, resizable and high-DPI aware. With no display it
// refuses to open (a window nobody sees is no window) unless SDL_VIDEODRIVER
// asks for exactly that.
#include <SDL.h>

namespace bq {

class SdlWindow {
 public:
  SdlWindow() = default;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;
  ~SdlWindow();

  // Opens the window and makes its context current; 0, or the exit code
  // after one line on standard error. `vsync`: ask to wait for the display.
  int Open(int width, int height, bool vsync);
  // Opened hidden, so that a game that cannot go on (its data folder in use) shows nothing.
  void Show() { SDL_ShowWindow(window_); }
  // Whether presenting waits for the display.
  bool vsync() const { return vsync_; }
  // The drawable size in pixels (read afresh).
  void DrawableSize(int& width, int& height) const;
  // The window size in points.
  void WindowSize(int& width, int& height) const;
  Uint32 id() const { return SDL_GetWindowID(window_); }
  void Present() { SDL_GL_SwapWindow(window_); }

 private:
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool vsync_ = false;
  bool initialised_ = false;
};

}  // namespace bq
