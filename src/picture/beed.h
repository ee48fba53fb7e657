#pragma once
// One bead of the picture: hidden (number showing) until a ball lands on it,
// then its coloured body shows and, 3.2 s later, its coin goes to the character.
#include "platform/behaviour.h"
#include "platform/ui.h"

namespace bq {

class Beed : public Behaviour {
 public:
  bool completed = false;
  Ref<GameObject> numberInstance;  // the number label, a child of the bead
  Ref<GameObject> coin;            // the coin, a child of the bead, inactive until released
  Ref<Image> image;
  int index = -1;  // position in the level's bead list (Level::beeds), set by Level::Init

  void Start() override;
  // Shows the number label when enable is true, the body when it is false.
  void ActivateNumber(bool enable);
  // The coin sequence: at 1 s the coin (de)activates, from 1.2 s it spins
  // twice, at 3.2 s it is handed to the character. Tweens on the physics step.
  void ActivateCoin(bool enable);
  // Lit (alpha 255) or dimmed (alpha 70) number disc; the RGB never changes.
  void Hightlight(bool on);
  // The colour-vision aid: the label's disc gives way to the shape of group
  // `groupId` (drawn in the disc's colours, the number over it), or comes back.
  void ShowShape(int groupId, bool on);
};

}  // namespace bq
