#include "game/gallery_record.h"

#include <cmath>
#include <cstdio>

#include "platform/engine.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/storage.h"

namespace bq {

int GalleryRecord::Streak(int64_t today) const {
  int64_t day = dailyDays.count(today) ? today : today - 1;
  int n = 0;
  while (dailyDays.count(day)) ++n, --day;
  return n;
}

void GalleryRecord::Finish(const std::string& path, double seconds, int64_t day) {
  auto [it, added] = finished.try_emplace(path, Finished{seconds, day});
  if (added) return;
  if (seconds < it->second.bestTime) it->second.bestTime = seconds;
  if (day < it->second.day) it->second.day = day;
}

std::string DayDate(int64_t day) {
  // Days since 1970-01-01 to the civil date (the proleptic Gregorian calendar).
  const int64_t z = day + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = yoe + era * 400 + (m <= 2);
  char text[72];  // room for any three 64-bit numbers
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", static_cast<long long>(y), static_cast<long long>(m),
                static_cast<long long>(d));
  return text;
}

std::string ToJson(const GalleryRecord& r) {
  Json j = Json::object();
  Json finished = Json::object();
  for (const auto& [path, f] : r.finished) {
    // Tenths of a second, so the file reads as people expect.
    finished[path] = {{"bestTime", std::round(f.bestTime * 10) / 10}, {"day", f.day}, {"date", DayDate(f.day)}};
  }
  j["finished"] = std::move(finished);
  j["dailyDays"] = Json::array();
  for (int64_t d : r.dailyDays) j["dailyDays"].push_back(d);
  return j.dump();
}

namespace {
// Far beyond any game (about 30 years of play, 270,000 years of days), and small enough that
// every value writes back as it was read.
constexpr double kMaxSeconds = 1e9;
constexpr int64_t kMaxDay = 100'000'000;
bool PlausibleDay(const Json& d) {
  return d.is_number_integer() && d.get<int64_t>() >= -kMaxDay && d.get<int64_t>() <= kMaxDay;
}
}  // namespace

bool FromJson(const std::string& text, GalleryRecord& out, std::string& error) {
  Json j;
  if (!ParseJsonObject(text, j, error, "gallery file")) return false;
  GalleryRecord r;
  if (j.contains("finished")) {
    if (!j["finished"].is_object()) {
      error = "\"finished\" is not an object";
      return false;
    }
    for (const auto& [path, f] : j["finished"].items()) {
      if (!f.is_object() || !f.value("bestTime", Json()).is_number() || !PlausibleDay(f.value("day", Json())) ||
          !(f["bestTime"].get<double>() >= 0 && f["bestTime"].get<double>() <= kMaxSeconds)) {
        error = "\"finished\" entry \"" + path + "\" needs a \"bestTime\" of 0 to 1e9 seconds and a whole \"day\"" +
                " within 1e8 days of 1970";
        return false;
      }
      r.finished[path] = {f["bestTime"].get<double>(), f["day"].get<int64_t>()};
    }
  }
  if (j.contains("dailyDays")) {
    if (!j["dailyDays"].is_array()) {
      error = "\"dailyDays\" is not a list";
      return false;
    }
    for (const Json& d : j["dailyDays"]) {
      if (!PlausibleDay(d)) {
        error = "\"dailyDays\" holds something that is not a day number (whole, within 1e8 days of 1970)";
        return false;
      }
      r.dailyDays.insert(d.get<int64_t>());
    }
  }
  out = std::move(r);
  return true;
}

namespace {
GalleryRecord Read() {
  Storage& storage = Engine::current().storage();
  const char* name = GalleryRecord::kFileName;
  storage.Tidy(name);
  GalleryRecord r;
  if (!storage.Exists(name)) return r;
  std::string text, why;
  if (FileResult read = storage.Read(name, text, GalleryRecord::kMaxBytes); !read) {
    why = read.error;
  } else if (FromJson(text, r, why)) {
    return r;
  }
  // As with the save: the unreadable file is kept aside, never replaced.
  std::string aside = std::string(name) + ".corrupt";
  for (int i = 2; storage.Exists(aside); ++i) aside = std::string(name) + ".corrupt." + std::to_string(i);
  FileResult moved = storage.Rename(name, aside);
  Log::Warning(storage.PathOf(name) + " is not a gallery record (" + why + "); " +
               (moved ? "moved it to " + storage.PathOf(aside) : "could not move it aside: " + moved.error) +
               "; starting from an empty gallery");
  return {};
}
}  // namespace

GalleryRecord& PlayerGallery() {
  struct Held {
    GalleryRecord record;
  };
  return Engine::current().Store<Held>([] { return Held{Read()}; }).record;
}

void ReloadPlayerGallery() { PlayerGallery() = Read(); }

bool SavePlayerGallery() {
  Storage& storage = Engine::current().storage();
  // Another game on the same folder (a second window, another tab) may have finished pictures
  // since this one read the file: what it wrote is merged in, not replaced.
  std::string text, why;
  GalleryRecord there;
  if (storage.Exists(GalleryRecord::kFileName) && storage.Read(GalleryRecord::kFileName, text, GalleryRecord::kMaxBytes) &&
      FromJson(text, there, why)) {
    GalleryRecord& here = PlayerGallery();
    for (const auto& [path, f] : there.finished) here.Finish(path, f.bestTime, f.day);
    here.dailyDays.insert(there.dailyDays.begin(), there.dailyDays.end());
  }
  FileResult r = storage.Prepare();
  if (r) r = storage.Replace(GalleryRecord::kFileName, ToJson(PlayerGallery()));
  if (!r) Log::Error("gallery not saved: " + r.error);
  return r.ok;
}

}  // namespace bq
