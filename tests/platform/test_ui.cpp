// The UI model: canvas scaling and layout, the raycast and its order, canvas
// groups, slider and image values, pointer clicks, listener lists, UI tweens.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/events.h"
#include "platform/input.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/ui_tweens.h"
#include "support/engine_fixture.h"

namespace bq {
namespace {

using testing::EngineTest;

void ExpectNear(Vector3 a, Vector2 b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
}

class UiTest : public EngineTest {
 protected:
  void SetUp() override { Screen::SetSize(540, 960); }  // half the reference size
  void TearDown() override { Screen::SetSize(540, 960); }

  Canvas& MakeCanvas(int sortingOrder = 0) {
    Canvas& c = GameObject::Create("Canvas").AddComponent<Canvas>();
    c.sortingOrder = sortingOrder;
    return c;
  }
  static RectTransform& Element(Transform& parent, const char* name, Vector2 anchorMin, Vector2 anchorMax, Vector2 pos,
                                Vector2 size, Vector2 pivot = {0.5f, 0.5f}) {
    GameObject& g = GameObject::Create(name, &parent);
    RectTransform& rt = g.AddComponent<RectTransform>();
    rt.anchorMin = anchorMin;
    rt.anchorMax = anchorMax;
    rt.pivot = pivot;
    rt.anchoredPosition = pos;
    rt.sizeDelta = size;
    return rt;
  }
  // A centred image of `size` canvas units at `pos`.
  static Image& Picture(Transform& parent, const char* name, Vector2 pos = {0, 0}, Vector2 size = {100, 100}) {
    return Element(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size).gameObject().AddComponent<Image>();
  }
  static std::vector<std::string> NamesAt(Vector2 p) {
    std::vector<std::string> out;
    for (GameObject* g : UIRaycast(p)) out.push_back(g->name);
    return out;
  }
  void Click(Vector2 press, Vector2 release) {
    InputSystem::Get().Press(press);
    Step();
    InputSystem::Get().Release(release);
    Step();
  }
  static constexpr Vector2 kCentre{270, 480};
};

// ---------------------------------------------------------------------------
// Canvas and layout

TEST_F(UiTest, ElementsSitAtScreenPixelsAndFollowTheScreenSize) {
  Canvas& canvas = MakeCanvas();
  EXPECT_FLOAT_EQ(canvas.scaleFactor(), 0.5f);
  RectTransform& topLeft = Element(canvas.transform(), "TopLeft", {0, 1}, {0, 1}, {100, -50}, {200, 100}, {0, 1});
  RectTransform& full = Element(canvas.transform(), "Full", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  Step();  // the input step lays the canvas out

  ExpectNear(topLeft.transform().position(), {50, 935}, "pivot at 100,-50 reference px from the top left");
  ScreenRect r = topLeft.GetScreenRect();
  EXPECT_TRUE(r.valid);
  EXPECT_NEAR(r.bounds.x, 50, 1e-3f);
  EXPECT_NEAR(r.bounds.y, 885, 1e-3f);
  EXPECT_NEAR(r.bounds.width, 100, 1e-3f);
  EXPECT_NEAR(r.bounds.height, 50, 1e-3f);
  EXPECT_NEAR(r.center.x, 100, 1e-3f);
  EXPECT_NEAR(r.center.y, 910, 1e-3f);
  Rect f = full.GetScreenRect().bounds;
  EXPECT_NEAR(f.width, 540, 1e-3f);
  EXPECT_NEAR(f.height, 960, 1e-3f);

  Screen::SetSize(1080, 1920);
  Step();
  ExpectNear(topLeft.transform().position(), {100, 1870}, "after a resize to the reference size");

  // A taller screen: matching the width keeps the scale, the top moves up.
  Screen::SetSize(540, 1200);
  Step();
  ExpectNear(topLeft.transform().position(), {50, 1175}, "match width");
  canvas.matchWidthOrHeight = 1;
  Step();
  EXPECT_FLOAT_EQ(canvas.scaleFactor(), 1200.0f / 1920.0f);
  ExpectNear(topLeft.transform().position(), {62.5f, 1168.75f}, "match height");
}

TEST_F(UiTest, LayoutReconcilesTheTransformWithTheAnchoredPosition) {
  Canvas& canvas = MakeCanvas();
  RectTransform& rt = Element(canvas.transform(), "Label", {0, 1}, {0, 1}, {100, -50}, {200, 100}, {0, 1});
  Transform& t = rt.transform();
  rt.ApplyLayout();
  ExpectNear(t.position(), {50, 935}, "placed by its fields");

  // Moved by other code: it keeps its place and reports where that is.
  t.SetPosition({270, 480, 0});
  rt.ApplyLayout();
  ExpectNear(t.position(), {270, 480}, "kept after a transform move");
  EXPECT_NEAR(rt.anchoredPosition.x, 540, 1e-3f);
  EXPECT_NEAR(rt.anchoredPosition.y, -960, 1e-3f);

  // An edited field moves it back.
  rt.anchoredPosition = {100, -50};
  rt.ApplyLayout();
  ExpectNear(t.position(), {50, 935}, "field edit");

  // New anchors carry it along with the same anchored position.
  rt.anchorMin = rt.anchorMax = {1, 1};
  rt.ApplyLayout();
  ExpectNear(t.position(), {590, 935}, "anchors moved to the top right");

  // SetAnchoredPosition wins even over a move in the same frame.
  t.SetPosition({0, 0, 0});
  rt.SetAnchoredPosition({-100, -50});
  ExpectNear(t.position(), {490, 935}, "SetAnchoredPosition");

  // Moved to another parent keeping its world place: measured from the new parent.
  RectTransform& panel = Element(canvas.transform(), "Panel", {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 0}, {400, 400});
  panel.ApplyLayout();
  t.SetParent(&panel.transform(), true);
  rt.ApplyLayout();
  ExpectNear(t.position(), {490, 935}, "after reparenting");
  // Parent rect (-200,-200,400,400), anchors (1,1), pivot x 0: reference (200, 200).
  EXPECT_NEAR(rt.anchoredPosition.x, (490 - 370) / 0.5f - 200, 1e-3f);

  // An element added to an object that was placed through its transform keeps that place.
  GameObject& loose = GameObject::Create("Loose", &canvas.transform());
  loose.transform().SetLocalPosition({40, 30, 0});
  RectTransform& lrt = loose.AddComponent<RectTransform>();
  Canvas::ForceUpdateCanvases();
  ExpectNear(loose.transform().position(), {290, 495}, "placed through its transform");
  EXPECT_EQ(lrt.anchoredPosition, (Vector2{40, 30}));
}

// ---------------------------------------------------------------------------
// Raycast

TEST_F(UiTest, RaycastReturnsTopmostFirstAcrossCanvases) {
  GameObject& camObj = GameObject::Create("Camera");
  camObj.tag = "MainCamera";
  camObj.transform().SetPosition({0, 0, -10});
  camObj.AddComponent<Camera>();

  Canvas& back = MakeCanvas(0);
  Transform& b = back.transform();
  Image& a = Picture(b, "A", {0, 0}, {400, 400});
  Picture(a.transform(), "A1");
  Picture(b, "B");
  Picture(b, "NoTarget").raycastTarget = false;
  Picture(b, "Hidden").gameObject().SetActive(false);
  Picture(b, "Off").SetEnabled(false);
  RectTransform& group = Element(b, "Group", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
  group.gameObject().AddComponent<CanvasGroup>().blocksRaycasts = false;
  Picture(group.transform(), "InGroup");
  Picture(b, "Far", {300, 300});
  a.gameObject().layer = Layers::UI;

  Canvas& front = MakeCanvas(1);
  Picture(front.transform(), "F");

  GameObject& worldObj = GameObject::Create("World");
  worldObj.AddComponent<Canvas>().renderMode = RenderMode::WorldSpace;
  Picture(worldObj.transform(), "W", {0, 0}, {2, 2});

  // Woken after the front canvas but sorted below it by sortingOrder.
  Canvas& late = MakeCanvas(0);
  Picture(late.transform(), "Late");

  EXPECT_EQ(NamesAt(kCentre), (std::vector<std::string>{"F", "Late", "B", "A1", "A", "W"}));
  EXPECT_EQ(NamesAt({270 + 90, 480}), (std::vector<std::string>{"A"}));  // inside A only
  EXPECT_TRUE(NamesAt({10, 10}).empty());

  // The raycast does not filter by layer; callers look for the "UI" layer.
  auto hits = UIRaycast(kCentre);
  auto ui = std::find_if(hits.begin(), hits.end(), [](GameObject* g) { return g->layer == Layers::NameToLayer("UI"); });
  ASSERT_NE(ui, hits.end());
  EXPECT_EQ((*ui)->name, "A");

  back.receivesRaycasts = false;
  worldObj.SetActive(false);
  EXPECT_EQ(NamesAt(kCentre), (std::vector<std::string>{"F", "Late"}));
}

TEST_F(UiTest, RaycastTestsTheTurnedAndScaledRectangle) {
  Canvas& c = MakeCanvas();
  Image& img = Picture(c.transform(), "Square", {0, 0}, {200, 200});  // 100 px on screen
  Transform& t = img.transform();
  const Vector2 corner{270 + 45, 480 + 45};  // inside the square's corner
  EXPECT_EQ(NamesAt(corner).size(), 1u);
  t.SetLocalEulerAngles({0, 0, 45});  // the diamond leaves the corner out
  EXPECT_TRUE(NamesAt(corner).empty());
  EXPECT_EQ(NamesAt({270, 480 + 65}).size(), 1u);  // but reaches further up
  t.SetLocalEulerAngles({0, 0, 0});
  t.SetLocalScale({0, 0, 0});
  EXPECT_TRUE(NamesAt(kCentre).empty());
  t.SetLocalScale({2, 2, 1});
  EXPECT_EQ(NamesAt({270 + 90, 480}).size(), 1u);
}

// ---------------------------------------------------------------------------
// Canvas groups, slider, image

TEST_F(UiTest, CanvasGroupsCombineThroughTheParents) {
  Canvas& c = MakeCanvas();
  RectTransform& outer = Element(c.transform(), "Outer", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  CanvasGroup& og = outer.gameObject().AddComponent<CanvasGroup>();
  RectTransform& inner = Element(outer.transform(), "Inner", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  CanvasGroup& ig = inner.gameObject().AddComponent<CanvasGroup>();
  Image& img = Picture(inner.transform(), "Img");
  img.color.a = 0.8f;
  Button& button = img.gameObject().AddComponent<Button>();
  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });

  og.alpha = 0.5f;
  ig.alpha = 0.5f;
  EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(img.gameObject()), 0.25f);
  EXPECT_FLOAT_EQ(img.drawColor().a, 0.2f);
  ig.SetEnabled(false);  // a switched-off group has no effect
  EXPECT_FLOAT_EQ(img.drawColor().a, 0.4f);

  og.interactable = false;
  EXPECT_FALSE(button.IsInteractable());
  button.Click();
  EXPECT_EQ(clicks, 0);
  og.interactable = true;
  button.Click();
  EXPECT_EQ(clicks, 1);

  og.blocksRaycasts = false;
  EXPECT_TRUE(NamesAt(kCentre).empty());
  og.blocksRaycasts = true;
  EXPECT_EQ(NamesAt(kCentre), (std::vector<std::string>{"Img"}));
}

TEST_F(UiTest, SliderAndImageKeepTheirValuesInRange) {
  Canvas& c = MakeCanvas();
  GameObject& so = GameObject::Create("Slider", &c.transform());
  so.AddComponent<RectTransform>().sizeDelta = {600, 40};
  Slider& s = so.AddComponent<Slider>();
  s.fillRect = &Element(so.transform(), "Fill", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  s.maxValue = 10;

  struct Case {
    float set, value, normalized;
  } cases[] = {{-3, 0, 0}, {2.5f, 2.5f, 0.25f}, {12, 10, 1}};
  for (const Case& k : cases) {
    s.SetValue(k.set);
    EXPECT_FLOAT_EQ(s.value(), k.value) << k.set;
    EXPECT_FLOAT_EQ(s.normalizedValue(), k.normalized) << k.set;
    EXPECT_FLOAT_EQ(s.fillRect->anchorMax.x, k.normalized) << k.set;
  }
  s.SetValue(2.5f);
  // The fill spans a quarter of the 600-unit slider: 150 units, 75 px.
  EXPECT_NEAR(s.fillRect->GetScreenRect().bounds.width, 75, 1e-3f);
  s.maxValue = 2;  // a narrower range clamps the value it holds
  EXPECT_FLOAT_EQ(s.value(), 2);
  s.minValue = s.maxValue;
  EXPECT_FLOAT_EQ(s.normalizedValue(), 0);

  s.minValue = 0;
  s.maxValue = 10;
  s.SetValue(0);
  Tweens::SliderValue(s, 20, 1).SetEase(Ease::Linear);
  Step(40);
  EXPECT_FLOAT_EQ(s.value(), 10);  // two thirds of the way to 20 is past the top

  Image& img = Picture(c.transform(), "Img");
  img.SetFillAmount(1.5f);
  EXPECT_FLOAT_EQ(img.fillAmount, 1);
  img.SetFillAmount(-0.5f);
  EXPECT_FLOAT_EQ(img.fillAmount, 0);
  img.fillAmount = 2;
  EXPECT_FLOAT_EQ(img.fillFraction(), 1);
  img.fillAmount = 0;
  Tweens::FillAmount(img, 1, 0.5f).SetEase(Ease::OutBack);  // overshoots past 1 on the way
  float highest = 0;
  for (int i = 0; i < 40; ++i) {
    Step();
    highest = std::max(highest, img.fillAmount);
  }
  EXPECT_FLOAT_EQ(highest, 1);
}

// ---------------------------------------------------------------------------
// Pointer clicks

TEST_F(UiTest, PressAndReleaseOverTheSameButtonClickIt) {
  Canvas& c = MakeCanvas();
  Image& bg = Picture(c.transform(), "Button", {0, 0}, {300, 120});
  Button& button = bg.gameObject().AddComponent<Button>();
  Picture(bg.transform(), "Label", {0, 0}, {200, 80});  // a press on the label counts for the button
  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });
  const Vector2 off{20, 20};

  Click(kCentre, kCentre);
  EXPECT_EQ(clicks, 1);
  Click(kCentre, off);
  Click(off, kCentre);
  EXPECT_EQ(clicks, 1);

  InputSystem::Get().Press(kCentre);  // press and release within one frame
  InputSystem::Get().Release(kCentre);
  Step();
  EXPECT_EQ(clicks, 2);

  Image& cover = Picture(c.transform(), "Cover", {0, 0}, {400, 400});  // drawn over the button
  Click(kCentre, kCentre);
  EXPECT_EQ(clicks, 2);
  cover.raycastTarget = false;
  button.interactable = false;
  Click(kCentre, kCentre);
  EXPECT_EQ(clicks, 2);
  button.interactable = true;
  Click(kCentre, kCentre);
  EXPECT_EQ(clicks, 3);
}

// ---------------------------------------------------------------------------
// Listener lists

TEST(EventTest, ListenersChangingTheListDuringInvoke) {
  Event<int> e;
  std::vector<std::string> log;
  int second = -1, added = -1;
  e.AddListener([&](int v) {
    log.push_back("first " + std::to_string(v));
    e.RemoveListener(second);  // not called any more, even in this pass
    if (added < 0) added = e.AddListener([&](int w) { log.push_back("added " + std::to_string(w)); });
  });
  second = e.AddListener([&](int) { log.push_back("second"); });
  int self = -1;
  self = e.AddListener([&](int) {
    log.push_back("self");
    e.RemoveListener(self);
  });
  e.Invoke(1);
  EXPECT_EQ(log, (std::vector<std::string>{"first 1", "self"}));
  log.clear();
  e.Invoke(2);
  EXPECT_EQ(log, (std::vector<std::string>{"first 2", "added 2"}));
  EXPECT_EQ(e.listenerCount(), 2);

  Event<int> copy = e;  // copies keep the listeners
  log.clear();
  copy.Invoke(3);
  EXPECT_EQ(log, (std::vector<std::string>{"first 3", "added 3"}));

  Event<> clearing;
  int calls = 0;
  clearing.AddListener([&] {
    ++calls;
    clearing.RemoveAllListeners();
  });
  clearing.AddListener([&] { ++calls; });
  clearing.Invoke();
  clearing.Invoke();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(clearing.listenerCount(), 0);
  clearing.RemoveListener(12345);  // unknown ids are ignored
}

// ---------------------------------------------------------------------------
// Tweens on UI and camera targets

TEST_F(UiTest, UiTweensStopWithTheirTarget) {
  GameObject& camObj = GameObject::Create("Camera");
  Camera& cam = camObj.AddComponent<Camera>();
  Canvas& c = MakeCanvas();
  GameObject& labelObj = GameObject::Create("Label", &c.transform());
  Text& label = labelObj.AddComponent<Text>();
  label.color = {0.2f, 0.4f, 0.6f, 1};
  CanvasGroup& group = c.gameObject().AddComponent<CanvasGroup>();

  Tweens::FieldOfView(cam, 30, 0.5f);
  Tweens::Fade(label, 0, 0.5f);
  Tweens::Fade(group, 0, 0.5f);
  Step(40);
  EXPECT_FLOAT_EQ(cam.fieldOfView, 30);
  EXPECT_EQ(label.color, (Color{0.2f, 0.4f, 0.6f, 0}));
  EXPECT_FLOAT_EQ(group.alpha, 0);

  Tweens::TextColor(label, Color::white(), 1);
  Tweens::FieldOfView(cam, 90, 1);
  Step(10);
  Color mid = label.color;
  EXPECT_EQ(Tweens::Kill(label), 1);
  Step(10);
  EXPECT_EQ(label.color, mid);
  Destroy(&camObj);  // the camera's tween is dropped, not run on a dead target
  Step(70);
  EXPECT_EQ(engine.activeTweenCount(), 0u);
}

}  // namespace
}  // namespace bq
