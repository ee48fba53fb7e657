// bramblequay: the game. With --headless it runs without a window.
#include <CLI/CLI.hpp>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/game_runner.h"
#include "app/headless/headless_front_end.h"
#ifndef __EMSCRIPTEN__
#include "app/backup_command.h"
#include "app/import_command.h"  // the web build has no image decoder
#include "app/share_command.h"   // the browser shares through the page
#endif
#include "app/options.h"
#include "content/library.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/storage.h"

#ifdef BQ_HAVE_WINDOW
#include "app/desktop/desktop_front_end.h"
#endif
#ifdef BQ_WEB_PAGE
#include "app/web/web_front_end.h"
#endif

static int Finish(const bq::Options& o, const bq::RunResult& r) {
  if (o.digest && r.exitCode == 0) bq::PrintDigests(r);
  return r.exitCode;
}

// A bad flag: one line and exit code 2. In the browser the flags are the page's parameters
// (web/pre.js): the line speaks of those, and the page is told the code for its tests to read.
static int BadFlag(std::string message) {
#ifdef BQ_WEB_PAGE
  // Erasing leaves `at` where the dashes were and the search goes on from there: "--levels must be
  // at least 1" becomes "levels must be at least 1".
  for (size_t at = message.find("--"); at != std::string::npos; at = message.find("--", at)) message.erase(at, 2);
  // main's hint ends in "--help", but the loop above has already taken its dashes; the text looked
  // for here is the dashless form, so this step has to stay after the loop.
  if (const size_t help = message.find(" (see bramblequay help)"); help != std::string::npos) message.erase(help);
  std::fprintf(stderr, "bramblequay: bad page parameter: %s\n", message.c_str());
  bq::EndInPage(2);
#else
  std::fprintf(stderr, "bramblequay: %s\n", message.c_str());
#endif
  return 2;
}

namespace {

// The end of the game's --help (not the import's: a subcommand takes its parent's footer when made).
constexpr const char* kExitCodes =
    "Exit codes: 0 done (--levels or --frames reached, or the window closed); 1 the game cannot go on\n"
    "(an unusable data folder, a missing or broken asset; the message names the file); 2 a bad flag or\n"
    "no display.";

// What the command line gives besides the game's options: the flags that only main() reads.
struct CommandLine {
  bq::Options options;
  std::string size;  // --size as given, WxH
  // Numbers as given: the game's own reader (options.h) converts them, so that every bad value
  // is told in the game's words.
  std::string levels, frames, seed, testLevel, width, colours;
#ifndef __EMSCRIPTEN__
  // The subcommands on the data folder, each parsed when given.
  CLI::App *import = nullptr, *share = nullptr, *open = nullptr, *backup = nullptr, *restore = nullptr;
  bq::ImportOptions imported;
  bool playImported = false;
  std::string shareName, openLink;
  bool playOpened = false;
  std::string backupFile, restoreFile;
  bool restoreYes = false;
#endif
  bool touchBot = false;  // (the page's test hook)
};

// The game's flags, their help and their defaults.
void AddGameFlags(CLI::App& app, CommandLine& c) {
  bq::Options& o = c.options;
  app.set_version_flag("--version", std::string("bramblequay ") + BQ_VERSION + "\n" + bq::kLibraryAttribution);
  app.add_flag("--headless", o.headless, "no window: fixed 1/60 s frames as fast as possible (needs --autoplay or --frames)");
  app.add_flag("--autoplay", o.autoplay, "the built-in player plays; on the level-complete screen it presses \"next\"");
  app.add_option("--levels", c.levels, "exit 0 after N levels completed in this run (default: no limit)")->type_name("N");
  app.add_option("--frames", c.frames, "exit 0 after N simulation frames (default: no limit)")->type_name("N");
  app.add_option("--data-dir", o.dataDir,
                 "the save folder (default: $XDG_DATA_HOME/bramblequay, else ~/.local/share/bramblequay)");
  app.add_option("--screenshot", o.screenshot, "(window only) write the last frame as PNG before exiting");
  app.add_option("--size", c.size, "window size in pixels, WxH (default: 540x960)");
  app.add_option("--seed", c.seed, "seed of the random generator (default: 0)")->type_name("S");
  app.add_flag("--clear-save", o.clearSave, "delete the save file and a level's progress at every start-up");
  app.add_option("--test-level", c.testLevel,
                 "always build catalogue entry N modulo the length of the rotation (default: the saved level)")
      ->type_name("N");
  app.add_flag("--digest", o.digest, "print a digest of the world, counters and save file at exit");
  app.add_option("--link", o.link, "show the picture of a share link on the menu first, to play or keep (see share)");
  app.add_option("--picture", o.picture, "play the imported picture NAME (see import), or Library/<category>/<name>");
  app.add_flag("--verbose", o.verbose, "also print the game's debug lines on standard error");
  app.add_flag("--frame-digests", o.frameDigests, "print a digest of the world after every frame");
  app.add_flag("--hold-complete", o.holdComplete,
               "(bench hook) with --autoplay, the bot stays on the level-complete screen instead of pressing \"next\"");
#ifdef BQ_WEB_PAGE
  app.add_flag("--touch-bot", c.touchBot, "(test hook) the bot's input is published for the page's tests to send as touches");
#endif
}

// `bramblequay import PICTURE`, `share NAME`, `open LINK`, `backup FILE` and `restore FILE`,
// whose flags the game's may follow.
void AddDataCommands(CLI::App& app, CommandLine& c) {
#ifndef __EMSCRIPTEN__
  bq::ImportOptions& imported = c.imported;
  CLI::App* import = app.add_subcommand("import", "make a level of your own from a PNG or JPEG picture");
  // What a subcommand needs is checked by Validate, in the game's words.
  import->add_option("PICTURE", imported.picture, "the picture file");
  import->add_option("--width", c.width,
                     "beads across at most, 4..64; 0, the default: chosen from the picture (about 16, at most about 300 beads)")
      ->type_name("N");
  import->add_option("--colours", c.colours, "colour groups at most, 2..8 (default: " + std::to_string(imported.colours) + ")")
      ->type_name("N");
  import->add_option("--name", imported.name, "the level's name (default: the file's name, with -2, -3, ... when taken)");
  import->add_flag("--replace", imported.replace, "let --name replace the picture of that name");
  import->add_flag("--play", c.playImported, "play it at once, with no menu first");
  import->fallthrough();  // the game's own flags (--data-dir, --headless, ...) may follow
  c.import = import;
  // A game flag too: SHARE in the window copies links that open this address.
  c.options.address = bq::kDefaultShareAddress;
  app.add_option("--address", c.options.address, "the game's web address a share link opens (share, and SHARE in the window)")
      ->capture_default_str();
  CLI::App* share = app.add_subcommand("share", "print a picture's link, to pass it on");
  share->add_option("NAME", c.shareName, "your own picture's name, Library/<category>/<name>, or a level of the rotation");
  share->fallthrough();
  c.share = share;
  CLI::App* open = app.add_subcommand("open", "keep the picture of a link among your own");
  open->add_option("LINK", c.openLink, "the link (or only its code)");
  open->add_flag("--play", c.playOpened, "play it at once, with no menu first");
  open->fallthrough();
  c.open = open;
  CLI::App* backup = app.add_subcommand("backup", "write your progress and pictures into one file, for another device");
  backup->add_option("FILE", c.backupFile, "the backup file to write");
  backup->fallthrough();
  c.backup = backup;
  CLI::App* restore = app.add_subcommand("restore", "merge a backup into this device's progress (nothing is lowered)");
  restore->add_option("FILE", c.restoreFile, "the backup file to read");
  restore->add_flag("--yes", c.restoreYes, "restore without asking");
  restore->fallthrough();
  c.restore = restore;
#else
  (void)app;
  (void)c;
#endif
}

// The flags that take a value, for CheckValueFlags.
const std::vector<std::string> kValueFlags = {"--levels", "--frames",  "--data-dir", "--screenshot", "--size",
                                              "--seed",   "--test-level", "--picture", "--link",      "--width",
                                              "--colours", "--name",   "--address"};

// What the parser cannot tell: words that are no flag, the numbers, an empty value, the size's
// form, what a subcommand needs, the options together. The message of the first that is wrong;
// empty when all are right.
std::string Validate(const CLI::App& app, CommandLine& c) {
  bq::Options& o = c.options;
  std::vector<std::string> extra = app.remaining();
#ifndef __EMSCRIPTEN__
  for (const CLI::App* command : {c.import, c.share, c.open, c.backup, c.restore})
    for (const std::string& word : command->remaining()) extra.push_back(word);
#endif
  if (std::string err = bq::UnknownWords(extra); !err.empty()) return err;
  auto given = [&](const CLI::App* in, const char* flag, const std::string& text) {
    return in->count(flag) ? std::optional(text) : std::nullopt;
  };
  std::optional<uint64_t> seed;
  for (std::string err : {bq::ReadWholeNumber("--levels", given(&app, "--levels", c.levels), 1, INT32_MAX, o.levels),
                          bq::ReadWholeNumber("--frames", given(&app, "--frames", c.frames), 1, INT64_MAX, o.frames),
                          bq::ReadWholeNumber("--seed", given(&app, "--seed", c.seed), 0, UINT64_MAX, seed),
                          bq::ReadWholeNumber("--test-level", given(&app, "--test-level", c.testLevel), 0, INT32_MAX,
                                              o.testLevel)})
    if (!err.empty()) return err;
  o.seed = seed.value_or(o.seed);
#ifndef __EMSCRIPTEN__
  if (*c.import) {
    if (c.imported.picture.empty()) return "import needs the picture file: bramblequay import PICTURE";
    std::optional<int> width, colours;
    for (std::string err :
         {bq::ReadWholeNumber("--width", given(c.import, "--width", c.width), 0, INT32_MAX, width),
          bq::ReadWholeNumber("--colours", given(c.import, "--colours", c.colours), 0, INT32_MAX, colours)})
      if (!err.empty()) return err;
    c.imported.width = width.value_or(c.imported.width);
    c.imported.colours = colours.value_or(c.imported.colours);
  }
  if (*c.share && c.shareName.empty()) return "share needs the picture's name: bramblequay share NAME";
  if (*c.open && c.openLink.empty()) return "open needs the link: bramblequay open LINK";
  if (*c.backup && c.backupFile.empty()) return "backup needs the file to write: bramblequay backup FILE";
  if (*c.restore && c.restoreFile.empty()) return "restore needs the backup file: bramblequay restore FILE";
#endif
  if (app.count("--data-dir") && o.dataDir.empty())
    return "--data-dir must name a folder (leave the flag out for the default)";
  if (!c.size.empty()) {
    int w = 0, h = 0, used = 0;
    if (std::sscanf(c.size.c_str(), "%5dx%5d%n", &w, &h, &used) != 2 || used != static_cast<int>(c.size.size()))
      return "--size must look like 540x960";
    o.width = w;
    o.height = h;
  }
  return bq::ValidateOptions(o);
}

#ifndef __EMSCRIPTEN__
// The subcommand given (import, share, open, backup or restore), in a world of its own gone before the game's
// starts. Its exit code when the program ends here; none when the picture it made or kept is
// to be played (--play), which the options then name.
std::optional<int> RunDataCommand(CommandLine& c) {
  bq::Options& o = c.options;
  std::string name;
  {
    bq::Engine command;
    command.SetStorage(std::make_unique<bq::DiskStorage>(o.dataDir));
    c.imported.dataDir = o.dataDir;
    const char* verb = *c.import ? "import" : *c.share ? "share" : *c.open ? "open" : *c.backup ? "backup" : "restore";
    // It writes into levels/: not while a game plays on the folder (a folder not made yet has none).
    bq::Storage& storage = command.storage();
    if (bq::Files::Exists(storage.location())) {
      if (bq::FileResult mine = storage.Claim(); !mine) {
        std::fprintf(stderr, "bramblequay %s: cannot use the data folder: %s (or choose another with --data-dir)\n", verb,
                     mine.error.c_str());
        return 1;
      }
      bq::TidyDataFolder(storage);
    }
    if (*c.share) return bq::RunShare(c.shareName, o.address);
    if (*c.backup) return bq::RunBackup(c.backupFile);
    if (*c.restore) return bq::RunRestore(c.restoreFile, c.restoreYes);
    const bool play = *c.import ? c.playImported : c.playOpened;
    const int rc = *c.import ? bq::RunImport(c.imported, name) : bq::RunOpen(c.openLink, name);
    if (rc != 0 || !play) return rc;
  }
  o.picture = name;
  o.playAtOnce = true;
  return std::nullopt;
}
#endif

// The game itself, in the front end this build and the options ask for.
int Play(CommandLine& c) {
  const bq::Options& o = c.options;
#ifdef BQ_WEB_PAGE
  if (c.touchBot) c.options.autoplay = true;
  return bq::RunInPage(c.options, c.touchBot);
#endif
  if (o.headless) {
    bq::HeadlessFrontEnd headless(o.width, o.height);
    return Finish(o, bq::RunGame(o, headless));
  }
#ifdef BQ_HAVE_WINDOW
  return Finish(o, bq::RunWindowed(o));
#else
  std::fprintf(stderr, "bramblequay: this build has no window; running headless (use --headless to say so)\n");
  bq::HeadlessFrontEnd headless(o.width, o.height);
  return Finish(o, bq::RunGame(o, headless));
#endif
}

}  // namespace

int main(int argc, char** argv) {
  // A file-size limit is one more full disk: the write fails, the game plays on.
  bq::Files::FailWritesPastTheSizeLimit();
  CommandLine c;
  CLI::App app{"Bramblequay: fill bead pictures, one colour at a time.", "bramblequay"};
  AddGameFlags(app, c);
  AddDataCommands(app, c);
  app.footer(kExitCodes);
  app.allow_extras();  // Validate names them
  if (std::string err = bq::CheckValueFlags(argc, argv, kValueFlags); !err.empty()) return BadFlag(err);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
    // Whatever is left to the parser to find is told in a line of the game's own all the same.
    return BadFlag("the flags cannot be read as given (see bramblequay --help)");
  }
  if (std::string err = Validate(app, c); !err.empty()) return BadFlag(err);
  bq::Log::SetVerbose(c.options.verbose);
#ifndef __EMSCRIPTEN__
  if (*c.import || *c.share || *c.open || *c.backup || *c.restore)
    if (std::optional<int> done = RunDataCommand(c)) return *done;
#endif
  return Play(c);
}
