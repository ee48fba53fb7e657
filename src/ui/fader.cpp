/*
 * Both directions share one routine that moves the alpha from its present value to the target, so
 * a fade that begins halfway does not jump.
 */
#include "ui/fader.h"

#include <algorithm>

#include "platform/engine.h"

namespace bq {

void Fader::Awake() { group_ = GetComponent<CanvasGroup>(); }

void Fader::FadeIn() { StartRoutine(RunFadeIn()); }
void Fader::FadeOut() { StartRoutine(RunFadeOut()); }

Routine Fader::RunFadeIn() { return RunFade(1, false); }
Routine Fader::RunFadeOut() { return RunFade(0, true); }

Routine Fader::RunFade(float target, bool hideAtEnd) {
  if (!group_) group_ = GetComponent<CanvasGroup>();
  Ref<CanvasGroup> g = group_;
  if (!g) co_return;
  float time = 0;
  const float initialAlpha = g->alpha;
  while (time < duration) {
    time += Time::deltaTime();
    if (!g) co_return;
    // Fading from 1 to 0 over 0.5 seconds, the alpha is 0.75 after 0.125 seconds.
    g->alpha = initialAlpha + (target - initialAlpha) * std::min(1.0f, std::max(0.0f, time / duration));
    co_await WaitForEndOfFrame();
  }
  if (!g) co_return;
  // Input switches over only when the fade is complete, in both directions.
  g->interactable = !hideAtEnd;
  g->blocksRaycasts = !hideAtEnd;
  if (hideAtEnd) gameObject().SetActive(false);
}

}  // namespace bq
