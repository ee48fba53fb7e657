// bramblequay: the game. With --headless it runs without a window.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "app/game_runner.h"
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
  if (o.digest && r.exitCode == 0) std::printf("digest %016llx\n", static_cast<unsigned long long>(r.digest));
  return r.exitCode;
}

// A bad flag: one line and exit code 2. In the browser the flags are the page's parameters
// (web/pre.js): the line speaks of those, and the page is told the code for its tests to read.
static int BadFlag(std::string message) {
#ifdef BQ_WEB_PAGE
  for (size_t at = message.find("--"); at != std::string::npos; at = message.find("--", at)) message.erase(at, 2);
  if (const size_t help = message.find(" (see bramblequay help)"); help != std::string::npos) message.erase(help);
  std::fprintf(stderr, "bramblequay: bad page parameter: %s\n", message.c_str());
  bq::EndInPage(2);
#else
  std::fprintf(stderr, "bramblequay: %s\n", message.c_str());
#endif
  return 2;
}

int main(int argc, char** argv) {
  bq::Options o;
  CLI::App app{"Bramblequay: fill bead pictures, one colour at a time.", "bramblequay"};
  app.set_version_flag("--version", std::string("bramblequay ") + BQ_VERSION + "\nlibrary " + bq::kLibraryCredit);
  std::string size;
  app.add_flag("--headless", o.headless, "no window: fixed 1/60 s frames as fast as possible (needs --autoplay or --frames)");
  app.add_flag("--autoplay", o.autoplay, "the built-in player plays; on the level-complete screen it presses \"next\"");
  app.add_option("--levels", o.levels, "exit 0 after N levels completed in this run (default: no limit)");
  app.add_option("--frames", o.frames, "exit 0 after N simulation frames (default: no limit)");
  app.add_option("--data-dir", o.dataDir,
                 "the save folder (default: $XDG_DATA_HOME/bramblequay, else ~/.local/share/bramblequay)");
  app.add_option("--screenshot", o.screenshot, "(window only) write the last frame as PNG before exiting");
  app.add_option("--size", size, "window size in pixels, WxH (default: 540x960)");
  app.add_option("--seed", o.seed, "seed of the random generator (default: 0)");
  app.add_flag("--clear-save", o.clearSave, "delete the save file and a level's progress at every start-up");
  app.add_option("--test-level", o.testLevel,
                 "always build catalogue entry N modulo the length of the rotation (default: the saved level)");
  app.add_flag("--digest", o.digest, "print a digest of the world, counters and save file at exit");
  app.add_option("--link", o.link, "show the picture of a share link on the menu first, to play or keep (see share)");
  app.add_option("--picture", o.picture, "play the imported picture NAME (see import), or Library/<category>/<name>");
#ifndef __EMSCRIPTEN__
  bq::ImportOptions imported;
  bool playImported = false;
  CLI::App* import = app.add_subcommand("import", "make a level of your own from a PNG or JPEG picture");
  import->add_option("PICTURE", imported.picture, "the picture file")->required();
  import->add_option("--width", imported.width,
                     "beads across at most, 4..64; 0, the default: chosen from the picture (about 16, at most about 300 beads)");
  import->add_option("--colours", imported.colours, "colour groups at most, 2..8")->capture_default_str();
  import->add_option("--name", imported.name, "the level's name (default: the file's name, with -2, -3, ... when taken)");
  import->add_flag("--replace", imported.replace, "let --name replace the picture of that name");
  import->add_flag("--play", playImported, "play it at once, with no menu first");
  import->fallthrough();  // the game's own flags (--data-dir, --headless, ...) may follow
  std::string shareName, shareAddress = bq::kDefaultShareAddress, openLink;
  bool playOpened = false;
  CLI::App* share = app.add_subcommand("share", "print a picture's link, to pass it on");
  share->add_option("NAME", shareName, "your own picture's name, Library/<category>/<name>, or a level of the rotation")->required();
  share->add_option("--address", shareAddress, "the game's web address the link opens")->capture_default_str();
  share->fallthrough();
  CLI::App* open = app.add_subcommand("open", "keep the picture of a link among your own");
  open->add_option("LINK", openLink, "the link (or only its code)")->required();
  open->add_flag("--play", playOpened, "play it at once, with no menu first");
  open->fallthrough();
  std::string backupFile, restoreFile;
  bool restoreYes = false;
  CLI::App* backup = app.add_subcommand("backup", "write your progress and pictures into one file, for another device");
  backup->add_option("FILE", backupFile, "the backup file to write")->required();
  backup->fallthrough();
  CLI::App* restore = app.add_subcommand("restore", "merge a backup into this device's progress (nothing is lowered)");
  restore->add_option("FILE", restoreFile, "the backup file to read")->required();
  restore->add_flag("--yes", restoreYes, "restore without asking");
  restore->fallthrough();
#endif
  app.add_flag("--verbose", o.verbose, "also print the game's debug lines on standard error");
  app.add_flag("--frame-digests", o.frameDigests, "print a digest of the world after every frame");
#ifdef BQ_WEB_PAGE
  bool touchBot = false;
  app.add_flag("--touch-bot", touchBot, "(test hook) the bot's input is published for the page's tests to send as touches");
#endif
  app.footer(
      "Exit codes: 0 done (--levels or --frames reached, or the window closed); 1 the game cannot go on\n"
      "(an unusable data folder, a missing or broken asset; the message names the file); 2 a bad flag or\n"
      "no display.");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
    return BadFlag(std::string(e.what()) + " (see bramblequay --help)");
  }
  // An empty value leaves the count unset, which would mean "no limit".
  if (app.count("--levels") && !o.levels) {
    return BadFlag("--levels needs a number of levels, at least 1");
  }
  if (app.count("--data-dir") && o.dataDir.empty()) {
    return BadFlag("--data-dir must name a folder (leave the flag out for the default)");
  }
  if (!size.empty()) {
    int w = 0, h = 0, used = 0;
    if (std::sscanf(size.c_str(), "%5dx%5d%n", &w, &h, &used) != 2 || used != static_cast<int>(size.size())) {
      return BadFlag("--size must look like 540x960");
    }
    o.width = w;
    o.height = h;
  }
  if (std::string err = bq::ValidateOptions(o); !err.empty()) {
    return BadFlag(err);
  }
  bq::Log::SetVerbose(o.verbose);
#ifndef __EMSCRIPTEN__
  if (*import || *share || *open || *backup || *restore) {
    std::string name;
    {
      bq::Engine command;  // its own world, gone before the game's starts
      if (!o.dataDir.empty()) bq::Files::SetPersistentDataPath(o.dataDir);
      imported.dataDir = o.dataDir;
      const char* verb = *import ? "import" : *share ? "share" : *open ? "open" : *backup ? "backup" : "restore";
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
      if (*share) return bq::RunShare(shareName, shareAddress);
      if (*backup) return bq::RunBackup(backupFile);
      if (*restore) return bq::RunRestore(restoreFile, restoreYes);
      const bool play = *import ? playImported : playOpened;
      const int rc = *import ? bq::RunImport(imported, name) : bq::RunOpen(openLink, name);
      if (rc != 0 || !play) return rc;
    }
    o.picture = name;
    o.playAtOnce = true;
  }
#endif
#ifdef BQ_WEB_PAGE
  if (touchBot) o.autoplay = true;
  return bq::RunInPage(o, touchBot);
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
