/*
 * Presses the button named in BQ_TEST_CLICK once it has been ready for 20 calls in a row, then
 * releases it, a single time per object.
 */
#include "app/test_click.h"

#include <cstdlib>

#include "app/scene_find.h"
#include "platform/ui.h"

namespace bq {

TestClick::TestClick() {
  if (const char* click = std::getenv("BQ_TEST_CLICK"); click && *click) name_ = click;
}

std::optional<Vector2> TestClick::PressDue() {
  if (name_.empty() || releaseIn_ >= 0) return std::nullopt;
  Button* b = FindInScene<Button>([&](GameObject& g, Button& button) {
    return g.name == name_ && button.IsInteractable() && CanvasGroup::EffectiveAlpha(g) >= 0.999f;
  });
  readyFrames_ = b ? readyFrames_ + 1 : 0;
  if (!b || readyFrames_ < 20) return std::nullopt;
  RectTransform* rt = b->GetComponent<RectTransform>();
  if (!rt) return std::nullopt;
  releaseIn_ = 2;
  return rt->GetScreenRect().center;
}

bool TestClick::ReleaseDue() {
  if (releaseIn_ < 0) return false;
  // From 2, two calls answer no and the third yes, leaving -1; the cleared name then bars another
  // press.
  if (releaseIn_-- > 0) return false;
  name_.clear();
  return true;
}

}  // namespace bq
