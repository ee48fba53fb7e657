#include "util/util.h"

#include <cmath>

#include "platform/editor.h"
#include "platform/input.h"
#include "platform/java_bridge.h"
#include "platform/ui.h"

namespace bq {

void Util::RunningHaptic(float) {}

int32_t Util::GetRelativeKeyboardHeight(const RectTransform& rect, bool includeInput) {
  if (Application::isEditor()) return 915;
  const float k = static_cast<float>(GetKeyboardHeight(includeInput));
  const float h = static_cast<float>(Screen::height());
  const float r = rect.rect().height;
  const float relative = k / (h / r);
  // A zero-height rectangle makes the factor infinite and the result 0 (or NaN for an empty keyboard on a
  // zero-height screen); converting NaN or an out-of-range float to int is undefined, so those read as 0.
  if (!std::isfinite(relative)) return 0;
  if (std::fabs(relative) >= 2147483648.0f) return 0;
  return static_cast<int32_t>(relative);
}

int32_t Util::GetKeyboardHeight(bool includeInput) {
  JavaBridge* bridge = Java();
  if (!bridge) return 0;
  JavaBridge& java = *bridge;
  // Every reference is held by a JavaLocal, so a throwing call still releases all taken so far.
  JavaLocal playerClass(java, java.FindClass(JavaPlayer::kPlayerClass));
  JavaLocal activity(java, java.GetStaticField(playerClass.get(), JavaPlayer::kCurrentActivityField));
  // Before the activity and its player exist there is no text input either.
  if (!activity) return 0;
  JavaLocal player(java, java.GetField(activity.get(), JavaPlayer::kActivityPlayerField));
  if (!player) return 0;
  JavaLocal view(java, java.CallObject(player.get(), "getView", {}));
  JavaLocal dialog(java, java.GetField(player.get(), "mSoftInputDialog"));
  if (!view || !dialog) return 0;

  int32_t inputHeight = 0;
  if (includeInput) {
    JavaLocal window(java, java.CallObject(dialog.get(), "getWindow", {}));
    if (window) {
      JavaLocal decorView(java, java.CallObject(window.get(), "getDecorView", {}));
      if (decorView) inputHeight = java.CallInt(decorView.get(), "getHeight", {});
    }
  }

  JavaLocal rect(java, java.NewObject("android.graphics.Rect", {}));
  java.Release(java.CallObject(view.get(), "getWindowVisibleDisplayFrame", {rect.get()}));
  const int32_t visibleHeight = java.CallInt(rect.get(), "height", {});
  // Summed in 64 bits and wrapped to 32 as Java's int arithmetic would, so no input overflows here.
  return static_cast<int32_t>(static_cast<int64_t>(Screen::height()) + inputHeight - visibleHeight);
}

}  // namespace bq
