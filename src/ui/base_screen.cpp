/*
 * Shows and hides the interface's full-screen panels and turns a release on the menu into the
 * start of the level. The menu's Update decides whether a release is its own, while LateUpdate
 * refits the footer through PlaceFooter every frame. Both end panels leave by loading the scene
 * "Main".
 */
#include "ui/base_screen.h"

#include <algorithm>

#include "game/game_manager.h"
#include "game/game_sound.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "ui/picture_chooser.h"
#include "ui/ui_manager.h"

namespace bq {

void BaseScreen::Init() { Hide(true); }

void BaseScreen::Show(const std::map<std::string, std::string>&) { Show(); }

void BaseScreen::Show() {
  if (auto* rt = GetComponent<RectTransform>()) rt->SetAnchoredPosition({0, 0});
  gameObject().SetActive(true);
  FadeIn();
}

void BaseScreen::Hide(bool immediate) {
  if (immediate) gameObject().SetActive(false);
  else FadeOut();
}

void BaseScreen::OnSelectTool(GameObject&) {}

namespace {
// A release on a button (the sound switch, the chooser's) is that button's, not the start of the level.
bool OnButton(Vector3 pointer) {
  std::vector<GameObject*> hits = UIRaycast({pointer.x, pointer.y});
  // Only the front hit counts, but its parents are searched too, so a release on a button's label
  // finds the button. A button that is not interactable does not hold the release back.
  for (Transform* t = hits.empty() ? nullptr : &hits.front()->transform(); t; t = t->parent())
    if (Button* b = t->gameObject().GetComponent<Button>(); b && b->IsInteractable()) return true;
  return false;
}
}  // namespace

void MenuPanel::Update() {
  for (const Ref<GameObject>& o : overlays)
    if (o && o->activeSelf()) return;
  if (!Input::GetMouseButtonUp(0) || ButtonClickedThisFrame() || OnButton(Input::mousePosition())) return;
  // Returning here keeps the release that closes the chooser from also starting the level.
  if (chooser && chooser->isOpen()) return chooser->Close();
  GameSound::Tap();
  if (UIManager* ui = GameManager::UI()) ui->SwitchScreen(UIManager::Screen::GAME_PLAY_PANEL);
  GameManager::StartGame();
}

bool MenuPanel::PlaceFooter() {
  if (!footer) return false;
  const float scale = std::max(CanvasScaleOf(footer->gameObject()), 1e-4f);
  // Width is compared in canvas units: 1200 x 1080 pixels at scale 0.5625 is about 2133, under the
  // default 2300, so the footer stays stacked.
  const bool sideways = engine().screen.width > engine().screen.height &&
                        static_cast<float>(engine().screen.width) / scale >= sidewaysWidth;
  footer->sizeDelta.y = sideways ? sidewaysFooter : uprightFooter;
  for (const Placing& p : placings) {
    if (!p.rect) continue;
    p.rect->anchoredPosition = sideways ? p.sideways : p.upright;
    p.rect->sizeDelta = sideways ? p.sidewaysSize : p.uprightSize;
  }
  return sideways;
}

void LevelCompletePanel::OnClickNextBtn() { SceneManager::LoadScene("Main"); }

void LevelFailedPanel::OnClickRetry() { SceneManager::LoadScene("Main"); }

}  // namespace bq
