/*
 * Makes interface objects in code, each a child of the parent given. UiElement creates the object
 * and sets its rectangle; UiLabel builds on it and adds a text.
 */
#include "content/ui_element.h"

#include "platform/scene.h"
#include "platform/ui.h"
#include "stage/legibility.h"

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
  rt.sizeDelta = size;
  return g;
}

Text& UiLabel(Transform& parent, const char* name, const UiLayout::TextPlace& place, const std::string& text) {
  // One anchor point serves as both minimum and maximum, so the label keeps place.size whatever
  // the parent's size.
  Text& t = UiElement(name, parent, place.anchor, place.anchor, UiLayout::kCentre, place.pos, place.size).AddComponent<Text>();
  t.text = text;
  t.fontSize = place.fontSize;
  t.color = Legibility::kText;
  t.raycastTarget = false;
  return t;
}

}  // namespace bq
