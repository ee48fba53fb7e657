#include "app/window/window_front_end.h"

#include <SDL.h>
#include <stb_image_write.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/game_runner.h"
#include "app/window/gl_util.h"
#include "app/window/scene_renderer.h"
#include "app/window/scene_walk.h"
#include "app/window/sdl_audio.h"
#include "app/window/ui_painter.h"
#include "content/stage.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/joystick.h"
#include "platform/ui.h"

namespace bq {

namespace {

using Clock = std::chrono::steady_clock;

// After a stall the simulation catches up by at most this many frames (a
// third of a second) and lets the rest go.
constexpr int kMaxFramesDue = 20;
constexpr int kSamples = 4;
// Where a key press puts the pointer (fractions of the screen, y up): below
// the middle, clear of every button.
constexpr float kKeyPointX = 0.5f, kKeyPointY = 0.3f;

enum KeyBit : unsigned { kLeft = 1, kRight = 2, kUp = 4, kDown = 8 };

unsigned KeyBitOf(SDL_Scancode s) {
  switch (s) {
    case SDL_SCANCODE_LEFT: case SDL_SCANCODE_A: return kLeft;
    case SDL_SCANCODE_RIGHT: case SDL_SCANCODE_D: return kRight;
    case SDL_SCANCODE_UP: case SDL_SCANCODE_W: return kUp;
    case SDL_SCANCODE_DOWN: case SDL_SCANCODE_S: return kDown;
    default: return 0;
  }
}

// The first component of type T (depth first) that `match` accepts, on an
// active object unless `includeInactive`.
template <class T, class F>
T* FindInScene(F&& match, bool includeInactive = false) {
  T* found = nullptr;
  std::vector<GameObject*> stack;
  for (const auto& root : Engine::current().roots())
    if (root->sceneId() != 0) stack.push_back(root.get());
  while (!stack.empty() && !found) {
    GameObject* g = stack.back();
    stack.pop_back();
    if (!includeInactive && !g->activeInHierarchy()) continue;
    if (T* c = g->GetComponent<T>(); c && match(*g, *c)) found = c;
    const Transform& t = g->transform();
    for (int i = 0; i < t.childCount(); ++i) stack.push_back(&t.GetChild(i).gameObject());
  }
  return found;
}

class WindowFrontEnd final : public FrontEnd {
 public:
  explicit WindowFrontEnd(const Options& o) : options_(o) {
    if (const char* click = std::getenv("BQ_TEST_CLICK"); click && *click) testClick_ = click;
  }
  ~WindowFrontEnd() override;

  // Opens the window and the GL context; 0, or the exit code after a message.
  int Open();
  bool PollInput() override;
  std::unique_ptr<Audio> OpenAudio() override { return OpenSdlAudio(); }
  int FramesDue() override;
  void Render() override;
  void Finish() override;
  bool failed() const { return failed_; }

 private:
  // Draws the current state; with `present`, shows it and counts the frame.
  void Draw(bool present);
  Vector2 ToScreen(int x, int y) const;
  void HandleEvent(const SDL_Event& e);
  void PointerDown(Vector2 p, bool fromKeys);
  void PointerUp(Vector2 p, bool fromKeys);
  void Steer();
  void ReportTouches();
  void RunTestClick();
  void Pace();

  const Options& options_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  std::unique_ptr<gfx::RenderTarget> target_;
  std::unique_ptr<gfx::SceneRenderer> renderer_;
  std::unique_ptr<gfx::UiPainter> painter_;
  gfx::SceneSnapshot snapshot_;
  int drawWidth_ = 0, drawHeight_ = 0;
  bool vsync_ = false;
  int samples_ = kSamples;  // multisampling of the scene; 0 or 1: none
  bool quit_ = false;
  bool failed_ = false;
  bool rendered_ = false;

  // Time: real seconds not yet simulated, and what the last drawing stood for.
  Clock::time_point lastPoll_{}, firstEnd_{}, lastEnd_{};
  double owed_ = 0;
  int simulatedSinceDraw_ = 0;
  int64_t framesShown_ = 0;

  // Pointer and keys.
  Vector2 mouse_{};
  bool mouseHeld_ = false;
  unsigned keys_ = 0;
  Ref<Joystick> joystick_;
  struct Finger {
    Touch touch;
    bool updated = false;
  };
  std::map<SDL_FingerID, Finger> fingers_;
  int nextFingerId_ = 0;

  // The test hook.
  std::string testClick_;
  int testReadyFrames_ = 0;
  int testReleaseIn_ = -1;
  int testX_ = 0, testY_ = 0;
};

WindowFrontEnd::~WindowFrontEnd() {
  painter_.reset();
  renderer_.reset();
  target_.reset();
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_Quit();
}

int WindowFrontEnd::Open() {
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
    return 2;
  }
  if (const char* driver = SDL_GetCurrentVideoDriver();
      !chosen && driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy")) {
    std::fprintf(stderr, "bramblequay: no display to open a window on; use --headless, or run under xvfb-run\n");
    return 2;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // Depth for drawing straight into the window when there is no multisampling.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  window_ = SDL_CreateWindow("Bramblequay", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.width,
                             options_.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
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
  if (options_.frames) SDL_GL_SetSwapInterval(0);
  else vsync_ = SDL_GL_SetSwapInterval(1) == 0;

  // Multisampling costs a software rasteriser more than the whole rest of a
  // frame (at 540x960 on two cores: 20 ms against 8), so it is used only on
  // hardware unless BQ_MSAA asks otherwise.
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  std::string name = renderer ? renderer : "";
  bool software = name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos ||
                  name.find("swrast") != std::string::npos;
  samples_ = software ? 0 : kSamples;
  if (const char* msaa = std::getenv("BQ_MSAA"); msaa && *msaa) samples_ = std::max(0, std::atoi(msaa));

  std::string error;
  target_ = std::make_unique<gfx::RenderTarget>();
  renderer_ = std::make_unique<gfx::SceneRenderer>();
  painter_ = std::make_unique<gfx::UiPainter>();
  if (!renderer_->Init(error) || !painter_->Init(error)) {
    std::fprintf(stderr, "bramblequay: the renderer cannot start: %s\n", error.c_str());
    return 1;
  }
  if (!painter_->warning().empty()) std::fprintf(stderr, "bramblequay: %s\n", painter_->warning().c_str());
  SDL_GL_GetDrawableSize(window_, &drawWidth_, &drawHeight_);
  lastPoll_ = Clock::now();
  return 0;
}

Vector2 WindowFrontEnd::ToScreen(int x, int y) const {
  int w = 1, h = 1;
  SDL_GetWindowSize(window_, &w, &h);
  float sx = static_cast<float>(drawWidth_) / static_cast<float>(std::max(w, 1));
  float sy = static_cast<float>(drawHeight_) / static_cast<float>(std::max(h, 1));
  // SDL counts y down from the top; the engine counts it up from the bottom.
  return {static_cast<float>(x) * sx, static_cast<float>(drawHeight_) - static_cast<float>(y) * sy};
}

void WindowFrontEnd::Pace() {
  Clock::time_point now = Clock::now();
  owed_ += std::chrono::duration<double>(now - lastPoll_).count();
  // Without vsync, sleep until a frame is due; with it the swap does the waiting.
  if (!options_.frames && !vsync_ && owed_ < kFrameSeconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(kFrameSeconds - owed_));
    Clock::time_point woke = Clock::now();
    owed_ += std::chrono::duration<double>(woke - now).count();
    now = woke;
  }
  lastPoll_ = now;
}

int WindowFrontEnd::FramesDue() {
  // Benchmark runs draw every simulation frame, as fast as they can.
  if (options_.frames) {
    owed_ = 0;
    simulatedSinceDraw_ += 1;
    return 1;
  }
  int due = static_cast<int>(owed_ / kFrameSeconds);
  owed_ -= due * kFrameSeconds;
  if (due > kMaxFramesDue) {
    due = kMaxFramesDue;
    owed_ = 0;
  }
  simulatedSinceDraw_ += due;
  return due;
}

bool WindowFrontEnd::PollInput() {
  Pace();
  SDL_GL_GetDrawableSize(window_, &drawWidth_, &drawHeight_);
  Screen::SetSize(std::max(drawWidth_, 1), std::max(drawHeight_, 1));
  if (!testClick_.empty()) RunTestClick();
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e);
  Steer();
  ReportTouches();
  return !quit_;
}

void WindowFrontEnd::PointerDown(Vector2 p, bool fromKeys) {
  bool wasHeld = mouseHeld_ || keys_ != 0;
  if (!wasHeld) InputSystem::Get().Press(p);
  if (!fromKeys) mouseHeld_ = true;
}

void WindowFrontEnd::PointerUp(Vector2 p, bool fromKeys) {
  if (!fromKeys) mouseHeld_ = false;
  if (!mouseHeld_ && keys_ == 0) InputSystem::Get().Release(p);
}

void WindowFrontEnd::HandleEvent(const SDL_Event& e) {
  InputSystem& in = InputSystem::Get();
  Vector2 keyPoint{static_cast<float>(drawWidth_) * kKeyPointX, static_cast<float>(drawHeight_) * kKeyPointY};
  switch (e.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_MOUSEMOTION:
      mouse_ = ToScreen(e.motion.x, e.motion.y);
      if (keys_ == 0) in.MoveTo(mouse_);
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button != SDL_BUTTON_LEFT || mouseHeld_) break;
      mouse_ = ToScreen(e.button.x, e.button.y);
      if (keys_ == 0) in.MoveTo(mouse_);
      PointerDown(mouse_, false);
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT || !mouseHeld_) break;
      mouse_ = ToScreen(e.button.x, e.button.y);
      PointerUp(keys_ == 0 ? mouse_ : keyPoint, false);
      break;
    case SDL_KEYDOWN: {
      if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE) {
        quit_ = true;
        break;
      }
      SDL_Keycode sym = e.key.keysym.sym;
      if (!e.key.repeat && ((sym >= SDLK_a && sym <= SDLK_z) || (sym >= SDLK_0 && sym <= SDLK_9)))
        in.PressKey(static_cast<char>(sym));
      unsigned bit = KeyBitOf(e.key.keysym.scancode);
      if (!bit || e.key.repeat || (keys_ & bit)) break;
      if (keys_ == 0) {
        if (!mouseHeld_) in.MoveTo(keyPoint);
        PointerDown(keyPoint, true);
      }
      keys_ |= bit;
      break;
    }
    case SDL_KEYUP: {
      unsigned bit = KeyBitOf(e.key.keysym.scancode);
      if (!bit || !(keys_ & bit)) break;
      keys_ &= ~bit;
      if (keys_ == 0) PointerUp(mouseHeld_ ? mouse_ : keyPoint, true);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      Vector2 p{e.tfinger.x * static_cast<float>(drawWidth_), (1 - e.tfinger.y) * static_cast<float>(drawHeight_)};
      auto it = fingers_.find(e.tfinger.fingerId);
      if (e.type == SDL_FINGERDOWN) {
        Finger f;
        f.touch.fingerId = nextFingerId_++;
        f.touch.position = p;
        f.touch.phase = TouchPhase::Began;
        f.updated = true;
        fingers_[e.tfinger.fingerId] = f;
      } else if (it != fingers_.end()) {
        Touch& t = it->second.touch;
        t.deltaPosition = p - t.position;
        t.position = p;
        if (e.type == SDL_FINGERUP) t.phase = TouchPhase::Ended;
        else if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
        it->second.updated = true;
      }
      break;
    }
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && keys_ != 0) {
        // Keys released while another window has focus never arrive.
        keys_ = 0;
        PointerUp(mouseHeld_ ? mouse_ : keyPoint, true);
      }
      break;
    default:
      break;
  }
}

void WindowFrontEnd::Steer() {
  if (keys_ == 0) {
    if (joystick_) joystick_->SetExternalDirection(std::nullopt);
    joystick_ = nullptr;
    return;
  }
  // Found once a scene: a hidden stick (the level's end) is kept, not searched for again.
  if (!joystick_) joystick_ = FindInScene<Joystick>([](GameObject&, Joystick&) { return true; }, true);
  if (!joystick_) return;
  Vector2 d{(keys_ & kRight ? 1.0f : 0.0f) - (keys_ & kLeft ? 1.0f : 0.0f),
            (keys_ & kUp ? 1.0f : 0.0f) - (keys_ & kDown ? 1.0f : 0.0f)};
  joystick_->SetExternalDirection(d.normalized());
}

void WindowFrontEnd::ReportTouches() {
  if (fingers_.empty()) return;
  std::vector<Touch> touches;
  for (auto& [id, f] : fingers_) {
    if (!f.updated && f.touch.phase != TouchPhase::Ended) {
      f.touch.phase = TouchPhase::Stationary;
      f.touch.deltaPosition = {};
    }
    touches.push_back(f.touch);
    f.updated = false;
    if (f.touch.phase == TouchPhase::Began) f.touch.phase = TouchPhase::Stationary;
  }
  std::erase_if(fingers_, [](const auto& kv) { return kv.second.touch.phase == TouchPhase::Ended; });
  InputSystem::Get().SetTouches(std::move(touches));
}

void WindowFrontEnd::RunTestClick() {
  auto push = [&](Uint32 type) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.windowID = SDL_GetWindowID(window_);
      e.motion.x = testX_;
      e.motion.y = testY_;
    } else {
      e.button.windowID = SDL_GetWindowID(window_);
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
      e.button.x = testX_;
      e.button.y = testY_;
    }
    SDL_PushEvent(&e);
  };
  if (testReleaseIn_ >= 0) {
    if (testReleaseIn_-- == 0) {
      push(SDL_MOUSEBUTTONUP);
      testClick_.clear();
    }
    return;
  }
  Button* b = FindInScene<Button>([&](GameObject& g, Button& button) {
    return g.name == testClick_ && button.IsInteractable() && CanvasGroup::EffectiveAlpha(g) >= 0.999f;
  });
  testReadyFrames_ = b ? testReadyFrames_ + 1 : 0;
  if (!b || testReadyFrames_ < 20) return;
  RectTransform* rt = b->GetComponent<RectTransform>();
  if (!rt) return;
  Vector2 c = rt->GetScreenRect().center;
  int w = 1, h = 1;
  SDL_GetWindowSize(window_, &w, &h);
  testX_ = static_cast<int>(c.x * static_cast<float>(w) / static_cast<float>(std::max(drawWidth_, 1)));
  testY_ = static_cast<int>((static_cast<float>(drawHeight_) - c.y) * static_cast<float>(h) /
                            static_cast<float>(std::max(drawHeight_, 1)));
  std::fprintf(stderr, "bramblequay: test click on %s at (%d, %d)\n", testClick_.c_str(), testX_, testY_);
  push(SDL_MOUSEMOTION);
  push(SDL_MOUSEBUTTONDOWN);
  testReleaseIn_ = 2;
}

void WindowFrontEnd::Render() { Draw(true); }

void WindowFrontEnd::Draw(bool present) {
  int w = std::max(drawWidth_, 1), h = std::max(drawHeight_, 1);
  bool msaa = samples_ > 1;
  if (msaa && !target_->Ensure(w, h, samples_)) {
    std::fprintf(stderr, "bramblequay: no %dx multisampled %dx%d framebuffer; drawing without\n", samples_, w, h);
    samples_ = 0;
    msaa = false;
  }
  Canvas::ForceUpdateCanvases();
  snapshot_.Walk();
  // Animation follows the simulation: the game time since the last drawing.
  float dt = static_cast<float>(simulatedSinceDraw_ * kFrameSeconds);
  simulatedSinceDraw_ = 0;
  renderer_->Draw(snapshot_, msaa ? target_->framebuffer() : 0, w, h, dt);
  painter_->Build(snapshot_, renderer_->view(), dt);
  painter_->DrawWorld();
  if (msaa) target_->ResolveToWindow();
  painter_->DrawScreen();
  if (!present) return;
  SDL_GL_SwapWindow(window_);
  rendered_ = true;
  lastEnd_ = Clock::now();
  if (++framesShown_ == 1) firstEnd_ = lastEnd_;
}

void WindowFrontEnd::Finish() {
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
    // The back buffer is undefined after a swap: draw the last state again and
    // read it before presenting.
    std::vector<uint8_t> rgb;
    int w = std::max(drawWidth_, 1), h = std::max(drawHeight_, 1);
    if (rendered_) {
      Draw(false);
      rgb = gfx::ReadBackBuffer(w, h);
    }
    if (rgb.empty() || !stbi_write_png(options_.screenshot.c_str(), w, h, 3, rgb.data(), w * 3)) {
      std::fprintf(stderr, "bramblequay: cannot write the screenshot %s\n", options_.screenshot.c_str());
      failed_ = true;
    }
  }
  if (options_.frames && framesShown_ > 1) {
    // The first frame (shader compilation, first uploads) is left out.
    double seconds = std::chrono::duration<double>(lastEnd_ - firstEnd_).count();
    double ms = seconds * 1000.0 / static_cast<double>(framesShown_ - 1);
    std::printf("frame time: %.2f ms average, %.1f fps\n", ms, ms > 0 ? 1000.0 / ms : 0.0);
    std::fflush(stdout);
  }
}

}  // namespace

RunResult RunWindowed(const Options& options) {
  WindowFrontEnd frontEnd(options);
  if (int code = frontEnd.Open()) return {.exitCode = code};
  RunResult r = RunGame(options, frontEnd);
  if (r.exitCode == 0 && frontEnd.failed()) r.exitCode = 1;
  return r;
}

}  // namespace bq
