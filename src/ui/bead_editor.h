#pragma once
// MAKE, over the gallery: a picture made bead by bead, touch first. The grid
// (an image the content draws from the sketch) takes taps and drags with the
// tool chosen: PAINT, FILL, ERASE or PICK (the colour under a finger becomes
// the chosen one); MIRROR, CLEAR, UNDO and REDO act at once. Under them the
// palette's swatches, the preset palettes, and - and + for the width and
// height (cropping or extending at the right and bottom). A tap on the chosen
// swatch opens the colour picker over the tools: 40 colours, one tap changes
// that swatch and every bead of it. The NAME field over the grid shows the
// picture's name; a tap on it types a new one on the device's keyboard (Enter,
// or a tap anywhere else, keeps it; Escape leaves the old one), which the
// import's rules make a level name. SAVE keeps it as a
// level of the player's own (a name already taken asks first: REPLACE, or
// NEW NAME for the next free one), PLAY saves and plays it, BACK closes. The
// wheel or a pinch over the grid brings it up to four times closer around the
// pointer, and two fingers pan it: the grid keeps its place on the screen and
// shows a part of the picture. On a screen held sideways and wide enough, the
// grid stands at the left at full height, everything else in a column at the
// right; a turn of the screen lays it out again at once.
//
// Every change is kept at once as the draft (draft-picture.json in the data
// folder) and the editor opens on it again after a reload or a kill, until
// the picture is saved.
#include <functional>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/ui.h"
#include "ui/bead_sketch.h"

namespace bq {

class BeadEditor : public Behaviour {
 public:
  enum class Tool { Paint, Fill, Erase, Pick };
  static constexpr const char* kDraftFile = "draft-picture.json";
  static constexpr const char* kDefaultName = "my-picture";

  // The content's part: draws the sketch into the grid image's atlas (its part of it), says
  // whether one of the player's pictures has this name, keeps the picture as that level
  // (false and why not), and plays it.
  std::function<Rect(const BeadSketch&)> draw;
  std::function<bool(const std::string& name)> taken;
  std::function<bool(const SharedPicture& picture, const std::string& name, std::string& why)> save;
  std::function<std::string(const std::string& wanted)> freeName;
  std::function<void(const std::string& name)> play;
  // Called after a save, so the gallery shows the new picture.
  std::function<void()> saved;

  // Scene content. `heading` holds the name field and the info line, `controls` everything under
  // the grid (the picker and the question too): they stand over and under the grid upright, in
  // a column at the right sideways.
  Ref<GameObject> panel, confirmRow, picker, nameField, heading, controls;
  Ref<Image> grid;
  Ref<Text> infoTxt, sizeTxt, confirmTxt, titleTxt;
  std::vector<Ref<Image>> swatches, toolButtons;  // tool buttons in Tool order
  Vector2 gridBox{940, 940};  // the grid's largest size, in canvas units
  float gridRoom = 990;       // the panel's height taken by the lines above the grid and the controls under it
  Vector2 swatchSize{100, 100};
  // Sideways: a panel at least this wide (canvas units) and wider than tall; the margin around
  // the grid and the column.
  float sidewaysWidth = 2300, sidewaysMargin = 40;

  // Opens on the draft when there is one, else on a blank 16 x 16 grid.
  void Open();
  // Opens on a blank grid (the draft, if any, given up).
  void OpenBlank();
  // Opens on a picture of the player's own to change it, saved back under its name.
  void OpenPicture(const BeadSketch& sketch, const std::string& name);
  void Close();
  bool isOpen() const { return panel && panel->activeSelf(); }
  // Whether an unsaved draft waits in the data folder.
  static bool HasDraft();

  void Choose(Tool tool);
  // A tap on a swatch chooses its colour; on the chosen one again, it opens the colour picker.
  void ChooseColour(int index);
  // The picker's choice for the chosen swatch: its beads change with it.
  void SetColour(SketchColour colour);
  void ClosePicker();
  void UsePalette(int index);
  void Mirror();
  void Clear();
  void Undo();
  void Redo();
  void Grow(int columns, int rows);  // by this many cells either way
  void Save();
  void Play();
  // The answer to a name taken: replace it, or save under the next free name.
  void Replace();
  void SaveAsNew();
  void CancelSave();
  // A tap on the NAME field: the device's keyboard types the picture's name (where it has one).
  void EditName();
  bool naming() const { return naming_; }
  bool sideways() const { return sideways_; }
  // Lays it out again at once (as a turn of the screen does at the next frame).
  void Relayout() { Show(); }

  // Brings the grid `factor` times closer (at most kMaxZoom, at least the whole grid), keeping the
  // point under this screen position where it is; Pan moves the part shown by screen pixels.
  void ZoomAt(Vector2 screen, float factor);
  void Pan(Vector2 screenDelta);
  static constexpr float kMaxZoom = 4;
  float zoom() const { return zoom_; }

  void Update() override;

  const BeadSketch& sketch() const { return sketch_; }
  const std::string& name() const { return name_; }
  const std::string& info() const { return info_; }
  Tool tool() const { return tool_; }
  int colour() const { return colour_; }

 private:
  void Changed();  // redraw and keep the draft
  void Show();     // redraw only
  void Say(const std::string& line);
  // The line typed for the name, once it has ended (or ended now, when `end`): the new name
  // where the rules take it, else a line why and the old name kept.
  void TakeName(bool end);
  void Layout();  // upright or sideways, as the panel's shape says
  bool SaveAs(const std::string& name);
  void Touch(Vector2 screen, bool first);
  // The grid's place on the screen and the part of the sketch a screen point shows (0..1 of its
  // width and height from the top left).
  Rect GridOnScreen() const;
  Vector2 SketchPoint(Vector2 screen) const;
  void ClampView();
  BeadSketch sketch_;
  std::string name_ = kDefaultName, savedAs_, info_;
  Tool tool_ = Tool::Paint;
  int colour_ = 0;
  bool stroking_ = false, playAfterSave_ = false, naming_ = false, sideways_ = false;
  int laidWidth_ = 0, laidHeight_ = 0;  // the screen Layout last saw
  int lastColumn_ = -1, lastRow_ = -1;
  bool strokeChanged_ = false, gesturing_ = false;
  // The part of the grid shown: its top left (fractions of the grid) and the zoom.
  float zoom_ = 1;
  Vector2 view_{0, 0}, lastPointer_{0, 0};
  Rect drawn_{0, 0, 1, 1};
};

}  // namespace bq
