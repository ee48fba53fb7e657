/*
 * Gathers input reports in pending_ until BeginFrameInput copies them to current_, which the Input
 * functions read; a report made after that copy waits for the next one. Edges, keys, touches and
 * zoom start afresh after each copy, while the held state, position and gesture flag carry over.
 * Screen bypasses this and uses the engine's own size.
 */
#include "platform/input.h"

#include <cctype>
#include <cmath>
#include <memory>

namespace bq {

namespace {
// Keeps the system registered for the holder's lifetime. The destructor body runs before the
// members are destroyed, so the engine lets go of the system while it still exists.
struct InputHolder {
  InputSystem system;
  Engine* engine;
  explicit InputHolder(Engine& e) : engine(&e) { e.AddSystem(&system); }
  ~InputHolder() { engine->RemoveSystem(&system); }
};
}  // namespace

InputSystem& InputSystem::Get() {
  Engine& e = Engine::current();
  return e.Store<InputHolder>().system;
}

void InputSystem::Press(Vector2 p) {
  pending_.pointerDown = true;
  pending_.pointerHeld = true;
  pending_.pointerPosition = p;
}

// Leaves pointerDown alone, so a quick tap reported between two copies shows down and up together
// with held false.
void InputSystem::Release(Vector2 p) {
  pending_.pointerUp = true;
  pending_.pointerHeld = false;
  pending_.pointerPosition = p;
}

void InputSystem::MoveTo(Vector2 p) { pending_.pointerPosition = p; }

void InputSystem::SetTouches(std::vector<Touch> touches) {
  pending_.touches = std::move(touches);
  touchesReported_ = true;
}

void InputSystem::PressKey(char key) {
  // The character functions need an unsigned value; a negative char would be undefined behaviour.
  const auto c = static_cast<unsigned char>(key);
  if (std::isalnum(c)) pending_.keysDown += static_cast<char>(std::tolower(c));
}

void InputSystem::Zoom(float factor) {
  // Factors accumulate by multiplying: 1.5 and then 2 give 3. A zero or NaN would spoil the whole
  // frame's product.
  if (factor > 0 && std::isfinite(factor)) pending_.zoom *= factor;
}

void InputSystem::SetGesture(bool on) { pending_.gesture = on; }

void InputSystem::BeginFrameInput() {
  current_ = pending_;
  if (!touchesReported_) current_.touches.clear();
  // The held state and the position carry over; the edges do not.
  pending_.pointerDown = pending_.pointerUp = false;
  pending_.touches.clear();
  pending_.keysDown.clear();
  pending_.zoom = 1;
  touchesReported_ = false;
}

bool Input::GetMouseButtonDown(int b) { return b == 0 && InputSystem::Get().state().pointerDown; }
bool Input::GetMouseButtonUp(int b) { return b == 0 && InputSystem::Get().state().pointerUp; }
bool Input::GetMouseButton(int b) { return b == 0 && InputSystem::Get().state().pointerHeld; }
Vector3 Input::mousePosition() {
  Vector2 p = InputSystem::Get().state().pointerPosition;
  return {p.x, p.y, 0};
}
int Input::touchCount() { return static_cast<int>(InputSystem::Get().state().touches.size()); }
Touch Input::GetTouch(int i) {
  auto& t = InputSystem::Get().state().touches;
  // An index out of range gives a default Touch, finger 0 in phase Began, so check touchCount()
  // first.
  return i >= 0 && i < static_cast<int>(t.size()) ? t[static_cast<size_t>(i)] : Touch{};
}

float Input::zoomDelta() { return InputSystem::Get().state().zoom; }
bool Input::gesture() { return InputSystem::Get().state().gesture; }

bool Input::GetKeyDown(char key) {
  const char k = static_cast<char>(std::tolower(static_cast<unsigned char>(key)));
  return InputSystem::Get().state().keysDown.find(k) != std::string::npos;
}

// The current engine's screen; with no engine, the headless size.
int Screen::width() { return Engine::exists() ? Engine::current().screen.width : Engine::ScreenSize{}.width; }
int Screen::height() { return Engine::exists() ? Engine::current().screen.height : Engine::ScreenSize{}.height; }
void Screen::SetSize(int w, int h) {
  if (Engine::exists()) Engine::current().screen = {w, h};
}

}  // namespace bq
