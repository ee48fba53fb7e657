#pragma once
// A full-screen panel of the UI manager, shown by fading in.
#include <map>
#include <string>
#include <vector>

#include "ui/fader.h"
#include "ui/screen.h"

namespace bq {

class BaseScreen : public Fader {
 public:
  UIScreen screen = UIScreen::MENU_PANEL;

  BaseScreen() { duration = 0.5f; }
  UIScreen Screen() const { return screen; }

  virtual void Init();
  virtual void Show(const std::map<std::string, std::string>& optionalData);
  virtual void Show();
  virtual void Hide(bool immediate);
  virtual void OnSelectTool(GameObject& tool);
};

class PictureChooser;

// The start menu: the first pointer release off its buttons starts the level;
// while the chooser of the player's pictures is open, it closes the chooser.
class MenuPanel : public BaseScreen {
 public:
  Ref<PictureChooser> chooser;
  // Panels over the menu (the gallery, a photo's preview): while one shows, it takes the taps.
  std::vector<Ref<GameObject>> overlays;
  void Update() override;
};

class GamePanel : public BaseScreen {};

class LevelCompletePanel : public BaseScreen {
 public:
  // Bound to the screen's next button: reloads "Main".
  void OnClickNextBtn();
};

class LevelFailedPanel : public BaseScreen {
 public:
  // Bound to the screen's retry button: reloads "Main".
  void OnClickRetry();
};

}  // namespace bq
