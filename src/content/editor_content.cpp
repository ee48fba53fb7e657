/*
 * Turns the player's own levels into sketches that can be changed, draws a sketch as pixels, and
 * builds the bead editor's controls over the gallery. BuildBeadEditor makes the panel once,
 * hidden, and hands the editor its work as functions: draw fills the editor's atlas through
 * DrawSketch, save writes level text, play loads the Main scene with a named picture, and saved
 * brings an open gallery up to date. The way in from the gallery is editPicture, which reads a
 * level file, parses it, passes it through SketchOfLevel and opens the result.
 */
#include "content/editor_content.h"

#include <algorithm>
#include <cmath>

#include "content/imported_levels.h"
#include "content/shared_level.h"
#include "content/ui_element.h"
#include "game/game_sound.h"
#include "game/played_picture.h"
#include "platform/engine.h"
#include "platform/storage.h"
#include "stage/legibility.h"
#include "stage/ui_layout.h"
#include "ui/base_screen.h"
#include "ui/bead_editor.h"
#include "ui/gallery.h"

namespace bq {

// Sizes the atlas to the sketch and paints every pixel of it again, so nothing of an earlier,
// larger sketch stays behind. A cell under 4 pixels is raised to 4. The atlas must not be shared
// with other drawings, since its old contents are dropped here.
Rect DrawSketch(ImageAtlas& atlas, const BeadSketch& sketch, int cell) {
  cell = std::max(cell, 4);
  atlas.width = sketch.columns() * cell;
  atlas.height = sketch.rows() * cell;
  atlas.rgba.assign(static_cast<size_t>(atlas.width) * static_cast<size_t>(atlas.height) * 4, 0);
  // The disc stops a little short of its cell, so neighbours stay apart: with cell = 20 the radius
  // is 9.2 about a middle of 10, which leaves 0.8 of a pixel on each side.
  const float r = static_cast<float>(cell) * 0.46f, mid = static_cast<float>(cell) / 2;
  for (int row = 0; row < sketch.rows(); ++row)
    for (int column = 0; column < sketch.columns(); ++column) {
      // At gives 0 for an empty cell and otherwise the palette index plus one, hence the c - 1
      // below.
      const uint8_t c = sketch.At(column, row);
      const SketchColour bead = c ? sketch.palette()[c - 1] : SketchColour{};
      for (int y = 0; y < cell; ++y)
        for (int x = 0; x < cell; ++x) {
          unsigned char* px = &atlas.rgba[(static_cast<size_t>(row * cell + y) * static_cast<size_t>(atlas.width) +
                                           static_cast<size_t>(column * cell + x)) * 4];
          // Only the top and left edges are drawn as rim; the right and bottom lines of a cell are
          // the rims of its neighbours, so grid lines stay one pixel wide.
          const bool rim = x == 0 || y == 0;
          // The empty cell under every bead, so the grid reads where nothing is yet.
          px[0] = rim ? 70 : 46, px[1] = rim ? 78 : 52, px[2] = rim ? 100 : 70, px[3] = 255;
          if (!c) continue;
          const float d = std::hypot(static_cast<float>(x) + 0.5f - mid, static_cast<float>(y) + 0.5f - mid);
          // How much of the pixel the disc covers, measured from the pixel's middle: with cell =
          // 20, pixel (9, 9) is 0.71 from the centre and is fully covered, while pixel (0, 9) is
          // 9.51 away and gets 9.2 - 9.51 + 0.5, about 0.19, which softens the edge.
          const float cover = std::clamp(r - d + 0.5f, 0.0f, 1.0f);
          auto mix = [cover](unsigned char under, uint8_t over) {
            // Both bytes are widened to int before the subtraction, so a bead darker than the cell
            // gives a negative step and still mixes properly.
            return static_cast<unsigned char>(std::lround(under + (over - under) * cover));
          };
          px[0] = mix(px[0], bead.r), px[1] = mix(px[1], bead.g), px[2] = mix(px[2], bead.b);
        }
    }
  ++atlas.version;
  // The whole atlas, because it was sized to hold this sketch and nothing else.
  return {0, 0, 1, 1};
}

// Works on a local sketch and moves it into `out` only at the end, so a refused level leaves `out`
// as it was. Both limits are checked before the sketch is made, so it is not built at a size or
// with a palette beyond what the editor holds.
bool SketchOfLevel(const LevelDefinition& level, BeadSketch& out, std::string& why) {
  if (level.width > kSketchMaxSide || level.height > kSketchMaxSide) {
    why = "too large to edit: the editor holds up to " + std::to_string(kSketchMaxSide) + " beads either way";
    return false;
  }
  if (level.groups.empty() || level.groups.size() > static_cast<size_t>(kSketchMaxColours)) {
    why = "too many colours to edit: the editor holds up to " + std::to_string(kSketchMaxColours);
    return false;
  }
  BeadSketch s(level.width, level.height);
  std::vector<SketchColour> palette;
  // The palette is filled in group order, one colour for each group, so that a bead's group number
  // can serve as its colour number in Paint below. Leaving out or merging a group here would shift
  // the colours of all later groups. Channels go from 0..1 to bytes: 0.5 becomes 128.
  for (const auto& g : level.groups)
    palette.push_back({static_cast<uint8_t>(std::lround(Mathf::Clamp01(g.color.r) * 255)),
                       static_cast<uint8_t>(std::lround(Mathf::Clamp01(g.color.g) * 255)),
                       static_cast<uint8_t>(std::lround(Mathf::Clamp01(g.color.b) * 255))});
  s.UsePalette(palette);
  for (const auto& b : level.beads) s.Paint(b.column, b.row, b.group);
  s.ForgetSteps();
  out = std::move(s);
  return true;
}

namespace {
Text& Label(Transform& parent, const char* name, const UiLayout::TextPlace& place, const std::string& text) {
  return UiLabel(parent, name, place, text);
}

// The tap sound is added first, so it comes before whatever listener the caller adds to the
// returned button. Empty text makes no label at all, which the name field uses to add one of its
// own.
Button& Pill(Transform& parent, const std::string& name, const UiLayout::TextPlace& place, Color color, const std::string& text) {
  GameObject& g = UiElement(name.c_str(), parent, place.anchor, place.anchor, UiLayout::kCentre, place.pos, place.size);
  Image& img = g.AddComponent<Image>();
  img.sprite = "rounded";
  img.color = color;
  Button& b = g.AddComponent<Button>();
  b.onClick.AddListener([] { GameSound::Tap(); });
  if (!text.empty()) Label(g.transform(), "Text", {UiLayout::kCentre, {0, 0}, place.size, place.fontSize}, text);
  return b;
}

// A colour of hue h (0..1 round the wheel from red), saturation s and value v.
SketchColour FromHsv(float h, float s, float v) {
  // Each channel is the same curve, shifted by n. For h = 0.25, s = 0.8, v = 0.75: n = 5 gives k =
  // 0.5 and 0.45, n = 3 gives k = 4.5 and the full 0.75, n = 1 gives k = 2.5 and 0.15, so the
  // colour is (115, 191, 38), a yellowish green.
  auto channel = [&](float n) {
    const float k = std::fmod(n + h * 6, 6.0f);
    const float x = v - v * s * std::clamp(std::min(k, 4 - k), 0.0f, 1.0f);
    return static_cast<uint8_t>(std::lround(x * 255));
  };
  return {channel(5), channel(3), channel(1)};
}

// The part of the path after the imported folder's prefix, or an empty string for a path from
// elsewhere; editPicture takes the empty string as a refusal.
std::string LevelNameOf(const std::string& path) {
  const std::string prefix = std::string(kImportedFolder) + "/";
  return path.rfind(prefix, 0) == 0 ? path.substr(prefix.size()) : std::string();
}
}  // namespace

// Call it once for each menu, with the gallery already built: its editPicture is set here. The
// editor behaviour sits on the menu panel's object and not on its own panel, which is switched off
// whenever the editor is closed.
void BuildBeadEditor(MenuPanel& menu, Transform& menuPanel, Gallery& gallery) {
  namespace At = UiLayout::Editor;
  const Color button = Color::FromBytes(70, 96, 160), grey = Color::FromBytes(96, 110, 128);
  GameObject& panel = UiElement("BeadEditor", menuPanel, UiLayout::kOverlay.anchorMin, UiLayout::kOverlay.anchorMax,
                                UiLayout::kOverlay.pivot, UiLayout::kOverlay.pos, UiLayout::kOverlay.size);
  panel.AddComponent<Image>().color = Color::FromBytes(34, 40, 60);
  BeadEditor& editor = menuPanel.gameObject().AddComponent<BeadEditor>();
  editor.panel = &panel;
  menu.overlays.emplace_back(&panel);
  Transform& p = panel.transform();
  // The heading over the grid and the controls under it (Layout moves both beside it sideways).
  GameObject& heading = UiElement("EditorHeading", p, UiLayout::kTop, UiLayout::kTop, UiLayout::kTop, {0, 0}, At::kHeading);
  GameObject& controls = UiElement("EditorControls", p, UiLayout::kBottom, UiLayout::kBottom, UiLayout::kBottom, {0, 0}, At::kControls);
  editor.heading = &heading;
  editor.controls = &controls;
  editor.sidewaysWidth = At::kSidewaysWidth;
  editor.sidewaysMargin = At::kSidewaysMargin;
  Transform& h = heading.transform();
  Transform& below = controls.transform();
  // The listeners outlive this function, so they copy this Ref and test it on each tap; capturing
  // the local references instead would leave them dangling after the return.
  Ref<BeadEditor> self = &editor;
  Label(h, "NameLabel", At::kNameLabel, "NAME");
  Button& nameField = Pill(h, "PictureName", At::kTitle, Color::FromBytes(48, 58, 88), "");
  nameField.onClick.AddListener([self] {
    if (self) self->EditName();
  });
  editor.nameField = &nameField.gameObject();
  // Made here and not by Pill, because the editor needs the text object itself to show the
  // picture's name.
  editor.titleTxt = &Label(nameField.transform(), "Text", {UiLayout::kCentre, {0, 0}, At::kTitle.size, At::kTitle.fontSize}, "");
  editor.infoTxt = &Label(h, "Info", At::kInfo, "");
  Image& grid = UiElement("EditorGrid", p, At::kGrid.anchorMin, At::kGrid.anchorMax, At::kGrid.pivot, At::kGrid.pos, At::kGrid.size)
                    .AddComponent<Image>();
  // The same atlas name that editor.draw fills below; the two must stay equal or the grid shows
  // something else.
  grid.sprite = ImageAtlas::Sprite(kEditorAtlas);
  grid.raycastTarget = true;  // a press on it goes to no button behind
  editor.grid = &grid;
  editor.gridBox = At::kGrid.size;
  editor.gridRoom = At::kGridRoom;
  editor.swatchSize = At::kSwatch;
  // Used only while building, so it may capture locals by reference; the listener inside copies
  // `self` and `act`. The image it returns is kept for the four tools and dropped for the action
  // buttons.
  auto tool = [&](const char* name, float x, float y, const char* text, std::function<void(BeadEditor&)> act) {
    Button& b = Pill(below, name, {UiLayout::kBottom, {x, y}, At::kTool, At::kToolFont}, button, text);
    b.onClick.AddListener([self, act] {
      if (self) act(*self);
    });
    return b.GetComponent<Image>();
  };
  const struct {
    const char* name;
    const char* text;
    BeadEditor::Tool tool;
  } tools[] = {{"PaintTool", "PAINT", BeadEditor::Tool::Paint},
               {"FillTool", "FILL", BeadEditor::Tool::Fill},
               {"EraseTool", "ERASE", BeadEditor::Tool::Erase},
               {"PickTool", "PICK", BeadEditor::Tool::Pick}};
  // Four buttons centred on the panel: i - 1.5 gives -1.5, -0.5, 0.5 and 1.5 pitches. The tool is
  // copied into the lambda because the `tools` array is gone by the time of a tap.
  for (int i = 0; i < 4; ++i) {
    const BeadEditor::Tool t = tools[i].tool;
    editor.toolButtons.emplace_back(tool(tools[i].name, (static_cast<float>(i) - 1.5f) * At::kToolPitch, At::kToolsY,
                                         tools[i].text, [t](BeadEditor& e) { e.Choose(t); }));
  }
  tool("MirrorTool", -1.5f * At::kToolPitch, At::kActionsY, "MIRROR", [](BeadEditor& e) { e.Mirror(); });
  tool("ClearTool", -0.5f * At::kToolPitch, At::kActionsY, "CLEAR", [](BeadEditor& e) { e.Clear(); });
  tool("UndoTool", 0.5f * At::kToolPitch, At::kActionsY, "UNDO", [](BeadEditor& e) { e.Undo(); });
  tool("RedoTool", 1.5f * At::kToolPitch, At::kActionsY, "REDO", [](BeadEditor& e) { e.Redo(); });
  // One swatch for each palette place, in order, so swatch i stands for colour i. The offset of
  // 3.5 centres a row of eight; another kSketchMaxColours needs another offset here.
  for (int i = 0; i < kSketchMaxColours; ++i) {
    const std::string name = "Swatch" + std::to_string(i);
    // A pale ring under each swatch, so a dark colour still shows on the dark panel.
    Image& ring = UiElement("Ring", below, UiLayout::kBottom, UiLayout::kBottom, UiLayout::kCentre,
                            {(static_cast<float>(i) - 3.5f) * At::kSwatchPitch, At::kSwatchesY}, At::kSwatch * 0.9f)
                      .AddComponent<Image>();
    ring.sprite = "disc";
    ring.color = Color::FromBytes(150, 158, 180);
    ring.raycastTarget = false;
    GameObject& g = UiElement(name.c_str(), below, UiLayout::kBottom, UiLayout::kBottom, UiLayout::kCentre,
                              {(static_cast<float>(i) - 3.5f) * At::kSwatchPitch, At::kSwatchesY}, At::kSwatch);
    Image& disc = g.AddComponent<Image>();
    disc.sprite = "disc";
    g.AddComponent<Button>().onClick.AddListener([self, i] {
      GameSound::Tap();
      if (self) self->ChooseColour(i);
    });
    editor.swatches.emplace_back(&disc);
  }
  const auto& palettes = SketchPalettes();
  for (size_t i = 0; i < palettes.size(); ++i) {
    // Centres the row for whatever number of palettes there is: three stand at -1, 0 and 1
    // pitches, four at -1.5 to 1.5.
    const float x = (static_cast<float>(i) - static_cast<float>(palettes.size() - 1) / 2) * At::kPresetPitch;
    Pill(below, std::string("Palette") + palettes[i].name, {UiLayout::kBottom, {x, At::kPresetsY}, At::kPreset, At::kPresetFont},
         Color::FromBytes(80, 84, 110), palettes[i].name)
        .onClick.AddListener([self, i] {
          if (self) self->UsePalette(static_cast<int>(i));
        });
  }
  // A size button passes Grow the change in columns and rows, not the new size: -1, 0 takes a
  // column away and 0, 1 adds a row.
  auto step = [&](const char* name, float x, const char* text, int columns, int rows) {
    Pill(below, name, {UiLayout::kBottom, {x, At::kSizeY}, At::kStep, At::kStepFont}, button, text).onClick.AddListener([self, columns, rows] {
      if (self) self->Grow(columns, rows);
    });
  };
  Label(below, "WidthLabel", At::kWidthLabel, "WIDE");
  Label(below, "HeightLabel", At::kHeightLabel, "HIGH");
  step("NarrowerGrid", At::kWidthFewerX, "-", -1, 0);
  step("WiderGrid", At::kWidthMoreX, "+", 1, 0);
  step("ShorterGrid", At::kHeightFewerX, "-", 0, -1);
  step("TallerGrid", At::kHeightMoreX, "+", 0, 1);
  editor.sizeTxt = &Label(below, "GridSize", At::kSize, "");
  // The colour picker: 8 hues at four lightnesses, and a row of greys from white to black.
  GameObject& picker = UiElement("ColourPicker", below, At::kPicker.anchorMin, At::kPicker.anchorMax, At::kPicker.pivot,
                                 At::kPicker.pos, At::kPicker.size);
  picker.AddComponent<Image>().color = Color::FromBytes(30, 36, 54);
  picker.AddComponent<Button>().onClick.AddListener([self] {  // a tap beside the colours closes it
    if (self) self->ClosePicker();
  });
  editor.picker = &picker;
  for (int row = 0; row < 5; ++row)
    for (int i = 0; i < 8; ++i) {
      SketchColour c;
      // Rows 0 to 3 step the hue by an eighth of the wheel for each column and take saturation and
      // value from the row.
      if (row < 4) {
        const float value[] = {0.45f, 0.75f, 0.95f, 1.0f}, saturation[] = {0.85f, 0.8f, 0.7f, 0.35f};
        c = FromHsv(static_cast<float>(i) / 8, saturation[row], value[row]);
      } else {
        // Eight even steps down from white: i = 0 gives 255, i = 1 gives 219 and i = 7 gives 0.
        const uint8_t level = static_cast<uint8_t>(std::lround(255.0 * (7 - i) / 7));
        c = {level, level, level};
      }
      const std::string name = "PickColour" + std::to_string(row * 8 + i);
      GameObject& g = UiElement(name.c_str(), picker.transform(), {0.5f, 1}, {0.5f, 1}, UiLayout::kCentre,
                                {(static_cast<float>(i) - 3.5f) * At::kSwatchPitch, -50 - static_cast<float>(row) * At::kPickerRowPitch},
                                At::kSwatch);
      Image& disc = g.AddComponent<Image>();
      disc.sprite = "disc";
      disc.color = Color::FromBytes(c.r, c.g, c.b);
      g.AddComponent<Button>().onClick.AddListener([self, c] {
        GameSound::Tap();
        if (self) self->SetColour(c);
      });
    }
  picker.SetActive(false);
  Pill(below, "SavePicture", At::kSave, Legibility::kNextButton, "SAVE").onClick.AddListener([self] {
    if (self) self->Save();
  });
  Pill(below, "PlayPicture", At::kPlay, button, "PLAY").onClick.AddListener([self] {
    if (self) self->Play();
  });
  Pill(below, "CloseEditor", At::kBack, grey, "BACK").onClick.AddListener([self] {
    if (self) self->Close();
  });
  GameObject& confirm = UiElement("ConfirmReplace", below, At::kConfirm.anchorMin, At::kConfirm.anchorMax, At::kConfirm.pivot,
                                  At::kConfirm.pos, At::kConfirm.size);
  confirm.AddComponent<Image>().color = Color::FromBytes(30, 36, 54);
  editor.confirmRow = &confirm;
  editor.confirmTxt = &Label(confirm.transform(), "Question", At::kQuestion, "");
  // The answers reuse the places of SAVE, PLAY and BACK. The row starts hidden, as does the whole
  // panel.
  Pill(confirm.transform(), "ReplacePicture", At::kSave, Legibility::kRetryButton, "REPLACE").onClick.AddListener([self] {
    if (self) self->Replace();
  });
  Pill(confirm.transform(), "NewName", At::kPlay, button, "NEW NAME").onClick.AddListener([self] {
    if (self) self->SaveAsNew();
  });
  Pill(confirm.transform(), "CancelSave", At::kBack, grey, "CANCEL").onClick.AddListener([self] {
    if (self) self->CancelSave();
  });
  confirm.SetActive(false);
  panel.SetActive(false);

  // Cells of about 20 pixels at the largest grid: the atlas stays one small texture.
  editor.draw = [](const BeadSketch& sketch) {
    // The cell shrinks as the sketch grows, so the longer side stays near 640 pixels: 8 beads get
    // cells of 80, 20 beads cells of 32, and 32 beads cells of 20.
    return DrawSketch(Atlases::Get(kEditorAtlas), sketch, std::max(20, 640 / std::max(sketch.columns(), sketch.rows())));
  };
  editor.taken = [](const std::string& name) { return ImportedLevelExists(name); };
  editor.freeName = [](const std::string& wanted) { return FreeImportedName(wanted); };
  // The picture is turned into level text under the chosen name, so it is kept in the same form as
  // the levels editPicture reads back.
  editor.save = [](const SharedPicture& picture, const std::string& name, std::string& why) {
    return SaveLevelText(LevelTextOf(picture, name), name, why);
  };
  editor.play = [](const std::string& name) {
    // The choice is set before the scene is loaded, so that it is in place when Main starts.
    PlayedPicture::Current().chosen = std::string(kImportedFolder) + "/" + name;
    SceneManager::LoadScene("Main");
  };
  Ref<Gallery> g = &gallery;
  editor.saved = [g] {
    // A closed gallery is left alone: saving must not open it over whatever is showing.
    if (g && g->isOpen()) g->OpenYours();
  };

  // EDIT on each of the player's pictures (NEW PICTURE, in the gallery's content, opens the editor too).
  gallery.editPicture = [self, g](const std::string& path) {
    const std::string name = LevelNameOf(path);
    std::string text, why = "not a picture of your own";
    LevelDefinition def;
    BeadSketch sketch;
    // Each step needs the one before it, and the first failure ends the chain. An empty name or a
    // failed read leaves the line `why` started with; ParseLevel and SketchOfLevel put their own
    // reason there. The gallery then says it and the editor stays as it was.
    if (name.empty() || !Engine::current().storage().Read(std::string(kImportedLevelsFolder) + "/" + name + ".txt", text, kMaxLevelFileBytes) ||
        !ParseLevel(text, name, def, why) || !SketchOfLevel(def, sketch, why)) {
      if (g) g->Say(name + ": " + why);
      return;
    }
    if (self) self->OpenPicture(sketch, name);
  };
}

}  // namespace bq
