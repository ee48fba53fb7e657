#pragma once
// The one way the content builders make an element of the interface: a UI-layer
// object under `parent` with its rectangle.
#include "platform/math.h"

namespace bq {

class GameObject;
class Transform;

GameObject& UiElement(const char* name, Transform& parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                      Vector2 pos, Vector2 size);

}  // namespace bq
