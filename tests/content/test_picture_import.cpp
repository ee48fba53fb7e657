// Pictures made into levels: the downscale, the background and transparent
// cells left empty, the speck merge, the group limit, determinism, bad
// pictures and settings, safe names, and a level the loader reads back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "content/level_file.h"
#include "content/picture_import.h"

namespace bq {
namespace {

using Rgba = std::array<unsigned char, 4>;
constexpr Rgba kClear{0, 0, 0, 0}, kWhite{255, 255, 255, 255}, kRed{220, 30, 40, 255}, kBlue{30, 60, 210, 255},
    kBlack{0, 0, 0, 255}, kYellow{250, 220, 40, 255};

// Owns the bytes of a test picture, four to a pixel. image() only lends a pointer into rgba, so
// the Pixels must outlive every PixelImage taken from it.
struct Pixels {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
  PixelImage image() const { return {width, height, rgba.data()}; }
  void Set(int x, int y, Rgba c) {
    for (int i = 0; i < 4; ++i) rgba[(static_cast<size_t>(y) * width + x) * 4 + i] = c[static_cast<size_t>(i)];
  }
};

// A picture drawn as text, one character per pixel, each scaled up by `zoom`.
Pixels Art(const std::vector<std::string>& rows, const std::map<char, Rgba>& legend, int zoom = 1) {
  Pixels p;
  // The first row sets the width, so every other row must be as long; a character the legend lacks
  // makes legend.at throw.
  p.width = static_cast<int>(rows[0].size()) * zoom;
  p.height = static_cast<int>(rows.size()) * zoom;
  p.rgba.resize(static_cast<size_t>(p.width) * p.height * 4);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) p.Set(x, y, legend.at(rows[static_cast<size_t>(y / zoom)][static_cast<size_t>(x / zoom)]));
  return p;
}

// A photo-like picture: smooth colour fields with noise from a fixed generator.
Pixels Photo(int w, int h) {
  Pixels p{w, h, std::vector<unsigned char>(static_cast<size_t>(w) * h * 4)};
  uint32_t s = 12345;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Unsigned arithmetic wraps, so the noise is the same on every run; the exact group counts
      // expected of photos lean on that.
      s = s * 1664525u + 1013904223u;
      // The top four bits give 0 to 15, so the noise runs from -8 to 7. One value shifts all three
      // channels, and the clamp below stops a dark channel from wrapping round to a bright one.
      const int noise = static_cast<int>(s >> 28) - 8;
      auto ch = [&](int v) { return static_cast<unsigned char>(std::clamp(v + noise, 0, 255)); };
      p.Set(x, y, {ch(255 * x / w), ch(255 * y / h), ch(255 - 255 * (x + y) / (w + h)), 255});
    }
  return p;
}

PictureSettings Settings(int width = 24, int colours = 6) {
  PictureSettings s;
  s.width = width;
  s.colours = colours;
  s.name = "Test";
  return s;
}

// A failed import is only reported, since a function that returns a value cannot use ASSERT; the
// caller goes on with whatever out holds.
ImportedPicture Import(const Pixels& p, const PictureSettings& s = Settings()) {
  ImportedPicture out;
  std::string error;
  EXPECT_TRUE(ImportPicture(p.image(), s, out, error)) << error;
  return out;
}

// The grid rows of a level text.
std::vector<std::string> Grid(const std::string& text) {
  // Everything after the line "grid" counts as rows, so the grid has to be the last section of the
  // level text. Without that line the result is empty.
  std::vector<std::string> rows;
  size_t at = text.find("grid\n");
  if (at == std::string::npos) return rows;
  for (size_t i = at + 5; i < text.size();) {
    size_t end = text.find('\n', i);
    rows.push_back(text.substr(i, end - i));
    i = end + 1;
  }
  return rows;
}

const std::map<char, Rgba> kLegend = {{'.', kClear}, {'W', kWhite},  {'R', kRed},
                                      {'B', kBlue},  {'K', kBlack},  {'Y', kYellow},
                                      {'f', {220, 30, 40, 100}}, {'h', {220, 30, 40, 200}}};

TEST(PictureImport, TransparentCellsStayEmptyAndTheGridIsCroppedToTheBeads) {
  // A transparent margin and hole; a faint pixel (alpha 100) is left out, a
  // fairly solid one (alpha 200) is a bead of its colour.
  Pixels p = Art({"..f...",
                  ".RRBB.",
                  ".R.BB.",
                  ".hRBB.",
                  "......"},
                 kLegend);
  // At 6 pixels wide the picture is under the 24 cells allowed and is not enlarged, so each pixel
  // is one cell. Dropping the empty edge leaves columns 1 to 4 and rows 1 to 3.
  ImportedPicture made = Import(p);
  EXPECT_EQ(made.columns, 4);
  EXPECT_EQ(made.rows, 3);
  EXPECT_EQ(made.beads, 11);
  ASSERT_EQ(made.groups.size(), 2u);
  // Box 1 takes the largest group.
  EXPECT_EQ(made.groups[0].beads, 6);
  // Blue has 6 beads and red 5, counting the 'h' pixel, so blue is written as 1 and red as 2; the
  // hole stays a dot.
  EXPECT_EQ(Grid(made.levelText), (std::vector<std::string>{"2211", "2.11", "2211"}));
}

TEST(PictureImport, ABackgroundJoinedToTheBorderIsLeftOutButTheSameColourInsideStays) {
  Pixels p = Art({"WWWWWWWW",
                  "WRRRRRRW",
                  "WRWWWWRW",
                  "WRWKKWRW",
                  "WRWWWWRW",
                  "WRRRRRRW",
                  "WWWWWWWW"},
                 kLegend);
  // The ring has 18 red beads, the white inside it 10 and the black centre 2, which fixes the
  // digits 1, 2 and 3. The ring cuts the inner white off from the border.
  ImportedPicture made = Import(p);
  EXPECT_EQ(Grid(made.levelText), (std::vector<std::string>{"111111", "122221", "123321", "122221", "111111"}));
  ASSERT_EQ(made.groups.size(), 3u);
  EXPECT_EQ(made.groups[1].name, "white");
  EXPECT_EQ(made.groups[0].name, "red");
}

TEST(PictureImport, ALoneSpeckJoinsItsNeighboursButSmallShapesStay) {
  // The single blue pixel has no blue neighbour: it becomes red. The 2-pixel
  // blue line and the diagonal yellow pair keep their colours.
  Pixels p = Art({"..........",
                  ".RRRRRRRR.",
                  ".RRRBRRRR.",
                  ".RRRRRRYR.",
                  ".RBBRRYRR.",
                  ".RRRRRRRR.",
                  ".........."},
                 kLegend);
  ImportedPicture made = Import(p);
  // Blue and yellow end with two beads each, so the digits also pin the order of these two groups.
  EXPECT_EQ(Grid(made.levelText),
            (std::vector<std::string>{"11111111", "11111111", "11111131", "12211311", "11111111"}));
}

TEST(PictureImport, DownscalesByAreaInLinearLightKeepingTheAspect) {
  // 2 x 2 blocks of a fine black and white checker average to middle grey in
  // linear light (sRGB 188), not the 128 of averaging the stored bytes.
  Pixels p = Art({"..........",
                  "..........",
                  "..KWKWRR..",
                  "..WKWKRR..",
                  "..KWKWRR..",
                  "..WKWKRR..",
                  "..........",
                  ".........."},
                 kLegend);
  // Ten pixels over 5 cells make each cell a 2 x 2 block: the checker fills 2 x 2 cells, each half
  // black and half white, and the red strip adds one column of 2. That gives the 3 x 2 grid with 4
  // grey beads.
  PictureSettings s = Settings(5);
  ImportedPicture made = Import(p, s);
  EXPECT_EQ(made.columns, 3);
  EXPECT_EQ(made.rows, 2);
  ASSERT_EQ(made.groups.size(), 2u) << made.levelText;
  EXPECT_EQ(made.groups[0].beads, 4);
  EXPECT_EQ(made.groups[0].r, 188);
  EXPECT_EQ(made.groups[0].g, 188);

  struct Case {
    int w, h, width, columns, rows;
  };
  // The width setting bounds the longer side: 50 x 100 at 24 becomes 12 x 24, and 999 x 333 at 64
  // gives 64 * 333 / 999 = 21.3, so 21 rows. A 10 x 6 picture keeps its size.
  for (const Case& c : {Case{100, 50, 24, 24, 12}, Case{50, 100, 24, 12, 24}, Case{10, 6, 24, 10, 6},
                        Case{999, 333, 64, 64, 21}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    ImportedPicture m = Import(Photo(c.w, c.h), Settings(c.width));
    EXPECT_EQ(m.columns, c.columns);
    EXPECT_EQ(m.rows, c.rows);
  }
  // Every odd size stays inside its cells (the sanitized build reads past no row).
  for (int w : {1, 2, 3, 7, 31, 97})
    for (int h : {1, 5, 64, 65})
      for (int width : {kPictureMinWidth, 5, kPictureMaxWidth}) {
        ImportedPicture m;
        std::string error;
        // Called directly instead of through Import, because a refusal is allowed here, as for a 1
        // x 1 picture with its single colour. The temporary Pixels lives until the call has
        // returned, so the lent pointer stays valid.
        if (ImportPicture(Photo(w, h).image(), Settings(width), m, error)) {
          EXPECT_LE(m.columns, std::min(w, width));
          EXPECT_LE(m.rows, std::min(h, width));
        } else {
          EXPECT_NE(error.find("one colour"), std::string::npos) << w << "x" << h << ": " << error;
        }
      }
}

TEST(PictureImport, KeepsToTheGroupLimitAndGivesTheSameBytesEveryTime) {
  const Pixels photo = Photo(300, 200);
  for (int k = kPictureMinColours; k <= kPictureMaxColours; ++k) {
    SCOPED_TRACE(k);
    ImportedPicture a = Import(photo, Settings(24, k));
    EXPECT_EQ(static_cast<int>(a.groups.size()), k) << "a photo has colours enough for every group";
    EXPECT_EQ(Import(photo, Settings(24, k)).levelText, a.levelText);
  }
  // Fewer distinct colours than allowed: one group each, no more.
  Pixels three = Art({"RRRBBBYYY"}, kLegend, 3);
  // At zoom 3 the strip is 27 pixels wide and each of 24 cells takes 1.125 pixels, so the colour
  // edges at 9 and 18 fall on cell edges 8 and 16. No cell blends two colours into a fourth.
  EXPECT_EQ(Import(three, Settings(24, 8)).groups.size(), 3u);
}

TEST(PictureImport, TheLevelTextReadsBackAsTheReportSays) {
  ImportedPicture made = Import(Photo(120, 90), Settings(20, 5));
  LevelDefinition def;
  std::string error;
  ASSERT_TRUE(ParseLevel(made.levelText, "Test.txt", def, error)) << error;
  EXPECT_EQ(def.name, "Test");
  EXPECT_EQ(def.width, made.columns);
  EXPECT_EQ(def.height, made.rows);
  EXPECT_EQ(static_cast<int>(def.beads.size()), made.beads);
  ASSERT_EQ(def.groups.size(), made.groups.size());
  for (size_t g = 0; g < def.groups.size(); ++g) {
    EXPECT_EQ(def.groups[g].color, Color::FromBytes(made.groups[g].r, made.groups[g].g, made.groups[g].b));
    EXPECT_EQ(def.BeadCount(static_cast<int>(g)), made.groups[g].beads);
    EXPECT_NE(def.groups[g].name, "final") << "an imported picture has no final group";
  }
}

TEST(PictureImport, BadPicturesAndSettingsAreRefusedWithAReason) {
  // One real pixel behind the false sizes of the first two cases: the import has to refuse 10000 x
  // 5000 by its size, as reading that many pixels would run past these four bytes.
  static const unsigned char one[4] = {0, 0, 0, 255};
  const Pixels clear = Art({"...", "..."}, kLegend);
  const Pixels flat = Art({"RRR", "RRR"}, kLegend);
  // With the white border left out only the red block remains, and the reason must name the
  // background, unlike for the flat picture.
  const Pixels onlyBackground = Art({"WWWWW", "WRRRW", "WRRRW", "WWWWW"}, kLegend);
  const Pixels good = Art({"RB"}, kLegend);
  struct Case {
    const char* what;
    PixelImage image;
    PictureSettings settings;
    const char* says;
  };
  auto named = [](const char* name) {
    PictureSettings s = Settings();
    s.name = name;
    return s;
  };
  const Case cases[] = {
      {"no pixels", {0, 0, one}, Settings(), "empty"},
      {"too many pixels", {10000, 5000, one}, Settings(), "too large"},
      {"all transparent", clear.image(), Settings(), "transparent"},
      {"one colour", flat.image(), Settings(), "one colour"},
      {"one colour inside its background", onlyBackground.image(), Settings(), "background"},
      {"width too small", good.image(), Settings(kPictureMinWidth - 1), "width"},
      {"width too large", good.image(), Settings(kPictureMaxWidth + 1), "width"},
      {"one group", good.image(), Settings(24, 1), "colours"},
      {"more groups than boxes", good.image(), Settings(24, kPictureMaxColours + 1), "colours"},
      {"a name with a path", good.image(), named("../x"), "name"},
      {"no name", good.image(), named(""), "name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImportedPicture out;
    // A mark that shows whether a refused import leaves the caller's result as it was.
    out.levelText = "untouched";
    std::string error;
    EXPECT_FALSE(ImportPicture(c.image, c.settings, out, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(out.levelText, "untouched");
  }
}

TEST(PictureImport, LevelFileNamesCannotLeaveTheirFolder) {
  // A run of other characters becomes one dash, and none is left at either end: in "my cat
  // (2).png" the space, the " (" and the ")." give one dash each. The last name has 36 characters
  // and is cut to 32. An empty result, as for "..", is a name ImportPicture refuses.
  const std::pair<const char*, const char*> cases[] = {
      {"Cat", "Cat"},
      {"my cat (2).png", "my-cat-2-png"},
      {"../../etc/passwd", "etc-passwd"},
      {"..", ""},
      {"a\\b/c", "a-b-c"},
      {"_x_", "x"},
      {"Ünïcode", "n-code"},
      {"", ""},
      {"abcdefghijklmnopqrstuvwxyz0123456789", "abcdefghijklmnopqrstuvwxyz012345"},
  };
  for (auto [in, want] : cases) EXPECT_EQ(LevelFileName(in), want) << in;
}

}  // namespace
}  // namespace bq
