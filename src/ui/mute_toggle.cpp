/*
 * Flips the shared mute setting, saves it at once and redraws the icon from that same setting, so
 * the class keeps no copy that could disagree.
 */
#include "ui/mute_toggle.h"

#include "game/game_sound.h"
#include "game/settings.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/input.h"

namespace bq {

// The saved setting may already be muted.
void MuteToggle::Start() { ShowState(); }

void MuteToggle::Update() {
  if (Input::GetKeyDown('m')) Toggle();
}

void MuteToggle::Toggle() {
  Settings& s = GameSettings::Current();
  s.muted = !s.muted;
  GameSettings::Save();
  if (s.muted) engine().audio().StopAll();
  GameSound::Tap();  // heard only when sound comes back on
  ShowState();
}

void MuteToggle::ShowState() {
  if (icon) icon->sprite = GameSettings::Current().muted ? "speaker-muted" : "speaker";
}

}  // namespace bq
