#pragma once
// The colour-vision aid's switch on the HUD, beside the sound switch: its
// button, or the C key, gives every colour group its own shape as well as its
// colour (on the unfilled beads, the boxes and the carried stack) or takes
// the shapes away, at once, and keeps the choice in the settings file.
#include "platform/behaviour.h"
#include "platform/ui.h"

namespace bq {

class ShapesToggle : public Behaviour {
 public:
  Ref<Text> icon;  // the button's shapes: bright while they show, faint while not

  // Shows the saved choice (once the game manager's start-up has built the level).
  void Start() override;
  void Update() override;
  // Flips the setting, saves it and shows or hides the shapes.
  void Toggle();
  // Shows or hides the shapes everywhere in the current scene.
  static void Apply(bool on);

 private:
  void ShowState();
};

}  // namespace bq
