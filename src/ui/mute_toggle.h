#pragma once
// The sound switch on the HUD: its button, or the M key, mutes or unmutes the
// game, keeps the choice in the settings file and shows it on the icon.
#include "platform/behaviour.h"
#include "platform/ui.h"

namespace bq {

class MuteToggle : public Behaviour {
 public:
  Ref<Image> icon;  // sprite "speaker", or "speaker-muted" while muted

  void Start() override;
  void Update() override;
  // Flips the setting, saves it, silences what plays when muting.
  void Toggle();

 private:
  void ShowState();
};

}  // namespace bq
