/*
 * Finds a named button in the scene, presses its centre once and releases it, then can hold a drag
 * going. The states share `name_`: while it is set the click is pending, and clearing it on
 * release lets scrolling begin.
 */
#include "app/test_click.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "app/scene_find.h"
#include "platform/input.h"
#include "platform/ui.h"

namespace bq {

TestClick::TestClick() {
  if (const char* click = std::getenv("BQ_TEST_CLICK"); click && *click) name_ = click;
  if (const char* scroll = std::getenv("BQ_TEST_SCROLL"); scroll && std::string(scroll) == "1") scroll_ = true;
}

std::optional<Vector2> TestClick::ScrollPoint() {
  if (!scroll_ || !name_.empty()) return std::nullopt;
  // Past the click's screen opening (a third of a second), then a triangle
  // wave of a third of the screen's height, up and back every 2 s.
  constexpr int kSettle = 20, kPeriod = 120;
  const int f = scrollFrames_++;
  if (f < kSettle) return std::nullopt;
  const float phase = static_cast<float>((f - kSettle) % kPeriod) / kPeriod;
  const float wave = 1 - std::abs(2 * phase - 1);  // 0 -> 1 -> 0
  const float h = static_cast<float>(Screen::height());
  // At frame 20 the wave is 0 and y is 0.35 of the height; at frame 80 it is 1 and y is about
  // 0.68.
  return Vector2{static_cast<float>(Screen::width()) * 0.5f, h * (0.35f + wave / 3)};
}

std::optional<Vector2> TestClick::PressDue() {
  if (name_.empty() || releaseIn_ >= 0) return std::nullopt;
  Button* b = FindInScene<Button>([&](GameObject& g, Button& button) {
    return g.name == name_ && button.IsInteractable() && CanvasGroup::EffectiveAlpha(g) >= 0.999f;
  });
  // A poll without a ready button starts the count again, so the 20 must be consecutive.
  readyFrames_ = b ? readyFrames_ + 1 : 0;
  if (!b || readyFrames_ < 20) return std::nullopt;
  RectTransform* rt = b->GetComponent<RectTransform>();
  if (!rt) return std::nullopt;
  releaseIn_ = 2;
  return rt->GetScreenRect().center;
}

bool TestClick::ReleaseDue() {
  if (releaseIn_ < 0) return false;
  // From 2, two calls return false and the third returns true, leaving -1.
  if (releaseIn_-- > 0) return false;
  name_.clear();
  return true;
}

}  // namespace bq
