/*
 * Keeps a picture as a row-major grid of bytes, 0 for an empty cell and otherwise 1 plus a palette
 * index, so recolouring a palette slot never touches the cells. Each edit refuses input that would
 * change nothing, takes a snapshot of the grid and palette, makes its change and hands the
 * snapshot to Commit, which decides whether it becomes an undo step. Undo and Redo trade whole
 * states between two stacks. The sketch leaves either cropped and regrouped as a SharedPicture, or
 * complete as draft JSON, which is checked in full before it replaces another sketch.
 */
#include "ui/bead_sketch.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "game/record_file.h"
#include "import/picture_import.h"
#include "platform/json.h"

namespace bq {

// Built on the first call and kept from then on. The first entry is also the palette of a blank
// sketch, so the list must not be empty, and a preset of more than kSketchMaxColours colours would
// be refused by UsePalette.
const std::vector<SketchPalette>& SketchPalettes() {
  static const std::vector<SketchPalette> palettes = {
      {"BRIGHT",
       {{230, 60, 60}, {245, 150, 40}, {250, 215, 60}, {90, 180, 80}, {60, 140, 220}, {140, 90, 200}, {250, 250, 245},
        {40, 40, 50}}},
      {"SOFT",
       {{240, 170, 170}, {250, 205, 160}, {250, 235, 170}, {180, 220, 170}, {165, 205, 235}, {200, 180, 230},
        {245, 240, 230}, {120, 115, 130}}},
      {"EARTH",
       {{120, 70, 40}, {175, 115, 60}, {215, 180, 120}, {110, 130, 60}, {60, 95, 70}, {150, 60, 45}, {235, 225, 200},
        {55, 45, 40}}},
      {"SEA",
       {{20, 50, 100}, {40, 100, 170}, {90, 170, 210}, {170, 225, 235}, {40, 150, 140}, {240, 200, 120}, {250, 250, 250},
        {230, 110, 90}}},
  };
  return palettes;
}

// The cell count uses the clamped members, not the arguments, and relies on columns_ and rows_
// being declared before cells_. BeadSketch(4, 100) becomes 8 x 32 with 256 cells.
BeadSketch::BeadSketch(int columns, int rows)
    : columns_(std::clamp(columns, kSketchMinSide, kSketchMaxSide)),
      rows_(std::clamp(rows, kSketchMinSide, kSketchMaxSide)),
      cells_(static_cast<size_t>(columns_) * static_cast<size_t>(rows_), 0),
      palette_(SketchPalettes().front().colours) {}

// Outside the grid reads as 0, the same as an empty cell, so a caller that must tell the two apart
// has to ask Inside first.
uint8_t BeadSketch::At(int column, int row) const {
  return Inside(column, row) ? cells_[static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column)] : 0;
}

int BeadSketch::Beads() const {
  return static_cast<int>(std::count_if(cells_.begin(), cells_.end(), [](uint8_t c) { return c != 0; }));
}

void BeadSketch::BeginStroke() {
  stroke_ = true;
  strokeChanged_ = false;
}

void BeadSketch::EndStroke() { stroke_ = strokeChanged_ = false; }

// Any new change drops the redo states, since they follow from a picture that is no longer
// current. In a drag over five cells the first change stores its snapshot and sets strokeChanged_,
// and the other four return early; outside a stroke the flag stays false and each change is
// stored.
void BeadSketch::Commit(State before) {
  redo_.clear();
  if (stroke_ && strokeChanged_) return;  // the stroke's step holds the state before its first change
  strokeChanged_ = stroke_;
  undo_.push_back(std::move(before));
  if (undo_.size() > static_cast<size_t>(kSketchUndoSteps)) undo_.erase(undo_.begin());
}

void BeadSketch::Restore(State s) {
  columns_ = s.columns;
  rows_ = s.rows;
  cells_ = std::move(s.cells);
  palette_ = std::move(s.palette);
}

bool BeadSketch::Undo() {
  if (undo_.empty()) return false;
  // The current state must be saved before Restore overwrites it. Undo and Redo only move one
  // state across, so the two stacks together never outgrow the limit Commit sets.
  redo_.push_back(Snapshot());
  Restore(std::move(undo_.back()));
  undo_.pop_back();
  strokeChanged_ = false;  // a stroke still going on opens a new step with its next change
  return true;
}

bool BeadSketch::Redo() {
  if (redo_.empty()) return false;
  undo_.push_back(Snapshot());
  Restore(std::move(redo_.back()));
  redo_.pop_back();
  strokeChanged_ = false;
  return true;
}

bool BeadSketch::Paint(int column, int row, int colour) {
  if (!Inside(column, row) || colour < 0 || colour >= static_cast<int>(palette_.size())) return false;
  const uint8_t want = static_cast<uint8_t>(colour + 1);
  // A drag reports the same cell many times; refusing the repeat keeps it from adding a step or
  // clearing redo.
  if (At(column, row) == want) return false;
  State before = Snapshot();
  Cell(column, row) = want;
  Commit(std::move(before));
  return true;
}

bool BeadSketch::Erase(int column, int row) {
  if (!Inside(column, row) || At(column, row) == 0) return false;
  State before = Snapshot();
  Cell(column, row) = 0;
  Commit(std::move(before));
  return true;
}

bool BeadSketch::Fill(int column, int row, int colour) {
  if (!Inside(column, row) || colour < 0 || colour >= static_cast<int>(palette_.size())) return false;
  const uint8_t from = At(column, row), want = static_cast<uint8_t>(colour + 1);
  // Needed for the loop to end: if both values were equal, painted cells would still match `from`
  // and be queued for ever.
  if (from == want) return false;
  State before = Snapshot();
  std::vector<std::pair<int, int>> todo{{column, row}};
  Cell(column, row) = want;
  while (!todo.empty()) {
    // A copy, not a reference, because pop_back destroys the element.
    const auto [x, y] = todo.back();
    todo.pop_back();
    const std::pair<int, int> next[] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
    for (const auto& [nx, ny] : next)
      if (Inside(nx, ny) && At(nx, ny) == from) {
        // Painted when queued rather than when taken out, so no cell is queued twice.
        Cell(nx, ny) = want;
        todo.emplace_back(nx, ny);
      }
  }
  Commit(std::move(before));
  return true;
}

int BeadSketch::Pick(int column, int row) const {
  const uint8_t c = At(column, row);
  return c == 0 ? -1 : c - 1;
}

bool BeadSketch::MirrorLeftRight() {
  State before = Snapshot();
  for (int y = 0; y < rows_; ++y)
    std::reverse(cells_.begin() + static_cast<std::ptrdiff_t>(y) * columns_,
                 cells_.begin() + static_cast<std::ptrdiff_t>(y + 1) * columns_);
  // A picture that is already symmetrical comes out unchanged and leaves no step.
  if (cells_ == before.cells) return false;
  Commit(std::move(before));
  return true;
}

bool BeadSketch::Clear() {
  if (Beads() == 0) return false;
  State before = Snapshot();
  std::fill(cells_.begin(), cells_.end(), 0);
  Commit(std::move(before));
  return true;
}

bool BeadSketch::Resize(int columns, int rows) {
  columns = std::clamp(columns, kSketchMinSide, kSketchMaxSide);
  rows = std::clamp(rows, kSketchMinSide, kSketchMaxSide);
  if (columns == columns_ && rows == rows_) return false;
  State before = Snapshot();
  std::vector<uint8_t> cells(static_cast<size_t>(columns) * static_cast<size_t>(rows), 0);
  // At still reads with the old width here, so the members are replaced only after the copy. Going
  // from 16 x 16 to 20 x 12 keeps 12 rows of 16 cells, adds four empty columns and drops the last
  // four rows.
  for (int y = 0; y < std::min(rows, rows_); ++y)
    for (int x = 0; x < std::min(columns, columns_); ++x)
      cells[static_cast<size_t>(y) * static_cast<size_t>(columns) + static_cast<size_t>(x)] = At(x, y);
  columns_ = columns;
  rows_ = rows;
  cells_ = std::move(cells);
  Commit(std::move(before));
  return true;
}

bool BeadSketch::SetColour(int index, SketchColour colour) {
  if (index < 0 || index >= static_cast<int>(palette_.size()) || palette_[static_cast<size_t>(index)] == colour) return false;
  State before = Snapshot();
  palette_[static_cast<size_t>(index)] = colour;
  Commit(std::move(before));
  return true;
}

bool BeadSketch::UsePalette(const std::vector<SketchColour>& colours) {
  if (colours.empty() || colours.size() > static_cast<size_t>(kSketchMaxColours) || colours == palette_) return false;
  State before = Snapshot();
  palette_ = colours;
  const uint8_t last = static_cast<uint8_t>(colours.size());
  // Empty cells stay 0. With a three-colour palette a cell of 7 becomes 3, and beads merged this
  // way come apart again only through Undo.
  for (uint8_t& c : cells_) c = std::min(c, last);
  Commit(std::move(before));
  return true;
}

SharedPicture BeadSketch::Picture(const std::string& name, std::string& error) const {
  SharedPicture p;
  p.name = name;
  std::vector<int> count(palette_.size() + 1, 0);
  // The box starts inside out, so x1 still being -1 afterwards means no bead was found.
  int x0 = columns_, y0 = rows_, x1 = -1, y1 = -1;
  for (int y = 0; y < rows_; ++y)
    for (int x = 0; x < columns_; ++x)
      if (const uint8_t c = At(x, y)) {
        ++count[c];
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
  // The colours in use, the one of the most beads first (its box comes first), each named once.
  std::vector<int> order;
  for (int c = 1; c < static_cast<int>(count.size()); ++c)
    if (count[static_cast<size_t>(c)] > 0) order.push_back(c);
  // Stable, so colours with equal counts keep their palette order.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return count[static_cast<size_t>(a)] > count[static_cast<size_t>(b)]; });
  std::vector<uint8_t> groupOf(count.size(), 0);
  for (int c : order) {
    const SketchColour& colour = palette_[static_cast<size_t>(c - 1)];
    const std::string base = ColourName(colour.r, colour.g, colour.b);
    std::string named = base;
    // Two slots can share a colour name; the second then gets "-2", the third "-3".
    for (int n = 2; std::any_of(p.groups.begin(), p.groups.end(), [&](const SharedPicture::Group& g) { return g.name == named; }); ++n)
      named = base + "-" + std::to_string(n);
    p.groups.push_back({colour.r, colour.g, colour.b, named});
    // Groups are numbered from 1 in their new order, and 0 stays empty. If cell value 3 has 40
    // beads and value 1 has 10, 3 maps to 1 and 1 maps to 2.
    groupOf[static_cast<size_t>(c)] = static_cast<uint8_t>(p.groups.size());
  }
  if (x1 >= 0) {
    p.columns = x1 - x0 + 1;
    p.rows = y1 - y0 + 1;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) p.cells.push_back(groupOf[At(x, y)]);
  }
  error = x1 < 0 ? "the grid has no beads" : ShareProblem(p);
  return p;
}

namespace {
// Plain ints, so values are range-checked before they are narrowed to bytes.
struct Draft {
  std::string name;
  int columns = 0, rows = 0;
  std::vector<int> palette, cells;
};
template <class R, class F>
void ForEachMember(R& r, F&& f) {
  // DraftJson writes these keys by hand, so a key changed here must change there too.
  f("name", r.name, Range{});
  f("columns", r.columns, Range{kSketchMinSide, kSketchMaxSide});
  f("rows", r.rows, Range{kSketchMinSide, kSketchMaxSide});
  f("palette", r.palette, Range{0, 0xFFFFFF});
  f("cells", r.cells, Range{0, kSketchMaxColours});
}
}  // namespace

std::string BeadSketch::DraftJson(const std::string& name) const {
  Json j = Json::object();
  j["name"] = name;
  j["columns"] = columns_;
  j["rows"] = rows_;
  Json palette = Json::array();
  // One number per colour, red in the high byte: {230, 60, 60} is stored as 15088700.
  for (const SketchColour& c : palette_) palette.push_back((c.r << 16) | (c.g << 8) | c.b);
  j["palette"] = std::move(palette);
  Json cells = Json::array();
  for (uint8_t c : cells_) cells.push_back(c);
  j["cells"] = std::move(cells);
  return j.dump();
}

bool BeadSketch::FromDraftJson(const std::string& text, BeadSketch& out, std::string& name, std::string& error) {
  Json j;
  if (!ParseJsonObject(text, j, error, "draft")) return false;
  Draft d;
  MemberReader reader(j, true, MemberReader::OutOfRange::Breaks);
  ForEachMember(d, reader);
  if (!reader.error.empty()) {
    error = reader.error;
    return false;
  }
  if (d.palette.empty() || d.palette.size() > static_cast<size_t>(kSketchMaxColours)) {
    error = "the palette must hold 1 to " + std::to_string(kSketchMaxColours) + " colours";
    return false;
  }
  // At and Cell index by columns x rows, so a list of another length would be read out of bounds.
  if (d.cells.size() != static_cast<size_t>(d.columns) * static_cast<size_t>(d.rows)) {
    error = "the cells are not columns x rows";
    return false;
  }
  // Cell values start at 1 for colours, so a value equal to the palette's size is still valid.
  if (std::any_of(d.cells.begin(), d.cells.end(), [&](int c) { return c > static_cast<int>(d.palette.size()); })) {
    error = "a cell names a colour the palette does not have";
    return false;
  }
  if (d.name.size() > static_cast<size_t>(kShareMaxName)) {
    error = "the name is longer than " + std::to_string(kShareMaxName) + " bytes";
    return false;
  }
  BeadSketch s(d.columns, d.rows);
  s.palette_.clear();
  for (int c : d.palette)
    s.palette_.push_back({static_cast<uint8_t>(c >> 16), static_cast<uint8_t>((c >> 8) & 0xFF), static_cast<uint8_t>(c & 0xFF)});
  s.cells_.assign(d.cells.begin(), d.cells.end());
  // Reached only after every check, and it replaces the undo history as well: a loaded draft
  // starts with no steps.
  out = std::move(s);
  name = d.name;
  return true;
}

}  // namespace bq
