// MAKE: a picture painted by taps and drags on the grid, saved among the
// player's own and played; a name taken asks first; the draft outlives a reload.
#include <gtest/gtest.h>

#include "content/imported_levels.h"
#include "content/level_file.h"
#include "game/played_picture.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/storage.h"
#include "support/fake_text_entry.h"
#include "support/main_scene_fixture.h"
#include "ui/bead_editor.h"
#include "ui/gallery.h"

namespace bq {
namespace {

class BeadEditorTest : public testing::PhoneSceneTest {
 protected:
  static BeadEditor& Editor() { return *GameManager::UI()->FindByScreen(UIScreen::MENU_PANEL)->GetComponent<BeadEditor>(); }
  // The screen point of a cell's centre (screen y grows upwards, the grid's first row is its top).
  static Vector2 Cell(int column, int row) {
    Canvas::ForceUpdateCanvases(false);
    const BeadEditor& e = Editor();
    const Rect r = e.grid->gameObject().GetComponent<RectTransform>()->GetScreenRect().bounds;
    return {r.x + (static_cast<float>(column) + 0.5f) * r.width / static_cast<float>(e.sketch().columns()),
            r.y + r.height - (static_cast<float>(row) + 0.5f) * r.height / static_cast<float>(e.sketch().rows())};
  }
  void OpenEditor() {
    TapButton("PicturesButton");
    // With no pictures yet, NEW PICTURE asks at once; else it is tapped.
    if (!ButtonNamed("BlankChoice") && !ButtonNamed("DraftChoice")) TapButton("NewInGallery");
    TapButton(ButtonNamed("DraftChoice") ? "DraftChoice" : "BlankChoice");
    Step();  // it opens on the next frame
    ASSERT_TRUE(Editor().isOpen());
  }
  void DragAcross(int row, int from, int to) {
    InputSystem::Get().Press(Cell(from, row));
    Step();
    for (int x = from + 1; x <= to; ++x) {
      InputSystem::Get().MoveTo(Cell(x, row));
      Step();
    }
    InputSystem::Get().Release(Cell(to, row));
    Step();
  }
  // The device's keyboard, handed to the engine before the scene is built.
  testing::FakeTextEntry& Keyboard() {
    auto fake = std::make_unique<testing::FakeTextEntry>();
    testing::FakeTextEntry& k = *fake;
    engine.SetTextEntry(std::move(fake));
    return k;
  }
  static std::string DraftName() {
    std::string text, name, why;
    BeadSketch s;
    if (!Engine::current().storage().Read(BeadEditor::kDraftFile, text, 64 * 1024) || !BeadSketch::FromDraftJson(text, s, name, why))
      return "(no draft)";
    return name;
  }
  static std::string Kept(const std::string& name) {
    std::string text;
    Engine::current().storage().Read(std::string(kImportedLevelsFolder) + "/" + name + ".txt", text, kMaxLevelFileBytes);
    return text;
  }
};

TEST_F(BeadEditorTest, TapsAndADragPaintTheGridAndSaveAndPlayIt) {
  LoadMain();
  OpenEditor();
  BeadEditor& e = Editor();
  EXPECT_EQ(e.name(), "my-picture");
  Tap(Cell(0, 0));
  Tap(Cell(15, 15));
  DragAcross(3, 2, 9);  // one step for the whole drag
  TapButton("Swatch4");
  TapButton("FillTool");
  Tap(Cell(0, 8));  // the empty cells around: all but the painted ones
  EXPECT_EQ(e.sketch().At(0, 0), 1);
  EXPECT_EQ(e.sketch().At(15, 15), 1);
  for (int x = 2; x <= 9; ++x) EXPECT_EQ(e.sketch().At(x, 3), 1) << x;
  EXPECT_EQ(e.sketch().At(0, 8), 5);
  EXPECT_EQ(e.sketch().Beads(), 256);
  TapButton("UndoTool");
  TapButton("UndoTool");
  EXPECT_EQ(e.sketch().Beads(), 2);  // the fill and the drag undone, one step each
  TapButton("RedoTool");
  TapButton("PaintTool");
  TapButton("WiderGrid");
  EXPECT_EQ(e.sketch().columns(), 17);

  TapButton("SavePicture");
  EXPECT_EQ(ImportedLevelNames(), std::vector<std::string>{"my-picture"});
  LevelDefinition def;
  std::string why;
  ASSERT_TRUE(ParseLevel(Kept("my-picture"), "my-picture.txt", def, why)) << why;
  EXPECT_EQ(def.beads.size(), 10u);
  EXPECT_EQ(def.width, 16);  // cropped to its beads
  EXPECT_FALSE(BeadEditor::HasDraft());  // saved: no draft is left to offer
  // Saved again under its own name it is replaced without a question.
  Tap(Cell(5, 5));
  TapButton("SavePicture");
  EXPECT_FALSE(e.confirmRow->activeSelf());
  ASSERT_TRUE(ParseLevel(Kept("my-picture"), "my-picture.txt", def, why)) << why;
  EXPECT_EQ(def.beads.size(), 11u);

  TapButton("PlayPicture");
  Step(2);
  EXPECT_EQ(GameManager::Instance()->picture, "Imported/my-picture");
}

TEST_F(BeadEditorTest, TheDraftOutlivesAReloadAndANameTakenAsksBeforeItIsReplaced) {
  LoadMain();
  OpenEditor();
  Tap(Cell(1, 1));
  Tap(Cell(2, 1));
  TapButton("ShorterGrid");
  // Every change is in the data folder at once, so a kill loses none of it.
  std::string draft;
  ASSERT_TRUE(Engine::current().storage().Read(BeadEditor::kDraftFile, draft, 64 * 1024));
  const BeadSketch before = Editor().sketch();
  TapButton("CloseEditor");

  Reload();
  // Meanwhile a picture took the draft's name.
  std::string why;
  ASSERT_TRUE(SaveLevelText("name my-picture\ngroup 1 10 20 30 black\ngrid\n1\n", "my-picture", why)) << why;
  OpenEditor();
  BeadEditor& e = Editor();
  EXPECT_EQ(e.sketch(), before);
  EXPECT_EQ(e.sketch().rows(), 15);
  EXPECT_EQ(e.info(), "your unsaved picture, as you left it");

  TapButton("SavePicture");
  ASSERT_TRUE(e.confirmRow->activeSelf());
  EXPECT_EQ(e.confirmTxt->text, "REPLACE my-picture?");
  TapButton("CancelSave");
  EXPECT_NE(Kept("my-picture").find("10 20 30"), std::string::npos) << "nothing replaced";
  EXPECT_TRUE(BeadEditor::HasDraft());
  // The grid takes no taps while the question is open.
  TapButton("SavePicture");
  Tap(Cell(7, 7));
  EXPECT_EQ(e.sketch(), before);
  TapButton("ReplacePicture");
  EXPECT_EQ(ImportedLevelNames(), std::vector<std::string>{"my-picture"});
  EXPECT_EQ(Kept("my-picture").find("10 20 30"), std::string::npos) << "replaced once the player said so";
  EXPECT_FALSE(BeadEditor::HasDraft());

  // A draft under a name taken, again: NEW NAME keeps it beside, under the next free name.
  ASSERT_TRUE(Engine::current().storage().Replace(BeadEditor::kDraftFile, draft));
  Reload();
  OpenEditor();
  TapButton("SavePicture");
  TapButton("NewName");
  EXPECT_EQ(ImportedLevelNames(), (std::vector<std::string>{"my-picture", "my-picture-2"}));
  EXPECT_NE(Kept("my-picture-2").find("name my-picture-2"), std::string::npos);
}

// NEW PICTURE with a draft waiting offers it first; BLANK GRID gives it up only when tapped twice.
TEST_F(BeadEditorTest, NewPictureOffersTheDraftAndABlankGridAsksBeforeGivingItUp) {
  LoadMain();
  OpenEditor();
  Tap(Cell(3, 3));
  TapButton("CloseEditor");
  TapButton("CloseGallery");
  TapButton("PicturesButton");  // still no picture of their own: NEW PICTURE asks at once
  ASSERT_NE(ButtonNamed("DraftChoice"), nullptr);
  EXPECT_EQ(ButtonNamed("PhotoChoice"), nullptr) << "no photo picker here";
  TapButton("BlankChoice");
  EXPECT_FALSE(Editor().isOpen());
  EXPECT_TRUE(BeadEditor::HasDraft()) << "one tap gives nothing up";
  TapButton("CancelChoice");
  TapButton("NewInGallery");
  TapButton("DraftChoice");
  Step();
  ASSERT_TRUE(Editor().isOpen());
  EXPECT_EQ(Editor().sketch().At(3, 3), 1);
  TapButton("CloseEditor");
  TapButton("NewInGallery");
  TapButton("BlankChoice");
  TapButton("BlankChoice");
  Step();
  ASSERT_TRUE(Editor().isOpen());
  EXPECT_EQ(Editor().sketch().Beads(), 0);
  EXPECT_FALSE(BeadEditor::HasDraft());
}

TEST_F(BeadEditorTest, APinchOrTheWheelZoomsAroundThePointerAndTwoFingersPan) {
  LoadMain();
  OpenEditor();
  BeadEditor& e = Editor();
  TapButton("WiderGrid");
  for (int i = 0; i < 16; ++i) TapButton("WiderGrid"), TapButton("TallerGrid");
  ASSERT_EQ(e.sketch().columns(), 32);
  ASSERT_EQ(e.sketch().rows(), 32);
  const Vector2 centre = Cell(16, 16);  // the corner between four middle cells
  // Twice as close around the middle: the grid's top left cell is now the middle quarter's.
  InputSystem::Get().MoveTo(centre);
  InputSystem::Get().Zoom(2);
  Step();
  EXPECT_FLOAT_EQ(e.zoom(), 2);
  Tap(Cell(0, 0));
  EXPECT_EQ(e.sketch().At(8, 8), 1);
  EXPECT_EQ(e.sketch().Beads(), 1);
  // Far closer than it goes: it stops at its closest.
  InputSystem::Get().Zoom(100);
  Step();
  EXPECT_FLOAT_EQ(e.zoom(), BeadEditor::kMaxZoom);
  // Two fingers: the first one's bead is taken back, and moving them pans, up to the grid's edge
  // and no further (a long move left and up shows the bottom right corner).
  const Vector2 from = Cell(20, 20);
  InputSystem::Get().Press(from);
  Step();
  EXPECT_EQ(e.sketch().Beads(), 2);
  InputSystem::Get().SetGesture(true);
  Step();
  EXPECT_EQ(e.sketch().Beads(), 1);
  InputSystem::Get().MoveTo({from.x - 2000, from.y + 2000});
  Step();
  InputSystem::Get().Release({from.x - 2000, from.y + 2000});
  InputSystem::Get().SetGesture(false);
  Step(2);
  EXPECT_EQ(e.sketch().Beads(), 1);
  Tap(Cell(31, 31));
  Tap(Cell(0, 0));  // a quarter of the grid across: 8 cells from the corner
  EXPECT_EQ(e.sketch().At(31, 31), 1);
  EXPECT_EQ(e.sketch().At(24, 24), 1);
  EXPECT_EQ(e.sketch().Beads(), 3);
}

TEST_F(BeadEditorTest, EditOpensAPictureOfYourOwnAndSavesItBack) {
  std::string why;
  ASSERT_TRUE(SaveLevelText("name boat\ngroup 1 200 40 40 red\ngroup 2 40 40 200 blue\ngrid\n11.\n.22\n", "boat", why)) << why;
  LoadMain();
  TapButton("PicturesButton");
  TapButton("Edit");
  BeadEditor& e = Editor();
  ASSERT_TRUE(e.isOpen());
  EXPECT_EQ(e.name(), "boat");
  EXPECT_EQ(e.sketch().columns(), 8);  // a small picture stands in the smallest grid
  EXPECT_EQ(e.sketch().At(1, 0), 1);
  EXPECT_EQ(e.sketch().At(2, 1), 2);
  TapButton("MirrorTool");
  // The chosen swatch tapped again opens the picker; a colour there changes the swatch's beads.
  TapButton("Swatch0");
  ASSERT_TRUE(e.picker->activeSelf());
  TapButton("PickColour39");
  EXPECT_FALSE(e.picker->activeSelf());
  EXPECT_EQ(e.sketch().palette()[0], (SketchColour{0, 0, 0}));
  TapButton("SavePicture");
  EXPECT_FALSE(e.confirmRow->activeSelf()) << "its own name is no question";
  EXPECT_EQ(ImportedLevelNames(), std::vector<std::string>{"boat"});
  LevelDefinition def;
  ASSERT_TRUE(ParseLevel(Kept("boat"), "boat.txt", def, why)) << why;
  EXPECT_EQ(def.beads.size(), 4u);
  EXPECT_EQ(def.beads.front().column, 1);  // mirrored in the 8-wide grid and cropped again
  EXPECT_NE(Kept("boat").find(" 0 0 0 "), std::string::npos) << Kept("boat");
}

TEST_F(BeadEditorTest, TheNameFieldTypesTheNameThatTheDraftAndTheSaveKeep) {
  testing::FakeTextEntry& keys = Keyboard();
  LoadMain();
  OpenEditor();
  BeadEditor& e = Editor();
  Tap(Cell(3, 3));
  TapButton("PictureName");
  ASSERT_TRUE(e.naming());
  EXPECT_EQ(keys.shown, "my-picture");
  EXPECT_EQ(keys.bound, 32u);
  EXPECT_GT(keys.place.width, 0);
  for (int i = 0; i < 7; ++i) keys.Backspace();
  keys.Type(" turtle \xc3\xbc");
  keys.Backspace();  // the whole ü, both of its bytes
  keys.Type("\xc3\xa9");
  Step();
  EXPECT_EQ(e.titleTxt->text, "my- turtle \xc3\xa9|");
  Tap(Cell(8, 8));  // a tap beside the field ends the name there, and paints nothing
  EXPECT_FALSE(e.naming());
  EXPECT_EQ(keys.closed, 1);
  EXPECT_EQ(e.name(), "my-turtle-\xc3\xa9");
  EXPECT_EQ(e.sketch().Beads(), 1);
  EXPECT_EQ(DraftName(), "my-turtle-\xc3\xa9");

  Reload();  // the draft keeps it
  OpenEditor();
  BeadEditor& again = Editor();
  EXPECT_EQ(again.name(), "my-turtle-\xc3\xa9");
  TapButton("PictureName");
  keys.SetText("boat");  // the page hands in its field whole
  TapButton("SavePicture");  // SAVE takes the line as it stands
  EXPECT_EQ(ImportedLevelNames(), std::vector<std::string>{"boat"});
  EXPECT_NE(Kept("boat").find("\nname boat\n"), std::string::npos) << Kept("boat");
  // A name of another picture still asks before it is replaced.
  TapButton("PictureName");
  keys.SetText("sun");
  keys.Finish(true);
  Step();
  std::string why;
  ASSERT_TRUE(SaveLevelText("name sun\ngroup 1 10 20 30 black\ngrid\n1\n", "sun", why)) << why;
  TapButton("SavePicture");
  ASSERT_TRUE(again.confirmRow->activeSelf());
  EXPECT_EQ(again.confirmTxt->text, "REPLACE sun?");
  // A new name typed meanwhile puts the question away: REPLACE would answer for another name.
  TapButton("PictureName");
  EXPECT_FALSE(again.confirmRow->activeSelf());
  keys.Finish(false);
  Step();
  TapButton("SavePicture");
  ASSERT_TRUE(again.confirmRow->activeSelf());
  TapButton("NewName");
  EXPECT_EQ(ImportedLevelNames(), (std::vector<std::string>{"boat", "sun", "sun-2"}));
}

TEST_F(BeadEditorTest, ACancelledEmptyOrHostileNameKeepsTheOldOneWithOneLine) {
  testing::FakeTextEntry& keys = Keyboard();
  LoadMain();
  OpenEditor();
  BeadEditor& e = Editor();
  Tap(Cell(1, 1));
  const std::string draft = DraftName();
  const struct {
    std::string typed;
    bool done;
    std::string name, info;
  } cases[] = {
      {"other", false, "my-picture", "the name stays my-picture"},  // Escape
      {"", true, "my-picture", "name not changed: a picture needs a name"},
      {"\x01\x1b\t\x7f", true, "my-picture", "name not changed: a picture needs a name"},  // keys, not letters
      {"!?! ...", true, "my-picture", "name not changed: a name needs a letter or a digit"},
      {"ab\xff\xfe", true, "my-picture", "name not changed: that name is not text this game can read"},
      {"..\\/..", true, "my-picture", "name not changed: a name needs a letter or a digit"},
      // Typing stops at the bound: 200 letters make a name of the first 32.
      {std::string(200, 'q'), true, std::string(32, 'q'), "named " + std::string(32, 'q')},
  };
  for (const auto& c : cases) {
    TapButton("PictureName");
    ASSERT_TRUE(e.naming());
    keys.SetText("");
    keys.Type(c.typed);
    keys.Finish(c.done);
    Step();
    EXPECT_FALSE(e.naming());
    EXPECT_EQ(e.name(), c.name) << c.typed;
    EXPECT_EQ(e.info(), c.info) << c.typed;
    EXPECT_EQ(e.titleTxt->text, c.name) << c.typed;
    EXPECT_EQ(DraftName(), c.name == "my-picture" ? draft : c.name) << c.typed;
  }
}

TEST_F(BeadEditorTest, WithoutAKeyboardTheNameFieldSaysSo) {
  LoadMain();
  OpenEditor();
  TapButton("PictureName");
  EXPECT_FALSE(Editor().naming());
  EXPECT_EQ(Editor().info(), "there is no keyboard here to type a name with");
}

// Held sideways the grid stands at the left at full height: bigger than upright at the same
// size, clear of every button, all of them on the screen; a turn of the screen loses nothing.
TEST_F(BeadEditorTest, HeldSidewaysTheGridIsLargerAndClearOfEveryButton) {
  LoadMain();
  OpenEditor();
  BeadEditor& e = Editor();
  Tap(Cell(2, 2));
  int painted = 1;
  for (auto [w, h] : {std::pair{1280, 720}, std::pair{2400, 1080}}) {
    Screen::SetSize(w, h);
    Step();
    ASSERT_TRUE(e.sideways()) << w << "x" << h;
    Canvas::ForceUpdateCanvases(false);
    const Rect grid = e.grid->gameObject().GetComponent<RectTransform>()->GetScreenRect().bounds;
    const Rect screen{0, 0, static_cast<float>(w), static_cast<float>(h)};
    int buttons = 0;
    std::vector<Transform*> stack{&e.panel->transform()};
    while (!stack.empty()) {
      Transform* t = stack.back();
      stack.pop_back();
      if (!t->gameObject().activeInHierarchy()) continue;
      for (int i = 0; i < t->childCount(); ++i) stack.push_back(&t->GetChild(i));
      if (!t->GetComponent<Button>()) continue;
      ++buttons;
      const Rect b = t->GetComponent<RectTransform>()->GetScreenRect().bounds;
      const std::string what = t->gameObject().name.str() + " at " + std::to_string(w) + "x" + std::to_string(h);
      EXPECT_TRUE(b.x >= screen.x && b.y >= screen.y && b.x + b.width <= screen.width && b.y + b.height <= screen.height) << what;
      EXPECT_FALSE(b.x < grid.x + grid.width && grid.x < b.x + b.width && b.y < grid.y + grid.height && grid.y < b.y + b.height)
          << what;
    }
    EXPECT_GE(buttons, 28);  // the name, 8 tools, 8 swatches, 4 palettes, 4 steps, SAVE, PLAY, BACK
    EXPECT_EQ(e.sketch().At(2, 2), 1);
    Tap(Cell(4 + painted, 5));  // the grid takes taps where it now stands
    EXPECT_EQ(e.sketch().At(4 + painted, 5), 1);
    ++painted;
    // The upright layout at the same size has a smaller grid.
    const float sidewaysWidth = e.sidewaysWidth;
    e.sidewaysWidth = 1e9f;
    e.Relayout();
    EXPECT_FALSE(e.sideways());
    Canvas::ForceUpdateCanvases(false);
    const Rect upright = e.grid->gameObject().GetComponent<RectTransform>()->GetScreenRect().bounds;
    EXPECT_GT(grid.height, 1.5f * upright.height) << w << "x" << h;
    e.sidewaysWidth = sidewaysWidth;
    e.Relayout();
  }
  Screen::SetSize(540, 960);  // turned upright again
  Step();
  EXPECT_FALSE(e.sideways());
  EXPECT_EQ(e.sketch().Beads(), 3);
}

}  // namespace
}  // namespace bq
