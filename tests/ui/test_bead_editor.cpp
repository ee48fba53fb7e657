// MAKE: a picture painted by taps and drags on the grid, saved among the
// player's own and played; a name taken asks first; the draft outlives a reload.
#include <gtest/gtest.h>

#include "content/imported_levels.h"
#include "content/level_file.h"
#include "game/played_picture.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/storage.h"
#include "support/main_scene_fixture.h"
#include "ui/bead_editor.h"
#include "ui/gallery.h"

namespace bq {
namespace {

class BeadEditorTest : public testing::PhoneSceneTest {
 protected:
  static BeadEditor& Editor() { return *GameManager::UI()->FindByScreen(UIScreen::MENU_PANEL)->GetComponent<BeadEditor>(); }
  static Vector2 CentreOf(GameObject& g) {
    Canvas::ForceUpdateCanvases(false);
    return g.GetComponent<RectTransform>()->GetScreenRect().center;
  }
  void TapButton(const std::string& name) {
    Button* b = ButtonNamed(name);
    ASSERT_NE(b, nullptr) << name << " is not shown";
    Tap(CentreOf(b->gameObject()));
  }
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

}  // namespace
}  // namespace bq
