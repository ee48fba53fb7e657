#pragma once
// What the player finished outside the rotation: the library's pictures (best
// time, the day first finished) and the days the picture of the day was
// finished. Kept in "gallery.json" in the engine's data folder, never in the
// save file, with the save's rules: replaced atomically, a file that does not
// read is moved aside (gallery.json.corrupt, .2, ...) and never overwritten
// unread, and a record is only ever added to or improved.
//
//   {"finished": {"Library/animals/Cat-face": {"bestTime": 41.5, "day": 20447, "date": "2025-12-26"}},
//    "dailyDays": [20446, 20447]}
//
// Days are DayNumber()s (content/library.h): whole UTC days since 1970; "date" is the same day for
// people to read, written and not read back.
#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace bq {

struct GalleryRecord {
  struct Finished {
    double bestTime = 0;  // seconds of game time, the shortest of every finish
    int64_t day = 0;      // the day of the first finish
  };
  std::map<std::string, Finished> finished;  // by the picture's resource path
  std::set<int64_t> dailyDays;               // days whose picture of the day was finished

  bool IsFinished(const std::string& path) const { return finished.count(path) > 0; }
  // Days in a row with the picture of the day finished, ending today, or
  // yesterday while today's is still to do (the streak still stands).
  int Streak(int64_t today) const;
  // A finish of `path` in `seconds` on `day`: keeps the shorter time and the first day.
  void Finish(const std::string& path, double seconds, int64_t day);

  static constexpr const char* kFileName = "gallery.json";
  static constexpr size_t kMaxBytes = 1024 * 1024;
};

std::string ToJson(const GalleryRecord& r);
// A day number as its date, "YYYY-MM-DD".
std::string DayDate(int64_t day);
// A day number as the civil date (the proleptic Gregorian calendar): year, month 1 to 12, day 1 to 31.
struct CivilDate {
  int64_t year = 1970;
  int month = 1, day = 1;
};
CivilDate DayCivil(int64_t day);
// false and one line saying why when the text is not a gallery record.
bool FromJson(const std::string& text, GalleryRecord& out, std::string& error);

// The record of the current engine, read from its storage at the first use in that engine (a
// broken file moved aside with one warning) and kept across scene loads.
GalleryRecord& PlayerGallery();
// Writes the record atomically; a failure is logged, shown under the top bar and tried again,
// and play goes on.
bool SavePlayerGallery();
// Reads the file again, as at start (for tests and a new data folder).
void ReloadPlayerGallery();

}  // namespace bq
