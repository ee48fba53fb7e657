#include "app/desktop/desktop_front_end.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/desktop/png_file.h"
#include "app/desktop/sdl_device_files.h"
#include "app/desktop/sdl_audio.h"
#include "app/desktop/sdl_input.h"
#include "app/desktop/sdl_text_entry.h"
#include "app/desktop/sdl_window.h"
#include "app/picture_capture.h"
#include "app/frame_pacer.h"
#include "app/frame_timer.h"
#include "app/game_runner.h"
#include "app/render/frame_painter.h"
#include "app/test_click.h"
#include "stage/stage.h"
#include "platform/capture.h"
#include "platform/input.h"
#include "platform/ui.h"

namespace bq {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSamples = 4;

class DesktopFrontEnd final : public FrontEnd {
 public:
  explicit DesktopFrontEnd(const Options& o) : options_(o), pacer_(o.frames.has_value()) {}
  ~DesktopFrontEnd() override { painter_.reset(); }  // before the context goes

  // Opens the window and the GL context; 0, or the exit code after a message.
  int Open();
  std::unique_ptr<Audio> OpenAudio() override { return OpenSdlAudio(); }
  std::unique_ptr<DeviceFiles> OpenDeviceFiles() override { return OpenSdlDeviceFiles(options_.address); }
  std::unique_ptr<TextEntry> OpenTextEntry() override { return OpenSdlTextEntry(); }
  void Show() override {
    window_.Show();
    window_.DrawableSize(drawWidth_, drawHeight_);
  }
  bool PollInput() override;
  int FramesDue() override { return pacer_.TakeDue(); }
  void Render() override;
  bool ReadPixels(int& width, int& height, std::vector<uint8_t>& rgb) override;
  void Finish() override;
  bool failed() const { return failed_; }

 private:
  // Draws the current state; false when it equals the frame on screen and
  // `always` is not set (then nothing was drawn).
  bool Draw(bool always);
  void Pace();
  void RunTestClick();

  const Options& options_;
  SdlWindow window_;
  SdlInput input_;
  std::unique_ptr<gfx::FramePainter> painter_;
  FramePacer pacer_;
  FrameTimer timer_;
  TestClick testClick_;
  int testX_ = 0, testY_ = 0;
  bool scrollPressed_ = false;
  int drawWidth_ = 0, drawHeight_ = 0;
  bool failed_ = false;
  // The last frame equalled the one on screen: wait for input or the next
  // fixed frame instead of drawing (--frames runs draw every frame).
  bool idle_ = false;
  bool exposed_ = false;  // the window must be drawn again (uncovered, resized)
  Clock::time_point lastPoll_{};
};

int DesktopFrontEnd::Open() {
  if (int code = window_.Open(options_.width, options_.height, !options_.frames)) return code;
  // Multisampling costs a software rasteriser more than the whole rest of a
  // frame (at 540x960 on two cores: 20 ms against 8), so it is used only on
  // hardware unless BQ_MSAA asks otherwise.
  int samples = gfx::FramePainter::SoftwareRenderer() ? 0 : kSamples;
  if (const char* msaa = std::getenv("BQ_MSAA"); msaa && *msaa) samples = std::max(0, std::atoi(msaa));
  std::string error;
  painter_ = std::make_unique<gfx::FramePainter>();
  if (!painter_->Init(samples, error)) {
    std::fprintf(stderr, "bramblequay: the renderer cannot start: %s\n", error.c_str());
    return 1;
  }
  if (!painter_->warning().empty()) std::fprintf(stderr, "bramblequay: %s\n", painter_->warning().c_str());
  window_.DrawableSize(drawWidth_, drawHeight_);
  lastPoll_ = Clock::now();
  return 0;
}

void DesktopFrontEnd::Pace() {
  Clock::time_point now = Clock::now();
  pacer_.Elapse(std::chrono::duration<double>(now - lastPoll_).count());
  // Without vsync, or when nothing changed on screen, wait until a frame is
  // due or input comes; with vsync the swap does the waiting.
  if (!options_.frames && (!window_.vsync() || idle_) && pacer_.UntilDue() > 0) {
    SDL_WaitEventTimeout(nullptr, std::max(1, static_cast<int>(std::ceil(pacer_.UntilDue() * 1000))));
    Clock::time_point woke = Clock::now();
    pacer_.Elapse(std::chrono::duration<double>(woke - now).count());
    now = woke;
  }
  lastPoll_ = now;
}

bool DesktopFrontEnd::PollInput() {
  Pace();
  window_.DrawableSize(drawWidth_, drawHeight_);
  Screen::SetSize(std::max(drawWidth_, 1), std::max(drawHeight_, 1));
  int w = 1, h = 1;
  window_.WindowSize(w, h);
  input_.SetSizes(drawWidth_, drawHeight_, w, h);
  if (testClick_.active() || testClick_.scrolling()) RunTestClick();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_WINDOWEVENT &&
        (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
         e.window.event == SDL_WINDOWEVENT_RESTORED))
      exposed_ = true;
    input_.Handle(e);
  }
  input_.EndPoll();
  return !input_.quit();
}

void DesktopFrontEnd::RunTestClick() {
  auto push = [&](Uint32 type) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.windowID = window_.id();
      e.motion.x = testX_;
      e.motion.y = testY_;
    } else {
      e.button.windowID = window_.id();
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
      e.button.x = testX_;
      e.button.y = testY_;
    }
    SDL_PushEvent(&e);
  };
  if (testClick_.pressed()) {
    if (testClick_.ReleaseDue()) push(SDL_MOUSEBUTTONUP);
    return;
  }
  if (std::optional<Vector2> held = testClick_.ScrollPoint()) {
    input_.ToWindow(*held, testX_, testY_);
    push(SDL_MOUSEMOTION);
    if (!scrollPressed_) push(SDL_MOUSEBUTTONDOWN);
    scrollPressed_ = true;
    return;
  }
  std::optional<Vector2> at = testClick_.PressDue();
  if (!at) return;
  input_.ToWindow(*at, testX_, testY_);
  std::fprintf(stderr, "bramblequay: test click on %s at (%d, %d)\n", testClick_.name().c_str(), testX_, testY_);
  timer_.Mark(testClick_.name());
  push(SDL_MOUSEMOTION);
  push(SDL_MOUSEBUTTONDOWN);
}

bool DesktopFrontEnd::Draw(bool always) {
  return painter_->Draw(drawWidth_, drawHeight_, pacer_.TakeDrawnSeconds(), always);
}

void DesktopFrontEnd::Render() {
  const bool always = options_.frames.has_value() || exposed_ || FrameCapture::Pending();
  exposed_ = false;
  idle_ = !Draw(always);
  if (idle_) return;
  // Pictures asked for this frame: the back buffer holds it whole until the swap.
  const int w = std::max(drawWidth_, 1), h = std::max(drawHeight_, 1);
  ServeCaptures([&] { return painter_->ReadPixels(w, h); }, w, h);
  window_.Present();
  timer_.Shown();
}

bool DesktopFrontEnd::ReadPixels(int& width, int& height, std::vector<uint8_t>& rgb) {
  if (timer_.shown() == 0) return false;
  // The back buffer is undefined after a swap: draw the last state again and
  // read it before presenting.
  width = std::max(drawWidth_, 1), height = std::max(drawHeight_, 1);
  Draw(true);
  rgb = painter_->ReadPixels(width, height);
  return !rgb.empty();
}

void DesktopFrontEnd::Finish() {
  // BQ_LAYOUT_CHECK: what the last frame hid from the player, for the window tests.
  if (const char* check = std::getenv("BQ_LAYOUT_CHECK"); check && *check) {
    Canvas::ForceUpdateCanvases(false);
    Stage* stage = Stage::Find();
    std::vector<std::string> problems = stage ? stage->LayoutProblems() : std::vector<std::string>{"no stage"};
    for (const std::string& p : problems) std::printf("layout: %s\n", p.c_str());
    if (problems.empty()) std::printf("layout: ok\n");
    std::fflush(stdout);
  }
  if (!options_.screenshot.empty()) {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    const FileResult written = ReadPixels(w, h, rgb) ? WritePng(options_.screenshot, w, h, rgb)
                                                     : FileResult{false, "cannot write " + options_.screenshot +
                                                                             ": no frame was drawn"};
    if (!written) {
      std::fprintf(stderr, "bramblequay: cannot write the screenshot: %s\n", written.error.c_str());
      failed_ = true;
    }
  }
  if (options_.frames) timer_.Print();
}

}  // namespace

RunResult RunWindowed(const Options& options) {
  DesktopFrontEnd frontEnd(options);
  if (int code = frontEnd.Open()) return {.exitCode = code};
  RunResult r = RunGame(options, frontEnd);
  if (r.exitCode == 0 && frontEnd.failed()) r.exitCode = 1;
  return r;
}

}  // namespace bq
