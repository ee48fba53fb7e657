#include "game/settings.h"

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
  ForEachField(settings, [&](const char* key, bool value, Range) { j[key] = value; });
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
    h.loaded = true;
    ReadFile(h.settings);
  }
  return h.settings;
}

Settings& Load() {
  Held().loaded = false;
  return Current();
}

// Shown under the top bar and tried again until kept (record_file.h).
bool Save() { return WriteRecord(SettingsFile(), ToJson(Current())); }

}  // namespace GameSettings

}  // namespace bq
