/*
 * Reads the picture library's index and answers from it: which pictures a category holds, what a
 * path is called, which picture belongs to a day. LibraryAsset reads the index through
 * ParseLibraryIndex and keeps the result in the engine's store, where PictureTitle and
 * RecordPictureFinished look things up. A picture's level file is not opened until
 * LoadLibraryLevelTemplate is called for it. RecordPictureFinished ties a finish to the gallery
 * record, the picture of the day and the streak reward, in that order.
 */
#include "content/library.h"

#include <cctype>

#include "content/assets.h"
#include "content/level_file.h"
#include "content/level_template.h"
#include "game/daily_rewards.h"
#include "game/gallery_record.h"
#include "game/game_manager.h"
#include "import/picture_import.h"
#include "platform/asset_source.h"
#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/json.h"
#include "ui/ui_manager.h"

namespace bq {

// The pointers lead into `pictures` and hold only while that vector is left unchanged.
std::vector<const LibraryPicture*> Library::In(const std::string& category) const {
  std::vector<const LibraryPicture*> out;
  for (const LibraryPicture& p : pictures)
    if (p.category == category) out.push_back(&p);
  return out;
}

const LibraryPicture* Library::Find(const std::string& path) const {
  for (const LibraryPicture& p : pictures)
    if (p.path() == path) return &p;
  return nullptr;
}

std::string PictureTitle(const std::string& path) {
  // The path is tested first, so that asking for an imported picture's title does not load the
  // index.
  const LibraryPicture* p = IsLibraryPath(path) ? LibraryAsset().Find(path) : nullptr;
  // Without a title the part after the last slash is used; with no slash, rfind gives npos, npos +
  // 1 wraps to 0 and the whole path remains.
  return AsTitle(p && !p->title.empty() ? p->title : path.substr(path.rfind('/') + 1));
}

std::string AsTitle(std::string words) {
  for (char& c : words)
    if (c == '-' || c == '_') c = ' ';
  // toupper is undefined for negative values other than EOF and char may be signed, hence the step
  // through unsigned char.
  if (!words.empty()) words[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(words[0])));
  return words;
}

const char* PictureSizeName(PictureSize size) {
  switch (size) {
    case PictureSize::Small: return "small";
    case PictureSize::Medium: return "medium";
    case PictureSize::Large: return "large";
  }
  return "medium";
}

PictureSize PictureSizeOf(int beads) {
  // Midway between the classes' ranges (75-140, 190-320, 400-700).
  return beads < 165 ? PictureSize::Small : beads < 360 ? PictureSize::Medium : PictureSize::Large;
}

bool ParseLibraryIndex(const std::string& text, const std::string& fileName, Library& out, std::string& error) {
  // Exceptions are switched off here: broken text comes back as a discarded value, which the next
  // test catches.
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("categories") || !j["categories"].is_array()) {
    error = fileName + ": not a library index (expected {\"categories\": [{\"name\": ..., \"pictures\": [...]}]})";
    return false;
  }
  // Entries gather in a local Library that is moved to `out` at the very end, so a refused index
  // leaves `out` as it was.
  Library lib;
  auto plain = [](const Json& v) {
    return v.is_string() && !v.get<std::string>().empty() && LevelFileName(v.get<std::string>()) == v.get<std::string>();
  };
  int c = 0;
  for (const Json& cat : j["categories"]) {
    // is_object stands first because value() throws on other kinds of JSON; a missing name yields
    // null, which `plain` refuses.
    if (!cat.is_object() || !plain(cat.value("name", Json())) || !cat.contains("pictures") || !cat["pictures"].is_array()) {
      error = fileName + ": category " + std::to_string(c) + " needs a plain \"name\" and a list of \"pictures\"";
      return false;
    }
    const std::string category = cat["name"].get<std::string>();
    lib.categories.push_back(category);
    int p = 0;
    for (const Json& pic : cat["pictures"]) {
      if (!pic.is_object() || !plain(pic.value("name", Json()))) {
        error = fileName + ": picture " + std::to_string(p) + " of \"" + category +
                "\" needs a \"name\" of letters, digits, - and _";
        return false;
      }
      const std::string name = pic["name"].get<std::string>();
      const Json title = pic.value("title", Json());
      LibraryPicture entry;
      entry.category = category;
      entry.name = name;
      entry.title = title.is_string() ? title.get<std::string>() : name;
      const Json beads = pic.value("beads", Json(0));
      // The range is checked in 64 bits, before the count is narrowed to int. A count left out is
      // 0, which passes and classes the picture as small unless it has a "size".
      if (!beads.is_number_integer() || beads.get<int64_t>() < 0 || beads.get<int64_t>() > kMaxLevelBeads) {
        error = fileName + ": picture \"" + name + "\" of \"" + category + "\" needs \"beads\" of 0 to " +
                std::to_string(kMaxLevelBeads);
        return false;
      }
      entry.beads = static_cast<int>(beads.get<int64_t>());
      entry.size = PictureSizeOf(entry.beads);
      if (pic.contains("size")) {
        const Json& size = pic["size"];
        bool known = false;
        for (int k = 0; k < kPictureSizes && size.is_string(); ++k)
          if (size.get<std::string>() == PictureSizeName(static_cast<PictureSize>(k)))
            entry.size = static_cast<PictureSize>(k), known = true;
        if (!known) {
          error = fileName + ": picture \"" + name + "\" of \"" + category +
                  "\" has a \"size\" that is not small, medium or large";
          return false;
        }
      }
      const Json source = pic.value("source", Json());
      if (source.is_string()) entry.source = source.get<std::string>();
      lib.pictures.push_back(std::move(entry));
      ++p;
    }
    ++c;
  }
  out = std::move(lib);
  return true;
}

const Library& LibraryAsset() {
  return Engine::current().Store<Library>([] {
    // On either failure `held` keeps its empty lists and gains an `error`, since ParseLibraryIndex
    // does not touch its output when it refuses.
    Library held;
    Library* lib = &held;
    const AssetSource& assets = Engine::current().assetSource();
    const std::string name = std::string(kLibraryFolder) + "/index.json";
    std::string text, why;
    if (FileResult r = assets.Read(name, text); !r) lib->error = r.error;
    else if (!ParseLibraryIndex(text, assets.PathOf(name), *lib, why)) lib->error = why;
    return held;
  });
}

int64_t DayNumber(int64_t unixMillis) {
  constexpr int64_t kDay = 86'400'000;
  // Integer division truncates toward zero, so times before 1970 are rounded away from it: -1 ms
  // gives day -1, not 0, and -86'400'000 ms gives -1 as well.
  return unixMillis >= 0 ? unixMillis / kDay : -((-unixMillis + kDay - 1) / kDay);
}

const LibraryPicture* PictureOfTheDay(const Library& library, int64_t day) {
  if (library.pictures.empty()) return nullptr;
  // A fixed mix of the day (splitmix64), so that neighbouring days land far apart in the list.
  uint64_t z = static_cast<uint64_t>(day) + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  // The remainder depends on the list's length and the entry on its order, so changing the index
  // can change the picture of a given day.
  return &library.pictures[static_cast<size_t>(z % library.pictures.size())];
}

namespace {
// "<category>/<name>" split, each part a plain name, or false: nothing outside the library is reached.
bool SplitLibraryName(const std::string& name, std::string& category, std::string& level) {
  // Only the first slash splits: "a/b/c" leaves "b/c" as the level, which must then pass
  // LevelFileName.
  const size_t slash = name.find('/');
  if (slash == std::string::npos) return false;
  category = name.substr(0, slash);
  level = name.substr(slash + 1);
  return !category.empty() && !level.empty() && LevelFileName(category) == category && LevelFileName(level) == level;
}
}  // namespace

bool IsLibraryPath(const std::string& path) {
  const std::string prefix = std::string(kLibraryFolder) + "/";
  std::string category, level;
  return path.rfind(prefix, 0) == 0 && SplitLibraryName(path.substr(prefix.size()), category, level);
}

GameObject* LoadLibraryLevelTemplate(const std::string& name, std::string& error) {
  std::string category, level;
  if (!SplitLibraryName(name, category, level)) {
    error = "\"" + name + "\" is not a library picture (<category>/<name>, letters, digits, - and _)";
    return nullptr;
  }
  return BuildLevelFile(std::string(kLibraryFolder) + "/" + category + "/" + level + ".txt", level,
                        "make the library with scripts/make-library", error);
}

}  // namespace bq

namespace bq {
bool RecordPictureFinished(const std::string& path, double seconds) {
  // The day is taken once, so the record, the daily pick and the streak agree even if midnight
  // passes meanwhile.
  const int64_t today = DayNumber(Engine::current().clock().UnixMillis());
  GalleryRecord& record = PlayerGallery();
  record.Finish(path, seconds, today);
  const LibraryPicture* daily = PictureOfTheDay(LibraryAsset(), today);
  // The insert is reached only when the finished picture is the day's, and its `second` is true
  // only if the day was not in the set yet, so finishing it again the same day earns no second
  // reward.
  const bool newDay = daily && daily->path() == path && record.dailyDays.insert(today).second;
  const bool kept = SavePlayerGallery();
  // Once the day is kept: a finish the gallery could not keep is counted again at the next start.
  if (newDay && kept && !GiveStreakReward(record.Streak(today)).empty())
    if (UIManager* ui = GameManager::UI()) ui->RefreshCoins(GameManager::PlayerData().coins);
  return kept;
}
}  // namespace bq
