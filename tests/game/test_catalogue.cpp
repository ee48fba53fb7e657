// The level catalogue: stored order, the optional sort, lookups and the
// messages of a catalogue file that cannot be read.
#include <gtest/gtest.h>

#include "game/beed_map.h"
#include "platform/files.h"
#include "support/sdk_log.h"

namespace bq {
namespace {

std::vector<std::string> Names(const BeedMapSortObject& c) {
  std::vector<std::string> out;
  for (auto& e : c.beedMaps) out.push_back(e.Name());
  return out;
}

TEST(Catalogue, StoredOrderUntilInitSortsStably) {
  testing::TempDataFolder folder;
  Files::EnsureDirectory(folder.dir);
  const std::string path = folder.dir + "/catalogue.json";
  Files::WriteTextAtomic(path, R"({"beedMaps": [{"name": "Two", "order": 2}, {"name": "OneA", "order": 1},
                                                {"name": "OneB", "order": 1}, {"name": "Zero"}]})");
  BeedMapSortObject c;
  std::string why;
  ASSERT_TRUE(LoadCatalogue(path, c, why)) << why;
  EXPECT_EQ(Names(c), (std::vector<std::string>{"Two", "OneA", "OneB", "Zero"}));
  EXPECT_EQ(c.FindLevel(0)->Name(), "Two");
  EXPECT_EQ(c.FindLevel(3)->Order(), 0) << "a missing order is 0";
  EXPECT_EQ(c.FindLevel(4), nullptr);
  EXPECT_EQ(c.FindLevel(-1), nullptr);
  c.Init();
  EXPECT_EQ(Names(c), (std::vector<std::string>{"Zero", "OneA", "OneB", "Two"}));
}

TEST(Catalogue, ABrokenCatalogueNamesTheFileAndLeavesTheOldOne) {
  testing::TempDataFolder folder;
  Files::EnsureDirectory(folder.dir);
  const std::string path = folder.dir + "/catalogue.json";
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

}  // namespace
}  // namespace bq
