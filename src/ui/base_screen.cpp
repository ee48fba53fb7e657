#include "ui/base_screen.h"

#include "game/game_manager.h"
#include "platform/engine.h"
#include "platform/input.h"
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

void MenuPanel::Update() {
  if (!Input::GetMouseButtonUp(0)) return;
  if (UIManager* ui = GameManager::UI()) ui->SwitchScreen(UIManager::Screen::GAME_PLAY_PANEL);
  GameManager::StartGame();
}

void LevelCompletePanel::OnClickNextBtn() { SceneManager::LoadScene("Main"); }

void LevelFailedPanel::OnClickRetry() { SceneManager::LoadScene("Main"); }

}  // namespace bq
