#include "ui/shapes_toggle.h"

#include "game/game_manager.h"
#include "game/game_sound.h"
#include "game/settings.h"
#include "picture/box.h"
#include "picture/level.h"
#include "platform/input.h"

namespace bq {

void ShapesToggle::Start() {
  // Off is how the scene is built: nothing to do, and nothing made for it.
  if (GameSettings::Current().shapes) Apply(true);
  ShowState();
}

void ShapesToggle::Update() {
  if (Input::GetKeyDown('c')) Toggle();
}

void ShapesToggle::Toggle() {
  Settings& s = GameSettings::Current();
  s.shapes = !s.shapes;
  GameSettings::Save();
  GameSound::Tap();
  Apply(s.shapes);
  ShowState();
}

void ShapesToggle::Apply(bool on) {
  if (Level* level = GameManager::Level()) level->ShowShapes(on);
  if (GameManager* gm = GameManager::Instance().get())
    for (auto& box : gm->boxes)
      if (box) box->ShowShape(on);
  // The carried stack follows the setting by itself (Player).
}

void ShapesToggle::ShowState() {
  if (icon) icon->color.a = GameSettings::Current().shapes ? 1.0f : 0.4f;
}

}  // namespace bq
