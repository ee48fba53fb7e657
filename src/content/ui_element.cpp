/*
 * Creates a child object on the UI layer and hands it back with its rectangle already set.
 */
#include "content/ui_element.h"

#include "platform/scene.h"
#include "platform/ui.h"

namespace bq {

GameObject& UiElement(const char* name, Transform& parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                      Vector2 pos, Vector2 size) {
  GameObject& g = GameObject::Create(name, &parent);
  g.layer = Layers::UI;
  RectTransform& rt = g.AddComponent<RectTransform>();
  rt.anchorMin = anchorMin;
  rt.anchorMax = anchorMax;
  rt.pivot = pivot;
  rt.SetAnchoredPosition(pos);
  // Added to the anchors' span: stretched over the whole parent, {0, -200} keeps its width and
  // takes 200 off its height.
  rt.sizeDelta = size;
  return g;
}

}  // namespace bq
