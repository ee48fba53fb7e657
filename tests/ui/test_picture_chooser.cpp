// "YOUR PICTURES" on the menu: the gallery's own tab, the imported pictures
// in the order listed after the rotation's, played with a tap and deleted
// once the player says YES; a photo from the device's picker made into a
// level and played; bad photos and broken files get one line and change
// nothing; completing a chosen picture leaves the rotation where it stood;
// the own tab fits the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <utility>
#include <optional>

#include "app/bot.h"
#include "content/imported_levels.h"
#include "content/library.h"
#include "stage/label_layout.h"
#include "stage/stage.h"
#include "platform/photo_picker.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "support/main_scene_fixture.h"
#include "ui/gallery.h"
#include "ui/import_preview.h"
#include "ui/picture_chooser.h"
#include "game/game_state.h"
#include "game/played_picture.h"

namespace bq {
namespace {

namespace fs = std::filesystem;

// Two groups on a small grid: quick for the bot to fill.
std::string LevelText(const std::string& name) {
  return "name " + name + "\ngroup R 220 40 40 red\ngroup B 40 90 220 blue\ngrid\nRRB\nRBB\n";
}

// A picker that hands in whatever the test gives it.
struct FakePicker final : PhotoPicker {
  int opened = 0;
  std::optional<PickedPhoto> next;
  void Open() override { ++opened; }
  std::optional<PickedPhoto> Take() override { return std::exchange(next, std::nullopt); }
};

// A red disc with a blue patch on a transparent ground; one colour when `flat`.
PickedPhoto Photo(const std::string& name, bool flat = false) {
  PickedPhoto p;
  p.name = name;
  p.width = p.height = 40;
  p.rgba.assign(40 * 40 * 4, 0);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      const int dx = x - 20, dy = y - 20;
      if (dx * dx + dy * dy > 300) continue;
      const bool patch = !flat && dx > 0 && dy < 0;
      unsigned char* px = &p.rgba[static_cast<size_t>(y * 40 + x) * 4];
      px[0] = patch ? 40 : 220, px[1] = patch ? 90 : 40, px[2] = patch ? 220 : 40, px[3] = 255;
    }
  return p;
}

class PictureChooserTest : public testing::PhoneSceneTest {
 protected:
  static void Import(const std::string& name) {
    Files::EnsureDirectory(ImportedLevelsDir());
    Files::WriteTextAtomic(ImportedLevelFile(name), LevelText(name));
  }
  static PictureChooser& chooser() {
    return *GameManager::UI()->FindByScreen(UIScreen::MENU_PANEL)->gameObject().GetComponentInChildren<PictureChooser>(true);
  }
  // The fixture's tap on a button, then the frame where a scene the tap loaded starts.
  void TapButton(const std::string& name) {
    MainSceneTest::TapButton(name);
    Step();
  }
  static bool Shown(UIScreen s) {
    BaseScreen* p = GameManager::UI()->FindByScreen(s);
    return p && p->gameObject().activeInHierarchy();
  }
  static Gallery& gallery() { return *GameManager::UI()->FindByScreen(UIScreen::MENU_PANEL)->GetComponent<Gallery>(); }
  // The titles of the category on show, which must be the player's own.
  static std::vector<std::string> OwnTitles() {
    const Gallery& g = gallery();
    std::vector<std::string> out;
    if (g.category() < 0 || !g.categories()[static_cast<size_t>(g.category())].own) return {"(not the own tab)"};
    for (const GalleryItem& item : g.categories()[static_cast<size_t>(g.category())].items) out.push_back(item.title);
    return out;
  }
  void TapCell(int index) {
    Canvas::ForceUpdateCanvases(false);
    Tap(gallery().cells()[static_cast<size_t>(index)]->GetComponent<RectTransform>()->GetScreenRect().center);
    Step();
  }
  void TapDelete(int index) {
    Canvas::ForceUpdateCanvases(false);
    Transform* x = gallery().cells()[static_cast<size_t>(index)]->transform().Find("Delete");
    ASSERT_NE(x, nullptr);
    Tap(x->gameObject().GetComponent<RectTransform>()->GetScreenRect().center);
    Step();
  }
};

TEST_F(PictureChooserTest, YourPicturesOpensTheGallerysOwnTabWhereATapPlaysOne) {
  Import("Zed");
  Import("Blob");
  LoadMain();
  TapButton("PicturesButton");
  ASSERT_TRUE(gallery().isOpen());
  EXPECT_FALSE(chooser().isOpen()) << "no pager";
  std::vector<std::string> imported;
  const std::vector<std::string> listed = ListLevels();
  for (size_t i = 13; i < listed.size(); ++i) imported.push_back(listed[i].substr(std::string("Imported/").size()));
  EXPECT_EQ(OwnTitles(), imported);
  EXPECT_EQ(OwnTitles(), (std::vector<std::string>{"Blob", "Zed"}));
  EXPECT_NE(ButtonNamed("NewInGallery"), nullptr) << "a blank grid, with no photo picker";
  EXPECT_EQ(GameManager::status(), GameManager::Status::NOT_STARTED);

  TapCell(1);
  ASSERT_EQ(GameState::Current().startupError, "");
  EXPECT_EQ(LevelName(), "Zed");
  EXPECT_EQ(GameManager::status(), GameManager::Status::STARTED) << "playing at once, no second tap";
  EXPECT_TRUE(Shown(UIScreen::GAME_PLAY_PANEL));
  EXPECT_EQ(PlayedPicture::Current().chosen, "") << "the choice is taken by the start-up it was made for";
}

// A picture's x asks first: NO keeps it, YES removes its level file and it leaves the tab; the
// other pictures and the rotation are untouched, and BACK closes with the rotation's level behind.
TEST_F(PictureChooserTest, ADeleteAsksFirstAndRemovesOnlyThatPicture) {
  Import("Blob");
  Import("Zed");
  LoadMain();
  const std::string rotationLevel = LevelName();
  TapButton("PicturesButton");
  TapDelete(0);
  EXPECT_EQ(gallery().asking(), 0);
  EXPECT_EQ(gallery().confirmTxt->text, "DELETE Blob?");
  EXPECT_EQ(ButtonNamed("CloseGallery"), nullptr) << "the question stands in BACK's place";
  EXPECT_EQ(GameManager::status(), GameManager::Status::NOT_STARTED);
  TapButton("KeepPicture");
  EXPECT_EQ(gallery().asking(), -1);
  EXPECT_TRUE(fs::exists(ImportedLevelFile("Blob")));
  EXPECT_EQ(OwnTitles(), (std::vector<std::string>{"Blob", "Zed"}));

  TapDelete(0);
  TapButton("ConfirmDelete");
  EXPECT_FALSE(fs::exists(ImportedLevelFile("Blob")));
  EXPECT_TRUE(fs::exists(ImportedLevelFile("Zed")));
  EXPECT_EQ(OwnTitles(), (std::vector<std::string>{"Zed"}));
  EXPECT_EQ(gallery().statusTxt->text, "Blob deleted");
  EXPECT_EQ(ListLevels().size(), 14u);
  TapButton("CloseGallery");
  EXPECT_FALSE(gallery().isOpen());
  EXPECT_EQ(LevelName(), rotationLevel);
  Tap({270, 480});
  EXPECT_EQ(GameManager::status(), GameManager::Status::STARTED);
}

// A chosen picture is played beside the rotation: completing it keeps the
// saved level, and "next" goes back to the rotation's level.
TEST_F(PictureChooserTest, CompletingAChosenPictureLeavesTheRotationWhereItStood) {
  Import("Blob");
  WriteSave(SavedLevel(3));
  LoadMain();
  const std::string rotationLevel = LevelName();
  TapButton("PicturesButton");
  TapCell(0);
  ASSERT_EQ(LevelName(), "Blob");
  Bot bot;
  const int scene = engine.activeSceneId();
  for (int i = 0; i < 60 * 120 && engine.activeSceneId() == scene; ++i) {
    bot.Tick();
    Step();
  }
  ASSERT_NE(engine.activeSceneId(), scene) << "the bot did not finish the picture and press next";
  EXPECT_EQ(GameManager::PlayerData().level, 3);
  EXPECT_GT(GameManager::PlayerData().coins, 0) << "its coins are kept";
  EXPECT_EQ(LevelName(), rotationLevel);
  EXPECT_TRUE(Shown(UIScreen::MENU_PANEL));
}

TEST_F(PictureChooserTest, WithNoPicturesTheDesktopSaysHowToImportOne) {
  LoadMain();
  TapButton("PicturesButton");
  ASSERT_TRUE(gallery().isOpen());
  EXPECT_EQ(OwnTitles(), std::vector<std::string>{});
  EXPECT_NE(gallery().statusTxt->text.find("bramblequay import"), std::string::npos) << gallery().statusTxt->text;
  // NEW PICTURE asks how to begin: a blank grid, and no photo where there is no picker.
  EXPECT_EQ(ButtonNamed("PhotoChoice"), nullptr);
  ASSERT_NE(ButtonNamed("BlankChoice"), nullptr);
  TapButton("CancelChoice");
  TapButton("CloseGallery");
  EXPECT_EQ(GameManager::status(), GameManager::Status::NOT_STARTED) << "the tap that closes does not start";
  Tap({270, 480});
  EXPECT_EQ(GameManager::status(), GameManager::Status::STARTED);
}

// A broken file in levels/ is left out of the tab; the game goes on.
TEST_F(PictureChooserTest, ABrokenPictureFileIsLeftOutAndTheMenuStays) {
  Files::EnsureDirectory(ImportedLevelsDir());
  Files::WriteTextAtomic(ImportedLevelFile("Torn"), "name Torn\ngroup R 1 2\n");
  Import("Blob");
  LoadMain();
  TapButton("PicturesButton");
  EXPECT_EQ(OwnTitles(), (std::vector<std::string>{"Blob"}));
  EXPECT_EQ(GameState::Current().startupError, "");
  EXPECT_TRUE(Shown(UIScreen::MENU_PANEL));
  EXPECT_EQ(PlayedPicture::Current().chosen, "");
}

class PhotoPickerTest : public PictureChooserTest {
 protected:
  FakePicker* picker = nullptr;
  void SetUp() override {
    PictureChooserTest::SetUp();
    auto p = std::make_unique<FakePicker>();
    picker = p.get();
    engine.SetPhotoPicker(std::move(p));
  }
  static std::vector<std::string> LevelFiles() {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(ImportedLevelsDir(), ec)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

// With no pictures yet, the button asks how to begin, and FROM A PHOTO opens the picker; the photo
// picked is shown as beads and, once made, becomes a level named after its
// file and is played; the same name again makes a second level rather than
// replacing the first.
TEST_F(PhotoPickerTest, APickedPhotoBecomesALevelAndIsPlayed) {
  LoadMain();
  TapButton("PicturesButton");
  TapButton("PhotoChoice");  // with no pictures yet, NEW PICTURE asks how
  EXPECT_EQ(picker->opened, 1);
  picker->next = Photo("My Cat.jpg");
  Step(2);
  EXPECT_FALSE(fs::exists(ImportedLevelsDir())) << "nothing is made before MAKE";
  TapButton("MakePicture");
  ASSERT_EQ(GameState::Current().startupError, "");
  EXPECT_EQ(LevelName(), "My-Cat");
  EXPECT_EQ(GameManager::status(), GameManager::Status::STARTED);
  EXPECT_EQ(LevelFiles(), (std::vector<std::string>{"My-Cat.txt"}));

  Reload();
  TapButton("PicturesButton");
  EXPECT_EQ(picker->opened, 1) << "with a picture to choose, the tab opens, not the picker";
  EXPECT_EQ(OwnTitles(), (std::vector<std::string>{"My Cat"})) << "named as the top bar names it";
  TapButton("NewInGallery");
  TapButton("PhotoChoice");
  EXPECT_EQ(picker->opened, 2);
  picker->next = Photo("My Cat.jpg");
  Step(2);
  TapButton("MakePicture");
  EXPECT_EQ(LevelName(), "My-Cat-2");
  EXPECT_EQ(LevelFiles(), (std::vector<std::string>{"My-Cat-2.txt", "My-Cat.txt"}));
}

TEST_F(PhotoPickerTest, ABadPhotoGetsOneLineAndWritesNothing) {
  PickedPhoto unread;
  unread.name = "notes.txt";
  unread.error = "that file is not a picture this browser can read";
  PickedPhoto empty;
  empty.name = "empty.png";
  empty.width = 10;  // and no pixels
  struct Case {
    const char* what;
    PickedPhoto photo;
    const char* says;
  } cases[] = {
      {"not decoded by the device", unread, "not a picture"},
      {"no pixels", empty, "empty"},
      {"one colour", Photo("flat.png", true), "one colour"},
  };
  LoadMain();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TapButton("PicturesButton");
    TapButton("PhotoChoice");  // with no pictures yet, NEW PICTURE asks how
    picker->next = c.photo;
    Step(2);
    const std::string said = gallery().statusTxt->text;
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), std::string::npos) << "one line";
    EXPECT_FALSE(chooser().isOpen());
    EXPECT_TRUE(Shown(UIScreen::MENU_PANEL));
    EXPECT_EQ(GameManager::status(), GameManager::Status::NOT_STARTED);
    EXPECT_FALSE(fs::exists(ImportedLevelsDir())) << "nothing is written";
    TapButton("CloseGallery");
  }
}

// The photo shown before it is made: the size and the number of colours
// change the bead picture shown; CANCEL makes nothing, and no tap on the
// preview starts the rotation's level; MAKE keeps the picture chosen.
TEST_F(PhotoPickerTest, APickedPhotoIsShownAsBeadsWithItsSizeAndColoursBeforeItIsMade) {
  LoadMain();
  TapButton("PicturesButton");
  TapButton("PhotoChoice");  // with no pictures yet, NEW PICTURE asks how
  PickedPhoto photo = Photo("Disc.png");
  // A third colour in the lower half, so that a choice of two colours merges it.
  for (int y = 24; y < 40; ++y)
    for (int x = 0; x < 40; ++x)
      if (unsigned char* px = &photo.rgba[static_cast<size_t>(y * 40 + x) * 4]; px[3]) px[0] = 250, px[1] = 220, px[2] = 40;
  picker->next = photo;
  Step(2);
  ImportPreview& preview = *GameManager::UI()->FindByScreen(UIScreen::MENU_PANEL)->GetComponent<ImportPreview>();
  ASSERT_TRUE(preview.isOpen());
  EXPECT_EQ(preview.size(), 1) << "medium first";
  // The beads across and down follow the size: at most 16, 24 and 32.
  auto across = [&] { return std::stoi(preview.info()); };
  EXPECT_GT(across(), 16) << preview.info();
  EXPECT_LE(across(), 24) << preview.info();
  TapButton("SmallPicture");
  EXPECT_EQ(preview.size(), 0);
  EXPECT_LE(across(), 16) << preview.info();
  TapButton("LargePicture");
  EXPECT_GT(across(), 24) << preview.info();
  TapButton("FewerColours");
  for (int i = 0; i < 6; ++i) TapButton("FewerColours");
  EXPECT_EQ(preview.colours(), 2) << "no fewer than two";
  EXPECT_NE(preview.info().find("in 2 colours"), std::string::npos) << preview.info();
  Tap({270, 700});
  EXPECT_EQ(GameManager::status(), GameManager::Status::NOT_STARTED) << "a tap on the preview starts nothing";
  EXPECT_TRUE(preview.isOpen());

  TapButton("CancelPicture");
  EXPECT_FALSE(preview.isOpen());
  EXPECT_FALSE(fs::exists(ImportedLevelsDir())) << "CANCEL makes nothing";
  EXPECT_EQ(GameManager::status(), GameManager::Status::NOT_STARTED);

  picker->next = photo;
  Step(2);
  EXPECT_EQ(preview.colours(), 6) << "a new photo starts from the default choice";
  TapButton("LargePicture");
  for (int i = 0; i < 4; ++i) TapButton("FewerColours");
  TapButton("MakePicture");
  ASSERT_EQ(LevelName(), "Disc");
  EXPECT_EQ(GameManager::Level()->orderedGroup.size(), 2u) << "made with two colours, as chosen";
  EXPECT_GT(GameManager::Level()->totalBeeds(), 24 * 24 * 3 / 4) << "made large, as chosen";
}

// The preview warns of a choice that keeps too little of the photo, and of one
// whose numbers this screen would draw too small, naming the largest size
// that reads; a choice without either says nothing.
TEST_F(PhotoPickerTest, ThePreviewWarnsOfFewBeadsAndOfNumbersTooSmallToRead) {
  // A thin cross of two colours: one bead wide when small.
  PickedPhoto cross;
  cross.name = "Cross.png";
  cross.width = cross.height = 80;
  cross.rgba.assign(80 * 80 * 4, 0);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 80; ++x) {
      const bool across = y >= 38 && y < 43, down = x >= 38 && x < 43;
      if (!across && !down) continue;
      unsigned char* px = &cross.rgba[static_cast<size_t>(y * 80 + x) * 4];
      px[0] = across ? 220 : 40, px[1] = across ? 40 : 90, px[2] = across ? 40 : 220, px[3] = 255;
    }
  struct Case {
    int w, h, size;
    bool fewBeads;
    const char* digits;  // what the warning of small numbers says, or "" for none
  };
  const Case cases[] = {
      {444, 962, 0, true, ""},
      {444, 962, 2, false, "SMALL is the largest that reads"},
      {540, 960, 1, false, ""},
      {540, 960, 2, false, "MEDIUM is the largest that reads"},
      {1280, 720, 2, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " size " + std::to_string(c.size));
    Screen::SetSize(c.w, c.h);
    LoadMain();
    Step(2);
    TapButton("PicturesButton");
    TapButton("PhotoChoice");  // with no pictures yet, NEW PICTURE asks how
    picker->next = cross;
    Step(2);
    ImportPreview& preview = *GameManager::UI()->FindByScreen(UIScreen::MENU_PANEL)->GetComponent<ImportPreview>();
    ASSERT_TRUE(preview.isOpen());
    preview.ChooseSize(c.size);
    EXPECT_EQ(preview.fewBeadsWarning().empty(), !c.fewBeads) << preview.info() << ": " << preview.fewBeadsWarning();
    if (*c.digits) EXPECT_NE(preview.smallDigitsWarning().find(c.digits), std::string::npos) << preview.smallDigitsWarning();
    else EXPECT_EQ(preview.smallDigitsWarning(), "") << preview.info();
  }
}

// The top bar names the picture played, not its path: at the level number's
// size when it fits, smaller down to the legible floor, and past that on two
// lines (the second cut short), each within the label, at every shape.
TEST_F(PictureChooserTest, TheTopBarNamesThePictureReadably) {
  const Library& lib = LibraryAsset();
  ASSERT_FALSE(lib.pictures.empty());
  const LibraryPicture& first = lib.pictures.front();
  Import("Fox");
  Import("Face-with-rolling-eyes");
  Import("A-rather-long-picture-name-of-32");
  Import("Abcdefghijklmnopqrstuvwxyz012345");
  struct Case {
    std::string picture, shown;
    bool levelSize;
  };
  const Case cases[] = {
      {"Fox", "Fox", true},
      {first.path(), PictureTitle(first.path()), false},
      {"Face-with-rolling-eyes", "Face with rolling eyes", false},
      {"A-rather-long-picture-name-of-32", "", false},
      {"Abcdefghijklmnopqrstuvwxyz012345", "", false},
  };
  EXPECT_EQ(PictureTitle("Library/faces/Face-with-rolling-eyes").substr(0, 5), "Face ") << "a capital, then the title";
  for (auto [w, h] : {std::pair{444, 962}, {540, 960}, {1280, 720}}) {
    Screen::SetSize(w, h);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.picture + " at " + std::to_string(w) + "x" + std::to_string(h));
      PlayedPicture::Current().chosen = c.picture;
      LoadMain();
      Step(2);
      const Text& bar = *GameManager::UI()->levelTxt;
      const RectTransform& rect = *bar.gameObject().GetComponent<RectTransform>();
      const float scale = CanvasScaleOf(bar.gameObject());
      std::string lines = bar.text;
      lines.erase(std::remove(lines.begin(), lines.end(), ' '), lines.end());
      std::string want = c.shown;
      want.erase(std::remove(want.begin(), want.end(), ' '), want.end());
      if (!c.shown.empty()) {
        lines.erase(std::remove(lines.begin(), lines.end(), '\n'), lines.end());
        EXPECT_EQ(lines, want) << bar.text;
      }
      EXPECT_EQ(bar.text.find('/'), std::string::npos) << bar.text;
      EXPECT_LE(bar.fontSize, 60.0f);
      if (c.levelSize) {
        EXPECT_EQ(bar.fontSize, 60.0f) << "a short name at the level number's size";
      }
      EXPECT_GE(bar.fontSize * scale, LabelLayout::MinTextPixels(static_cast<float>(h)) - 0.01f) << bar.text;
      for (size_t from = 0; from <= bar.text.size();) {
        const size_t end = std::min(bar.text.find('\n', from), bar.text.size());
        EXPECT_LE(TextWidth(std::string_view(bar.text).substr(from, end - from), bar.fontSize), rect.sizeDelta.x + 0.01f)
            << bar.text;
        from = end + 1;
      }
    }
  }
}

// The own tab, with a long name, with a long line and with the question before a delete, clear of
// the rest of the interface.
TEST_F(PhotoPickerTest, TheOwnTabFitsEveryScreen) {
  Import("Blob");
  Import("A-rather-long-picture-name-of-32");
  for (auto [w, h] : {std::pair{540, 960}, {444, 962}, {1280, 720}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Screen::SetSize(w, h);
    LoadMain();
    Step(2);
    for (int state = 0; state < 3; ++state) {
      TapButton("PicturesButton");
      if (state == 1) {
        picker->next = Photo("flat.png", true);
        Step(2);
      }
      if (state == 2) TapDelete(0);
      Canvas::ForceUpdateCanvases(false);
      std::vector<Rect> fixed;
      for (const char* name : {"CloseGallery", "NewInGallery", "ConfirmDelete", "KeepPicture"})
        if (Button* b = ButtonNamed(name)) fixed.push_back(b->GetComponent<RectTransform>()->GetScreenRect().bounds);
      for (Text* t : {gallery().statusTxt.get(), gallery().confirmTxt.get()})
        if (t->gameObject().activeInHierarchy()) fixed.push_back(t->GetComponent<RectTransform>()->GetScreenRect().bounds);
      ASSERT_EQ(fixed.size(), 3u) << state;
      for (size_t i = 0; i < fixed.size(); ++i) {
        EXPECT_GE(fixed[i].xMin(), -1) << state << " " << i;
        EXPECT_LE(fixed[i].xMax(), static_cast<float>(w) + 1) << state << " " << i;
        for (size_t j = i + 1; j < fixed.size(); ++j)
          EXPECT_FALSE(fixed[i].xMax() > fixed[j].xMin() + 1 && fixed[j].xMax() > fixed[i].xMin() + 1 &&
                       fixed[i].yMax() > fixed[j].yMin() + 1 && fixed[j].yMax() > fixed[i].yMin() + 1)
              << state << ": " << i << " overlaps " << j;
      }
      if (state == 2) TapButton("KeepPicture");
      TapButton("CloseGallery");
    }
  }
}

}  // namespace
}  // namespace bq
