#pragma once
// The guided first level. On level 1 (saved level 0, the first picture of the
// rotation) while the save's `tutorial` is true, the UI manager's hand cursor
// and tutorial text show the three moves one at a time: into the glowing box,
// onto the picture, leftovers to the bin. It only watches the character's
// mode and carried count; each hint goes for good once its move has been done.
// When all three have been done, or the picture is filled, `tutorial` becomes
// false and is saved: the guide never shows again until the save is cleared.
//
// The hand's place comes from the main camera's world-to-screen of the
// character and of the hint's target each frame, so it fits every window
// shape. Clock: unscaled frame time (slow motion does not slow the hand).
#include "platform/behaviour.h"

namespace bq {

class Box;
class Player;

class Tutorial : public Behaviour {
 public:
  // The moves, in the order a new player meets them; NONE: no hint on show.
  enum class Hint { BOX = 0, PICTURE = 1, BIN = 2, NONE = 3 };

  Ref<Transform> picturePoint;  // where the hand points on the picture
  Ref<Transform> bin;           // the recycle bin
  float strokeTime = 1.5f;      // one stroke of the hand, character to target, then a short rest
  float glowTime = 0.9f;        // one pulse of the glowing box
  Color glowColor = Color::FromBytes(255, 236, 140);

  // Whether the guide runs in this scene (decided at Start).
  bool active() const { return active_; }
  Hint shown() const { return shown_; }
  bool Done(Hint move) const { return move != Hint::NONE && done_[static_cast<int>(move)]; }
  // A move made before this scene (a level resumed half-way): its hint never shows again.
  void MarkDone(Hint move) {
    if (move != Hint::NONE) done_[static_cast<int>(move)] = true;
  }
  // The box the first hint points at and makes glow; none while that hint is not on show.
  Box* glowingBox() const { return glowing_.get(); }
  static const char* HintText(Hint hint);

  void Start() override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  void Watch(const Player& p);
  Hint Choose(const Player& p, Box*& box) const;
  void Show(Hint hint, Box* box);
  void Point(const Player& p, Vector3 target);
  void Glow();
  void Finish();

  bool active_ = false;
  bool done_[3] = {false, false, false};
  int lastCarried_ = 0;
  Hint shown_ = Hint::NONE;
  Ref<Box> glowing_;
  Vector3 glowScale_{};
  float clock_ = 0;
};

}  // namespace bq
