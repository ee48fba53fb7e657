#pragma once
// Tween kinds on cameras and UI elements. Each tween's target is the component
// it animates: Tweens::Kill(component) stops it, and destroying the component
// (or its object) drops it. Clock, eases and loops as in tween.h.
#include "platform/tween.h"

namespace bq {

class Camera;
class CanvasGroup;
class Text;
class Image;
class Slider;

namespace Tweens {
// Vertical field of view, degrees.
Tween& FieldOfView(Camera& camera, float to, float duration);
// The group's alpha.
Tween& Fade(CanvasGroup& group, float to, float duration);
// The label's colour alpha; red, green and blue stay.
Tween& Fade(Text& text, float to, float duration);
// The label's whole colour.
Tween& TextColor(Text& text, Color to, float duration);
// Fill amount 0..1 (clamped as the image clamps it).
Tween& FillAmount(Image& image, float to, float duration);
// Slider value, not snapped (clamped into the slider's range as it moves).
Tween& SliderValue(Slider& slider, float to, float duration);
}  // namespace Tweens

}  // namespace bq
