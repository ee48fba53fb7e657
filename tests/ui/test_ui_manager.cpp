// The UI manager on a small canvas of its own: which screens Init collects and
// which one a lookup finds, what the pointer is over, and where the coin target
// lies in the world.
#include <gtest/gtest.h>

#include <vector>

#include "platform/input.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "support/engine_fixture.h"
#include "ui/base_screen.h"
#include "ui/ui_manager.h"

namespace bq {
namespace {

class UIManagerTest : public testing::EngineTest {
 protected:
  void SetUp() override { Screen::SetSize(540, 960); }
  void TearDown() override { Screen::SetSize(540, 960); }

  static RectTransform& Element(Transform& parent, const char* name, Vector2 pos = {0, 0},
                                Vector2 size = {100, 100}) {
    GameObject& g = GameObject::Create(name, &parent);
    RectTransform& rt = g.AddComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = rt.pivot = {0.5f, 0.5f};
    rt.anchoredPosition = pos;
    rt.sizeDelta = size;
    return rt;
  }
  static BaseScreen& Panel(Transform& parent, const char* name, UIScreen s) {
    GameObject& g = Element(parent, name).gameObject();
    g.AddComponent<CanvasGroup>();
    BaseScreen& panel = g.AddComponent<GamePanel>();
    panel.screen = s;
    return panel;
  }
  // An image of 100 canvas units (50 screen pixels) at `pos` from the centre.
  static GameObject& Picture(Transform& parent, const char* name, Vector2 pos, bool uiLayer) {
    GameObject& g = Element(parent, name, pos).gameObject();
    g.AddComponent<Image>();
    if (uiLayer) g.layer = Layers::NameToLayer("UI");
    return g;
  }
  void PointAt(Vector2 p) {
    InputSystem::Get().MoveTo(p);
    Step();
  }
};

// Init takes the screens active in the hierarchy at that moment, depth first; a lookup
// answers the first that carries the value.
TEST_F(UIManagerTest, InitCollectsTheActiveScreensAndLookupsFindTheFirst) {
  UIManager* ui = nullptr;
  BaseScreen *nestedMenu = nullptr, *complete = nullptr, *laterMenu = nullptr, *off = nullptr;
  Build([&] {
    GameObject& root = GameObject::Create("Canvas");
    root.AddComponent<Canvas>();
    ui = &root.AddComponent<UIManager>();
    Transform& r = root.transform();
    Transform& holder = Element(r, "Holder").transform();
    nestedMenu = &Panel(holder, "NestedMenu", UIScreen::MENU_PANEL);
    complete = &Panel(r, "Complete", UIScreen::LEVEL_COMPLETE_PANEL);
    laterMenu = &Panel(r, "LaterMenu", UIScreen::MENU_PANEL);
    off = &Panel(r, "Off", UIScreen::GAME_PLAY_PANEL);
    off->gameObject().SetActive(false);
    Transform& hidden = Element(r, "HiddenParent").transform();
    Panel(hidden, "UnderHidden", UIScreen::LEVEL_FAILED_PANEL);
    hidden.gameObject().SetActive(false);
  });
  ui->Init();
  std::vector<BaseScreen*> got;
  for (auto& s : ui->screens) got.push_back(s.get());
  EXPECT_EQ(got, (std::vector<BaseScreen*>{nestedMenu, complete, laterMenu}));
  for (BaseScreen* s : got) EXPECT_FALSE(s->gameObject().activeSelf()) << s->gameObject().name;

  struct Lookup {
    UIScreen screen;
    BaseScreen* found;
  } lookups[] = {
      {UIScreen::MENU_PANEL, nestedMenu},
      {UIScreen::LEVEL_COMPLETE_PANEL, complete},
      {UIScreen::GAME_PLAY_PANEL, nullptr},    // only on a screen inactive at Init
      {UIScreen::LEVEL_FAILED_PANEL, nullptr}, // only under an inactive parent
  };
  for (const Lookup& l : lookups) EXPECT_EQ(ui->FindByScreen(l.screen), l.found) << static_cast<int>(l.screen);

  // The uncollected screen is left alone by switches; the later duplicate is never shown.
  off->gameObject().SetActive(true);
  ui->SwitchScreen(UIScreen::MENU_PANEL);
  EXPECT_TRUE(nestedMenu->gameObject().activeSelf());
  EXPECT_FALSE(laterMenu->gameObject().activeSelf());
  ui->SwitchScreen(UIScreen::LEVEL_COMPLETE_PANEL);
  EXPECT_FALSE(nestedMenu->gameObject().activeSelf());
  EXPECT_TRUE(complete->gameObject().activeSelf());
  EXPECT_TRUE(off->gameObject().activeSelf());
}

// The first element under the pointer on the "UI" layer counts, in raycast order (topmost
// first); elements on other layers are looked through.
TEST_F(UIManagerTest, PointerOverUIMeansAnElementOnTheUILayer) {
  Canvas& canvas = GameObject::Create("Canvas").AddComponent<Canvas>();
  Transform& c = canvas.transform();
  GameObject& under = Picture(c, "Under", {-300, 0}, true);
  Picture(c, "Cover", {-300, 0}, false);  // drawn later: on top of Under
  Picture(c, "Lower", {300, 0}, true);
  GameObject& upper = Picture(c, "Upper", {300, 0}, true);
  Picture(c, "Plain", {0, 600}, false);
  struct Case {
    const char* where;
    Vector2 at;  // screen pixels: the canvas is at half the reference size
    GameObject* over;
  } cases[] = {
      {"covered by another layer", {270 - 150, 480}, &under},
      {"two on the UI layer", {270 + 150, 480}, &upper},
      {"only another layer", {270, 480 + 300}, nullptr},
      {"nothing", {270, 100}, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.where);
    PointAt(k.at);
    EXPECT_EQ(UIManager::GetObjectOverUIElement(), k.over);
    EXPECT_EQ(UIManager::IsPointerOverUIElement(), k.over != nullptr);
  }

  GameObject& plain = GameObject::Create("NotUI");
  EXPECT_TRUE(UIManager::IsPointerOverUIElement({&plain, &under}));
  EXPECT_FALSE(UIManager::IsPointerOverUIElement({&plain}));
  EXPECT_FALSE(UIManager::IsPointerOverUIElement({}));
}

// The coin target's screen position and depth, seen from the main camera.
TEST_F(UIManagerTest, TheCoinTargetIsAWorldPointInFrontOfTheMainCamera) {
  GameObject& camObj = GameObject::Create("Camera");
  camObj.tag = "MainCamera";
  Camera& cam = camObj.AddComponent<Camera>();
  camObj.transform().SetPosition({3, 12, -8});
  camObj.transform().SetRotation(Quaternion::Euler(40, 20, 0));
  GameObject& root = GameObject::Create("Canvas");
  root.AddComponent<Canvas>();
  UIManager& ui = root.AddComponent<UIManager>();
  RectTransform& holder = Element(root.transform(), "Hud", {200, 300});
  ui.cashTarget = &Element(holder.transform(), "CashTarget", {40, 60}, {10, 10});
  Step();  // lays the canvas out: it scales its children to the screen
  ui.cashTarget->transform().SetPosition({400, 700, 10});
  Step();

  ASSERT_GT(Vector3::Distance(ui.cashTarget->transform().localPosition(), ui.cashTarget->transform().position()), 1);
  const Vector3 world = ui.JewelWorldPoint();
  const Vector3 back = cam.WorldToScreenPoint(world);
  EXPECT_NEAR(back.x, 400, 1e-2f);
  EXPECT_NEAR(back.y, 700, 1e-2f);
  EXPECT_NEAR(back.z, 10, 1e-4f);
  EXPECT_NEAR(Vector3::Dot(world - camObj.transform().position(), camObj.transform().forward()), 10, 1e-4f);
}

}  // namespace
}  // namespace bq
