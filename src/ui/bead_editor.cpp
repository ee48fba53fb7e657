#include "ui/bead_editor.h"

#include <algorithm>
#include <cmath>

#include "game/game_sound.h"
#include "game/record_file.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/storage.h"

namespace bq {

namespace {
RecordFile DraftFile() { return {BeadEditor::kDraftFile, "picture draft", "picture draft not kept", 64 * 1024}; }
const Color kToolColour = Color::FromBytes(70, 96, 160);
const Color kChosenColour = Color::FromBytes(240, 150, 60);
}  // namespace

bool BeadEditor::HasDraft() { return Engine::current().storage().Exists(kDraftFile); }

void BeadEditor::Open() {
  std::string text, name;
  BeadSketch draft;
  const bool read = HasDraft() && ReadRecord(DraftFile(), text, [&](const std::string& t, std::string& why) {
                                    return BeadSketch::FromDraftJson(t, draft, name, why);
                                  }, "starting a blank picture") == RecordRead::Read;
  if (!read) return OpenBlank();
  sketch_ = std::move(draft);
  name_ = name.empty() ? kDefaultName : name;
  savedAs_.clear();
  colour_ = 0;
  if (panel) panel->SetActive(true);
  if (confirmRow) confirmRow->SetActive(false);
  Choose(Tool::Paint);
  Show();
  Say("your unsaved picture, as you left it");
}

void BeadEditor::OpenBlank() {
  if (HasDraft()) RemoveRecord(DraftFile());
  OpenPicture(BeadSketch(16, 16), freeName ? freeName(kDefaultName) : kDefaultName);
  savedAs_.clear();
  Say("tap or drag on the grid to place beads");
}

void BeadEditor::OpenPicture(const BeadSketch& sketch, const std::string& name) {
  sketch_ = sketch;
  name_ = name;
  savedAs_ = name;  // its own name: saved back without asking
  tool_ = Tool::Paint;
  colour_ = 0;
  if (panel) panel->SetActive(true);
  if (confirmRow) confirmRow->SetActive(false);
  Choose(Tool::Paint);
  ChooseColour(0);
  Show();
  Say("editing " + name);
}

void BeadEditor::Close() {
  stroking_ = false;
  if (confirmRow) confirmRow->SetActive(false);
  if (panel) panel->SetActive(false);
}

void BeadEditor::Say(const std::string& line) {
  info_ = line;
  if (infoTxt) infoTxt->text = line;
}

void BeadEditor::Show() {
  if (grid) {
    if (draw) grid->uvRect = draw(sketch_);
    // The grid's cells stay square: its longer side fills the room between the top lines and the
    // controls, at most gridBox.
    Vector2 box = gridBox;
    if (auto* prt = panel ? panel->GetComponent<RectTransform>() : nullptr) {
      prt->ApplyLayout();
      box.y = std::clamp(prt->rect().height - gridRoom, 200.0f, gridBox.y);
    }
    const float cell = std::min(box.x / static_cast<float>(sketch_.columns()), box.y / static_cast<float>(sketch_.rows()));
    if (auto* rt = grid->gameObject().GetComponent<RectTransform>())
      rt->sizeDelta = {cell * static_cast<float>(sketch_.columns()), cell * static_cast<float>(sketch_.rows())};
  }
  if (sizeTxt) sizeTxt->text = std::to_string(sketch_.columns()) + " x " + std::to_string(sketch_.rows());
  if (titleTxt) titleTxt->text = name_;
  for (size_t i = 0; i < swatches.size(); ++i) {
    if (!swatches[i]) continue;
    const bool has = i < sketch_.palette().size();
    swatches[i]->gameObject().SetActive(has);
    if (!has) continue;
    const SketchColour& c = sketch_.palette()[i];
    swatches[i]->color = Color::FromBytes(c.r, c.g, c.b);
    // The chosen colour's swatch stands larger.
    if (auto* rt = swatches[i]->gameObject().GetComponent<RectTransform>())
      rt->sizeDelta = swatchSize * (static_cast<int>(i) == colour_ ? 1.2f : 0.8f);
  }
}

void BeadEditor::Changed() {
  Show();
  WriteRecord(DraftFile(), sketch_.DraftJson(name_));
}

void BeadEditor::Choose(Tool tool) {
  tool_ = tool;
  for (size_t i = 0; i < toolButtons.size(); ++i)
    if (toolButtons[i]) toolButtons[i]->color = static_cast<int>(i) == static_cast<int>(tool) ? kChosenColour : kToolColour;
}

void BeadEditor::ChooseColour(int index) {
  if (index < 0 || index >= static_cast<int>(sketch_.palette().size())) return;
  colour_ = index;
  if (tool_ == Tool::Erase || tool_ == Tool::Pick) Choose(Tool::Paint);
  Show();
}

void BeadEditor::UsePalette(int index) {
  const auto& palettes = SketchPalettes();
  if (index < 0 || index >= static_cast<int>(palettes.size())) return;
  if (sketch_.UsePalette(palettes[static_cast<size_t>(index)].colours)) {
    colour_ = std::min(colour_, static_cast<int>(sketch_.palette().size()) - 1);
    Changed();
  }
}

void BeadEditor::Mirror() {
  if (sketch_.MirrorLeftRight()) Changed();
}
void BeadEditor::Clear() {
  if (sketch_.Clear()) Changed();
}
void BeadEditor::Undo() {
  if (sketch_.Undo()) Changed();
}
void BeadEditor::Redo() {
  if (sketch_.Redo()) Changed();
}

void BeadEditor::Grow(int columns, int rows) {
  if (sketch_.Resize(sketch_.columns() + columns, sketch_.rows() + rows)) Changed();
  else Say("a picture is " + std::to_string(kSketchMinSide) + " to " + std::to_string(kSketchMaxSide) + " beads either way");
}

bool BeadEditor::SaveAs(const std::string& name) {
  std::string why;
  const SharedPicture picture = sketch_.Picture(name, why);
  if (why.empty() && !(save && save(picture, name, why))) {
    if (why.empty()) why = "this game cannot keep pictures here";
  }
  if (!why.empty()) {
    Say("not saved: " + why);
    playAfterSave_ = false;
    return false;
  }
  name_ = savedAs_ = name;
  RemoveRecord(DraftFile());  // kept: nothing is left to lose
  Show();
  Say("saved as " + name + ": it waits under YOURS");
  if (saved) saved();
  if (std::exchange(playAfterSave_, false) && play) play(name);
  return true;
}

void BeadEditor::Save() {
  if (name_ != savedAs_ && taken && taken(name_)) {
    if (confirmTxt) confirmTxt->text = "REPLACE " + name_ + "?";
    if (confirmRow) confirmRow->SetActive(true);
    Say("you have a picture named " + name_ + " already");
    return;
  }
  SaveAs(name_);
}

void BeadEditor::Play() {
  playAfterSave_ = true;
  Save();
}

void BeadEditor::Replace() {
  if (confirmRow) confirmRow->SetActive(false);
  SaveAs(name_);
}

void BeadEditor::SaveAsNew() {
  if (confirmRow) confirmRow->SetActive(false);
  SaveAs(freeName ? freeName(name_) : name_);
}

void BeadEditor::CancelSave() {
  playAfterSave_ = false;
  if (confirmRow) confirmRow->SetActive(false);
  Say("not saved");
}

void BeadEditor::Touch(Vector2 screen, bool first) {
  if (!grid) return;
  const Rect r = grid->gameObject().GetComponent<RectTransform>()->GetScreenRect().bounds;
  if (r.width <= 0 || r.height <= 0) return;
  // Screen y grows upwards; the grid's first row is its top.
  const int column = static_cast<int>(std::floor((screen.x - r.x) / r.width * static_cast<float>(sketch_.columns())));
  const int row = static_cast<int>(std::floor((r.y + r.height - screen.y) / r.height * static_cast<float>(sketch_.rows())));
  if (!sketch_.Inside(column, row) || (!first && column == lastColumn_ && row == lastRow_)) return;
  lastColumn_ = column, lastRow_ = row;
  bool changed = false;
  switch (tool_) {
    case Tool::Paint: changed = sketch_.Paint(column, row, colour_); break;
    case Tool::Erase: changed = sketch_.Erase(column, row); break;
    case Tool::Fill:
      if (first) changed = sketch_.Fill(column, row, colour_);
      break;
    case Tool::Pick:
      if (const int c = sketch_.Pick(column, row); c >= 0) {
        ChooseColour(c);
        Say("colour picked");
      }
      break;
  }
  if (changed) Changed();
}

void BeadEditor::Update() {
  if (!isOpen() || (confirmRow && confirmRow->activeSelf())) return;
  const Vector3 p = Input::mousePosition();
  if (Input::GetMouseButtonDown(0) && !Input::gesture() && grid) {
    // Only a press the grid itself takes: nothing drawn over it (a question, a button) paints.
    const std::vector<GameObject*> hits = UIRaycast({p.x, p.y});
    if (!hits.empty() && hits.front() == &grid->gameObject()) {
      stroking_ = true;
      sketch_.BeginStroke();
      Touch({p.x, p.y}, true);
    }
  } else if (stroking_ && Input::GetMouseButton(0) && !Input::gesture()) {
    Touch({p.x, p.y}, false);
  }
  // A release (or a press and release in one frame, a quick touch in a browser) ends the stroke.
  if (stroking_ && (!Input::GetMouseButton(0) || Input::GetMouseButtonUp(0) || Input::gesture())) {
    stroking_ = false;
    sketch_.EndStroke();
    lastColumn_ = lastRow_ = -1;
  }
}

}  // namespace bq
