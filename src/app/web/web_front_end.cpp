#include "app/web/web_front_end.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/bot.h"
#include "app/frame_pacer.h"
#include "app/frame_timer.h"
#include "app/game_runner.h"
#include "app/primary_pointer.h"
#include "app/render/frame_painter.h"
#include "app/web/picture_share.h"
#include "app/web/web_audio.h"
#include "app/web/web_device_files.h"
#include "app/web/web_photo_picker.h"
#include "app/web/web_storage.h"
#include "app/web/web_text_entry.h"
#include "app/scene_find.h"
#include "game/game_manager.h"
#include "picture/level.h"
#include "platform/capture.h"
#include "platform/json.h"
#include "platform/ui.h"
#include "ui/gallery.h"
#include "ui/picture_chooser.h"
#include "ui/save_notice.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/storage.h"
#include "platform/input.h"

namespace bq {

namespace {

constexpr double kMaxPixelRatio = 2.0;

// Whether the browser's WebGL2 is drawn by a software rasteriser. WebGL names
// its renderer only through the debug extension; a context of a canvas of its
// own is asked, and let go at once.
bool SoftwareWebGl() {
  return EM_ASM_INT({
    const gl = document.createElement('canvas').getContext('webgl2');
    if (!gl) return 0;
    const info = gl.getExtension('WEBGL_debug_renderer_info');
    const name = info ? String(gl.getParameter(info.UNMASKED_RENDERER_WEBGL)) : "";
    const lose = gl.getExtension('WEBGL_lose_context');
    if (lose) lose.loseContext();
    return /SwiftShader|llvmpipe|softpipe|swrast/i.test(name) ? 1 : 0;
  }) != 0;
}

// A headless run in a page gives the page back this often (milliseconds).
constexpr double kHeadlessSliceMs = 30;
// The bot's drag is sent again once it has moved this far (CSS pixels):
// a stick direction within a few degrees, without a round trip per frame.
constexpr float kWishSlack = 12;
constexpr const char* kCanvas = "#canvas";
// Frames stepped at most per animation frame in touch-bot runs: the test's
// page draws slowly (software WebGL), and the game waits for every wish anyway.
constexpr int kTouchBotBatch = 8;

// Where the canvas sits in the page (CSS pixels): mouse events on the window
// count from the page's corner.
EM_JS(double, CanvasLeft, (), { return document.getElementById('canvas').getBoundingClientRect().left; });
EM_JS(double, CanvasTop, (), { return document.getElementById('canvas').getBoundingClientRect().top; });

// The bot's gestures in CSS pixels (y down), for the page's tests to send as
// touches: triples of kind (0 press, 1 move, 2 release), x, y. `wishes` fill
// up as the bot plays; the test takes them (`sent`), delivers them and says so.
std::vector<float> wishes, sent;

class WebFrontEnd final : public FrontEnd, public BotPointer {
 public:
  WebFrontEnd(const Options& o, bool touchBot) : options_(o), touchBot_(touchBot), pacer_(o.frames.has_value()) {}
  ~WebFrontEnd() override {
    painter_.reset();
    if (context_ > 0) emscripten_webgl_destroy_context(context_);
  }
  int Open();
  std::unique_ptr<Audio> OpenAudio() override { return OpenWebAudio(); }
  std::unique_ptr<PhotoPicker> OpenPhotoPicker() override { return OpenWebPhotoPicker(); }
  std::unique_ptr<DeviceFiles> OpenDeviceFiles() override { return OpenWebDeviceFiles(); }
  std::unique_ptr<TextEntry> OpenTextEntry() override { return OpenWebTextEntry(); }
  bool PollInput() override;
  int FramesDue() override;
  void Render() override;
  bool ReadPixels(int& width, int& height, std::vector<uint8_t>& rgb) override;
  void Finish() override;

  // Touch-bot runs: true when the test has delivered every wish of the bot.
  // Screen pixels (y up) in the page's CSS pixels (y down), for the tests.
  Vector2 Css(Vector2 p) const {
    float x = 0, y = 0;
    ToCss(p, x, y);
    return {x, y};
  }

  static bool BotIdle() { return wishes.empty() && sent.empty(); }
  // Touch-bot runs draw once per animation frame, after its frames (Render only marks).
  void DrawIfMarked() {
    if (!marked_) return;
    marked_ = false;
    Draw();
  }

  // The bot's input, published for the test instead of played (touch-bot).
  void Press(Vector2 p) override;
  void Release(Vector2 p) override;
  void MoveTo(Vector2 p) override;

 private:
  static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* self);
  static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* self);
  static EM_BOOL OnVisibility(int type, const EmscriptenVisibilityChangeEvent* e, void* self);
  static EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* self);
  static EM_BOOL OnWheel(int type, const EmscriptenWheelEvent* e, void* self);
  void FitCanvas();
  // CSS pixels (y down) to screen pixels (y up), and back.
  Vector2 ToScreen(double x, double y) const;
  void ToCss(Vector2 p, float& x, float& y) const;
  void Wish(int kind, Vector2 p) {
    float x = 0, y = 0;
    ToCss(p, x, y);
    // A move replaces a move not yet taken.
    if (kind == 1 && wishes.size() >= 3 && wishes[wishes.size() - 3] == 1) wishes.resize(wishes.size() - 3);
    wishes.insert(wishes.end(), {static_cast<float>(kind), x, y});
    lastWishX_ = x, lastWishY_ = y;
  }

  const Options& options_;
  bool touchBot_;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
  std::unique_ptr<gfx::FramePainter> painter_;
  FramePacer pacer_;
  FrameTimer timer_;
  PrimaryPointer pointer_;
  double cssWidth_ = 1, cssHeight_ = 1, left_ = 0, top_ = 0;
  int width_ = 1, height_ = 1;
  double lastPoll_ = 0;
  bool paused_ = false, resumed_ = false;
  // The last frame equalled the one shown: the loop runs on a timer at the
  // simulation's rate and asks for no animation frames until one differs.
  bool idle_ = false;
  void Draw();
  void SetIdle(bool idle);

  float lastWishX_ = 0, lastWishY_ = 0;
  bool marked_ = false;
  int botFrames_ = 0;  // simulated since the last drawing (touch-bot)
};

int WebFrontEnd::Open() {
  EmscriptenWebGLContextAttributes a;
  emscripten_webgl_init_context_attributes(&a);
  a.majorVersion = 2;
  a.minorVersion = 0;
  a.alpha = EM_FALSE;
  a.depth = EM_TRUE;
  a.stencil = EM_TRUE;  // the shadows darken each pixel once
  // Multisampling costs a software rasteriser more than the rest of a frame.
  // A canvas keeps the attributes of its first context, so this is chosen
  // before the game's context is made.
  a.antialias = SoftwareWebGl() ? EM_FALSE : EM_TRUE;
  context_ = emscripten_webgl_create_context(kCanvas, &a);
  if (context_ > 0) emscripten_webgl_make_context_current(context_);
  if (context_ <= 0) {
    std::fprintf(stderr, "bramblequay: this browser offers no WebGL2; the game needs it\n");
    return 1;
  }
  std::string error;
  painter_ = std::make_unique<gfx::FramePainter>();
  if (!painter_->Init(0, error)) {
    std::fprintf(stderr, "bramblequay: the renderer cannot start: %s\n", error.c_str());
    return 1;
  }
  if (!painter_->warning().empty()) std::fprintf(stderr, "bramblequay: %s\n", painter_->warning().c_str());
  emscripten_set_touchstart_callback(kCanvas, this, EM_TRUE, OnTouch);
  emscripten_set_touchmove_callback(kCanvas, this, EM_TRUE, OnTouch);
  emscripten_set_touchend_callback(kCanvas, this, EM_TRUE, OnTouch);
  emscripten_set_touchcancel_callback(kCanvas, this, EM_TRUE, OnTouch);
  emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, OnMouse);
  // Moves and the release anywhere on the page: a drag may leave the canvas.
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnMouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnMouse);
  emscripten_set_visibilitychange_callback(this, EM_TRUE, OnVisibility);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKey);
  emscripten_set_wheel_callback(kCanvas, this, EM_TRUE, OnWheel);
  FitCanvas();
  lastPoll_ = emscripten_get_now();
  return 0;
}

void WebFrontEnd::FitCanvas() {
  emscripten_get_element_css_size(kCanvas, &cssWidth_, &cssHeight_);
  cssWidth_ = std::max(cssWidth_, 1.0), cssHeight_ = std::max(cssHeight_, 1.0);
  left_ = CanvasLeft(), top_ = CanvasTop();
  double ratio = std::min(emscripten_get_device_pixel_ratio(), kMaxPixelRatio);
  int w = std::max(1, static_cast<int>(std::lround(cssWidth_ * ratio)));
  int h = std::max(1, static_cast<int>(std::lround(cssHeight_ * ratio)));
  if (w != width_ || h != height_) {
    width_ = w, height_ = h;
    emscripten_set_canvas_element_size(kCanvas, w, h);
  }
  Screen::SetSize(width_, height_);
}

Vector2 WebFrontEnd::ToScreen(double x, double y) const {
  return {static_cast<float>(x * width_ / cssWidth_), static_cast<float>(height_ - y * height_ / cssHeight_)};
}

void WebFrontEnd::ToCss(Vector2 p, float& x, float& y) const {
  x = static_cast<float>(p.x * cssWidth_ / width_);
  y = static_cast<float>((height_ - p.y) * cssHeight_ / height_);
}

EM_BOOL WebFrontEnd::OnTouch(int type, const EmscriptenTouchEvent* e, void* self) {
  auto* f = static_cast<WebFrontEnd*>(self);
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (!t.isChanged) continue;
    Vector2 p = f->ToScreen(t.targetX, t.targetY);
    int id = static_cast<int>(t.identifier);
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) f->pointer_.TouchStart(id, p);
    else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) f->pointer_.TouchMove(id, p);
    else f->pointer_.TouchEnd(id, p);
  }
  return EM_TRUE;  // no scrolling, zooming, long-press menu, nor mouse events made up from touches
}

EM_BOOL WebFrontEnd::OnMouse(int type, const EmscriptenMouseEvent* e, void* self) {
  auto* f = static_cast<WebFrontEnd*>(self);
  Vector2 p = f->ToScreen(e->clientX - f->left_, e->clientY - f->top_);
  if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
    if (e->button == 0) f->pointer_.MouseDown(p);
  } else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
    f->pointer_.MouseMove(p);
  } else if (e->button == 0) {
    f->pointer_.MouseUp(p);
  }
  return type == EMSCRIPTEN_EVENT_MOUSEDOWN ? EM_TRUE : EM_FALSE;
}

EM_BOOL WebFrontEnd::OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
  auto* f = static_cast<WebFrontEnd*>(self);
  if (e->hidden) {
    f->paused_ = true;
    // No lift will arrive for a finger on a page that is gone.
    f->pointer_.Cancel();
    EM_ASM({ if (Module.bqPersist) Module.bqPersist(); });
  } else if (f->paused_) {
    f->paused_ = false;
    f->resumed_ = true;
  }
  return EM_FALSE;
}

EM_BOOL WebFrontEnd::OnKey(int, const EmscriptenKeyboardEvent* e, void*) {
  // A line being typed in the page's field takes every key.
  if (const TextEntry* line = Engine::current().textEntry(); line && line->typing()) return EM_FALSE;
  // Letters and digits reach the game as keys (M: mute), as on the desktop.
  char c = e->key[0] && !e->key[1] ? e->key[0] : 0;
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (!e->repeat && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) InputSystem::Get().PressKey(c);
  return EM_FALSE;
}

EM_BOOL WebFrontEnd::OnWheel(int, const EmscriptenWheelEvent* e, void*) {
  // In notches, as the desktop's wheel counts them: about 100 pixels or 3 lines a notch. Toward
  // the screen (negative) is closer.
  const double perNotch = e->deltaMode == DOM_DELTA_PIXEL ? 100.0 : e->deltaMode == DOM_DELTA_LINE ? 3.0 : 1.0;
  const double notches = std::clamp(-e->deltaY / perNotch, -5.0, 5.0);
  if (notches != 0) InputSystem::Get().Zoom(static_cast<float>(std::pow(1.12, notches)));
  return EM_TRUE;  // the page does not scroll or zoom under the game
}

bool WebFrontEnd::PollInput() {
  double now = emscripten_get_now();
  if (resumed_) {
    // Back from hiding: the time away is not played.
    resumed_ = false;
    pacer_.Forget();
  } else if (!paused_) {
    pacer_.Elapse((now - lastPoll_) / 1000.0);
  }
  lastPoll_ = now;
  FitCanvas();
  return true;
}

int WebFrontEnd::FramesDue() {
  if (paused_) return 0;
  if (!touchBot_) return pacer_.TakeDue();
  // One at a time, none until the test has delivered the bot's wishes.
  if (!BotIdle()) return 0;
  ++botFrames_;
  return 1;
}

void WebFrontEnd::Press(Vector2 p) { Wish(0, p); }

void WebFrontEnd::Release(Vector2 p) { Wish(2, p); }

void WebFrontEnd::MoveTo(Vector2 p) {
  float x = 0, y = 0;
  ToCss(p, x, y);
  if (std::hypot(x - lastWishX_, y - lastWishY_) >= kWishSlack) Wish(1, p);
}

void WebFrontEnd::Render() {
  if (touchBot_) {
    marked_ = true;
    return;
  }
  Draw();
}

void WebFrontEnd::Draw() {
  float dt = touchBot_ ? static_cast<float>(botFrames_ * kFrameSeconds) : pacer_.TakeDrawnSeconds();
  botFrames_ = 0;
  // Figure runs (--frames) and the touch-bot's tests draw every frame.
  const bool always = touchBot_ || options_.frames.has_value() || FrameCapture::Pending();
  const bool drawn = painter_->Draw(width_, height_, dt, always);
  SetIdle(!drawn);
  if (!drawn) return;
  // A picture asked for: read before the browser takes the frame, offered as a share or download.
  ServeCaptures([&] { return painter_->ReadPixels(width_, height_); }, width_, height_, OfferPicture);
  timer_.Shown();
  if (timer_.shown() == 1) EM_ASM({ if (Module.bqFirstFrame) Module.bqFirstFrame(); });
}

void WebFrontEnd::SetIdle(bool idle) {
  if (idle == idle_) return;
  idle_ = idle;
  if (idle) emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, static_cast<int>(kFrameSeconds * 1000));
  else emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
}

bool WebFrontEnd::ReadPixels(int& width, int& height, std::vector<uint8_t>& rgb) {
  if (timer_.shown() == 0) return false;
  width = width_, height = height_;
  painter_->Draw(width_, height_, 0, true);
  rgb = painter_->ReadPixels(width_, height_);
  return !rgb.empty();
}

void WebFrontEnd::Finish() {
  if (options_.frames) timer_.Print();
}

// The run, kept for the page's loop after main has returned.
struct PageRun {
  Options options;
  std::unique_ptr<FrontEnd> frontEnd;
  WebFrontEnd* touchBot = nullptr;  // the front end of a touch-bot run
  std::unique_ptr<GameSession> session;
};
PageRun* run = nullptr;

void End(bool looping) {
  RunResult r = run->session->Finish();
  if (looping) emscripten_cancel_main_loop();
  if (run->options.digest && r.exitCode == 0) PrintDigests(r);
  std::fflush(stdout);
  EM_ASM({ if (Module.bqPersist) Module.bqPersist(); if (Module.bqExit) Module.bqExit($0); }, r.exitCode);
}

void DrawnStep() {
  if (!run->touchBot) {
    if (!run->session->Step()) End(true);
    return;
  }
  for (int i = 0; i < kTouchBotBatch && WebFrontEnd::BotIdle(); ++i)
    if (!run->session->Step()) return End(true);
  run->touchBot->DrawIfMarked();
}

void HeadlessSlice() {
  double until = emscripten_get_now() + kHeadlessSliceMs;
  while (emscripten_get_now() < until)
    if (!run->session->Step()) return End(true);
}

}  // namespace

void EndInPage(int exitCode) { EM_ASM({ if (Module.bqExit) Module.bqExit($0); }, exitCode); }

int RunInPage(const Options& options, bool touchBot) {
  run = new PageRun{options, nullptr, nullptr, nullptr};  // lives as long as the page
  if (options.headless) {
    run->frontEnd = std::make_unique<FrontEnd>();
  } else {
    auto f = std::make_unique<WebFrontEnd>(run->options, touchBot);
    if (int code = f->Open()) return code;
    run->frontEnd = std::move(f);
  }
  run->session = std::make_unique<GameSession>(run->options, *run->frontEnd);
  // IndexedDB keeps each file the data folder's storage changes, as it changes it.
  run->session->UseStorage(std::make_unique<WebStorage>());
  if (touchBot && !options.headless) {
    run->touchBot = static_cast<WebFrontEnd*>(run->frontEnd.get());
    run->session->SetBotPointer(run->touchBot);
  }
  if (!run->session->Start()) {
    End(false);
    return run->session->result().exitCode;
  }
  emscripten_set_main_loop(options.headless ? HeadlessSlice : DrawnStep, 0, EM_FALSE);
  return 0;
}

}  // namespace bq

extern "C" {
// The touch-bot hooks (web/pre.js): takes the bot's wishes so far and gives
// how many; where they are; they were delivered.
EMSCRIPTEN_KEEPALIVE int bq_web_bot_take() {
  bq::sent.insert(bq::sent.end(), bq::wishes.begin(), bq::wishes.end());
  bq::wishes.clear();
  return static_cast<int>(bq::sent.size() / 3);
}
EMSCRIPTEN_KEEPALIVE const float* bq_web_bot_sent() { return bq::sent.data(); }
EMSCRIPTEN_KEEPALIVE void bq_web_bot_ack() { bq::sent.clear(); }

// Test hooks of the page's tests (web/pre.js): the centre and size, in CSS
// pixels, of the shown, interactable button named `name`, or else of a shown
// element of that name (null when there is none), and
// what is being played, as JSON: the level built, how many of its beads are
// filled, whether play has started, the line the chooser of pictures shows.
EMSCRIPTEN_KEEPALIVE const float* bq_web_button(const char* name) {
  static float at[4];
  auto* page = bq::run ? dynamic_cast<bq::WebFrontEnd*>(bq::run->frontEnd.get()) : nullptr;
  if (!page || !name) return nullptr;
  const std::string wanted = name;
  bq::Button* b = bq::FindInScene<bq::Button>(
      [&](bq::GameObject& g, bq::Button& button) { return g.name == wanted && button.IsInteractable(); });
  bq::RectTransform* rt = b ? b->GetComponent<bq::RectTransform>()
                            : bq::FindInScene<bq::RectTransform>([&](bq::GameObject& g, bq::RectTransform&) {
                                return g.name == wanted && g.activeInHierarchy();
                              });
  if (!rt) return nullptr;
  bq::Canvas::ForceUpdateCanvases(false);
  const bq::ScreenRect r = rt->GetScreenRect();
  const bq::Vector2 css = page->Css(r.center);
  const bq::Vector2 corner = page->Css({r.bounds.x, r.bounds.y});
  at[0] = css.x, at[1] = css.y;
  at[2] = 2 * std::fabs(corner.x - css.x), at[3] = 2 * std::fabs(corner.y - css.y);
  return at;
}
EMSCRIPTEN_KEEPALIVE const char* bq_web_state() {
  static std::string text;
  bq::Json j;
  bq::Level* level = bq::GameManager::Level();
  j["level"] = level ? level->gameObject().name.str() : std::string();
  j["filled"] = level ? level->fillOrder.size() : 0;
  j["started"] = bq::GameManager::status() == bq::GameManager::Status::STARTED;
  j["coins"] = bq::GameManager::PlayerData().coins;
  bq::PictureChooser* c = bq::FindInScene<bq::PictureChooser>([](bq::GameObject&, bq::PictureChooser&) { return true; });
  j["message"] = c ? c->message() : "";
  bq::Gallery* g = bq::FindInScene<bq::Gallery>([](bq::GameObject&, bq::Gallery&) { return true; });
  j["gallery"] = g ? g->status() : "";
  bq::SaveNotice* n = bq::FindInScene<bq::SaveNotice>([](bq::GameObject&, bq::SaveNotice&) { return true; });
  j["notice"] = n ? n->shownText() : "";
  text = j.dump();
  return text.c_str();
}
}
