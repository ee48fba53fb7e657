#pragma once
// A picture being made bead by bead: a grid of cells, each empty or one of the
// palette's colours, with the tools the editor offers and their undo. Pure: no
// engine, no files. The editor keeps it as a draft (DraftJson) and saves it as
// a level through its SharedPicture, the same picture a link carries.
#include <cstdint>
#include <string>
#include <vector>

#include "import/share_code.h"

namespace bq {

inline constexpr int kSketchMinSide = 8;
inline constexpr int kSketchMaxSide = 32;
inline constexpr int kSketchMaxColours = 8;  // the play area's supply boxes
// Steps kept for undo; older ones are dropped.
inline constexpr int kSketchUndoSteps = 64;

struct SketchColour {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const SketchColour&) const = default;
};

// The palettes offered when a sketch starts or at any time (a palette changes its beads, colour by colour).
struct SketchPalette {
  const char* name;
  std::vector<SketchColour> colours;
};
const std::vector<SketchPalette>& SketchPalettes();

class BeadSketch {
 public:
  // A blank grid of the given size (clamped to 8..32) with the first preset palette.
  BeadSketch(int columns = 16, int rows = 16);

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  const std::vector<SketchColour>& palette() const { return palette_; }
  // 0 for no bead, else 1 + the index of its palette colour.
  uint8_t At(int column, int row) const;
  int Beads() const;
  bool Inside(int column, int row) const { return column >= 0 && row >= 0 && column < columns_ && row < rows_; }

  // A drag is one step: every change between BeginStroke and EndStroke undoes together.
  // Outside a stroke each change is its own step.
  void BeginStroke();
  void EndStroke();

  // The tools. Each returns whether anything changed (a cell outside the grid changes nothing).
  bool Paint(int column, int row, int colour);  // colour: a palette index
  bool Erase(int column, int row);
  bool Fill(int column, int row, int colour);  // the cell's 4-connected region of its own kind (empty too)
  int Pick(int column, int row) const;         // the palette index under a cell, or -1 for none
  bool MirrorLeftRight();
  bool Clear();  // every bead erased
  // Crops or extends at the right and bottom; sides clamped to 8..32.
  bool Resize(int columns, int rows);
  // A palette colour changed: every bead of it changes with it.
  bool SetColour(int index, SketchColour colour);
  // A palette (up to 8 colours) in place of the current one, colour for colour; beads whose colour
  // it has no counterpart for take its last colour.
  bool UsePalette(const std::vector<SketchColour>& colours);

  // Starts the undo afresh (a picture opened to be changed).
  void ForgetSteps() { undo_.clear(), redo_.clear(); }
  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  bool Undo();
  bool Redo();

  // The picture as a link or a level file carries it: only the colours in use, the colour of the
  // most beads first, each group named after its colour (unique within the picture), the grid
  // cropped to its beads. Empty `error` when ShareProblem accepts it.
  SharedPicture Picture(const std::string& name, std::string& error) const;

  // The draft: the whole sketch with its name as a JSON object; read back strictly (sizes, colours
  // and cells checked), leaving `out` as it was and one sentence in `error` when it is refused.
  std::string DraftJson(const std::string& name) const;
  static bool FromDraftJson(const std::string& text, BeadSketch& out, std::string& name, std::string& error);

  bool operator==(const BeadSketch& o) const {
    return columns_ == o.columns_ && rows_ == o.rows_ && cells_ == o.cells_ && palette_ == o.palette_;
  }

 private:
  struct State {
    int columns, rows;
    std::vector<uint8_t> cells;
    std::vector<SketchColour> palette;
  };
  State Snapshot() const { return {columns_, rows_, cells_, palette_}; }
  void Restore(State s);
  // Called after a change with the state before it: a new step, unless the stroke has one already.
  void Commit(State before);
  uint8_t& Cell(int column, int row) { return cells_[static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column)]; }

  int columns_, rows_;
  std::vector<uint8_t> cells_;
  std::vector<SketchColour> palette_;
  std::vector<State> undo_, redo_;
  bool stroke_ = false, strokeChanged_ = false;
};

}  // namespace bq
