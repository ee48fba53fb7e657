// The level files: every picture of the rotation loads, builds and can be
// completed with the scene's boxes; the format's rules and the report of a
// broken file.
#include <gtest/gtest.h>

#include "content/level_file.h"
#include "content/level_template.h"
#include "game/beed_map.h"
#include "platform/render.h"
#include "support/main_scene_fixture.h"
#include "game/game_state.h"

namespace bq {
namespace {

using testing::MainSceneTest;

// The upper bound on a level's groups below: every group needs a box found by its own id, so a
// ninth group would have none to go to.
constexpr int kSceneBoxes = 8;

class LevelFilesTest : public MainSceneTest {};

// Each picture is checked twice: its file is parsed on its own, then the game builds the same
// level, and the parsed definition supplies the expected name, bead total and group count.
TEST_F(LevelFilesTest, EveryLevelOfTheRotationCanBeCompletedWithTheScenesBoxes) {
  BeedMapSortObject catalogue;
  std::string why;
  ASSERT_TRUE(LoadCatalogue(Assets::Dir() + "/Levels/catalogue.json", catalogue, why)) << why;
  ASSERT_EQ(catalogue.beedMaps.size(), 13u);
  LogCapture quiet;  // each load brings analytics copies that warn
  // Starting at zero lets the first level pass; after that a level may have as many beads as the
  // one before it, but not fewer.
  size_t previousBeads = 0;
  for (int i = 0; i < 13; ++i) {
    const std::string name = catalogue.FindLevel(i)->Name();
    SCOPED_TRACE(name);
    std::string text;
    ASSERT_TRUE(Files::ReadText(Assets::Dir() + "/Levels/" + name + ".txt", text));
    LevelDefinition def;
    ASSERT_TRUE(ParseLevel(text, name + ".txt", def, why)) << why;
    // One name ties three places together: the catalogue entry, the file's name on disk and the
    // name line inside it.
    EXPECT_EQ(def.name, name);
    EXPECT_LE(def.groups.size(), static_cast<size_t>(kSceneBoxes));
    int finals = 0;
    for (size_t g = 0; g < def.groups.size(); ++g) {
      finals += def.groups[g].name == "final";
      EXPECT_GT(def.BeadCount(static_cast<int>(g)), 0) << def.groups[g].name;
    }
    EXPECT_LE(finals, 1);
    EXPECT_GE(def.beads.size(), previousBeads) << "the rotation grows";
    previousBeads = def.beads.size();

    // Built by the game itself: each group has an active box of its id and size.
    Startup().testMode = true;
    // Set before LoadMain, so that the scene it loads comes up on level i instead of the saved
    // one.
    Startup().testLevel = i;
    LoadMain();
    // Checked before the level is dereferenced, so a build that failed ends the test with its own
    // message.
    ASSERT_TRUE(GameState::Current().startupError.empty()) << GameState::Current().startupError;
    Level& level = *GameManager::Level();
    EXPECT_EQ(level.gameObject().name, name);
    // The level gives its total as a float, which holds whole numbers exactly up to 16,777,216, so
    // plain equality is sound here.
    EXPECT_EQ(level.totalBeeds(), static_cast<float>(def.beads.size()));
    ASSERT_EQ(level.orderedGroup.size(), def.groups.size());
    for (size_t k = 0; k < level.orderedGroup.size(); ++k) {
      Group& g = *level.orderedGroup[k];
      // Ids count from 1 while orderedGroup counts from 0: the group at index 0 has id 1, and the
      // same id finds its box.
      EXPECT_EQ(g.id, static_cast<int>(k) + 1);
      EXPECT_GT(g.totalBeeds(), 0);
      Box* box = GameManager::FindBox(g.id);
      ASSERT_NE(box, nullptr) << "group " << g.id;
      EXPECT_TRUE(box->gameObject().activeInHierarchy());
      // The box must hold exactly its group's beads: with fewer places some beads would be left
      // over, with more it would never fill.
      EXPECT_EQ(box->count(), g.totalBeeds());
      EXPECT_EQ(box->GetColor(), g.color);
    }
    EXPECT_FALSE(level.IsCompleted());
  }
}

// The text mixes what the parser must tolerate: a comment, CRLF line ends, blank lines, and spaces
// after a group's name. Inside the grid both a dot and a space are empty cells, and a blank line
// is still a row, so "..X" lands on row 3 and the height is 4.
TEST(LevelFile, GridIsReadInReadingOrder) {
  const std::string text =
      "# a comment\r\n"
      "name Tiny\r\n"
      "\r\n"
      "group X 0 0 0 dark   \r\n"
      "group o 255 128 1 final\r\n"
      "grid\r\n"
      ".X o\r\n"
      "oX  \r\n"
      "\r\n"
      "..X\r\n";
  LevelDefinition def;
  std::string why;
  ASSERT_TRUE(ParseLevel(text, "tiny.txt", def, why)) << why;
  EXPECT_EQ(def.name, "Tiny");
  ASSERT_EQ(def.groups.size(), 2u);
  EXPECT_EQ(def.groups[1].name, "final");
  EXPECT_EQ(def.groups[1].color, Color::FromBytes(255, 128, 1));
  EXPECT_EQ(def.width, 4);
  EXPECT_EQ(def.height, 4);
  // Here group is the index in declaration order, X being 0 and o being 1. Beads come row by row,
  // left to right: ".X o" gives X at column 1, then o at column 3.
  struct B {
    int group, column, row;
  } want[] = {{0, 1, 0}, {1, 3, 0}, {1, 0, 1}, {0, 1, 1}, {0, 2, 3}};
  ASSERT_EQ(def.beads.size(), std::size(want));
  for (size_t i = 0; i < def.beads.size(); ++i) {
    EXPECT_EQ(def.beads[i].group, want[i].group) << i;
    EXPECT_EQ(def.beads[i].column, want[i].column) << i;
    EXPECT_EQ(def.beads[i].row, want[i].row) << i;
  }
}

TEST(LevelFile, ABrokenFileIsReportedWithItsNameLineAndReason) {
  struct Case {
    const char* what;
    const char* text;
    const char* where;
    const char* reason;
  } cases[] = {
      {"unknown symbol", "name X\ngroup A 1 2 3 a\ngrid\nAA\nAB\n", "x.txt:5: ", "unknown symbol 'B'"},
      {"colour out of range", "name X\ngroup A 1 2 256 a\ngrid\nA\n", "x.txt:2: ", "0..255"},
      {"negative colour", "name X\ngroup A -1 2 3 a\ngrid\nA\n", "x.txt:2: ", "0..255"},
      {"colour missing", "name X\ngroup A 1 2 a\ngrid\nA\n", "x.txt:2: ", "expected: group"},
      {"colour not a number", "name X\ngroup A red 2 3 a\ngrid\nA\n", "x.txt:2: ", "expected: group"},
      {"no grid", "name X\ngroup A 1 2 3 a\n", "x.txt:2: ", "no grid line"},
      {"empty grid", "name X\ngroup A 1 2 3 a\ngrid\n...\n\n", "x.txt:3: ", "no beads"},
      {"duplicate symbol", "name X\ngroup A 1 2 3 a\ngroup A 4 5 6 b\ngrid\nA\n", "x.txt:3: ", "declared twice"},
      {"two finals", "name X\ngroup A 1 2 3 final\ngroup B 4 5 6 final\ngrid\nAB\n", "x.txt:3: ",
       "only one group may be named \"final\""},
      {"group without beads", "name X\ngroup A 1 2 3 a\ngroup B 4 5 6 b\ngrid\nAA\n", "x.txt:4: ",
       "group 'b' has no beads"},
      {"dot as a symbol", "name X\ngroup . 1 2 3 a\ngrid\nA\n", "x.txt:2: ", "printable"},
      {"no name", "group A 1 2 3 a\ngrid\nA\n", "x.txt:3: ", "no name line"},
      {"no groups", "name X\ngrid\n.\n", "x.txt:3: ", "no group lines"},
      {"unknown line", "name X\ncolour A 1 2 3 a\n", "x.txt:2: ", "unknown line 'colour'"},
      {"empty file", "", "x.txt:1: ", "no name line"},
  };
  // Some texts break several rules, and the expected reason fixes which is told: the empty file
  // also lacks groups and a grid, yet the missing name is reported.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LevelDefinition def;
    // A marker to show that a refused parse leaves the caller's name as it was.
    def.name = "untouched";
    std::string why;
    EXPECT_FALSE(ParseLevel(c.text, "x.txt", def, why));
    // Searching backwards from position 0 can match only at the start, so the file and line must
    // open the message.
    EXPECT_EQ(why.rfind(c.where, 0), 0u) << why;
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    EXPECT_EQ(def.name, "untouched");
  }
}

TEST_F(LevelFilesTest, TheLoaderNamesTheFileItCouldNotUse) {
  testing::TempAssetsFolder assets({{"Bad", "name Bad\ngroup A 1 2 3 a\ngrid\nAZ\n"}}, {"Bad"});
  std::string why;
  EXPECT_EQ(LoadLevelTemplate("Bad", why), nullptr);
  // The loader puts the full path where the parser alone would show the bare name it was given;
  // "AZ" is the fourth line of the file.
  EXPECT_EQ(why, assets.dir + "/Levels/Bad.txt:4: unknown symbol 'Z' (declare it with a group line)");
  EXPECT_EQ(LoadLevelTemplate("Gone", why), nullptr);
  // The variable still held the message about Bad, so finding Gone's path shows that it was
  // replaced.
  EXPECT_NE(why.find(assets.dir + "/Levels/Gone.txt"), std::string::npos) << why;
}

TEST_F(LevelFilesTest, TemplatesHaveTheStructureThePictureNeeds) {
  LevelDefinition def;
  std::string why;
  // The grid gives group a one bead and group b two, one at the end of the first row and one at
  // the start of the second.
  ASSERT_TRUE(ParseLevel("name Two\ngroup A 9 8 7 a\ngroup B 1 2 3 b\ngrid\nAB\nB.\n", "two.txt", def, why));
  GameObject& root = BuildLevelTemplate(def);
  Level* level = root.GetComponent<Level>();
  ASSERT_NE(level, nullptr);
  // All three links are dereferenced below, so a missing one has to stop the test here.
  ASSERT_TRUE(level->beedsRoot && level->numberTemplate && level->coinTemplate);
  Transform& groups = *level->beedsRoot;
  ASSERT_EQ(groups.childCount(), 2);
  // Groups keep their declaration order as children, so index 1 is b, and its children are its
  // beads.
  EXPECT_EQ(groups.GetChild(1).gameObject().name, "b");
  ASSERT_EQ(groups.GetChild(1).childCount(), 2);
  for (int i = 0; i < 2; ++i) {
    auto* body = groups.GetChild(1).GetChild(i).gameObject().GetComponent<MeshRenderer>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->mesh, "bead");
    EXPECT_EQ(body->material.color, Color::FromBytes(1, 2, 3));
  }
  // The shared label: an image disc at child 0, the number text at child 1; built once per engine.
  GameObject& label = *level->numberTemplate;
  ASSERT_EQ(label.transform().childCount(), 2);
  EXPECT_NE(label.transform().GetChild(0).gameObject().GetComponent<Image>(), nullptr);
  EXPECT_NE(label.transform().GetChild(1).gameObject().GetComponent<Text>(), nullptr);
  EXPECT_TRUE(label.activeSelf());
  // Addresses are compared, not contents: the level must point at the shared template itself, and
  // an equal copy would fail.
  EXPECT_EQ(&NumberLabelTemplate(), &label);
  EXPECT_EQ(&CoinTemplate(), level->coinTemplate.get());
  EXPECT_TRUE(level->coinTemplate->CompareTag("Coin"));
}

}  // namespace
}  // namespace bq
