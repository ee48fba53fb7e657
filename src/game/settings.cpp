#include "game/settings.h"

#include <type_traits>
#include <vector>

#include "game/record_file.h"
#include "platform/engine.h"
#include "platform/storage.h"
#include "platform/json.h"
#include "platform/log.h"

namespace bq {

namespace {
template <class S, class F>
void ForEachField(S& s, F&& f) {
  f("muted", s.muted, Range{});
  f("shapes", s.shapes, Range{});
  // The looks' ids: a few of each kind, with room for more in a later version.
  f("beadStyle", s.beadStyle, Range{0, 63});
  f("theme", s.theme, Range{0, 63});
  f("ownedColours", s.ownedColours, Range{0, 63});
  f("ownedBeadStyles", s.ownedBeadStyles, Range{0, 63});
  f("ownedThemes", s.ownedThemes, Range{0, 63});
}

// Kept per engine, like the other data that outlives scene loads.
struct Holder {
  Settings settings;
  bool loaded = false;
};
Holder& Held() { return Engine::current().Store<Holder>(); }

RecordFile SettingsFile() { return {"settings.json", "settings file", "settings not saved", 64 * 1024}; }

void ReadFile(Settings& out) {
  out = Settings{};
  std::string text;
  ReadRecord(SettingsFile(), text, [&](const std::string& t, std::string& why) { return FromJson(t, out, why); },
             "using the defaults");
}
}  // namespace

std::string ToJson(const Settings& settings) {
  Json j = Json::object();
  // The switches always; the looks' numbers and lists only once they hold something, so that a
  // player who bought nothing keeps the file as it always was.
  ForEachField(settings, [&](const char* key, const auto& value, Range) {
    using T = std::decay_t<decltype(value)>;
    if constexpr (std::is_same_v<T, int>) {
      if (value == 0) return;
    } else if constexpr (std::is_same_v<T, std::vector<int>>) {
      if (value.empty()) return;
    }
    j[key] = value;
  });
  return j.dump();
}

bool FromJson(const std::string& text, Settings& out, std::string& error) {
  out = Settings{};
  Json j;
  if (!ParseJsonObject(text, j, error, "settings file")) return false;
  Settings read;
  MemberReader reader(j, false, MemberReader::OutOfRange::Breaks);
  ForEachField(read, reader);
  error = reader.error;
  if (error.empty()) out = read;
  return error.empty();
}

namespace GameSettings {

std::string filePath() { return Engine::current().storage().PathOf(SettingsFile().name); }

Settings& Current() {
  Holder& h = Held();
  if (!h.loaded) {
    // Set before the read, whatever its result, so a failing file is tried once and not again at
    // each call.
    h.loaded = true;
    ReadFile(h.settings);
  }
  return h.settings;
}

Settings& Load() {
  // The reread resets the record first, so unsaved changes are lost. References handed out earlier
  // still point at the same, refilled record.
  Held().loaded = false;
  return Current();
}

// Shown under the top bar and tried again until kept (record_file.h).
bool Save() { return WriteRecord(SettingsFile(), ToJson(Current())); }

}  // namespace GameSettings

}  // namespace bq
