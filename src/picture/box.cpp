/*
 * Keeps a supply box's number, colour, lock and fill on screen and paints balls from the shared
 * pool in its colour. Init copies the group's id, colour and bead total, and the other methods
 * work from those copies, so a later change to the group shows only after another Init.
 */
#include "picture/box.h"

#include <string>

#include "game/game_manager.h"
#include "picture/group.h"
#include "picture/group_shape.h"
#include "platform/number_text.h"
#include "platform/tween.h"
#include "platform/ui_tweens.h"
#include "player/ball.h"
#include "player/ball_pool_object.h"

namespace bq {

void Box::Init(const Group& group) {
  id_ = group.id;
  color_ = group.color;
  count_ = group.totalBeeds();
  if (skin) skin->material.color = color_;
  if (border) border->color = color_;
  if (numberTxt) numberTxt->text = std::to_string(id_);
  // Binding also unlocks the box, so a lock has to be set after Init.
  UpdateLock(false);
}

void Box::UpdateLock(bool locked) {
  locked_ = locked;
  if (lockImg) lockImg->gameObject().SetActive(locked);
}

Vector3 Box::FindNearSpot(Vector3 playerPosition) const {
  // A missing spot falls back to the box's own position.
  Vector3 p1 = spot1 ? spot1->position() : transform().position();
  Vector3 p2 = spot2 ? spot2->position() : transform().position();
  float d1 = Vector3::Distance(p1, playerPosition);
  float d2 = Vector3::Distance(p2, playerPosition);
  return d1 < d2 ? p1 : p2;
}

GameObject* Box::FetchBeed() {
  BallPoolObject* pool = GameManager::BallPoolObject();
  if (!pool) return nullptr;
  GameObject* ball = pool->Take();
  if (!ball) return nullptr;
  if (auto* r = ball->GetComponent<MeshRenderer>()) r->material.color = color_;
  if (auto* b = ball->GetComponent<Ball>()) b->ShowShape(id_, false);  // its shape shows once it tops the stack
  ball->transform().SetParent(nullptr, true);
  return ball;
}

void Box::UpdateProgress(int count) {
  // An unbound box has no beads to show; never divide by its zero count.
  float fraction = count_ > 0 ? static_cast<float>(count) / static_cast<float>(count_) : 0.0f;
  if (percentTxt) percentTxt->text = FormatText("{0}%", FormatNumber(fraction * 100.0f, "00"));
  // Holds the bead count, not the share: 5 of 20 beads stores 5, while the border fills to 0.25
  // and the text is made from 25.
  progress_ = static_cast<float>(count);
  if (border) {
    Tweens::FillAmount(*border, fraction, 0.5f);
  }
}

void Box::ShowShape(bool on) {
  if (!numberTxt || id_ < 1) return;
  auto* number = numberTxt->GetComponent<RectTransform>();
  Transform* canvas = numberTxt->transform().parent();
  if (!number || !canvas) return;
  // Number and shape side by side, as far apart as the plate leaves room.
  constexpr float kAside = 0.3f;
  Vector2 at = number->anchoredPosition;
  // Made only when first shown; hiding before that creates nothing and returns below with the
  // number untouched.
  if (on && !shapeTxt) {
    GameObject& g = GameObject::Create("Shape", canvas);
    g.layer = numberTxt->gameObject().layer;
    RectTransform& rt = g.AddComponent<RectTransform>();
    rt.sizeDelta = {number->sizeDelta.y, number->sizeDelta.y};
    rt.SetAnchoredPosition({kAside, at.y});
    Text& t = g.AddComponent<Text>();
    t.fontSize = numberTxt->fontSize * 0.6f;
    t.color = numberTxt->color;
    shapeTxt = &t;
  }
  if (!shapeTxt) return;
  // Set on each call, so a box bound to another group picks up the new id's glyph.
  shapeTxt->text = std::string(GroupShape::Glyph(id_));
  shapeTxt->gameObject().SetActive(on);
  // Only x changes: the number goes to -0.3 while the shape stands at 0.3, and back to 0 when
  // hidden.
  number->SetAnchoredPosition({on ? -kAside : 0.0f, at.y});
}

void Box::Scale(float scale) {
  if (boundary) Tweens::Scale(*boundary, scale, 0.25f);
}

}  // namespace bq
