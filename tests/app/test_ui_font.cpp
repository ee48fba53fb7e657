// The interface's font is cut down to what the game draws: it must hold
// every code point the interface rasterises, and every text the game shows
// must stay within those.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <imgui/imstb_truetype.h>

#include "app/game_runner.h"
#include "app/scene_find.h"
#include "app/ui_font.h"
#include "content/assets.h"
#include "platform/ui.h"
#include "ui/gallery.h"

namespace bq {
namespace {

// "U+3A9 U+20AC": the code points, for a message.
std::string Describe(const std::u32string& cps) {
  std::ostringstream s;
  for (char32_t cp : cps) s << (s.tellp() > 0 ? " " : "") << "U+" << std::hex << std::uppercase << static_cast<unsigned>(cp);
  return s.str();
}

TEST(UiFont, MissingNamesWhatTheFontCannotDraw) {
  struct Case {
    const char* text;
    std::u32string missing;
  } cases[] = {
      {"LEVEL 13", U""},
      {"Caf\xC3\xA9 \xC3\xBF", U""},                  // Latin-1 letters, up to its last
      {"\xE2\x98\x85 \xE2\x99\xA3 \xEF\xBF\xBD", U""},  // a group's shapes, the replacement character
      {"\xCE\xA9mega \xE2\x82\xAC", U"\u03A9\u20AC"},   // beyond Latin-1: Greek, the euro sign
      {"tab\there", U"\t"},                             // a control character is no glyph
      {"\xF0\x9F\xA6\x8A fox", U"\U0001F98A"},          // four bytes, beyond the 16-bit plane
      {"cut \xC3", U"\uFFFD"},                          // a sequence cut short
      {"\xC0\xAF over-long", U"\uFFFD\uFFFD"},          // over-long forms start nothing
  };
  for (const Case& c : cases) EXPECT_EQ(UiFont::Missing(c.text), c.missing) << c.text;
}

// Every code point the interface rasterises has its glyph in the font file that ships.
TEST(UiFont, FileHoldsEveryCodePointTheInterfaceRasterises) {
  const std::string path = Assets::Dir() + "/" + UiFont::kFile;
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path;
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  stbtt_fontinfo font;
  ASSERT_TRUE(stbtt_InitFont(&font, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0))) << path;
  std::u32string lacking;
  for (auto [first, last] : UiFont::Ranges())
    for (char32_t cp = first; cp <= last; ++cp)
      if (stbtt_FindGlyphIndex(&font, static_cast<int>(cp)) == 0) lacking += cp;
  EXPECT_TRUE(lacking.empty()) << path << " lacks " << Describe(lacking) << " (scripts/make-font makes it)";
  EXPECT_TRUE(UiFont::Covers(UiFont::kReplacement));
}

// Watches every text shown while the bot plays, as a window would draw it:
// the texts of shown objects and the reward labels, whose sprite is their text.
// On the first menu it opens the gallery at each of its tabs, then closes it.
class TextWatch : public FrontEnd {
 public:
  void Render() override {
    if (!galleryVisited_) {
      Collect(true);  // the texts of every screen, shown or not, as built
      VisitGallery();
    }
    Collect(false);
  }
  std::set<std::string> texts;
  bool galleryVisited_ = false;

 private:
  void Collect(bool includeHidden) {
    FindInScene<Text>([&](GameObject&, Text& t) { return texts.insert(t.text), false; }, includeHidden);
    FindInScene<Image>(
        [&](GameObject&, Image& i) {
          if (!i.sprite.empty() && (i.sprite[0] == '+' || i.sprite[0] == '-')) texts.insert(i.sprite);
          return false;
        },
        includeHidden);
  }
  void VisitGallery() {
    Gallery* gallery = FindInScene<Gallery>([](GameObject&, Gallery&) { return true; }, true);
    if (!gallery) return;
    galleryVisited_ = true;
    gallery->Open();
    for (int i = 0; i < static_cast<int>(gallery->categories().size()); ++i) {
      gallery->ShowCategory(i);
      Collect(false);
    }
    gallery->Close();
  }
};

TEST(UiFont, EveryTextTheGameShowsHasItsGlyphs) {
  char tmpl[] = "/tmp/bq_ui_font_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  Options o;
  o.headless = true;
  o.autoplay = true;
  o.levels = 2;
  o.seed = 3;
  o.dataDir = tmpl;
  o.report = nullptr;
  TextWatch watch;
  RunResult r = RunGame(o, watch);
  std::error_code ec;
  std::filesystem::remove_all(tmpl, ec);
  ASSERT_EQ(r.exitCode, 0);
  ASSERT_EQ(r.levelsCompleted, 2);
  EXPECT_TRUE(watch.galleryVisited_);
  // Enough texts to show the watch saw the screens: the menu, the top bar, two complete screens, the gallery.
  EXPECT_GT(watch.texts.size(), 50u);
  for (const std::string& text : watch.texts)
    EXPECT_EQ(Describe(UiFont::Missing(text)), "") << "\"" << text << "\" needs glyphs the interface's font lacks";
}

}  // namespace
}  // namespace bq
