#include "game/settings.h"

#include "platform/engine.h"
#include "platform/files.h"
#include "platform/storage.h"
#include "platform/json.h"
#include "platform/log.h"

namespace bq {

namespace {
template <class F>
void ForEachField(Settings& s, F&& f) {
  f("muted", s.muted);
  f("shapes", s.shapes);
}

// Kept per engine, like the other data that outlives scene loads.
struct Holder {
  Settings settings;
  bool loaded = false;
};
Holder& Held() { return Engine::current().Store<Holder>(); }

constexpr const char* kFileName = "settings.json";

void ReadFile(Settings& out) {
  out = Settings{};
  Storage& storage = Engine::current().storage();
  const std::string path = GameSettings::filePath();
  if (!storage.Exists(kFileName)) return;
  std::string text, why;
  if (FileResult r = storage.Read(kFileName, text); !r) {
    Log::Warning("settings not read: " + r.error + "; using the defaults");
    return;
  }
  if (FromJson(text, out, why)) return;
  std::string aside = std::string(kFileName) + ".corrupt";
  for (int i = 2; storage.Exists(aside); ++i) aside = std::string(kFileName) + ".corrupt." + std::to_string(i);
  FileResult moved = storage.Rename(kFileName, aside);
  Log::Warning(path + " is not a settings file (" + why + "); " +
               (moved ? "moved it to " + storage.PathOf(aside) : "could not move it aside: " + moved.error) +
               "; using the defaults");
}
}  // namespace

std::string ToJson(const Settings& settings) {
  Json j = Json::object();
  ForEachField(const_cast<Settings&>(settings), [&](const char* key, bool& value) { j[key] = value; });
  return j.dump();
}

bool FromJson(const std::string& text, Settings& out, std::string& error) {
  out = Settings{};
  Json j;
  if (!ParseJsonObject(text, j, error, "settings file")) return false;
  Settings read;
  bool ok = true;
  ForEachField(read, [&](const char* key, bool& value) {
    auto it = j.find(key);
    if (!ok || it == j.end()) return;
    if (!it->is_boolean()) {
      ok = false;
      error = std::string("member \"") + key + "\" is not true or false";
      return;
    }
    value = it->get<bool>();
  });
  if (ok) out = read;
  return ok;
}

namespace GameSettings {

std::string filePath() { return Engine::current().storage().PathOf(kFileName); }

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

bool Save() {
  const Settings& s = Current();
  Storage& storage = Engine::current().storage();
  FileResult r = storage.Prepare();
  if (r) r = storage.Replace(kFileName, ToJson(s));
  if (!r) Log::Error("settings not saved: " + r.error);
  // Shown until a later change of a setting is kept.
  storage.SetUnkept("settings", r ? std::string() : "settings not saved: " + Files::Reason(r));
  return r.ok;
}

}  // namespace GameSettings

}  // namespace bq
