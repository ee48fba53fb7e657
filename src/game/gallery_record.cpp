/*
 * Keeps the record of finished pictures in memory and as JSON in storage. The first call of
 * PlayerGallery reads and checks the file, and later calls return the record held.
 * SavePlayerGallery first merges in what the file holds by then, through Finish, and then writes
 * the result. Day numbers become civil dates only for the written text.
 */
#include "game/gallery_record.h"

#include <cmath>
#include <cstdio>

#include "game/record_file.h"
#include "platform/engine.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/storage.h"

namespace bq {

int GalleryRecord::Streak(int64_t today) const {
  // With days 10 and 11 finished, the streak is 2 on day 11 and still 2 on day 12, but 0 on day
  // 13, since day 12 is then missing.
  int64_t day = dailyDays.count(today) ? today : today - 1;
  int n = 0;
  while (dailyDays.count(day)) ++n, --day;
  return n;
}

void GalleryRecord::Finish(const std::string& path, double seconds, int64_t day) {
  // try_emplace leaves an entry already there as it is; the lines below then improve it field by
  // field, so finishes may come in any order, or twice, with the same result.
  auto [it, added] = finished.try_emplace(path, Finished{seconds, day});
  if (added) return;
  if (seconds < it->second.bestTime) it->second.bestTime = seconds;
  if (day < it->second.day) it->second.day = day;
}

CivilDate DayCivil(int64_t day) {
  // Counts from 1 March of year 0, so a leap day falls at the end of the counted year. Day 0 gives
  // z 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10, which is 1 January 1970.
  const int64_t z = day + 719468;
  // Division truncates toward zero, so a negative z is shifted first to round down: -1 belongs to
  // era -1, with doe 146096.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  // Months count from March, so January and February (mp 10 and 11) belong to the next civil year.
  return {yoe + era * 400 + (m <= 2), static_cast<int>(m), static_cast<int>(d)};
}

std::string DayDate(int64_t day) {
  const CivilDate c = DayCivil(day);
  char text[48];  // room for any 64-bit year
  std::snprintf(text, sizeof text, "%04lld-%02d-%02d", static_cast<long long>(c.year), c.month, c.day);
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
// Days far beyond any calendar in use, and small enough that every value writes back as it was read.
constexpr Range kDays{-100'000'000, 100'000'000};

// The members read for a finish, with their ranges; ToJson names them separately, so a new one
// must be added in both places.
template <class F>
void ForEachFinishMember(GalleryRecord::Finished& f, F&& each) {
  each("bestTime", f.bestTime, Range{0, Limits::kSeconds});
  each("day", f.day, kDays);
}

RecordFile GalleryFile() { return {GalleryRecord::kFileName, "gallery record", "gallery not saved", GalleryRecord::kMaxBytes}; }
}  // namespace

bool FromJson(const std::string& text, GalleryRecord& out, std::string& error) {
  Json j;
  if (!ParseJsonObject(text, j, error, "gallery file")) return false;
  // Filled apart and moved to out at the end, so a text refused halfway leaves out unchanged.
  GalleryRecord r;
  if (j.contains("finished")) {
    if (!j["finished"].is_object()) {
      error = "\"finished\" is not an object";
      return false;
    }
    for (const auto& [path, f] : j["finished"].items()) {
      if (!f.is_object()) {
        error = "\"finished\" entry \"" + path + "\" is not an object";
        return false;
      }
      GalleryRecord::Finished finish;
      MemberReader reader(f, true, MemberReader::OutOfRange::Breaks);
      ForEachFinishMember(finish, reader);
      if (!reader.error.empty()) {
        error = "\"finished\" entry \"" + path + "\": " + reader.error;
        return false;
      }
      r.finished[path] = finish;
    }
  }
  if (j.contains("dailyDays")) {
    if (!j["dailyDays"].is_array()) {
      error = "\"dailyDays\" is not a list";
      return false;
    }
    for (const Json& d : j["dailyDays"]) {
      // Compared as a double before it is read as int64_t, so a whole number too large for that
      // type is refused here.
      if (!d.is_number_integer() || d.get<double>() < kDays.min || d.get<double>() > kDays.max) {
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
  GalleryRecord r;
  std::string text;
  if (ReadRecord(GalleryFile(), text, [&](const std::string& t, std::string& why) { return FromJson(t, r, why); },
                 "starting from an empty gallery") != RecordRead::Read)
    return {};
  return r;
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
    // Goes into the record held, so the other game's finishes count here too: 41.5 seconds there
    // replaces 45 here.
    for (const auto& [path, f] : there.finished) here.Finish(path, f.bestTime, f.day);
    here.dailyDays.insert(there.dailyDays.begin(), there.dailyDays.end());
  }
  // Shown under the top bar and tried again while it fails (record_file.h).
  return WriteRecord(GalleryFile(), ToJson(PlayerGallery()));
}

}  // namespace bq
