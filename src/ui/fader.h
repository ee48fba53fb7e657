#pragma once
// Fades its object's canvas group in or out over `duration` seconds of
// scaled time, one step per frame at the end of the frame.
#include "platform/behaviour.h"
#include "platform/ui.h"

namespace bq {

class Fader : public Behaviour {
 public:
  float duration = 0.5f;

  void Awake() override;
  // Start the fade routine and return at once.
  void FadeIn();
  void FadeOut();
  CanvasGroup* group() const { return group_.get(); }

 protected:
  Routine RunFadeIn();
  Routine RunFadeOut();
  Routine RunFade(float target, bool hideAtEnd);
  Ref<CanvasGroup> group_;
};

}  // namespace bq
