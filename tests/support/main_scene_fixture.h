#pragma once
// The real "Main" scene in a fresh engine, with a throw-away data folder and,
// on request, a throw-away assets folder of hand-written levels.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "content/assets.h"
#include "content/main_scene.h"
#include "game/game_manager.h"
#include "game/player_data.h"
#include "picture/box.h"
#include "picture/group.h"
#include "picture/level.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "support/engine_fixture.h"
#include "support/sdk_log.h"
#include "ui/base_screen.h"
#include "ui/ui_manager.h"

namespace bq::testing {

// An assets folder holding Levels/catalogue.json and the given level files;
// the loader reads from it while this lives.
class TempAssetsFolder {
 public:
  // files: level name -> text of Levels/<name>.txt; catalogue: the entries in stored order.
  TempAssetsFolder(const std::map<std::string, std::string>& files, const std::vector<std::string>& catalogue)
      : previous_(Assets::Dir()) {
    char tmpl[] = "/tmp/bq_assets_XXXXXX";
    if (mkdtemp(tmpl)) dir = tmpl;
    Files::EnsureDirectory(dir + "/Levels");
    for (auto& [name, text] : files) Files::WriteTextAtomic(dir + "/Levels/" + name + ".txt", text);
    std::string cat = "{\"beedMaps\": [";
    for (size_t i = 0; i < catalogue.size(); ++i)
      cat += (i ? ", " : "") + std::string("{\"name\": \"") + catalogue[i] + "\", \"order\": " + std::to_string(i) + "}";
    Files::WriteTextAtomic(dir + "/Levels/catalogue.json", cat + "]}");
    Assets::SetDir(dir);
  }
  ~TempAssetsFolder() {
    Assets::SetDir(previous_);
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
  TempAssetsFolder(const TempAssetsFolder&) = delete;
  TempAssetsFolder& operator=(const TempAssetsFolder&) = delete;

  std::string dir;

 private:
  std::string previous_;
};

class MainSceneTest : public EngineTest {
 protected:
  TempDataFolder data;

  void SetUp() override {
    Startup() = {};
    RegisterContent();
  }
  void TearDown() override {
    Startup() = {};
    Time::SetTimeScale(1);
  }

  // Builds and wakes "Main": the whole start-up runs inside this call.
  void LoadMain() { engine.LoadSceneImmediately("Main"); }
  // The shown button of that name anywhere under the interface, or none.
  static Button* ButtonNamed(const std::string& name) {
    std::vector<Transform*> stack{&GameManager::UI()->transform()};
    while (!stack.empty()) {
      Transform* s = stack.back();
      stack.pop_back();
      if (s->gameObject().name == name && s->gameObject().activeInHierarchy())
        if (Button* b = s->gameObject().GetComponent<Button>()) return b;
      for (int i = 0; i < s->childCount(); ++i) stack.push_back(&s->GetChild(i));
    }
    return nullptr;
  }
  // The next-level button's way: the load happens at the end of the frame.
  void Reload() {
    engine.LoadScene("Main");
    Step();
  }

  void WriteSave(const PlayerData& d) const {
    Files::EnsureDirectory(data.dir);
    Files::WriteTextAtomic(GameManager::filePath(), ToJson(d));
  }
  static PlayerData SavedLevel(int level) {
    PlayerData d;
    d.level = level;
    return d;
  }
  // The save file's text; empty when there is none.
  static std::string SaveText() {
    std::string text;
    Files::ReadText(GameManager::filePath(), text);
    return text;
  }

  // A release of the primary pointer, seen by the next two frames as press then release.
  void Tap(Vector2 at = {270, 480}) {
    InputSystem::Get().Press(at);
    Step();
    InputSystem::Get().Release(at);
    Step();
  }

  // The middle of an object's rectangle on the screen, its layout brought up to date.
  static Vector2 CentreOf(GameObject& g) {
    Canvas::ForceUpdateCanvases(false);
    return g.GetComponent<RectTransform>()->GetScreenRect().center;
  }
  // A tap on the middle of a shown button, through the pointer as a player makes it.
  void TapButton(const std::string& name) {
    Button* b = ButtonNamed(name);
    ASSERT_NE(b, nullptr) << name << " is not shown";
    Tap(CentreOf(b->gameObject()));
  }

  static std::string LevelLabel() { return GameManager::UI()->levelTxt->text; }
  static std::string CoinLabel() { return GameManager::UI()->coinsTxt->text; }
  static std::string LevelName() {
    Level* l = GameManager::Level();
    return l ? l->gameObject().name : std::string();
  }
  // The screens whose objects are active, in hierarchy order.
  static std::vector<UIScreen> ShownScreens() {
    std::vector<UIScreen> out;
    for (auto& s : GameManager::UI()->screens)
      if (s && s->gameObject().activeSelf()) out.push_back(s->screen);
    return out;
  }
};

// The main scene on a 540x960 phone screen (the reference screen's half).
class PhoneSceneTest : public MainSceneTest {
 protected:
  void SetUp() override {
    MainSceneTest::SetUp();
    Screen::SetSize(540, 960);
  }
  void TearDown() override {
    Screen::SetSize(1080, 1920);
    MainSceneTest::TearDown();
  }
};

}  // namespace bq::testing
