#pragma once
// The one way the content builders make an element of the interface: a UI-layer
// object under `parent` with its rectangle.
#include <string>

#include "platform/math.h"
#include "stage/ui_layout.h"

namespace bq {

class GameObject;
class Text;
class Transform;

GameObject& UiElement(const char* name, Transform& parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                      Vector2 pos, Vector2 size);
// A label at `place`, in the interface's text colour, that takes no taps.
Text& UiLabel(Transform& parent, const char* name, const UiLayout::TextPlace& place, const std::string& text);

}  // namespace bq
