/*
 * Drives the canvas from calls made by the rest of the game: one screen at a time, the level and
 * coin labels, the prompts and the reward labels. Init has to run first, because SwitchScreen and
 * FindByScreen search only the list it collects. SetLevel and SetLevelName share one label and the
 * original size remembered for it, so either can follow the other. Most widget references are
 * optional, and a call whose widget is unset does nothing. Reward labels are borrowed from a pool
 * and travel as tweens started by a routine.
 */
#include "ui/ui_manager.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/input.h"
#include "platform/number_text.h"
#include "platform/tween.h"
#include "platform/ui_tweens.h"
#include "ui/base_screen.h"
#include "ui/default_object_pool.h"
#include "ui/text_fit.h"

namespace bq {

void UIManager::Init() {
  screens.clear();
  // The false leaves out inactive objects, so a screen that is inactive now is never found by
  // FindByScreen later. Each collected screen gets its Init before it is hidden.
  for (BaseScreen* s : gameObject().GetComponentsInChildren<BaseScreen>(false)) screens.emplace_back(s);
  for (auto& s : screens) {
    s->Init();
    s->Hide(true);
  }
  if (plusOnePool) plusOnePool->InitPool();
}

// Hiding comes before the lookup, so asking for the screen already on show hides it and shows it
// again.
void UIManager::SwitchScreen(Screen screen) {
  for (auto& s : screens)
    if (s && s->gameObject().activeSelf()) s->Hide(true);
  if (BaseScreen* s = FindByScreen(screen)) s->Show();
}

BaseScreen* UIManager::FindByScreen(Screen screen) const {
  for (auto& s : screens)
    if (s && s->screen == screen) return s.get();
  return nullptr;
}

void UIManager::SetLevel(long long level) {
  if (!levelTxt) return;
  // Read once, before the first write to fontSize; -1 marks it unread. Later calls start from this
  // size, so a name that was shrunk does not make the next text smaller still.
  if (levelFontSize_ < 0) levelFontSize_ = levelTxt->fontSize;
  levelTxt->fontSize = levelFontSize_;
  // A negative levelSize_.x means SetLevelName has not yet read the rectangle, so there is no
  // enlarged one to undo.
  if (auto* rt = levelTxt->gameObject().GetComponent<RectTransform>(); rt && levelSize_.x >= 0) rt->sizeDelta = levelSize_;
  levelTxt->text = FormatText("LEVEL {0}", std::to_string(level));
}

void UIManager::SetLevelName(const std::string& name) {
  if (!levelTxt) return;
  if (levelFontSize_ < 0) levelFontSize_ = levelTxt->fontSize;
  auto* rt = levelTxt->gameObject().GetComponent<RectTransform>();
  if (rt && levelSize_.x < 0) levelSize_ = rt->sizeDelta;
  const float width = rt ? levelSize_.x : 420;
  const float scale = std::max(1e-4f, CanvasScaleOf(levelTxt->gameObject()));
  // The legible size is in screen pixels and the font size in canvas units, hence the division: 12
  // pixels at a canvas scale of 0.5 make a floor of 24. The min keeps the floor from exceeding the
  // label's own size.
  const float floor = std::min(levelFontSize_, legibleTextPixels ? legibleTextPixels() / scale : levelFontSize_);
  const float wide = TextWidth(name, levelFontSize_);
  // Shrinks in proportion to the overflow: a name 600 wide in a 420 label at size 40 gets 40 * 420
  // / 600 = 28.
  float size = wide > width ? levelFontSize_ * width / wide : levelFontSize_;
  std::string text = name;
  if (size < floor) {
    size = floor;
    if (std::string lines = TwoLines(name, width, size); !lines.empty()) text = std::move(lines);
    // Two lines need more height than one: at size 24 the rectangle becomes at least 52.8 high.
    // The width stays, since it is the limit the lines were broken to.
    if (rt) rt->sizeDelta = {levelSize_.x, std::max(levelSize_.y, 2.2f * size)};
  } else if (rt) {
    rt->sizeDelta = levelSize_;
  }
  levelTxt->fontSize = size;
  levelTxt->text = text;
}

void UIManager::RefreshCoins(float coins) {
  if (coinsTxt) coinsTxt->text = FormatText("{0}", FormatNumber(coins, "0000"));
}

Vector3 UIManager::LevelBarPosition() const { return levelTxt ? levelTxt->transform().position() : Vector3{}; }
Vector3 UIManager::HandStartPosition() const { return handStart ? handStart->position() : Vector3{}; }
Vector3 UIManager::HandEndPosition() const { return handEnd ? handEnd->position() : Vector3{}; }

Vector3 UIManager::JewelWorldPoint() const {
  Camera* cam = Camera::main();
  // Without a camera or target the result is the zero vector, which a caller cannot tell from a
  // real point at the origin.
  if (!cam || !cashTarget) return {};
  return cam->ScreenToWorldPoint(cashTarget->transform().position());
}

bool UIManager::IsPointerOverUIElement(const std::vector<GameObject*>& results) {
  for (GameObject* g : results)
    if (g && g->layer == Layers::NameToLayer("UI")) return true;
  return false;
}

bool UIManager::IsPointerOverUIElement() { return GetObjectOverUIElement() != nullptr; }

GameObject* UIManager::GetObjectOverUIElement() {
  Vector3 p = Input::mousePosition();
  // Takes the first hit on the layer in the order UIRaycast lists them; hits on other layers are
  // passed over.
  for (GameObject* g : UIRaycast({p.x, p.y}))
    if (g && g->layer == Layers::NameToLayer("UI")) return g;
  return nullptr;
}

// ---------------------------------------------------------------------------
// HUD prompts

namespace {
void Show(const Ref<Text>& t, bool on) {
  if (t) t->gameObject().SetActive(on);
}
}  // namespace

void UIManager::SetTapTxt(const std::string& msg) {
  if (swipeToTxt) swipeToTxt->text = msg;
}
void UIManager::EnableTapTxt(bool enable) { Show(swipeToTxt, enable); }
void UIManager::SetTapTapTxt(const std::string& msg) {
  if (tapTapTxt) tapTapTxt->text = msg;
}

void UIManager::EnableTapTapTxt(bool enable) {
  if (!tapTapTxt) return;
  Transform& t = tapTapTxt->transform();
  tapTapTxt->gameObject().SetActive(enable);
  if (enable) {
    // The pulse loops without end, so only the disabling branch stops it. That branch also sets a
    // fixed scale, as the pulse may be caught at any size.
    Tweens::Scale(t, 2, 0.1f).SetLoops(-1, LoopType::Yoyo);
  } else {
    t.SetLocalScale(Vector3::one() * 1.3423f);
    Tweens::Kill(t);
  }
}

void UIManager::SetTutorialTxt(const std::string& msg) {
  if (tutorialTxt) tutorialTxt->text = msg;
}
void UIManager::EnableTutorialTxt(bool enable) { Show(tutorialTxt, enable); }
void UIManager::SetLevelCompleteTxt(const std::string& msg) {
  if (levelCompleteTxt) levelCompleteTxt->text = msg;
}
void UIManager::EnableRule(bool enable) { Show(ruleTxt, enable); }
void UIManager::EnableHandCursor(bool enable) {
  if (handIcon) handIcon->gameObject().SetActive(enable);
}
Vector3 UIManager::HandIconPosition() const { return handIcon ? handIcon->transform().position() : Vector3{}; }
void UIManager::EnableProgress(bool enable) {
  if (slider) slider->gameObject().SetActive(enable);
}

void UIManager::UpdateProgress(float value) {
  if (slider) Tweens::SliderValue(*slider, value, 0.3f);
}

void UIManager::SetCompliment(const std::string& compliment) {
  if (!complimentTxt) return;
  complimentTxt->text = FormatText("{0}", compliment);
  Text& t = *complimentTxt;
  // Both fades last 0 seconds, so the text appears at once, stays for 1.5 seconds and vanishes at
  // once.
  Tweens::MakeSequence().Append(Tweens::Fade(t, 1, 0)).AppendInterval(1.5f).Append(Tweens::Fade(t, 0, 0));
}

void UIManager::EnableTapTapSlider(bool enable) {
  if (tapTapSlider) tapTapSlider->gameObject().SetActive(enable);
  EnableTapTapTxt(enable);
}

void UIManager::UpdateTapTapProgress(float progress) {
  if (!tapTapSlider) return;
  // The bar eases to the new value over 0.3 seconds, while the colour and the percentage change
  // immediately.
  Tweens::SliderValue(*tapTapSlider, progress, 0.3f);
  if (auto* s = tapTapSlider->gameObject().GetComponent<TapTapSlider>()) s->UpdateColor(progress);
}

void TapTapSlider::UpdateColor(float progress) {
  // Only the colour blend is clamped; the text uses progress as given. At 0.25 the colour is a
  // quarter of the way to endColor and the text reads "25%".
  float f = std::min(1.0f, std::max(0.0f, progress));
  if (fillImg) {
    fillImg->color = {startColor.r + (endColor.r - startColor.r) * f, startColor.g + (endColor.g - startColor.g) * f,
                      startColor.b + (endColor.b - startColor.b) * f, startColor.a + (endColor.a - startColor.a) * f};
  }
  if (powerTxt) powerTxt->text = FormatText("{0}%", FormatNumber(progress * 100.0f, "00"));
}

Routine TapTapSlider::EnableTapTapLabel(bool) { co_await WaitForSeconds(2); }

// ---------------------------------------------------------------------------
// Coin reward label

void PlusOne::ShowValue(int value) {
  for (auto& img : images)
    if (img) img->gameObject().SetActive(false);
  // Maps a reward to its slot in images; any other value gives -1 and leaves all the pictures
  // hidden.
  int index = value == 1 ? 0 : value == -1 ? 1 : value == 20 ? 2 : value == 30 ? 3 : -1;
  if (index >= 0 && index < static_cast<int>(images.size()) && images[static_cast<size_t>(index)])
    images[static_cast<size_t>(index)]->gameObject().SetActive(true);
}

Routine UIManager::PlayPlusOneAnimation(Ref<Transform> player, int rewardCoins, float coinsBefore) {
  return PlusOne(player, {}, rewardCoins, coinsBefore);
}

Routine UIManager::PlayPlusOneAnimation(Vector3 pos, int rewardCoins, float coinsBefore) {
  return PlusOne(nullptr, pos, rewardCoins, coinsBefore);
}

Routine UIManager::PlusOne(Ref<Transform> anchor, Vector3 pos, int rewardCoins, float coinsBefore) {
  // Runs when the routine does, not when PlayPlusOneAnimation is called. The anchor is read once,
  // before the wait, so the label does not follow a moving player.
  rewardTotal_ = coinsBefore;
  Vector3 world = (anchor ? anchor->position() : pos) + Vector3::up() * 0.3f;
  Camera* cam = Camera::main();
  Vector3 screen = cam ? cam->WorldToScreenPoint(world) : world;
  Vector2 start{screen.x, screen.y};
  // Keeps the starting x, so the label moves straight up or down to the height of the level label.
  Vector2 target{start.x, LevelBarPosition().y};
  co_await WaitForSeconds(0);
  GameObject* label = plusOnePool ? plusOnePool->Take() : nullptr;
  if (!label) co_return;  // the pool is exhausted: no label this time
  label->transform().SetPosition({start.x, start.y, 0});
  // The word class is needed: inside UIManager the plain name PlusOne finds the member function,
  // not the label type.
  if (auto* p = label->GetComponent<class PlusOne>()) p->ShowValue(rewardCoins);
  label->SetActive(true);
  Sequence& seq = Tweens::MakeSequence();
  seq.Append(Tweens::Move(label->transform(), {target.x, target.y, 0}, 3.5f));
  if (auto* group = label->GetComponent<CanvasGroup>()) {
    // The routine has ended by the time the fade completes, so the callback holds its own Refs and
    // tests them. With 100 coins before and a reward of 20, rewardTotal_ becomes 120.
    Ref<GameObject> l = label;
    Ref<DefaultObjectPool> pool = plusOnePool;
    Ref<UIManager> self = this;
    seq.Join(Tweens::Fade(*group, 0, 0.7f).SetDelay(0.1f).OnComplete([self, l, pool, rewardCoins] {
      if (self) self->rewardTotal_ += static_cast<float>(rewardCoins);
      if (l && pool) pool->Return(*l);
    }));
  }
}

}  // namespace bq
