/*
 * Swaps a bead between number label and body, and sends its coin off. Label and body are kept
 * opposite, and Start reads the label's active flag back, so a bead filled earlier stays filled.
 * Disc and shape both sit on the label's first child.
 */
#include "picture/beed.h"

#include "game/game_manager.h"
#include "picture/group_shape.h"
#include "platform/render.h"
#include "platform/tween.h"
#include "player/player.h"

namespace bq {

void Beed::Start() {
  // A bead filled before its first frame (a level resumed) keeps its body.
  const bool filled = numberInstance && !numberInstance->activeSelf();
  if (auto* r = GetComponent<MeshRenderer>()) r->SetEnabled(filled);
}

void Beed::ActivateNumber(bool enable) {
  if (numberInstance) numberInstance->SetActive(enable);
  if (auto* r = GetComponent<MeshRenderer>()) r->SetEnabled(!enable);
}

void Beed::ActivateCoin(bool enable) {
  // Leaves before the count, so coinsInFlight rises only when a sequence will follow.
  if (!coin) return;
  // Earned now, though the stack counts it only seconds later.
  ++GameState::Current().coinsInFlight;
  // The callbacks test this Ref, as the coin may be gone when they run.
  Ref<GameObject> c = coin;
  Sequence& seq = Tweens::MakeSequence();
  seq.SetTarget(*coin);
  // The delay counts once, not per turn: 1 + 0.2 + 2 x 1 = 3.2 s until the throw.
  seq.AppendInterval(1)
      .AppendCallback([c, enable] {
        if (c) c->SetActive(enable);
      })
      .Append(Tweens::LocalRotate(coin->transform(), {360, 90, 0}, 1, RotateMode::FullTurn).SetDelay(0.2f).SetLoops(2))
      .AppendCallback([c] {
        if (!c) return;
        if (Player* p = GameManager::Player()) p->ThrowCoin(c->transform());
      });
}

void Beed::Hightlight(bool on) {
  if (!numberInstance || numberInstance->transform().childCount() < 1) return;
  auto* img = numberInstance->transform().GetChild(0).gameObject().GetComponent<Image>();
  if (img) img->color = Color::FromBytes(191, 191, 191, on ? 255 : 70);
}

void Beed::ShowShape(int groupId, bool on) {
  if (!numberInstance || numberInstance->transform().childCount() < 1) return;
  GameObject& disc = numberInstance->transform().GetChild(0).gameObject();
  auto* shape = disc.GetComponent<Text>();
  if (!shape) return;  // a label made without room for a shape
  shape->text = std::string(GroupShape::Glyph(groupId));
  shape->SetEnabled(on);
  // Reached only with a Text to show, so a label without one keeps its disc.
  if (auto* img = disc.GetComponent<Image>()) img->SetEnabled(!on);
}

}  // namespace bq
