// The level catalogue: stored order, the optional sort, lookups, the
// messages of a catalogue file that cannot be read, and the entry a start-up
// builds when the rotation is shorter than the catalogue.
#include <gtest/gtest.h>

#include "game/beed_map.h"
#include "platform/files.h"
#include "support/main_scene_fixture.h"
#include "support/sdk_log.h"
#include "game/game_state.h"

namespace bq {
namespace {

// Keeps the order of beedMaps as it stands, so comparing the result checks the sequence as well as
// the contents.
std::vector<std::string> Names(const BeedMapSortObject& c) {
  std::vector<std::string> out;
  for (auto& e : c.beedMaps) out.push_back(e.Name());
  return out;
}

TEST(Catalogue, StoredOrderUntilInitSortsStably) {
  testing::TempDataFolder folder;
  Files::EnsureDirectory(folder.dir);
  const std::string path = folder.dir + "/catalogue.json";
  // OneA and OneB share order 1 to show what the sort does with ties, and Zero has no order at
  // all.
  Files::WriteTextAtomic(path, R"({"beedMaps": [{"name": "Two", "order": 2}, {"name": "OneA", "order": 1},
                                                {"name": "OneB", "order": 1}, {"name": "Zero"}]})");
  BeedMapSortObject c;
  std::string why;
  ASSERT_TRUE(LoadCatalogue(path, c, why)) << why;
  EXPECT_EQ(Names(c), (std::vector<std::string>{"Two", "OneA", "OneB", "Zero"}));
  // FindLevel goes by position in the list, not by the order value: index 0 gives Two, whose order
  // is 2. Positions outside 0 to 3 give null.
  EXPECT_EQ(c.FindLevel(0)->Name(), "Two");
  EXPECT_EQ(c.FindLevel(3)->Order(), 0) << "a missing order is 0";
  EXPECT_EQ(c.FindLevel(4), nullptr);
  EXPECT_EQ(c.FindLevel(-1), nullptr);
  // Loading alone leaves the file's sequence; only this call sorts. Zero moves to the front with
  // its default order 0, and OneA stays ahead of OneB because equal orders keep their stored
  // sequence.
  c.Init();
  EXPECT_EQ(Names(c), (std::vector<std::string>{"Zero", "OneA", "OneB", "Two"}));
}

TEST(Catalogue, ABrokenCatalogueNamesTheFileAndLeavesTheOldOne) {
  testing::TempDataFolder folder;
  Files::EnsureDirectory(folder.dir);
  const std::string path = folder.dir + "/catalogue.json";
  // `says` is the part of the message that points at the fault. Entries are counted from 0, so a
  // bad second entry is reported as entry 1.
  struct Case {
    const char* text;
    const char* says;
  } cases[] = {
      {"{\"beedMaps\": [", "not a catalogue"},
      {"{\"levels\": []}", "not a catalogue"},
      {"{\"beedMaps\": [{\"order\": 1}]}", "entry 0"},
      {"{\"beedMaps\": [{\"name\": \"A\"}, {\"name\": \"B\", \"order\": \"1\"}]}", "entry 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Files::WriteTextAtomic(path, c.text);
    BeedMapSortObject cat;
    // Filled beforehand so that a partial load would show: in the last case entry A is valid, yet
    // it must not replace or join Kept when B fails.
    cat.beedMaps = {{"Kept", 0}};
    std::string why;
    EXPECT_FALSE(LoadCatalogue(path, cat, why));
    EXPECT_NE(why.find(path), std::string::npos) << why;
    EXPECT_NE(why.find(c.says), std::string::npos) << why;
    EXPECT_EQ(Names(cat), std::vector<std::string>{"Kept"});
  }
  BeedMapSortObject cat;
  std::string why;
  EXPECT_FALSE(LoadCatalogue(folder.dir + "/none.json", cat, why));
  EXPECT_NE(why.find("none.json"), std::string::npos) << why;
}

// A catalogue of 5 over a folder of 8 level files: the rotation is the catalogue, so the
// index wraps at its length and the files it does not list are never built.
class CatalogueInPlay : public testing::MainSceneTest {};

TEST_F(CatalogueInPlay, TheRotationWrapsAtTheCataloguesLength) {
  const std::vector<std::string> names{"L0", "L1", "L2", "L3", "L4", "L5", "L6", "L7"};
  std::map<std::string, std::string> files;
  for (const std::string& n : names) files[n] = "name " + n + "\ngroup A 10 20 30 a\ngrid\nA\n";
  testing::TempAssetsFolder assets(files, names);
  BeedMapSortObject catalogue;
  for (int i = 0; i < 5; ++i) catalogue.beedMaps.push_back({names[static_cast<size_t>(i)], i});

  // The built level is the chosen number modulo the 5 catalogue entries: 7 and 12 both give 2, so
  // L2. In test mode testLevel replaces the saved number: 6 gives 1, so L1, whatever the saved 3
  // would pick.
  struct Case {
    int saved;
    bool testMode;
    int testLevel;
    const char* built;
  } cases[] = {
      {0, false, 0, "L0"}, {4, false, 0, "L4"}, {5, false, 0, "L0"},
      {7, false, 0, "L2"}, {12, false, 0, "L2"}, {3, true, 6, "L1"},
  };
  // The scene is registered once, and its builder reads the current case through this pointer, so
  // it must be set before each load.
  const Case* now = nullptr;
  engine.RegisterScene("Rotation", [&] {
    GameManager& gm = GameObject::Create("GameManager").AddComponent<GameManager>();
    gm.levelSorter = &catalogue;
    gm.testMode = now->testMode;
    gm.testLevel = now->testLevel;
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "saved " << c.saved << (c.testMode ? ", test level " : "")
                                      << (c.testMode ? std::to_string(c.testLevel) : ""));
    now = &c;
    // Written before the scene loads, since the start-up picks its level from the saved number.
    WriteSave(SavedLevel(c.saved));
    engine.LoadSceneImmediately("Rotation");
    EXPECT_EQ(GameState::Current().startupError, "");
    EXPECT_EQ(LevelName(), c.built);
    // The wrapped index is not stored back: a saved 7 builds L2 and still reads 7.
    EXPECT_EQ(GameManager::PlayerData().level, c.saved) << "the choice leaves the level number alone";
  }
}

}  // namespace
}  // namespace bq
