#include "app/import_command.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "import/picture_decoder.h"
#include "content/imported_levels.h"
#include "import/picture_import.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/storage.h"

namespace bq {

namespace {
// A picture file larger than this is refused before it is read.
constexpr std::uintmax_t kMaxFileBytes = 256u << 20;

// A name as typed, for a message of one line: control characters escaped.
std::string Quoted(const std::string& typed) {
  std::string out = "\"";
  // Read as unsigned, so that bytes from 0x80 up (the parts of a UTF-8 letter) don't turn
  // negative, pass for control characters and get escaped.
  for (unsigned char ch : typed) {
    if (ch == '\n') out += "\\n";
    else if (ch == '\t') out += "\\t";
    else if (ch < 0x20 || ch == 0x7f) {
      // Four characters and the terminator at most: byte 0x1b becomes \x1b.
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", ch);
      out += hex;
    } else out += static_cast<char>(ch);
  }
  return out + "\"";
}
// A word for a POSIX shell: as it is when it is plain, else in single quotes.
std::string ShellWord(const std::string& word) {
  // An empty word is not plain: without quotes the shell would drop the argument altogether.
  const bool plain = !word.empty() && word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                                             "0123456789-_./=:+,@%") == std::string::npos;
  if (plain) return word;
  std::string out = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'.
  for (char ch : word) out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return out + "'";
}
}  // namespace

int RunImport(const ImportOptions& o, std::string& levelName, std::FILE* out, std::FILE* err) {
  auto fail = [&](const std::string& why) {
    std::fprintf(err, "bramblequay import: %s\n", why.c_str());
    return 1;
  };
  if (o.width != kPictureAutoWidth && (o.width < kPictureMinWidth || o.width > kPictureMaxWidth))
    return fail("--width must be " + std::to_string(kPictureMinWidth) + " to " + std::to_string(kPictureMaxWidth) +
                " beads (or 0: chosen from the picture)");
  if (o.colours < kPictureMinColours || o.colours > kPictureMaxColours)
    return fail("--colours must be " + std::to_string(kPictureMinColours) + " to " + std::to_string(kPictureMaxColours) +
                " (one supply box each)");
  const std::string& file = o.picture;
  // Looked at before anything opens it: a pipe would wait for a writer, and a device may act or
  // never end. Links are followed, as the player means the file they lead to.
  struct stat st;
  if (::stat(file.c_str(), &st) != 0) return fail("cannot read " + file + ": " + std::strerror(errno));
  if (S_ISDIR(st.st_mode)) return fail(file + " is a folder, not a picture");
  if (!S_ISREG(st.st_mode))
    return fail(file + " is " + Files::KindOf(st.st_mode) + ", not a picture file: give a PNG or JPEG file");
  const auto size = static_cast<std::uintmax_t>(st.st_size);
  if (size == 0) return fail(file + " is empty");
  if (size > kMaxFileBytes)
    return fail(file + " is too large (" + std::to_string(size >> 20) + " MB; at most " +
                std::to_string(kMaxFileBytes >> 20) + " MB)");

  PictureSettings settings;
  settings.width = o.width;
  settings.colours = o.colours;
  // A name asked for replaces its picture only with --replace; a name taken
  // from the file gets -2, -3, ... as in the browser. Nothing is replaced silently.
  if (!o.name.empty()) {
    settings.name = LevelFileName(o.name);
    if (settings.name.empty()) return fail("--name " + Quoted(o.name) + " has no letters or digits to name a level by");
    if (ImportedLevelExists(settings.name) && !o.replace) {
      const std::string said = settings.name == o.name ? "" : " (from --name " + Quoted(o.name) + ")";
      return fail("a picture named " + settings.name + said + " exists already: add --replace to replace it, or choose another --name");
    }
  } else {
    settings.name = FreeImportedName(std::filesystem::path(file).stem().string());
  }

  std::string bytes;
  if (FileResult r = Files::ReadText(file, bytes); !r) return fail(r.error);
  DecodedPicture picture;
  std::string why;
  if (!DecodePicture(bytes, kPictureMaxPixels, picture, why)) return fail(file + " " + why);
  const int w = picture.width, h = picture.height;
  ImportedPicture made;
  if (!ImportPicture({w, h, picture.rgba.data()}, settings, made, why)) return fail(file + ": " + why);

  const std::string target = ImportedLevelFile(settings.name);
  const bool replaced = ImportedLevelExists(settings.name);
  if (!SaveImportedLevel(made, settings.name, why)) return fail(why);

  std::fprintf(out, "imported %s: %d x %d beads, %d beads in %zu colour groups (from %d x %d pixels, width %d%s)\n",
               settings.name.c_str(), made.columns, made.rows, made.beads, made.groups.size(), w, h, made.width,
               o.width == kPictureAutoWidth ? " chosen from the picture" : "");
  for (const auto& g : made.groups)
    std::fprintf(out, "  group %c  #%02x%02x%02x  %-9s %d beads\n", g.symbol, g.r, g.g, g.b, g.name.c_str(), g.beads);
  if (made.beads < kFewImportedBeads)
    std::fprintf(out, "only %d beads: too few to keep much of the picture%s\n", made.beads,
                 made.width < kPictureMaxWidth ? "; a larger --width keeps more" : "");
  // The command that plays it, with the data folder it was written to.
  const std::string folder = o.dataDir.empty() ? "" : " --data-dir " + ShellWord(o.dataDir);
  std::fprintf(out, "%s %s\nplay it with: bramblequay --picture %s%s\n", replaced ? "replaced" : "wrote", target.c_str(),
               settings.name.c_str(), folder.c_str());
  std::fflush(out);
  levelName = settings.name;
  return 0;
}

}  // namespace bq
