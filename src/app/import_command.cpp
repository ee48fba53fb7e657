#include "app/import_command.h"

#include <stb_image.h>

#include <filesystem>

#include "content/imported_levels.h"
#include "content/picture_import.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/storage.h"

namespace bq {

namespace {
// A picture file larger than this is refused before it is read.
constexpr std::uintmax_t kMaxFileBytes = 256u << 20;

// `word` as a shell reads it back: as it is when it holds only plain characters, else in single quotes.
std::string ShellWord(const std::string& word) {
  const bool plain = !word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                             "0123456789_-./,:=@%+") == std::string::npos;
  if (plain) return word;
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}
}  // namespace

int RunImport(const ImportOptions& o, std::string& levelName, std::FILE* out, std::FILE* err) {
  auto fail = [&](const std::string& why) {
    std::fprintf(err, "bramblequay import: %s\n", why.c_str());
    return 1;
  };
  if (o.width < kPictureMinWidth || o.width > kPictureMaxWidth)
    return fail("--width must be " + std::to_string(kPictureMinWidth) + " to " + std::to_string(kPictureMaxWidth) + " beads");
  if (o.colours < kPictureMinColours || o.colours > kPictureMaxColours)
    return fail("--colours must be " + std::to_string(kPictureMinColours) + " to " + std::to_string(kPictureMaxColours) +
                " (one supply box each)");
  const std::string& file = o.picture;
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) return fail(file + " is a folder, not a picture");
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) return fail("cannot read " + file + ": " + ec.message());
  if (size == 0) return fail(file + " is empty");
  if (size > kMaxFileBytes)
    return fail(file + " is too large (" + std::to_string(size >> 20) + " MB; at most " +
                std::to_string(kMaxFileBytes >> 20) + " MB)");

  PictureSettings settings;
  settings.width = o.width;
  settings.colours = o.colours;
  if (!o.name.empty()) {
    settings.name = LevelFileName(o.name);
    if (settings.name.empty()) return fail("--name \"" + o.name + "\" has no letters or digits to name a level by");
  } else {
    settings.name = LevelFileName(std::filesystem::path(file).stem().string());
    if (settings.name.empty()) settings.name = "picture";
  }

  std::string bytes;
  if (FileResult r = Files::ReadText(file, bytes); !r) return fail(r.error);
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int length = static_cast<int>(bytes.size());
  int w = 0, h = 0, channels = 0;
  // The size is known before decoding, so a huge picture costs no memory.
  if (!stbi_info_from_memory(data, length, &w, &h, &channels))
    return fail(file + " is not a picture this game can read (a PNG or JPEG): " + stbi_failure_reason());
  if (static_cast<int64_t>(w) * h > kPictureMaxPixels)
    return fail(file + " is too large (" + std::to_string(w) + " x " + std::to_string(h) + " pixels; at most " +
                std::to_string(kPictureMaxPixels / 1'000'000) + " million)");
  stbi_uc* pixels = stbi_load_from_memory(data, length, &w, &h, &channels, 4);
  if (!pixels) return fail(file + " cannot be decoded: " + stbi_failure_reason());
  ImportedPicture made;
  std::string why;
  const bool ok = ImportPicture({w, h, pixels}, settings, made, why);
  stbi_image_free(pixels);
  if (!ok) return fail(file + ": " + why);

  const std::string target = ImportedLevelFile(settings.name);
  const bool replaced = Files::Exists(target);
  if (!SaveImportedLevel(made, settings.name, why)) return fail(why);

  std::fprintf(out, "imported %s: %d x %d beads, %d beads in %zu colour groups (from %d x %d pixels)\n",
               settings.name.c_str(), made.columns, made.rows, made.beads, made.groups.size(), w, h);
  for (const auto& g : made.groups)
    std::fprintf(out, "  group %c  #%02x%02x%02x  %-9s %d beads\n", g.symbol, g.r, g.g, g.b, g.name.c_str(), g.beads);
  // The hint is a command that works as it stands: the data folder it was written to included.
  const std::string folder = o.dataDir.empty() ? "" : " --data-dir " + ShellWord(o.dataDir);
  std::fprintf(out, "%s %s\nplay it with: bramblequay%s --picture %s\n", replaced ? "replaced" : "wrote",
               target.c_str(), folder.c_str(), settings.name.c_str());
  std::fflush(out);
  levelName = settings.name;
  return 0;
}

}  // namespace bq
