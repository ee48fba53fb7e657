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
  // The footer's parts, stacked on an upright screen; on a screen held sideways, wide enough
  // (sidewaysWidth canvas units or more), side by side in one row of a lower footer, so the
  // picture above gets the height.
  struct Placing {
    Ref<RectTransform> rect;
    Vector2 upright, sideways;          // anchored positions
    Vector2 uprightSize, sidewaysSize;  // sizes
  };
  std::vector<Placing> placings;
  Ref<RectTransform> footer;
  float uprightFooter = 0, sidewaysFooter = 0;
  float sidewaysWidth = 2300;
  void Update() override;
  void LateUpdate() override { PlaceFooter(); }
  // Lays the footer out for the screen's present shape; true when it is in one row.
  bool PlaceFooter();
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
