#include "ui/bead_editor.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "game/game_sound.h"
#include "game/record_file.h"
#include "import/picture_import.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/storage.h"
#include "platform/text_entry.h"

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
  // A draft's name went through the rules when it was typed; one that reads otherwise is not used.
  std::string why;
  if (!TypedLevelName(name, name_, why)) name_ = kDefaultName;
  savedAs_.clear();
  colour_ = 0;
  zoom_ = 1, view_ = {0, 0};
  if (panel) panel->SetActive(true);
  if (confirmRow) confirmRow->SetActive(false);
  ClosePicker();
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
  if (std::exchange(naming_, false))
    if (TextEntry* line = Engine::current().textEntry()) line->Stop();
  sketch_ = sketch;
  name_ = name;
  savedAs_ = name;  // its own name: saved back without asking
  zoom_ = 1, view_ = {0, 0};
  tool_ = Tool::Paint;
  colour_ = 0;
  if (panel) panel->SetActive(true);
  if (confirmRow) confirmRow->SetActive(false);
  ClosePicker();
  Choose(Tool::Paint);
  Show();
  Say("editing " + name);
}

void BeadEditor::Close() {
  stroking_ = false;
  if (naming_) {
    naming_ = false;
    if (TextEntry* line = Engine::current().textEntry()) line->Stop();
  }
  ClosePicker();
  if (confirmRow) confirmRow->SetActive(false);
  if (panel) panel->SetActive(false);
}

void BeadEditor::Say(const std::string& line) {
  info_ = line;
  if (infoTxt) infoTxt->text = line;
}

void BeadEditor::Show() {
  Layout();
  if (grid) {
    if (draw) drawn_ = draw(sketch_);
    ClampView();
    grid->uvRect = {drawn_.x + view_.x * drawn_.width, drawn_.y + view_.y * drawn_.height, drawn_.width / zoom_,
                    drawn_.height / zoom_};
    // The grid's cells stay square: its longer side fills the room between the top lines and the
    // controls, at most gridBox. Sideways it fills a square of the panel's height (or of the
    // width left of the column), and the square and the column stand together in the middle;
    // the square, not the grid, is placed, so a change of the grid's size moves no button.
    Vector2 box = gridBox;
    auto* rt = grid->gameObject().GetComponent<RectTransform>();
    if (auto* prt = panel ? panel->GetComponent<RectTransform>() : nullptr) {
      prt->ApplyLayout();
      const Rect room = prt->rect();
      const float column = controls ? controls->GetComponent<RectTransform>()->sizeDelta.x : 0;
      if (sideways_) {
        const float side = std::min(room.width - column - 3 * sidewaysMargin, room.height - 2 * sidewaysMargin);
        const float left = std::max(sidewaysMargin, (room.width - side - sidewaysMargin - column) / 2);
        box = {side, side};
        if (rt) rt->anchoredPosition = {left + side / 2, 0};
        for (GameObject* g : {heading.get(), controls.get()})
          if (g) g->GetComponent<RectTransform>()->anchoredPosition.x = left + side + sidewaysMargin;
      } else {
        box.y = std::clamp(room.height - gridRoom, 200.0f, gridBox.y);
      }
    }
    const float cell = std::min(box.x / static_cast<float>(sketch_.columns()), box.y / static_cast<float>(sketch_.rows()));
    if (rt) rt->sizeDelta = {cell * static_cast<float>(sketch_.columns()), cell * static_cast<float>(sketch_.rows())};
  }
  if (sizeTxt) sizeTxt->text = std::to_string(sketch_.columns()) + " x " + std::to_string(sketch_.rows());
  if (titleTxt && !naming_) titleTxt->text = name_;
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
  if (index == colour_ && picker && !picker->activeSelf()) {
    picker->SetActive(true);
    Say("a colour for this swatch and its beads");
    return;
  }
  colour_ = index;
  if (tool_ == Tool::Erase || tool_ == Tool::Pick) Choose(Tool::Paint);
  Show();
}

void BeadEditor::SetColour(SketchColour colour) {
  ClosePicker();
  if (sketch_.SetColour(colour_, colour)) Changed();
}

void BeadEditor::ClosePicker() {
  if (picker) picker->SetActive(false);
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
  TakeName(true);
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

void BeadEditor::EditName() {
  if (naming_) return;
  TextEntry* line = Engine::current().textEntry();
  if (!line) {
    Say("there is no keyboard here to type a name with");
    return;
  }
  naming_ = true;
  ClosePicker();
  // A question about the old name is no longer the one to answer: SAVE asks again if it must.
  if (confirmRow && confirmRow->activeSelf()) CancelSave();
  Rect where{};
  if (nameField) where = nameField->GetComponent<RectTransform>()->GetScreenRect().bounds;
  line->Start(name_, kLevelNameMaxLetters, where);
  if (titleTxt) titleTxt->text = line->text() + "|";
  Say("type a name, then Enter or tap elsewhere");
}

void BeadEditor::TakeName(bool end) {
  if (!naming_) return;
  TextEntry* line = Engine::current().textEntry();
  if (!line) {
    naming_ = false;
    return;
  }
  if (end) line->Finish(true);
  const TextEntry::State state = line->Take();
  if (state == TextEntry::State::Typing) {
    if (titleTxt) titleTxt->text = line->text() + "|";
    return;
  }
  naming_ = false;
  std::string name, why;
  if (state != TextEntry::State::Done) {
    Say("the name stays " + name_);
  } else if (!TypedLevelName(line->text(), name, why)) {
    Say("name not changed: " + why);
  } else if (name != name_) {
    name_ = name;
    Changed();  // the draft keeps the name with the picture
    Say("named " + name_);
  } else {
    Say("the name stays " + name_);
  }
  Show();
}

void BeadEditor::Layout() {
  auto* prt = panel ? panel->GetComponent<RectTransform>() : nullptr;
  if (!prt) return;
  laidWidth_ = Screen::width(), laidHeight_ = Screen::height();
  prt->ApplyLayout();
  const Rect room = prt->rect();
  sideways_ = room.width > room.height && room.width >= sidewaysWidth;
  auto place = [](GameObject* g, Vector2 anchor, Vector2 pivot, Vector2 pos) {
    if (auto* rt = g ? g->GetComponent<RectTransform>() : nullptr)
      rt->anchorMin = rt->anchorMax = anchor, rt->pivot = pivot, rt->anchoredPosition = pos;
  };
  auto height = [](GameObject* g) { return g ? g->GetComponent<RectTransform>()->sizeDelta.y : 0.0f; };
  if (sideways_) {
    // The heading over the controls, the two in the middle of the column right of the grid
    // (Show puts the column beside the grid's square).
    const float below = -(height(heading.get()) + height(controls.get())) / 2;
    place(controls.get(), {0, 0.5f}, {0, 0}, {0, below});
    place(heading.get(), {0, 0.5f}, {0, 0}, {0, below + height(controls.get())});
    place(grid ? &grid->gameObject() : nullptr, {0, 0.5f}, {0.5f, 0.5f}, {0, 0});
  } else {
    place(controls.get(), {0.5f, 0}, {0.5f, 0}, {0, 0});
    place(heading.get(), {0.5f, 1}, {0.5f, 1}, {0, 0});
    place(grid ? &grid->gameObject() : nullptr, {0.5f, 1}, {0.5f, 1}, {0, -height(heading.get())});
  }
}

Rect BeadEditor::GridOnScreen() const {
  return grid ? grid->gameObject().GetComponent<RectTransform>()->GetScreenRect().bounds : Rect{};
}

Vector2 BeadEditor::SketchPoint(Vector2 screen) const {
  const Rect r = GridOnScreen();
  if (r.width <= 0 || r.height <= 0) return {-1, -1};
  // Screen y grows upwards; the grid's first row is its top.
  return {view_.x + (screen.x - r.x) / r.width / zoom_, view_.y + (r.y + r.height - screen.y) / r.height / zoom_};
}

void BeadEditor::ClampView() {
  zoom_ = std::clamp(zoom_, 1.0f, kMaxZoom);
  const float most = 1 - 1 / zoom_;
  view_ = {std::clamp(view_.x, 0.0f, most), std::clamp(view_.y, 0.0f, most)};
}

void BeadEditor::ZoomAt(Vector2 screen, float factor) {
  if (!(factor > 0)) return;
  const Vector2 before = SketchPoint(screen);
  const Rect r = GridOnScreen();
  zoom_ = std::clamp(zoom_ * factor, 1.0f, kMaxZoom);
  if (r.width > 0 && r.height > 0)
    view_ = {before.x - (screen.x - r.x) / r.width / zoom_, before.y - (r.y + r.height - screen.y) / r.height / zoom_};
  Show();
}

void BeadEditor::Pan(Vector2 delta) {
  const Rect r = GridOnScreen();
  if (r.width <= 0 || r.height <= 0) return;
  // A finger moving right and up carries the picture with it.
  view_ = {view_.x - delta.x / r.width / zoom_, view_.y + delta.y / r.height / zoom_};
  Show();
}

void BeadEditor::Touch(Vector2 screen, bool first) {
  const Vector2 at = SketchPoint(screen);
  if (at.x < 0 || at.y < 0 || at.x >= 1 || at.y >= 1) return;
  const int column = static_cast<int>(std::floor(at.x * static_cast<float>(sketch_.columns())));
  const int row = static_cast<int>(std::floor(at.y * static_cast<float>(sketch_.rows())));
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
  if (changed) {
    strokeChanged_ = true;
    Changed();
  }
}

void BeadEditor::Update() {
  if (!isOpen()) return;
  // A turned screen (or a resized window) lays the editor out afresh, the picture as it was; a
  // name being typed is kept as it stands, since its field moves.
  if (Screen::width() != laidWidth_ || Screen::height() != laidHeight_) {
    TakeName(true);
    Show();
  }
  const Vector3 p3 = Input::mousePosition();
  const Vector2 p{p3.x, p3.y};
  if (naming_) {
    // A press anywhere but the field ends the name there, as leaving a field does; the grid
    // takes nothing meanwhile.
    const bool left = Input::GetMouseButtonDown(0) && nameField &&
                      !nameField->GetComponent<RectTransform>()->GetScreenRect().bounds.Contains(p);
    TakeName(left);
    return;
  }
  if (confirmRow && confirmRow->activeSelf()) return;
  const bool over = GridOnScreen().Contains(p);
  // The wheel or a pinch over the grid brings it closer around the pointer.
  if (const float z = Input::zoomDelta(); z != 1 && over) ZoomAt(p, z);
  if (Input::gesture()) {
    // Two fingers zoom and pan: what the first finger painted before the second came is taken back.
    if (stroking_) {
      stroking_ = false;
      sketch_.EndStroke();
      if (std::exchange(strokeChanged_, false) && sketch_.Undo()) Changed();
    }
    if (gesturing_ && Input::GetMouseButton(0)) Pan(p - lastPointer_);
    gesturing_ = Input::GetMouseButton(0);
    lastPointer_ = p;
    return;
  }
  gesturing_ = false;
  if (Input::GetMouseButtonDown(0) && grid) {
    // Only a press the grid itself takes: nothing drawn over it (a question, a button) paints.
    const std::vector<GameObject*> hits = UIRaycast(p);
    if (!hits.empty() && hits.front() == &grid->gameObject()) {
      stroking_ = true;
      strokeChanged_ = false;
      sketch_.BeginStroke();
      Touch(p, true);
    }
  } else if (stroking_ && Input::GetMouseButton(0)) {
    Touch(p, false);
  }
  // A release (or a press and release in one frame, a quick touch in a browser) ends the stroke.
  if (stroking_ && (!Input::GetMouseButton(0) || Input::GetMouseButtonUp(0))) {
    stroking_ = false;
    sketch_.EndStroke();
    lastColumn_ = lastRow_ = -1;
  }
}

}  // namespace bq
