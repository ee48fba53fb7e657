// `bramblequay import`: picture files in, level files out. Bad files give one
// line and write nothing; a made level is listed after the rotation, builds in
// the real scene, and the bot plays it to the end in the real program.
#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/import_command.h"
#include "content/imported_levels.h"
#include "content/level_file.h"
#include "support/main_scene_fixture.h"
#include "support/read_all.h"
#include "ui/base_screen.h"
#include "ui/ui_manager.h"
#include "game/game_state.h"

namespace bq {
namespace {

namespace fs = std::filesystem;

using testing::ReadAll;

// A file that can't be opened reads as an empty string, with no failure reported here. Binary mode
// keeps the bytes exact, which the byte-for-byte comparisons and the cut pictures below rely on.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A small picture: a red heart-ish blob with a blue eye on a transparent ground.
std::vector<unsigned char> Blob(int w, int h, bool opaque = true, bool oneColour = false) {
  // Every pixel starts as transparent black, four bytes each, so whatever the loop skips stays
  // transparent ground.
  std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Offsets run from the picture's middle to the pixel's centre, as fractions of each side: at
      // width 40, x = 2 gives 2.5 / 40 - 0.5 = -0.4375, whose square 0.191 is under 0.2, while x =
      // 1 gives 0.214 and is skipped. The blob is therefore an ellipse that stretches with the
      // picture.
      const double dx = (x + 0.5) / w - 0.5, dy = (y + 0.5) / h - 0.5;
      unsigned char* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      if (dx * dx + dy * dy > 0.2) continue;
      // Rows count down from the top, so dy < 0 puts the eye in the upper right quarter of the
      // blob.
      const bool eye = !oneColour && dx > 0 && dy < 0 && dx * dx + dy * dy < 0.05;
      // With opaque false the colours are still written and just the alpha is 0, so such a picture
      // is empty by its transparency and not by its colour bytes.
      p[0] = eye ? 30 : 220, p[1] = eye ? 60 : 30, p[2] = eye ? 210 : 40, p[3] = opaque ? 255 : 0;
    }
  return px;
}

// Returns void because ASSERT_TRUE leaves the function with a plain return; a failed write is
// recorded, but the calling test goes on. The last argument is the length of a row in bytes.
void WritePng(const fs::path& file, int w, int h, const std::vector<unsigned char>& px) {
  ASSERT_TRUE(stbi_write_png(file.c_str(), w, h, 4, px.data(), w * 4));
}

// Runs the import command inside the test process, against the scene fixture's own data folder.
// Tests draw a picture with Blob, save it under `pictures`, describe the import with Of and hand
// it to Run, then look at the exit code, the two output texts and the level files.
class ImportTest : public testing::MainSceneTest {
 protected:
  fs::path pictures;
  void SetUp() override {
    MainSceneTest::SetUp();
    // The source pictures lie beside the data folder, not in it, so a check on what an import
    // wrote there can't be confused by them.
    pictures = fs::path(data.dir).parent_path() / "pictures";
    fs::create_directories(pictures);
  }
  struct Result {
    int exitCode = -1;
    std::string out, err, name;
  };
  // Gives the command two temporary files in place of standard output and error. They must be read
  // before fclose, since a tmpfile is deleted as it closes. RunImport fills in `name` itself, with
  // the level name it settled on.
  static Result Run(const ImportOptions& o) {
    Result r;
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    r.exitCode = RunImport(o, r.name, out, err);
    r.out = ReadAll(out);
    r.err = ReadAll(err);
    std::fclose(out);
    std::fclose(err);
    return r;
  }
  // An empty name leaves the level to be named after the picture's file; the other options keep
  // their defaults.
  static ImportOptions Of(const fs::path& file, const std::string& name = "") {
    ImportOptions o;
    o.picture = file.string();
    o.name = name;
    return o;
  }
};

TEST_F(ImportTest, BadPicturesGiveOneLineAndWriteNothing) {
  const fs::path good = pictures / "good.png";
  WritePng(good, 40, 30, Blob(40, 30));
  const std::string png = ReadFile(good);
  // Returns the path so that it can be passed straight to Of. The temporary stream is destroyed at
  // the end of its statement, so the bytes are in the file before the path is returned.
  auto write = [&](const char* name, const std::string& bytes) {
    std::ofstream(pictures / name, std::ios::binary) << bytes;
    return pictures / name;
  };
  // The header's width and height patched to 100000 x 100000, its checksum made
  // right again: only the size is read before refusing.
  std::string huge = png;
  // In a PNG the width starts at byte 16 and the height at byte 20, each four bytes with the
  // highest first: 0x000186a0 is 100000. The length 4 is given because the literal begins with a
  // zero byte, which would otherwise end it at once.
  for (int i : {16, 20}) huge.replace(static_cast<size_t>(i), 4, std::string("\x00\x01\x86\xa0", 4));
  // The checksum covers the header chunk's four-letter type, at byte 12, and its 13 bytes of data,
  // 17 in all. It is stored right after them, at 12 + 17 = 29, highest byte first, hence the
  // shifts by 24, 16, 8 and 0 below.
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(huge.data() + 12), 17);
  for (int i = 0; i < 4; ++i) huge[static_cast<size_t>(29 + i)] = static_cast<char>((crc >> (24 - 8 * i)) & 0xff);
  std::vector<unsigned char> jpegPixels = Blob(40, 30);
  const fs::path jpegFile = pictures / "good.jpg";
  ASSERT_TRUE(stbi_write_jpg(jpegFile.c_str(), 40, 30, 4, jpegPixels.data(), 90));
  const std::string jpeg = ReadFile(jpegFile);
  struct Case {
    const char* what;
    std::function<ImportOptions()> options;
    const char* says;
  };
  // Each case holds a function, so its file is made when its turn comes and not while the table is
  // built. Of the cut PNGs, 20 bytes end between the header's width and height, while 60 reach
  // past the signature and header, which take 33.
  const std::vector<Case> cases = {
      {"missing", [&] { return Of(pictures / "nothing.png"); }, "cannot read"},
      {"a folder", [&] { return Of(pictures); }, "folder"},
      {"a device", [&] { return Of("/dev/zero"); }, "/dev/zero is a character device, not a picture file"},
      {"a named pipe", [&] {
         // Nothing writes to this pipe, so an ordinary open for reading would wait for a writer
         // and hang the test; the refusal has to come from the kind of file.
         mkfifo((pictures / "pipe.png").c_str(), 0644);
         return Of(pictures / "pipe.png");
       }, "pipe.png is a named pipe, not a picture file"},
      {"empty", [&] { return Of(write("empty.png", "")); }, "empty"},
      {"not an image", [&] { return Of(write("notes.png", "just some text\n")); }, "only PNG and JPEG"},
      {"a PNG cut in its header", [&] { return Of(write("cut1.png", png.substr(0, 20))); }, "ends before the picture"},
      {"a PNG cut in its pixels", [&] { return Of(write("cut2.png", png.substr(0, 60))); }, "ends before the picture"},
      {"a PNG cut half-way", [&] { return Of(write("cut3.png", png.substr(0, png.size() / 2))); }, "ends before the picture"},
      {"a damaged PNG", [&] {
         // The first chunk after the header starts at byte 33, with four bytes of length and then
         // four of type, so byte 40 is the last letter of that type. The file keeps its full
         // length, which sets this case apart from the cut ones.
         std::string bad = png;
         bad[40] = static_cast<char>(bad[40] ^ 0x55);
         return Of(write("bad.png", bad));
       }, "damaged"},
      {"a huge PNG", [&] { return Of(write("huge.png", huge)); }, "too large (100000 x 100000 pixels"},
      {"a JPEG cut half-way", [&] { return Of(write("cut.jpg", jpeg.substr(0, jpeg.size() / 2))); }, "ends before the picture"},
      {"a JPEG of no pixels", [&] {
         // The explicit length, 17, keeps the zero bytes, at the first of which a string made from
         // the bare literal would stop.
         return Of(write("bad.jpg", std::string("\xff\xd8\xff\xc0\x00\x0b\x08\x00\x00\x00\x00\x01\x01\x11\x00\xff\xd9", 17)));
       }, "JPEG is damaged"},
      // Formats a general-purpose decoder would take by content, whatever the name says.
      {"a Radiance file that once spun for good", [&] {
         return Of(write("x.png", std::string("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 16\n\x02\x02\x00\x10", 50)));
       }, "Radiance HDR picture: only PNG and JPEG"},
      {"a GIF", [&] { return Of(write("g.png", std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14))); }, "GIF picture: only PNG and JPEG"},
      {"a BMP", [&] { return Of(write("b.jpg", "BM" + std::string(60, '\0'))); }, "BMP picture: only PNG and JPEG"},
      {"a PNM", [&] { return Of(write("p.png", "P6\n2 2\n255\n" + std::string(12, '\x7f'))); }, "PNM picture: only PNG and JPEG"},
      {"a PSD", [&] { return Of(write("d.png", "8BPS" + std::string(40, '\0'))); }, "PSD"},
      {"all transparent", [&] {
         WritePng(pictures / "clear.png", 20, 20, Blob(20, 20, false));
         return Of(pictures / "clear.png");
       }, "transparent"},
      {"one colour", [&] {
         // The blob still has its transparent ground around it, so the ground must not count as a
         // second colour.
         WritePng(pictures / "flat.png", 20, 20, Blob(20, 20, true, true));
         return Of(pictures / "flat.png");
       }, "one colour"},
      {"width", [&] { ImportOptions o = Of(good); o.width = 2; return o; }, "--width"},
      {"colours", [&] { ImportOptions o = Of(good); o.colours = 9; return o; }, "--colours"},
      {"a name of dots", [&] { return Of(good, "../.."); }, "--name"},
  };
  // Nothing in this test imports successfully or removes the levels folder, so its absence after
  // each case also covers the cases before it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Result r = Run(c.options());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(fs::exists(ImportedLevelsDir())) << "nothing is written";
  }
}

TEST_F(ImportTest, AJpegBecomesALevelFileNamedSafelyAndReportsItsGroups) {
  const std::vector<unsigned char> px = Blob(64, 48);
  // JPEG has no alpha and the writer drops it, so the blob's transparent ground arrives as opaque
  // black.
  ASSERT_TRUE(stbi_write_jpg((pictures / "My Photo.jpg").c_str(), 64, 48, 4, px.data(), 95));
  Result r = Run(Of(pictures / "My Photo.jpg"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.name, "My-Photo");
  const std::string file = ImportedLevelFile("My-Photo");
  EXPECT_EQ(fs::path(file).parent_path(), fs::path(data.dir) / "levels");
  LevelDefinition def;
  std::string why;
  // The written file is read back with ParseLevel, and the counts and colours expected in the
  // report are taken from that result, not fixed in the test.
  ASSERT_TRUE(ParseLevel(ReadFile(file), file, def, why)) << why;
  EXPECT_NE(r.out.find("imported My-Photo: " + std::to_string(def.width) + " x " + std::to_string(def.height) +
                       " beads, " + std::to_string(def.beads.size()) + " beads in " + std::to_string(def.groups.size()) +
                       " colour groups"),
            std::string::npos)
      << r.out;
  EXPECT_LE(def.width, 24) << "the default width";
  for (const auto& g : def.groups) {
    // Room for "#", six hex digits and the terminator. Adding 0.5 rounds to the nearest step: a
    // channel of 220 / 255 that comes back as 219.99 must print as dc, not db.
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", static_cast<int>(g.color.r * 255 + 0.5f),
                  static_cast<int>(g.color.g * 255 + 0.5f), static_cast<int>(g.color.b * 255 + 0.5f));
    EXPECT_NE(r.out.find(hex), std::string::npos) << hex << " in " << r.out;
  }
  EXPECT_NE(r.out.find("wrote " + file), std::string::npos);
  // A path in --name cannot steer the file out of levels/, and the name it
  // comes to replaces that picture only when asked to.
  const std::string before = ReadFile(file);
  // This name comes to My-Photo as well, which the import above has already taken.
  Result refused = Run(Of(pictures / "My Photo.jpg", "../../My Photo"));
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("--replace"), std::string::npos) << refused.err;
  EXPECT_EQ(ReadFile(file), before);
  ImportOptions replace = Of(pictures / "My Photo.jpg", "../../My Photo");
  replace.replace = true;
  Result again = Run(replace);
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(again.name, "My-Photo");
  EXPECT_NE(again.out.find("replaced " + file), std::string::npos) << again.out;
  EXPECT_NE(again.out.find("play it with: bramblequay --picture My-Photo\n"), std::string::npos) << again.out;
  // The hint's data folder quoted for the shell.
  replace.dataDir = "my pictures/it's";
  // Inside single quotes the shell has no escape, so the quote in "it's" is written by closing the
  // quotes, adding an escaped quote and opening them again: 'my pictures/it'\''s'.
  EXPECT_NE(Run(replace).out.find("--picture My-Photo --data-dir 'my pictures/it'\\''s'\n"), std::string::npos);
}

TEST_F(ImportTest, NamesThatClashGetANumberAndNothingIsReplacedSilently) {
  WritePng(pictures / "cat.png", 40, 30, Blob(40, 30));
  fs::create_directories(pictures / "more");
  WritePng(pictures / "more" / "cat.png", 40, 30, Blob(40, 30));
  // Two files of the same stem, then a third: each kept under its own name.
  EXPECT_EQ(Run(Of(pictures / "cat.png")).name, "cat");
  // A name taken from the file steps aside by itself, with numbers starting at 2, whereas a
  // clashing --name further down is refused.
  EXPECT_EQ(Run(Of(pictures / "more" / "cat.png")).name, "cat-2");
  EXPECT_EQ(Run(Of(pictures / "cat.png")).name, "cat-3");
  // Two --name values that come to the same level name: the second is refused and the first stays.
  ASSERT_EQ(Run(Of(pictures / "cat.png", "a..b")).exitCode, 0);
  const std::string first = ReadFile(ImportedLevelFile("a-b"));
  ImportOptions other = Of(pictures / "more" / "cat.png", "a\nb");
  // Both cat.png files hold the same picture, so without another width a wrongly replaced level
  // could have the same bytes and the comparison below would not notice.
  other.width = 8;
  Result r = Run(other);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("a picture named a-b (from --name \"a\\nb\")"), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line, the typed newline escaped";
  EXPECT_EQ(ReadFile(ImportedLevelFile("a-b")), first);
  // Names in any script, and the number a long one gets is added on a letter's edge.
  EXPECT_EQ(Run(Of(pictures / "cat.png", "é-ü")).name, "é-ü");
  std::string hedgehogs;
  // Each of these letters takes two bytes in UTF-8, so the name is 32 letters but 64 bytes, and it
  // is kept whole.
  for (int i = 0; i < 32; ++i) hedgehogs += "ё";
  EXPECT_EQ(Run(Of(pictures / "cat.png", hedgehogs)).name, hedgehogs);
  hedgehogs += ".png";
  ASSERT_TRUE(fs::copy_file(pictures / "cat.png", pictures / hedgehogs));
  // The 32-letter name is taken, so it is shortened to 30 letters, 60 bytes, before "-2" is added.
  // An odd byte count would have split a letter.
  EXPECT_EQ(Run(Of(pictures / hedgehogs)).name, hedgehogs.substr(0, 30 * 2) + "-2");
  // The order is that of the bytes: é starts with a lower byte than ё, and "-" sorts before a
  // further ё. The refused import adds no entry. By now `hedgehogs` ends in ".png", which
  // substr(0, 64) takes off again.
  EXPECT_EQ(ImportedLevelNames(),
            (std::vector<std::string>{"a-b", "cat", "cat-2", "cat-3", "é-ü", hedgehogs.substr(0, 60) + "-2", hedgehogs.substr(0, 64)}));
}

TEST_F(ImportTest, ImportedLevelsAreListedAfterTheRotationAndBuildInTheScene) {
  WritePng(pictures / "blob.png", 40, 30, Blob(40, 30));
  // Imported in reverse alphabetical order, so the listing below shows that it is sorted by name
  // and not by time of import.
  for (const char* name : {"Zed", "Blob"}) {
    ImportOptions o = Of(pictures / "blob.png", name);
    o.width = 16;
    o.colours = 3;
    ASSERT_EQ(Run(o).exitCode, 0);
  }
  std::ofstream(ImportedLevelsDir() + "/not a name.txt") << "ignored";
  std::vector<std::string> listed = ListLevels();
  ASSERT_EQ(listed.size(), 15u);
  for (size_t i = 0; i < 13; ++i) EXPECT_EQ(listed[i], "Levels/" + CatalogueAsset().beedMaps[i].Name());
  EXPECT_EQ(listed[13], "Imported/Blob");
  EXPECT_EQ(listed[14], "Imported/Zed");

  LevelDefinition def;
  std::string why;
  ASSERT_TRUE(ParseLevel(ReadFile(ImportedLevelFile("Blob")), "Blob", def, why)) << why;
  LogCapture quiet;
  // The error belongs to the load of "Missing" at the end of the test; it is announced here
  // because this one capture spans all the loads.
  quiet.ExpectError("template \"Imported/Missing\"");
  Startup().picture = "Blob";
  LoadMain();
  ASSERT_TRUE(GameState::Current().startupError.empty()) << GameState::Current().startupError;
  EXPECT_EQ(LevelName(), "Blob");
  EXPECT_EQ(GameManager::Level()->totalBeeds(), static_cast<float>(def.beads.size()));
  // Box ids run from 1 up to the number of colour groups, and no box may exist beyond that.
  for (int id = 1; id <= 8; ++id) {
    SCOPED_TRACE(id);
    Box* box = GameManager::FindBox(id);
    EXPECT_EQ(box != nullptr, id <= static_cast<int>(def.groups.size()));
  }
  EXPECT_EQ(GameManager::PlayerData().level, 0) << "the saved level is the rotation's, as before";
  // The bar names the picture, not the saved level's number; the menu waits for a tap.
  EXPECT_EQ(GameManager::UI()->levelTxt->text, "Blob");
  EXPECT_EQ(GameManager::status(), GameManager::Status::NOT_STARTED);

  // Just imported with --play: the first start-up plays at once, with no menu; a later one
  // (another round of the same picture) shows the menu again.
  Startup().playAtOnce = true;
  LoadMain();
  EXPECT_EQ(GameManager::status(), GameManager::Status::STARTED);
  EXPECT_TRUE(GameManager::UI()->FindByScreen(UIScreen::GAME_PLAY_PANEL)->gameObject().activeInHierarchy());
  EXPECT_FALSE(GameManager::UI()->FindByScreen(UIScreen::MENU_PANEL)->gameObject().activeInHierarchy());
  // The test doesn't reset playAtOnce, so the menu's return shows that the request served for a
  // single load.
  LoadMain();
  EXPECT_EQ(GameManager::status(), GameManager::Status::NOT_STARTED);

  // A name longer than the bar is fitted by smaller letters, or lines; a number after it is as before.
  Startup().picture = "Zed";
  LoadMain();
  Text& bar = *GameManager::UI()->levelTxt;
  // Size and rectangle are noted before the long name is set, to check afterwards that the fitting
  // changes neither for good.
  const float full = bar.fontSize;
  const Vector2 rect = bar.GetComponent<RectTransform>()->sizeDelta;
  GameManager::UI()->SetLevelName("a very long picture name from a phone");
  // Measures the text line by line. For "ab\ncd" the rounds cover 0 to 2 and 3 to 5, then `from`
  // is 6, past the size of 5, and the loop ends. An empty text still gets one round.
  for (size_t from = 0; from <= bar.text.size();) {
    const size_t end = std::min(bar.text.find('\n', from), bar.text.size());
    EXPECT_LE(TextWidth(std::string_view(bar.text).substr(from, end - from), bar.fontSize), rect.x + 0.01f) << bar.text;
    from = end + 1;
  }
  GameManager::UI()->SetLevel(3);
  EXPECT_EQ(bar.text, "LEVEL 3");
  EXPECT_EQ(bar.fontSize, full) << "a number after a name is in the bar's own size";
  EXPECT_EQ(bar.GetComponent<RectTransform>()->sizeDelta, rect);

  // Clears the picture and the start-up flags set above, so the last load differs from the
  // defaults by its unknown name alone.
  Startup() = {};
  Startup().picture = "Missing";
  LoadMain();
  EXPECT_NE(GameState::Current().startupError.find("bramblequay import"), std::string::npos) << GameState::Current().startupError;
}

// The real program: import a picture, then the bot plays it to the end.
TEST(ImportProgram, TheBotCompletesAnImportedPicture) {
  const char* binary = std::getenv("BQ_BINARY");
  if (!binary || !*binary) GTEST_SKIP() << "BQ_BINARY is not set (CTest sets it to the bramblequay program)";
  // mkdtemp writes the folder's real name over the X's, so it needs a string it may change, and
  // `root` is taken from it afterwards.
  std::string tmpl = (fs::temp_directory_path() / "bq_import_XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const fs::path root = tmpl;
  WritePng(root / "fixture.png", 60, 45, Blob(60, 45));
  // A folder name the shell must be told about, so the hint has to quote it.
  const fs::path data = root / "my data";
  // Runs a command as given and returns its exit code, or -1, which no check expects, if it did
  // not exit normally. Each call overwrites `out` and `err`.
  auto shell = [&](const std::string& cmd, std::string& out, std::string& err) {
    const int rc = std::system((cmd + " >'" + (root / "out").string() + "' 2>'" + (root / "err").string() + "'").c_str());
    out = ReadFile(root / "out");
    err = ReadFile(root / "err");
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  };
  // Like `shell`, but for the program itself and with the data folder added. The hint already
  // names that folder, so it goes through `shell` instead.
  auto run = [&](const std::string& args, std::string& out, std::string& err) {
    const std::string cmd = "'" + std::string(binary) + "' " + args + " --data-dir '" + data.string() +
                            "' >'" + (root / "out").string() + "' 2>'" + (root / "err").string() + "'";
    const int rc = std::system(cmd.c_str());
    out = ReadFile(root / "out");
    err = ReadFile(root / "err");
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  };
  std::string out, err;
  EXPECT_EQ(run("import '" + (root / "fixture.png").string() + "' --width 16 --name Fixture --play --headless --autoplay --levels 1",
                out, err),
            0)
      << err;
  EXPECT_NE(out.find("imported Fixture: "), std::string::npos) << out;
  EXPECT_NE(out.find("level 1 complete: Fixture, "), std::string::npos) << out;
  // Played again by the command the hint gives, as it stands; a name with a path in it is refused
  // before anything runs.
  const std::string lead = "play it with: bramblequay ";
  const size_t at = out.find(lead);
  ASSERT_NE(at, std::string::npos) << out;
  // Takes what follows the lead up to the end of its line. It is a copy, so it survives the next
  // call's overwriting of `out`.
  const std::string hint = out.substr(at + lead.size(), out.find('\n', at) - at - lead.size());
  EXPECT_EQ(hint, "--picture Fixture --data-dir '" + data.string() + "'") << "the hint names the data folder given";
  EXPECT_EQ(shell("'" + std::string(binary) + "' " + hint + " --headless --autoplay --levels 1", out, err), 0) << err;
  // Beside the rotation: the saved level stays where it was.
  EXPECT_NE(out.find("level 1 complete: Fixture, "), std::string::npos) << out;
  // Exit code 2 is the one for a bad flag; --frames 5 would end the run soon if the name were
  // accepted after all.
  EXPECT_EQ(run("--picture ../Fixture --headless --frames 5", out, err), 2);
  EXPECT_NE(err.find("--picture"), std::string::npos) << err;
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
}  // namespace bq
