/*
 * Drives one value of a camera or UI component over time. Each factory picks a getter, a setter
 * and a mix function as template arguments of ComponentTween, and the tween manager of the
 * target's own engine makes the tween. Begin reads the start value, and Apply writes the mix of
 * start and end for the factor it is given. Both reach the component through a Ref, so they do
 * nothing once it is gone.
 */
#include "platform/ui_tweens.h"

#include "platform/engine.h"
#include "platform/internal/tween_manager.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace bq {

namespace {

// One value of one component, read when the tween first plays.
template <class C, class T, T (*Get)(const C&), void (*Set)(C&, T), T (*Mix)(T, T, float)>
class ComponentTween final : public Tween {
 public:
  // Only the end value is fixed here. from_ keeps its default until Begin reads it, so Begin has
  // to run before Apply.
  ComponentTween(C& target, T to, double duration) : Tween(duration), target_(&target), to_(to) { SetTarget(target); }
  void Begin() override {
    if (C* c = target_.get()) from_ = Get(*c);
  }
  void Apply(float f) override {
    if (C* c = target_.get()) Set(*c, Mix(from_, to_, f));
  }

 private:
  Ref<C> target_;
  T from_{}, to_;
};

// t is not clamped: an ease that goes above 1 carries the value past b, so 2 to 4 at 1.1 gives
// 4.2.
float MixFloat(float a, float b, float t) { return a + (b - a) * t; }
Color MixColor(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

float GetFov(const Camera& c) { return c.fieldOfView; }
void SetFov(Camera& c, float v) { c.fieldOfView = v; }
float GetGroupAlpha(const CanvasGroup& g) { return g.alpha; }
void SetGroupAlpha(CanvasGroup& g, float v) { g.alpha = v; }
float GetTextAlpha(const Text& t) { return t.color.a; }
void SetTextAlpha(Text& t, float v) { t.color.a = v; }
Color GetTextColor(const Text& t) { return t.color; }
void SetTextColor(Text& t, Color c) { t.color = c; }
float GetFill(const Image& i) { return i.fillFraction(); }
void SetFill(Image& i, float v) { i.SetFillAmount(v); }
float GetSlider(const Slider& s) { return s.value(); }
void SetSlider(Slider& s, float v) { s.SetValue(v); }

// A tween of an object runs in the object's own engine.
TweenManager& M(const Object& target) { return target.engine().tweens(); }

}  // namespace

Tween& Tweens::FieldOfView(Camera& c, float to, float d) {
  return M(c).Make<ComponentTween<Camera, float, GetFov, SetFov, MixFloat>>(c, to, d);
}
Tween& Tweens::Fade(CanvasGroup& g, float to, float d) {
  return M(g).Make<ComponentTween<CanvasGroup, float, GetGroupAlpha, SetGroupAlpha, MixFloat>>(g, to, d);
}
Tween& Tweens::Fade(Text& t, float to, float d) {
  return M(t).Make<ComponentTween<Text, float, GetTextAlpha, SetTextAlpha, MixFloat>>(t, to, d);
}
// Mixes alpha along with red, green and blue, so a Fade running on the same label writes the same
// color.a.
Tween& Tweens::TextColor(Text& t, Color to, float d) {
  return M(t).Make<ComponentTween<Text, Color, GetTextColor, SetTextColor, MixColor>>(t, to, d);
}
Tween& Tweens::FillAmount(Image& i, float to, float d) {
  return M(i).Make<ComponentTween<Image, float, GetFill, SetFill, MixFloat>>(i, to, d);
}
Tween& Tweens::SliderValue(Slider& s, float to, float d) {
  return M(s).Make<ComponentTween<Slider, float, GetSlider, SetSlider, MixFloat>>(s, to, d);
}

}  // namespace bq
