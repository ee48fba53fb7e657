// Share codes: every shipped picture goes through a link and back unchanged,
// a large picture's link stays short, and a damaged or hostile code is refused
// with one sentence that names what is wrong.
#include <gtest/gtest.h>

#include <filesystem>

#include "content/assets.h"
#include "content/level_file.h"
#include "content/shared_level.h"
#include "import/share_code.h"
#include "platform/files.h"

namespace bq {
namespace {

SharedPicture Checker(int columns, int rows, int groups) {
  SharedPicture p;
  p.name = "Checker";
  for (int g = 0; g < groups; ++g) {
    std::string name = "c";
    name += static_cast<char>('0' + g);
    p.groups.push_back({static_cast<uint8_t>(30 * g), static_cast<uint8_t>(200 - 20 * g), 7, name});
  }
  p.columns = columns;
  p.rows = rows;
  for (int i = 0; i < columns * rows; ++i) p.cells.push_back(static_cast<uint8_t>(i % (groups + 1)));
  return p;
}

// Every level file of the rotation and the library: level → code → level text
// reads back as the same level, and the code is the writer's one spelling.
TEST(ShareCodeTest, EveryShippedPictureComesBackFromItsLinkUnchanged) {
  int pictures = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(Assets::Dir())) {
    if (entry.path().extension() != ".txt") continue;
    std::string text, why;
    ASSERT_TRUE(Files::ReadText(entry.path().string(), text));
    LevelDefinition level;
    if (!ParseLevel(text, entry.path().filename().string(), level, why)) continue;  // not a level file
    SCOPED_TRACE(entry.path().string());
    const SharedPicture picture = SharedPictureOf(level, why);
    ASSERT_EQ(why, "");
    const std::string code = EncodeShareCode(picture);
    SharedPicture back;
    ASSERT_TRUE(DecodeShareCode(code, back, why)) << why;
    EXPECT_EQ(EncodeShareCode(back), code);
    LevelDefinition again;
    ASSERT_TRUE(ParseLevel(LevelTextOf(back), "link.txt", again, why)) << why;
    EXPECT_EQ(again.name, level.name);
    ASSERT_EQ(again.groups.size(), level.groups.size());
    for (size_t g = 0; g < level.groups.size(); ++g) {
      EXPECT_EQ(again.groups[g].color, level.groups[g].color);
      EXPECT_EQ(again.groups[g].name, level.groups[g].name);
    }
    ASSERT_EQ(again.beads.size(), level.beads.size());
    for (size_t b = 0; b < level.beads.size(); ++b) {
      EXPECT_EQ(again.beads[b].group, level.beads[b].group);
      EXPECT_EQ(again.beads[b].column, level.beads[b].column);
      EXPECT_EQ(again.beads[b].row, level.beads[b].row);
    }
    ++pictures;
  }
  EXPECT_GE(pictures, 13);
}

TEST(ShareCodeTest, LinksStayShortAndCarryAnyScriptsName) {
  SharedPicture p = Checker(32, 32, 8);
  p.name = "Ёлка-日本-🎄";
  const std::string link = ShareLink("https://example.org/play/index.html#old", EncodeShareCode(p));
  EXPECT_LT(link.size(), 2000u);
  EXPECT_EQ(link.rfind("https://example.org/play/index.html#p=", 0), 0u);
  SharedPicture back;
  std::string why;
  ASSERT_TRUE(DecodeShareCode(ShareCodeOfLink(link), back, why)) << why;
  EXPECT_EQ(back.name, p.name);
  EXPECT_EQ(back.cells, p.cells);
  EXPECT_LT(EncodeShareCode(Checker(64, 64, 8)).size(), kShareMaxCodeLength);
}

TEST(ShareCodeTest, DamagedAndHostileCodesAreRefusedWithTheirReason) {
  const std::string good = EncodeShareCode(Checker(5, 4, 3));
  auto flip = [&](size_t at) {
    std::string s = good;
    s[at] = s[at] == 'A' ? 'B' : 'A';
    return s;
  };
  // A picture the writer would refuse, encoded anyway, to reach the reader's later checks.
  auto made = [](auto change) {
    SharedPicture p = Checker(5, 4, 5);  // cells of 3 bits: room for a number past the palette
    change(p);
    return EncodeShareCode(p);
  };
  const struct {
    std::string code, reason;
  } cases[] = {
      {"", "holds no picture"},
      {good.substr(0, 3), "cut short"},
      {good.substr(0, good.size() - 5), "damaged"},
      {good.substr(0, good.size() - 4), "checksum"},
      {good + "A", "damaged"},
      {good.substr(0, 10) + "*" + good.substr(11), "character"},
      {flip(8), "checksum"},
      {std::string(kShareMaxCodeLength + 1, 'A'), "too long"},
      {made([](SharedPicture& p) { p.name = "two words"; }), "name"},
      {made([](SharedPicture& p) { p.name = "\xC0\xAF"; }), "name"},
      {made([](SharedPicture& p) { p.groups[1].name = "final", p.groups[2].name = "final"; }), "final"},
      {made([](SharedPicture& p) { p.groups[2].name = "no/slash"; }), "colour's name"},
      {made([](SharedPicture& p) { std::replace(p.cells.begin(), p.cells.end(), uint8_t{3}, uint8_t{1}); }), "no beads"},
      {made([](SharedPicture& p) { std::fill(p.cells.begin(), p.cells.end(), uint8_t{0}); }), "no beads"},
      {made([](SharedPicture& p) { p.cells[0] = 7; }), "palette does not have"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code.substr(0, 60));
    SharedPicture out;
    out.name = "kept";
    std::string why;
    EXPECT_FALSE(DecodeShareCode(c.code, out, why));
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    EXPECT_EQ(out.name, "kept");
  }
}

TEST(ShareCodeTest, ANewerVersionIsToldApartFromDamage) {
  // Version 2 with a checksum of its own, as a later game might write it; then the same with its version byte changed.
  const std::string newer = "AgMDAgVMYXRlcsgKCgNyZWQKCsgEYmx1ZRI0Af8Q1cA";
  const std::string damaged = "BwMDAgVMYXRlcsgKCgNyZWQKCsgEYmx1ZRI0Af8Q1cA";
  SharedPicture out;
  std::string why;
  EXPECT_FALSE(DecodeShareCode(newer, out, why));
  EXPECT_NE(why.find("newer version"), std::string::npos) << why;
  EXPECT_FALSE(DecodeShareCode(damaged, out, why));
  EXPECT_NE(why.find("unknown version"), std::string::npos) << why;
}

TEST(ShareCodeTest, ALinkOfAnotherKindHoldsNoCode) {
  EXPECT_EQ(ShareCodeOfLink("https://example.org/#level=3"), "");
  EXPECT_EQ(ShareCodeOfLink("https://example.org/"), "");
  EXPECT_EQ(ShareCodeOfLink("https://example.org/#p=AbC"), "AbC");
  EXPECT_EQ(ShareCodeOfLink("AbC"), "AbC");
}

}  // namespace
}  // namespace bq
