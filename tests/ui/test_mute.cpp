// The sound switch: its button and the M key, the settings file, the icon,
// and a HUD corner of its own.
#include <gtest/gtest.h>

#include <memory>

#include "content/sounds.h"
#include "game/game_sound.h"
#include "game/settings.h"
#include "platform/input.h"
#include "support/play_scene.h"
#include "support/recording_audio.h"
#include "ui/base_screen.h"
#include "ui/mute_toggle.h"
#include "ui/ui_manager.h"

namespace bq {
namespace {

using testing::PlaySceneTest;
using testing::RecordingAudio;

class MuteSwitch : public PlaySceneTest {
 protected:
  RecordingAudio* audio = nullptr;

  void LoadWithAudio() {
    Load(-1, [&] {
      auto a = std::make_unique<RecordingAudio>();
      audio = a.get();
      engine->SetAudio(std::move(a));
    });
    Step();
  }
  GameObject& Button() { return Root("Canvas").transform().Find("MuteButton")->gameObject(); }
  std::string Sprite() { return Button().GetComponent<Image>()->sprite; }
  std::string FileText() {
    std::string t;
    Files::ReadText(GameSettings::filePath(), t);
    return t;
  }
  Vector2 Centre() { return Button().GetComponent<RectTransform>()->GetScreenRect().center; }
  bool MenuShown() { return GameManager::UI()->FindByScreen(UIScreen::MENU_PANEL)->gameObject().activeInHierarchy(); }
};

TEST_F(MuteSwitch, TheButtonAndTheKeyFlipTheSettingKeepItInTheFileAndShowIt) {
  LoadWithAudio();
  EXPECT_EQ(Sprite(), "speaker");
  EXPECT_FALSE(Files::Exists(GameSettings::filePath()));  // nothing written until a setting changes

  bq::Button* button = Button().GetComponent<bq::Button>();
  button->Click();
  EXPECT_TRUE(GameSettings::Current().muted);
  EXPECT_EQ(FileText(), R"({"muted":true,"shapes":false})");
  EXPECT_EQ(Sprite(), "speaker-muted");
  EXPECT_EQ(audio->stops, 1);  // what was playing stops at once
  EXPECT_TRUE(audio->played.empty());

  button->Click();
  EXPECT_FALSE(GameSettings::Current().muted);
  EXPECT_EQ(FileText(), R"({"muted":false,"shapes":false})");
  EXPECT_EQ(Sprite(), "speaker");
  ASSERT_EQ(audio->played.size(), 1u);  // the switch's own tap, now that sound is back
  EXPECT_EQ(audio->played[0].name, GameSound::kTap);

  // M (either case), seen for one frame: one flip per press.
  InputSystem::Get().PressKey('M');
  Step(3);
  EXPECT_TRUE(GameSettings::Current().muted);
  InputSystem::Get().PressKey('m');
  InputSystem::Get().PressKey('x');
  Step();
  EXPECT_FALSE(GameSettings::Current().muted);
  EXPECT_EQ(FileText(), R"({"muted":false,"shapes":false})");
}

TEST_F(MuteSwitch, ASavedChoiceIsShownAtStartUpAndATapOnTheSwitchDoesNotStartTheLevel) {
  ASSERT_TRUE(Files::EnsureDirectory(data.dir));
  ASSERT_TRUE(Files::WriteTextAtomic(data.dir + "/settings.json", R"({"muted":true,"shapes":true})"));
  LoadWithAudio();
  EXPECT_EQ(Sprite(), "speaker-muted");

  InputSystem& in = InputSystem::Get();
  in.Press(Centre());
  in.Release(Centre());
  Step(2);
  EXPECT_FALSE(GameSettings::Current().muted);
  EXPECT_TRUE(GameSettings::Current().shapes);  // the other setting is kept as it was
  EXPECT_EQ(FileText(), R"({"muted":false,"shapes":true})");
  EXPECT_TRUE(MenuShown());
  EXPECT_EQ(GameManager::status(), GameManager::Status::NOT_STARTED);

  // A tap elsewhere starts the level, with a tap sound.
  Vector2 middle{float(Screen::width()) * 0.5f, float(Screen::height()) * 0.5f};
  in.Press(middle);
  in.Release(middle);
  Step(2);
  EXPECT_EQ(GameManager::status(), GameManager::Status::STARTED);
  EXPECT_EQ(audio->Of(GameSound::kTap).size(), 2u);  // the switch's and the start's
}

TEST_F(MuteSwitch, ItAndTheShapesSwitchSitInACornerClearOfEveryOtherElement) {
  LoadWithAudio();
  for (const char* name : {"MuteButton", "ShapesButton"}) {
    SCOPED_TRACE(name);
    GameObject& mineObj = Root("Canvas").transform().Find(name)->gameObject();
    Rect mine = mineObj.GetComponent<RectTransform>()->GetScreenRect().bounds;
    EXPECT_LT(mine.xMax(), float(Screen::width()) * 0.3f);
    EXPECT_GT(mine.yMin(), float(Screen::height()) * 0.85f);
    // Every drawn element of the HUD and the menu, but for full-width
    // backgrounds and the switch's own parts.
    std::vector<GameObject*> stack{&Root("Canvas")};
    int checked = 0;
    while (!stack.empty()) {
      GameObject* g = stack.back();
      stack.pop_back();
      if (g == &mineObj) continue;
      for (int i = 0; i < g->transform().childCount(); ++i) stack.push_back(&g->transform().GetChild(i).gameObject());
      if (!g->activeInHierarchy() || (!g->GetComponent<Image>() && !g->GetComponent<Text>())) continue;
      auto* rt = g->GetComponent<RectTransform>();
      if (!rt) continue;
      Rect r = rt->GetScreenRect().bounds;
      if (r.width >= float(Screen::width()) * 0.9f) continue;
      ++checked;
      bool overlap = r.xMin() < mine.xMax() && mine.xMin() < r.xMax() && r.yMin() < mine.yMax() && mine.yMin() < r.yMax();
      EXPECT_FALSE(overlap) << g->name;
    }
    EXPECT_GT(checked, 5);
  }
}

}  // namespace
}  // namespace bq
