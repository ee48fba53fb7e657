// The bead editor's picture: its tools, their undo and redo, the level it saves
// and the draft it keeps.
#include <gtest/gtest.h>

#include <functional>

#include "content/level_file.h"
#include "content/shared_level.h"
#include "import/picture_import.h"
#include "ui/bead_sketch.h"

namespace bq {
namespace {

// The grid as rows of '.' and palette digits (1 for the first colour).
std::string Rows(const BeadSketch& s) {
  std::string out;
  for (int y = 0; y < s.rows(); ++y) {
    for (int x = 0; x < s.columns(); ++x) out += s.At(x, y) ? static_cast<char>('0' + s.At(x, y)) : '.';
    out += '\n';
  }
  return out;
}

std::string Row(const BeadSketch& s, int y) { return Rows(s).substr(static_cast<size_t>(y * (s.columns() + 1)), static_cast<size_t>(s.columns())); }

TEST(BeadSketch, EachToolChangesTheGridAndUndoesAndRedoesAsOneStep) {
  struct Case {
    const char* what;
    std::function<bool(BeadSketch&)> act;
    std::function<void(const BeadSketch&)> expect;
  };
  // Every case starts from the same sketch: row 0 "11......", a wall of colour 2 down column 3.
  auto start = [] {
    BeadSketch s(8, 8);
    s.Paint(0, 0, 0), s.Paint(1, 0, 0);
    for (int y = 0; y < 8; ++y) s.Paint(3, y, 1);
    return s;
  };
  const Case cases[] = {
      {"paint", [](BeadSketch& s) { return s.Paint(7, 7, 4); }, [](const BeadSketch& s) { EXPECT_EQ(s.At(7, 7), 5); }},
      {"erase", [](BeadSketch& s) { return s.Erase(1, 0); }, [](const BeadSketch& s) { EXPECT_EQ(Row(s, 0), "1..2...."); }},
      // The fill stops at the wall and at other colours; empty cells are a region too.
      {"fill empty", [](BeadSketch& s) { return s.Fill(0, 5, 2); },
       [](const BeadSketch& s) {
         EXPECT_EQ(Row(s, 0), "1132....");
         EXPECT_EQ(Row(s, 5), "3332....");
       }},
      {"fill colour", [](BeadSketch& s) { return s.Fill(3, 4, 5); },
       [](const BeadSketch& s) {
         for (int y = 0; y < 8; ++y) EXPECT_EQ(s.At(3, y), 6);
         EXPECT_EQ(s.At(0, 0), 1);
       }},
      {"mirror", [](BeadSketch& s) { return s.MirrorLeftRight(); }, [](const BeadSketch& s) { EXPECT_EQ(Row(s, 0), "....2.11"); }},
      {"clear", [](BeadSketch& s) { return s.Clear(); }, [](const BeadSketch& s) { EXPECT_EQ(s.Beads(), 0); }},
      {"crop", [](BeadSketch& s) { return s.Resize(2, 100); },
       [](const BeadSketch& s) {  // clamped to the smallest width and the largest height
         EXPECT_EQ(s.columns(), 8);
         EXPECT_EQ(s.rows(), 32);
         EXPECT_EQ(Row(s, 0), "11.2....");
         EXPECT_EQ(Row(s, 31), "........");
       }},
      {"crop then extend loses the cropped", [](BeadSketch& s) { return s.Resize(9, 9) && s.Resize(8, 8) && s.Resize(12, 8); },
       [](const BeadSketch& s) { EXPECT_EQ(Row(s, 0), "11.2........"); }},
      {"colour", [](BeadSketch& s) { return s.SetColour(0, {1, 2, 3}); },
       [](const BeadSketch& s) {
         EXPECT_EQ(s.palette()[0], (SketchColour{1, 2, 3}));
         EXPECT_EQ(s.At(0, 0), 1);  // its beads took the new colour with it
       }},
      {"smaller palette", [](BeadSketch& s) { return s.UsePalette({{9, 9, 9}}); },
       [](const BeadSketch& s) { EXPECT_EQ(Row(s, 0), "11.1...."); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BeadSketch s = start();
    const BeadSketch before = s;
    s.BeginStroke();  // several changes of one gesture are one step
    ASSERT_TRUE(c.act(s));
    s.EndStroke();
    c.expect(s);
    const BeadSketch after = s;
    ASSERT_TRUE(s.Undo());
    EXPECT_EQ(s, before);
    ASSERT_TRUE(s.Redo());
    EXPECT_EQ(s, after);
    c.expect(s);
  }
}

TEST(BeadSketch, ChangesThatChangeNothingLeaveNoStep) {
  BeadSketch s(8, 8);
  s.Paint(2, 2, 0);
  s.Undo();
  EXPECT_TRUE(s.CanRedo());
  // None of these changes anything, so none is a step and redo survives them.
  EXPECT_FALSE(s.Erase(2, 2));
  EXPECT_FALSE(s.Paint(-1, 0, 0));
  EXPECT_FALSE(s.Paint(8, 0, 0));
  EXPECT_FALSE(s.Paint(0, 0, 8));  // a colour the palette does not have
  EXPECT_FALSE(s.Fill(0, 0, -1));
  EXPECT_FALSE(s.MirrorLeftRight());  // an empty grid mirrors to itself
  EXPECT_FALSE(s.Resize(8, 7));       // clamped back to its size
  EXPECT_FALSE(s.SetColour(8, {}));
  EXPECT_FALSE(s.UsePalette({}));
  EXPECT_FALSE(s.CanUndo());
  EXPECT_TRUE(s.Redo());
  EXPECT_EQ(s.At(2, 2), 1);
  // A new change after an undo drops what could be redone.
  s.Undo();
  s.Paint(5, 5, 1);
  EXPECT_FALSE(s.CanRedo());
}

TEST(BeadSketch, ADragIsOneStepAndUndoKeepsItsLimit) {
  BeadSketch s(32, 32);
  s.BeginStroke();
  for (int x = 0; x < 32; ++x) s.Paint(x, 0, 0);
  s.Paint(0, 0, 0);  // going back over a painted cell
  s.EndStroke();
  s.Undo();
  EXPECT_EQ(s.Beads(), 0);
  EXPECT_FALSE(s.CanUndo());
  // The oldest steps go once more than kSketchUndoSteps are held: the last ones all undo.
  s = BeadSketch(32, 32);
  for (int i = 0; i < kSketchUndoSteps + 10; ++i) s.Paint(i % 32, i / 32, 0);
  int undone = 0;
  while (s.Undo()) ++undone;
  EXPECT_EQ(undone, kSketchUndoSteps);
  EXPECT_GE(kSketchUndoSteps, 50);
  EXPECT_EQ(s.Beads(), 10);
}

TEST(BeadSketch, ThePictureIsALevelOfTheColoursInUseCroppedToItsBeads) {
  BeadSketch s(8, 8);
  s.SetColour(5, s.palette()[0]);  // two palette entries of one colour: two groups, named apart
  s.Paint(2, 3, 0);
  for (int x = 2; x < 6; ++x) s.Paint(x, 4, 4);
  s.Paint(5, 5, 5);
  std::string error;
  const SharedPicture p = s.Picture("my-boat", error);
  ASSERT_EQ(error, "");
  EXPECT_EQ(p.columns, 4);
  EXPECT_EQ(p.rows, 3);
  ASSERT_EQ(p.groups.size(), 3u);
  EXPECT_EQ(p.groups[0].name, ColourName(60, 140, 220));  // the most beads first
  EXPECT_EQ(p.groups[1].name, ColourName(230, 60, 60));
  EXPECT_EQ(p.groups[2].name, p.groups[1].name + "-2");
  EXPECT_EQ(p.cells, (std::vector<uint8_t>{2, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 3}));
  LevelDefinition def;
  ASSERT_TRUE(ParseLevel(LevelTextOf(p), "my-boat.txt", def, error)) << error;
  EXPECT_EQ(def.name, "my-boat");
  EXPECT_EQ(def.beads.size(), 6u);

  BeadSketch blank;
  blank.Picture("empty", error);
  EXPECT_EQ(error, "the grid has no beads");
}

TEST(BeadSketch, TheDraftReadsBackWholeAndRefusesWhatDoesNotFit) {
  BeadSketch s(12, 9);
  s.UsePalette(SketchPalettes()[2].colours);
  s.SetColour(7, {1, 2, 3});
  s.Fill(0, 0, 7);
  s.Paint(11, 8, 2);
  BeadSketch back;
  std::string name, error;
  ASSERT_TRUE(BeadSketch::FromDraftJson(s.DraftJson("boat"), back, name, error)) << error;
  EXPECT_EQ(back, s);
  EXPECT_EQ(name, "boat");
  EXPECT_FALSE(back.CanUndo());  // a draft is where undo starts

  auto draft = [](const std::string& columns, const std::string& palette, const std::string& cells) {
    return "{\"name\":\"x\",\"columns\":" + columns + ",\"rows\":8,\"palette\":" + palette + ",\"cells\":" + cells + "}";
  };
  std::string zeros = "[0";
  for (int i = 1; i < 64; ++i) zeros += ",0";
  const std::string ok = zeros + "]";
  const struct {
    std::string text, why;
  } bad[] = {
      {"", "JSON"},
      {draft("8", "[1]", ok).substr(1), "JSON"},
      {draft("7", "[1]", ok), "columns"},
      {draft("8", "[]", ok), "the palette must hold 1 to 8 colours"},
      {draft("8", "[16777216]", ok), "palette"},
      {draft("8", "[1]", zeros + ",0]"), "the cells are not columns x rows"},
      {draft("8", "[1]", zeros.substr(0, zeros.size() - 1) + "2]"), "a cell names a colour the palette does not have"},
      {draft("8", "[1]", zeros.substr(0, zeros.size() - 1) + "-1]"), "cells"},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.text);
    BeadSketch out = s;
    error.clear();
    EXPECT_FALSE(BeadSketch::FromDraftJson(b.text, out, name, error));
    EXPECT_NE(error.find(b.why), std::string::npos) << error;
    EXPECT_EQ(out, s);
  }
}

}  // namespace
}  // namespace bq
