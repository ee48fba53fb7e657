// Pictures made into levels: the downscale, the background and transparent
// cells left empty, the speck merge, the group limit, determinism, bad
// pictures and settings, safe names, and a level the loader reads back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "import/picture_decoder.h"
#include "content/level_file.h"
#include "import/picture_import.h"
#include "platform/files.h"

namespace bq {
namespace {

using Rgba = std::array<unsigned char, 4>;
constexpr Rgba kClear{0, 0, 0, 0}, kWhite{255, 255, 255, 255}, kRed{220, 30, 40, 255}, kBlue{30, 60, 210, 255},
    kBlack{0, 0, 0, 255}, kYellow{250, 220, 40, 255};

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
      s = s * 1664525u + 1013904223u;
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

ImportedPicture Import(const Pixels& p, const PictureSettings& s = Settings()) {
  ImportedPicture out;
  std::string error;
  EXPECT_TRUE(ImportPicture(p.image(), s, out, error)) << error;
  return out;
}

// The grid rows of a level text.
std::vector<std::string> Grid(const std::string& text) {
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
  ImportedPicture made = Import(p);
  EXPECT_EQ(made.columns, 4);
  EXPECT_EQ(made.rows, 3);
  EXPECT_EQ(made.beads, 11);
  ASSERT_EQ(made.groups.size(), 2u);
  // Box 1 takes the largest group.
  EXPECT_EQ(made.groups[0].beads, 6);
  EXPECT_EQ(Grid(made.levelText), (std::vector<std::string>{"2211", "2.11", "2211"}));
}

TEST(PictureImport, ABackgroundJoinedToTheBorderIsLeftOutButTheSameColourInsideStays) {
  Pixels p = Art({"WWWWWWWW",
                  "WRRRRRRW",
                  "WRWWWWRW",
                  "WRWKKWRW",
                  "WRWKKWRW",
                  "WRWWWWRW",
                  "WRRRRRRW",
                  "WWWWWWWW"},
                 kLegend);
  ImportedPicture made = Import(p);
  EXPECT_EQ(Grid(made.levelText),
            (std::vector<std::string>{"111111", "122221", "123321", "123321", "122221", "111111"}));
  ASSERT_EQ(made.groups.size(), 3u);
  EXPECT_EQ(made.groups[1].name, "white");
  EXPECT_EQ(made.groups[0].name, "red");
}

TEST(PictureImport, SpecksAndGroupsTooSmallForABoxJoinTheirNeighbours) {
  // The single blue pixel has no blue neighbour: it becomes red. The 4-pixel
  // blue line and the diagonal yellow line of 4 keep their colours; the black
  // line of 3 is too few beads for a box and joins the nearest colour (the red about it).
  Pixels p = Art({"............",
                  ".RRRRRRRRRR.",
                  ".RRRBRRRRRY.",
                  ".RRRRRRRRYR.",
                  ".RKKKRRRYRR.",
                  ".RRRRRRYRRR.",
                  ".RBBBBRRRRR.",
                  ".RRRRRRRRRR.",
                  "............"},
                 kLegend);
  ImportedPicture made = Import(p);
  EXPECT_EQ(Grid(made.levelText), (std::vector<std::string>{"1111111111", "1111111113", "1111111131", "1111111311",
                                                            "1111113111", "1222211111", "1111111111"}));
  for (const auto& g : made.groups) EXPECT_GE(g.beads, 4) << g.name;
}

TEST(PictureImport, ABeadOnAnEdgeTakesTheColourMostOfItHasNotTheMean) {
  // 18 pixels across into 6 cells of 3: the fourth cell is two thirds red, one third blue, and comes out red,
  // with no purple blend.
  std::vector<std::string> rows(18, "RRRRRRRRRRRBBBBBBB");
  ImportedPicture made = Import(Art(rows, kLegend), Settings(6));
  EXPECT_EQ(Grid(made.levelText), (std::vector<std::string>(6, "111122")));
  ASSERT_EQ(made.groups.size(), 2u);
  EXPECT_EQ((std::array<int, 3>{made.groups[0].r, made.groups[0].g, made.groups[0].b}), (std::array<int, 3>{220, 30, 40}));
  EXPECT_EQ((std::array<int, 3>{made.groups[1].r, made.groups[1].g, made.groups[1].b}), (std::array<int, 3>{30, 60, 210}));
}

TEST(PictureImport, DownscalesKeepingTheAspectAndStaysInsideOddSizes) {
  struct Case {
    int w, h, width, columns, rows;
  };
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
  static const unsigned char one[4] = {0, 0, 0, 255};
  const Pixels clear = Art({"...", "..."}, kLegend);
  const Pixels flat = Art({"RRR", "RRR"}, kLegend);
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
    out.levelText = "untouched";
    std::string error;
    EXPECT_FALSE(ImportPicture(c.image, c.settings, out, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(out.levelText, "untouched");
  }
}

TEST(PictureImport, LevelFileNamesCannotLeaveTheirFolder) {
  const std::pair<const char*, const char*> cases[] = {
      {"Cat", "Cat"},
      {"my cat (2).png", "my-cat-2-png"},
      {"../../etc/passwd", "etc-passwd"},
      {"..", ""},
      {"a\\b/c", "a-b-c"},
      {"_x_", "x"},
      // Letters of any script are letters; what is not a letter of one is a gap.
      {"Ünïcode", "Ünïcode"},
      {"é-ü", "é-ü"},
      {"Ёжик в тумане", "Ёжик-в-тумане"},
      {"金魚 ☆ 2", "金魚-2"},
      {"حديقة", "حديقة"},
      {"e\xcc\x81t\xc3\xa9", "e\xcc\x81t\xc3\xa9"},  // an accent typed apart stays on its letter
      {"\xcc\x81" "x", "x"},                                 // and is nothing on its own
      {"a\xe2\x80\xae" "b\xef\xbb\xbf" "c\xc2\xa0" "d", "a-b-c-d"},  // direction turned, byte order mark, no-break space
      {"\xc0\xaf" "x\xed\xa0\x80" "y\xff", "x-y"},            // an overlong slash, a surrogate, a stray byte
      {"cat🐈dog", "cat-dog"},
      {"", ""},
      {"abcdefghijklmnopqrstuvwxyz0123456789", "abcdefghijklmnopqrstuvwxyz012345"},
      {"жжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжж", "жжжжжжжжжжжжжжжжжжжжжжжжжжжжжжжж"},  // 32 letters, not bytes
  };
  for (auto [in, want] : cases) EXPECT_EQ(LevelFileName(in), want) << in;
}

TEST(PictureImport, ATypedNameIsStrictUtf8OfAtMost32LettersWithALetterLeft) {
  const struct {
    std::string typed, name, why;  // `name` when taken, else `why`
  } cases[] = {
      {"sea turtle", "sea-turtle", ""},
      {"  Ёжик! ", "Ёжик", ""},
      {std::string(32, 'x'), std::string(32, 'x'), ""},
      {std::string(33, 'x'), "", "a name is at most 32 letters"},
      {"ab\xff", "", "that name is not text this game can read"},
      {"\xc0\xaf" "x", "", "that name is not text this game can read"},  // an overlong slash
      {"", "", "a picture needs a name"},
      {"../ \t\x01 !?", "", "a name needs a letter or a digit"},
  };
  for (const auto& c : cases) {
    std::string name = "old", why;
    EXPECT_EQ(TypedLevelName(c.typed, name, why), c.why.empty()) << c.typed;
    EXPECT_EQ(name, c.why.empty() ? c.name : "old") << c.typed;
    EXPECT_EQ(why, c.why) << c.typed;
  }
}

// A picture drawn by a function of the pixel's centre, smoothed as drawing
// programs do: 4 x 4 samples per pixel averaged in stored bytes.
Pixels Drawn(int w, int h, const std::function<Rgba(double, double)>& colourAt) {
  Pixels p{w, h, std::vector<unsigned char>(static_cast<size_t>(w) * h * 4)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int sum[4] = {0, 0, 0, 0};
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
          const Rgba c = colourAt(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4);
          for (int i = 0; i < 4; ++i) sum[i] += c[static_cast<size_t>(i)];
        }
      p.Set(x, y, {static_cast<unsigned char>(sum[0] / 16), static_cast<unsigned char>(sum[1] / 16),
                   static_cast<unsigned char>(sum[2] / 16), static_cast<unsigned char>(sum[3] / 16)});
    }
  return p;
}

// Noise of a fixed generator added to every channel, as a camera or JPEG adds.
Pixels Noisy(Pixels p, int amplitude) {
  uint32_t s = 777;
  for (size_t i = 0; i < p.rgba.size(); ++i) {
    if (i % 4 == 3) continue;
    s = s * 1664525u + 1013904223u;
    const int noise = static_cast<int>(s >> 24) % (2 * amplitude + 1) - amplitude;
    p.rgba[i] = static_cast<unsigned char>(std::clamp(p.rgba[i] + noise, 0, 255));
  }
  return p;
}

constexpr Rgba kGreen{40, 160, 60, 255};

TEST(PictureImport, TheNumberOfGroupsIsThePictureColoursNotTheMaximum) {
  auto disc = [](double cx, double cy, double r, double inner) {
    return [=](double x, double y) {
      const double d = std::hypot(x - cx, y - cy);
      return d < inner ? kYellow : d < r ? kRed : kBlue;
    };
  };
  auto bands = [](double x0, double step, std::vector<Rgba> colours) {
    return [=](double x, double) {
      const int i = static_cast<int>(std::floor((x - x0) / step));
      return colours[static_cast<size_t>(((i % 3) + 3) % 3)];
    };
  };
  struct Case {
    const char* what;
    Pixels picture;
    int width, colours, groups;
  };
  const Case cases[] = {
      // Bands 20 pixels wide of 3.75-pixel cells: every band edge falls inside a bead.
      {"a four-colour flag", Drawn(90, 60, [](double x, double) {
         return x < 15 || x >= 75 ? kWhite : x < 35 ? kRed : x < 55 ? kGreen : kBlue;
       }), 24, 6, 4},
      {"a flag drawn smoothed, one pixel a bead", Drawn(24, 16, [](double x, double) {
         return x < 7.5 ? kRed : x < 15.5 ? kWhite : kBlue;
       }), 24, 6, 3},
      {"a smoothed disc on a background, scaled down", Drawn(200, 200, disc(100, 100, 80, 35)), 24, 6, 2},
      {"a smoothed disc on a background, one pixel a bead", Drawn(24, 24, disc(12, 12, 10, 4.3)), 24, 6, 2},
      {"stripes at off-grid positions", Drawn(100, 60, bands(7, 13, {kRed, kWhite, kBlue})), 24, 6, 3},
      {"stripes with camera noise", Noisy(Drawn(100, 60, bands(7, 13, {kRed, kWhite, kBlue})), 12), 24, 8, 3},
      {"a gradient", Drawn(120, 40, [](double x, double) {
         const auto t = static_cast<int>(255 * x / 120);
         return Rgba{static_cast<unsigned char>(255 - t), 40, static_cast<unsigned char>(t), 255};
       }), 24, 6, 6},
      {"a gradient, three at most", Drawn(120, 40, [](double x, double) {
         const auto t = static_cast<int>(255 * x / 120);
         return Rgba{static_cast<unsigned char>(255 - t), 40, static_cast<unsigned char>(t), 255};
       }), 24, 3, 3},
      {"a noisy photo-like field", Photo(300, 200), 24, 6, 6},
      {"a noisy photo-like field, eight at most", Photo(300, 200), 24, 8, 8},
      // 4 beads of 4,096: too few for a box of their own.
      {"a fleck too small to matter", Drawn(64, 64, [](double x, double y) {
         return x >= 40 && x < 42 && y >= 40 && y < 42 ? kYellow : x < 32 ? kRed : kGreen;
       }), 64, 6, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ImportedPicture made = Import(c.picture, Settings(c.width, c.colours));
    EXPECT_EQ(static_cast<int>(made.groups.size()), c.groups) << made.levelText;
  }
}

// A photograph of a rose: a red bloom with darker folds, two greens of leaf
// and stem, a lavender backdrop fading to a sage ground; camera noise all over.
TEST(PictureImport, APhotographKeepsItsRedLavenderAndGreens) {
  Pixels rose = Noisy(Drawn(240, 320, [](double x, double y) {
    const double bloom = std::hypot(x - 120, y - 110);
    if (bloom < 70) return std::fmod(bloom, 24) < 8 ? Rgba{140, 20, 35, 255} : Rgba{205, 35, 50, 255};
    if (std::abs(x - 120) < 7 && y > 150) return Rgba{60, 110, 45, 255};                // stem
    if (std::hypot(x - 160, y - 230) < 30 || std::hypot(x - 80, y - 260) < 28) return Rgba{50, 150, 60, 255};  // leaves
    return y < 200 ? Rgba{150, 140, 195, 255} : Rgba{113, 141, 91, 255};
  }), 10);
  const ImportedPicture made = Import(rose, Settings(kPictureAutoWidth));
  std::vector<std::string> names;
  for (const auto& g : made.groups) names.push_back(g.name.substr(0, g.name.find('-')));
  auto has = [&](const char* n) { return std::count(names.begin(), names.end(), n); };
  EXPECT_GE(has("red"), 1) << made.levelText;
  EXPECT_EQ(has("lavender"), 1) << made.levelText;
  EXPECT_GE(has("green"), 2) << made.levelText;
  EXPECT_LE(made.groups.size(), 6u);
}

TEST(PictureImport, TheAutomaticWidthReadsOnAPhoneAndGrowsOnlyForDetail) {
  struct Case {
    const char* what;
    Pixels picture;
    int minWidth, maxWidth;
  };
  const Case cases[] = {
      {"a photograph, landscape", Photo(640, 480), 16, 16},
      {"a flat picture", Drawn(136, 128, [](double x, double y) {
         return std::hypot(x - 68, y - 64) < 50 ? kRed : x < 68 ? kBlue : kGreen;
       }), 16, 16},
      // Two eyes that a 16-bead grid leaves as lone specks: more beads across keep them. (Clear
      // below, so that white is not most of the border and stays.)
      {"a face with small eyes", Drawn(136, 128, [](double x, double y) {
         if (std::hypot(x - 90, y - 40) < 6 || std::hypot(x - 46, y - 40) < 6) return kBlack;
         return std::hypot(x - 68, y - 64) < 60 ? kRed : y > 80 ? kClear : kWhite;
       }), 18, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ImportedPicture made = Import(c.picture, Settings(kPictureAutoWidth));
    EXPECT_GE(made.width, c.minWidth) << made.levelText;
    EXPECT_LE(made.width, c.maxWidth) << made.levelText;
    EXPECT_LE(made.beads, 300);
    EXPECT_GE(made.beads, 40);
  }
  EXPECT_EQ(Import(Art({"RRBB", "RRBB", "YYKK"}, kLegend), Settings(kPictureAutoWidth)).columns, 4)
      << "a picture smaller than the width stays at its size";
  // A tall picture: about 16 across still, and the bead count stays near the rotation's.
  const ImportedPicture tall = Import(Photo(300, 600), Settings(kPictureAutoWidth));
  EXPECT_GE(tall.columns, 10);
  EXPECT_LE(tall.columns, 16);
  EXPECT_LE(tall.beads, 300);
}

// Pale parts drawn without an outline against a white surround: a beard of
// light grey and a face of cream stay, each a group of its own; only the
// white joined to the border goes, and the grid is sized from what is left.
TEST(PictureImport, OnlyTheBorderColourGoesAndTheGridFitsTheSubject) {
  const Rgba beard{232, 234, 242, 255}, face{246, 226, 196, 255};
  Pixels p = Drawn(300, 300, [&](double x, double y) {
    if (x < 100 || x >= 200 || y < 80 || y >= 230) return kWhite;
    if (y < 130) return face;
    if (y < 170 && x < 160) return beard;
    return kBlue;
  });
  const ImportedPicture made = Import(p, Settings(16));
  EXPECT_EQ(made.rows, 16) << "the grid spans the subject, not the white canvas";
  EXPECT_EQ(made.columns, 11);
  std::vector<std::string> names;
  for (const auto& g : made.groups) names.push_back(g.name);
  EXPECT_EQ(made.groups.size(), 3u) << made.levelText;
  EXPECT_NE(std::find(names.begin(), names.end(), "white"), names.end()) << made.levelText;  // the beard
  EXPECT_NE(std::find(names.begin(), names.end(), "tan"), names.end()) << made.levelText;    // the face
  // A one-pixel speck far off, and camera noise over the whole picture, change none of that.
  p.Set(5, 290, kBlack);
  const ImportedPicture noisy = Import(Noisy(p, 6), Settings(16));
  EXPECT_EQ(noisy.rows, 16);
  EXPECT_EQ(noisy.groups.size(), 3u) << noisy.levelText;
}

// The pictures ImageMagick draws by itself (`convert wizard: wizard.png`,
// `convert logo: logo.png`), imported at the automatic width.
TEST(PictureImport, DrawingsOnWhiteKeepTheirSubjectAndEveryGroupReads) {
  struct Case {
    const char* file;
    int minBeads;
  };
  for (const Case& c : {Case{"wizard.png", 150}, Case{"logo.png", 60}}) {
    SCOPED_TRACE(c.file);
    std::string bytes, error;
    ASSERT_TRUE(Files::ReadText(std::string(BQ_TEST_PICTURES) + "/" + c.file, bytes));
    DecodedPicture picture;
    ASSERT_TRUE(DecodePicture(bytes, kPictureMaxPixels, picture, error)) << error;
    ImportedPicture made;
    ASSERT_TRUE(ImportPicture({picture.width, picture.height, picture.rgba.data()}, Settings(kPictureAutoWidth), made,
                              error))
        << error;
    EXPECT_GE(made.beads, c.minBeads) << made.levelText;
    for (size_t i = 0; i < made.groups.size(); ++i) {
      const auto& a = made.groups[i];
      EXPECT_GE(a.beads, kPictureMinGroupBeads) << a.name;
      for (size_t j = i + 1; j < made.groups.size(); ++j) {
        const auto& b = made.groups[j];
        EXPECT_GE(ColourDifference(a.r, a.g, a.b, b.r, b.g, b.b), kPictureMinColourDifference) << a.name << " " << b.name;
      }
    }
    if (std::string(c.file) == "wizard.png") {
      // The white beard and face: a near-white group, much of it on the wizard's (left) side.
      const auto white = std::find_if(made.groups.begin(), made.groups.end(), [](const auto& g) { return g.name == "white"; });
      ASSERT_NE(white, made.groups.end()) << made.levelText;
      int left = 0;
      const std::vector<std::string> rows = Grid(made.levelText);
      for (const std::string& row : rows)
        for (size_t x = 0; x < row.size() / 2; ++x) left += row[x] == white->symbol;
      EXPECT_GE(left, 10) << made.levelText;
    }
  }
}

TEST(PictureImport, NoTwoGroupsLookAlikeWhateverThePicture) {
  // Colours that a k-means pass keeps apart but a box cannot: two yellows, two blues.
  const Pixels yellows = Drawn(120, 60, [](double x, double y) {
    return y < 20 ? (x < 60 ? Rgba{248, 197, 43, 255} : Rgba{252, 221, 48, 255})
                  : y < 40 ? (x < 60 ? Rgba{30, 60, 210, 255} : Rgba{40, 80, 225, 255}) : kRed;
  });
  const Pixels photo = Photo(300, 200);
  for (const Pixels* p : {&yellows, &photo})
    for (int k : {3, 6, 8}) {
      const ImportedPicture made = Import(*p, Settings(24, k));
      for (size_t i = 0; i < made.groups.size(); ++i)
        for (size_t j = i + 1; j < made.groups.size(); ++j) {
          const auto &a = made.groups[i], &b = made.groups[j];
          EXPECT_GE(ColourDifference(a.r, a.g, a.b, b.r, b.g, b.b), kPictureMinColourDifference)
              << k << ": " << a.name << " " << b.name;
        }
    }
  EXPECT_EQ(Import(yellows, Settings(24, 8)).groups.size(), 3u);
}

TEST(PictureImport, OrdinaryColoursHaveTheirEverydayNames) {
  const std::pair<const char*, uint32_t> cases[] = {
      {"red", 0xd7282d},    {"red", 0xc0392b},      {"red", 0x8b0000},    {"red", 0xff0000},
      {"orange", 0xf58c1e}, {"orange", 0xffa500},   {"orange", 0xe67e22}, {"yellow", 0xf5d732},
      {"yellow", 0xffff00}, {"yellow", 0xffd700},   {"lime", 0xa0d23c},   {"lime", 0x9acd32},
      {"green", 0x329632},  {"green", 0x008000},    {"green", 0x718d5b},  {"green", 0x6b8e23},
      {"green", 0x228b22},  {"green", 0x556b2f},    {"teal", 0x1e9696},   {"teal", 0x008080},
      {"sky", 0x6eb4eb},    {"sky", 0x87ceeb},      {"sky", 0x00bfff},    {"blue", 0x2850c8},
      {"blue", 0x0000ff},   {"blue", 0x000080},     {"blue", 0x1e88e5},   {"blue", 0x4169e1},
      {"purple", 0x783caa}, {"purple", 0x800080},   {"purple", 0x8e44ad}, {"lavender", 0x8c87b7},
      {"lavender", 0xb39ddb}, {"lavender", 0xa89cc8}, {"pink", 0xf082b4}, {"pink", 0xffc0cb},
      {"pink", 0xff69b4},   {"brown", 0x7d4b28},    {"brown", 0x8b4513},  {"brown", 0x6d4c41},
      {"tan", 0xd2aa78},    {"tan", 0xdeb887},      {"white", 0xffffff},  {"white", 0xf5f5f5},
      {"grey", 0x808080},   {"grey", 0xc0c0c0},     {"grey", 0x555555},   {"black", 0x000000},
      {"black", 0x212121},  {"black", 0x2a3544},    {"grey", 0x37474f},   {"blue", 0x415993},
      {"blue", 0x3a4a7a},   {"lavender", 0x9b8fc4}, {"brown", 0x5d4037},  {"teal", 0x94ccc1},
  };
  for (auto [name, rgb] : cases) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%06x", rgb);
    EXPECT_EQ(ColourName(static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 255), static_cast<int>(rgb & 255)), name)
        << hex;
  }
}

}  // namespace
}  // namespace bq
