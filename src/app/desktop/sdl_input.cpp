/*
 * Turns SDL events into the engine's input: one pointer shared by mouse and steering keys, a list
 * of touches, zoom steps and key presses. The sizes must be set before events are handled, since
 * positions are scaled by them. Each event then updates the held state, and EndPoll, run once
 * after the queue is drained, derives the stick's direction and the touches from what is still
 * held.
 */
#include "app/desktop/sdl_input.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "app/scene_find.h"
#include "platform/engine.h"
#include "platform/text_entry.h"

namespace bq {

namespace {

// Where a key press puts the pointer (fractions of the screen, y up): below
// the middle, clear of every button.
constexpr float kKeyPointX = 0.5f, kKeyPointY = 0.3f;

// The zoom of one wheel notch.
constexpr float kWheelZoom = 1.12f;

enum KeyBit : unsigned { kLeft = 1, kRight = 2, kUp = 4, kDown = 8 };

// Goes by scancode, the key's physical place, so the WASD block steers from the same position on
// every keyboard layout.
unsigned KeyBitOf(SDL_Scancode s) {
  switch (s) {
    case SDL_SCANCODE_LEFT: case SDL_SCANCODE_A: return kLeft;
    case SDL_SCANCODE_RIGHT: case SDL_SCANCODE_D: return kRight;
    case SDL_SCANCODE_UP: case SDL_SCANCODE_W: return kUp;
    case SDL_SCANCODE_DOWN: case SDL_SCANCODE_S: return kDown;
    default: return 0;
  }
}

}  // namespace

void SdlInput::SetSizes(int drawWidth, int drawHeight, int windowWidth, int windowHeight) {
  drawWidth_ = drawWidth;
  drawHeight_ = drawHeight;
  windowWidth_ = windowWidth;
  windowHeight_ = windowHeight;
}

Vector2 SdlInput::ToScreen(int x, int y) const {
  float sx = static_cast<float>(drawWidth_) / static_cast<float>(std::max(windowWidth_, 1));
  float sy = static_cast<float>(drawHeight_) / static_cast<float>(std::max(windowHeight_, 1));
  // SDL counts y down from the top; the engine counts it up from the bottom.
  return {static_cast<float>(x) * sx, static_cast<float>(drawHeight_) - static_cast<float>(y) * sy};
}

// Inverse of ToScreen, cut to whole window units. With a 1080x1920 drawable in a 540x960 window,
// (540, 480) becomes x = 270 and y = (1920 - 480) * 960 / 1920 = 720.
void SdlInput::ToWindow(Vector2 c, int& x, int& y) const {
  x = static_cast<int>(c.x * static_cast<float>(windowWidth_) / static_cast<float>(std::max(drawWidth_, 1)));
  y = static_cast<int>((static_cast<float>(drawHeight_) - c.y) * static_cast<float>(windowHeight_) /
                       static_cast<float>(std::max(drawHeight_, 1)));
}

// Mouse and keys hold one pointer between them, so only the first of them presses it. For a key,
// the caller must set its bit in keys_ afterwards; set earlier, wasHeld would be true and no press
// would be sent.
void SdlInput::PointerDown(Vector2 p, bool fromKeys) {
  bool wasHeld = mouseHeld_ || keys_ != 0;
  if (!wasHeld) InputSystem::Get().Press(p);
  if (!fromKeys) mouseHeld_ = true;
}

// Releases only when neither source holds on: letting the mouse go while an arrow is down sends
// nothing. A key's caller clears keys_ first.
void SdlInput::PointerUp(Vector2 p, bool fromKeys) {
  if (!fromKeys) mouseHeld_ = false;
  if (!mouseHeld_ && keys_ == 0) InputSystem::Get().Release(p);
}

// True means the text line took the event and Handle must ignore it. Key releases are not taken,
// so a steering key held since before typing began still clears its bit.
bool SdlInput::Typed(const SDL_Event& e) {
  TextEntry* line = Engine::current().textEntry();
  if (!line || !line->typing()) return false;
  if (e.type == SDL_TEXTINPUT) {
    line->Type(e.text.text);
    return true;
  }
  if (e.type == SDL_TEXTEDITING) return true;
  if (e.type != SDL_KEYDOWN) return false;
  // Every key goes to the line while it is typed: no letter mutes, no arrow steers.
  switch (e.key.keysym.sym) {
    case SDLK_BACKSPACE: line->Backspace(); break;
    case SDLK_RETURN: case SDLK_KP_ENTER: line->Finish(true); break;
    case SDLK_ESCAPE: line->Finish(false); break;
    default: break;
  }
  return true;
}

void SdlInput::Handle(const SDL_Event& e) {
  if (Typed(e)) return;
  InputSystem& in = InputSystem::Get();
  Vector2 keyPoint{static_cast<float>(drawWidth_) * kKeyPointX, static_cast<float>(drawHeight_) * kKeyPointY};
  switch (e.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_MOUSEMOTION:
      mouse_ = ToScreen(e.motion.x, e.motion.y);
      // While keys hold the pointer it stays where they pressed it; the mouse's position is only
      // remembered.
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
    case SDL_MOUSEWHEEL: {
      // A notch toward the screen brings the view closer (flipped wheels report the other way).
      const int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      // Notches multiply: two give 1.12 * 1.12 = 1.2544, and one the other way gives about 0.89.
      if (notches != 0) in.Zoom(std::pow(kWheelZoom, static_cast<float>(notches)));
      break;
    }
    case SDL_KEYDOWN: {
      if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE) {
        quit_ = true;
        break;
      }
      SDL_Keycode sym = e.key.keysym.sym;
      // SDL's keycodes for letters and digits are their ASCII values, letters in lower case, so
      // the cast yields the character itself.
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
      // SDL gives finger positions as fractions from the top left: y = 0.25 on a 960-pixel-high
      // drawable becomes 720.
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
        // A finger that lands and moves within one poll stays Began, so its start is still
        // reported.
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

void SdlInput::EndPoll() {
  Steer();
  ReportTouches();
}

// Opposite keys cancel out, and normalizing keeps diagonals at full-stick length: right and up
// give (1, 1), then about (0.71, 0.71). With no key held, the override is lifted and the stick
// forgotten, so the next press looks it up again.
void SdlInput::Steer() {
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

void SdlInput::ReportTouches() {
  // Two fingers down make a gesture until both are up: the stick stays still, their spread zooms.
  size_t down = 0;
  for (auto& [id, f] : fingers_) down += f.touch.phase != TouchPhase::Ended;
  if (down >= 2 && !gesture_) gesture_ = true, spread_ = 0, InputSystem::Get().SetGesture(true);
  if (down >= 2) {
    auto it = fingers_.begin();
    const Vector2 a = it->second.touch.position, b = (++it)->second.touch.position;
    const float d = (a - b).magnitude();
    // Zooms by the change since the previous poll: a spread going from 200 to 250 pixels gives
    // 1.25. The first poll with two fingers has spread_ at 0 and only records the distance, which
    // also avoids a division by zero.
    if (spread_ > 1 && d > 1) InputSystem::Get().Zoom(d / spread_);
    spread_ = d;
  } else {
    spread_ = 0;
  }
  if (down == 0 && gesture_) gesture_ = false, InputSystem::Get().SetGesture(false);
  if (fingers_.empty()) return;
  std::vector<Touch> touches;
  for (auto& [id, f] : fingers_) {
    // No event since the last report means the finger rests, so its old movement must not be
    // reported again.
    if (!f.updated && f.touch.phase != TouchPhase::Ended) {
      f.touch.phase = TouchPhase::Stationary;
      f.touch.deltaPosition = {};
    }
    touches.push_back(f.touch);
    f.updated = false;
    // Changed after the copy was taken, so Began is reported exactly once.
    if (f.touch.phase == TouchPhase::Began) f.touch.phase = TouchPhase::Stationary;
  }
  // Lifted fingers go only after their Ended phase is in the list; erased sooner, the game would
  // never see them end.
  std::erase_if(fingers_, [](const auto& kv) { return kv.second.touch.phase == TouchPhase::Ended; });
  InputSystem::Get().SetTouches(std::move(touches));
}

}  // namespace bq
