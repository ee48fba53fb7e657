#pragma once
// The root of the game's interface (a screen-space canvas): owns the four
// screens and switches between them, writes the level label and the coin
// counter, drives the HUD prompts and the coin reward labels.
#include <functional>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "ui/screen.h"

namespace bq {

class BaseScreen;
class DefaultObjectPool;

class UIManager : public Behaviour {
 public:
  using Screen = UIScreen;

  std::vector<Ref<BaseScreen>> screens;
  Ref<Slider> slider;
  Ref<Text> levelTxt;
  Ref<Text> coinsTxt;
  Ref<RectTransform> cashTarget;
  Ref<RectTransform> tweenContainer;
  Ref<Text> complimentTxt;
  Ref<Text> ruleTxt;
  Ref<Image> handIcon;
  Ref<Transform> handStart;
  Ref<Transform> handEnd;
  Material trailMat;
  Ref<Text> swipeToTxt;
  Ref<Text> tapTapTxt;
  Ref<Text> tutorialTxt;
  Ref<Text> levelCompleteTxt;
  Ref<RectTransform> canvas;
  float panelHeightOriginal = 0;
  Ref<DefaultObjectPool> plusOnePool;
  Ref<Slider> tapTapSlider;

  // Collects the active screens below this object, hides them, fills the pool.
  void Init();
  // Hides every shown screen at once and fades in the one for `screen`; with
  // no such screen all stay hidden.
  void SwitchScreen(Screen screen);
  BaseScreen* FindByScreen(Screen screen) const;
  // "LEVEL {0}". Wider than int: the shown number of the last saved level is one past INT_MAX.
  void SetLevel(long long level);
  // A picture's name in place of the level number ("Fox"): at the number's size when it fits the
  // label, smaller down to the legible floor, and past that on two lines, the second cut short
  // with "..." when even they cannot hold it.
  void SetLevelName(const std::string& name);
  // The least font size, in screen pixels, that reads on this screen; none: the label's own size.
  std::function<float()> legibleTextPixels;
  // "0000" of the coin total.
  void RefreshCoins(float coins);
  Vector3 LevelBarPosition() const;
  Vector3 HandStartPosition() const;
  Vector3 HandEndPosition() const;
  // The coin target on screen, as a world point seen by the main camera.
  Vector3 JewelWorldPoint() const;
  // Whether a UI element on the layer "UI" is under the pointer.
  static bool IsPointerOverUIElement();
  static bool IsPointerOverUIElement(const std::vector<GameObject*>& raycastResults);
  static GameObject* GetObjectOverUIElement();

  // HUD prompts.
  void SetTapTxt(const std::string& msg);
  void EnableTapTxt(bool enable);
  void SetTapTapTxt(const std::string& msg);
  void EnableTapTapTxt(bool enable);
  void SetTutorialTxt(const std::string& msg);
  void EnableTutorialTxt(bool enable);
  void SetLevelCompleteTxt(const std::string& msg);
  void EnableRule(bool enable);
  void EnableHandCursor(bool enable);
  Vector3 HandIconPosition() const;
  void EnableProgress(bool enable);
  void UpdateProgress(float value);
  void SetCompliment(const std::string& compliment);
  void EnableTapTapSlider(bool enable);
  void UpdateTapTapProgress(float progress);

  // The coin reward label: the routine is returned unstarted; start it on a
  // behaviour of your choice.
  Routine PlayPlusOneAnimation(Ref<Transform> player, int rewardCoins, float coinsBefore);
  Routine PlayPlusOneAnimation(Vector3 pos, int rewardCoins, float coinsBefore);

 private:
  Routine PlusOne(Ref<Transform> anchor, Vector3 pos, int rewardCoins, float coinsBefore);
  float rewardTotal_ = 0;
  float levelFontSize_ = -1;  // the level label's own size, read at its first use
  Vector2 levelSize_{-1, -1};  // and its rectangle's
};

// The coloured tap-tap power slider.
class TapTapSlider : public Behaviour {
 public:
  Ref<Text> powerTxt;
  Color startColor = Color::white();
  Color endColor = Color::white();
  Ref<Image> fillImg;

  void UpdateColor(float progress);
  // Waits 2 s and ends; nothing starts it.
  Routine EnableTapTapLabel(bool enable);
};

// A reward label with one picture per reward value (1, -1, 20, 30).
class PlusOne : public Behaviour {
 public:
  std::vector<Ref<Image>> images;
  void ShowValue(int value);
};

}  // namespace bq
