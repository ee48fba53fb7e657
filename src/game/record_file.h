#pragma once
// The game's record files (the save, the settings, a level's progress, the gallery) are kept by
// one routine: read the file or set it aside, check each member against the range declared beside
// its name, replace the file atomically, and when a write fails, show the notice under the top bar
// and try again until the record is kept.
//
// A record declares its members once, in the order they are written:
//
//   template <class R, class F> void ForEachMember(R& r, F&& f) {
//     f("level", r.level, Range{0, kLastLevel});
//     f("tutorial", r.tutorial, Range{});   // no range for bools and text
//   }
//
// and reads them with MemberReader. Records are JSON objects read by ParseJsonObject, so a member
// named twice makes the record broken.
//
// Every record written is held per engine, with its text, until its file is removed: a write that
// failed is tried again by RetryRecords (and shown until one succeeds).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/files.h"

namespace bq {

// The closed range of a number member (of each element, for a list). Bools and text ignore it.
struct Range {
  double min = 0, max = 0;
};

// Shared bounds, far beyond any honest game and small enough that every value writes back as read.
namespace Limits {
constexpr double kCoins = 1e9;     // coins: one per bead, a thousand million pictures
constexpr double kSeconds = 1e9;   // game time: about thirty years of play
constexpr double kCount = 1e7;     // beads, trips, boxes, bead indices, gauges
constexpr double kInt = 2147483647;
}  // namespace Limits

// Reads the members a record declares from one JSON object.
class MemberReader {
 public:
  // What a member out of its range does: break the record (progress, gallery), or take its
  // new-record value and be named in outOfRange (the save, whose other members are kept).
  enum class OutOfRange { Breaks, TakesDefault };
  MemberReader(const nlohmann::ordered_json& object, bool required, OutOfRange policy);
  ~MemberReader();

  void operator()(const char* key, int& v, Range r);
  void operator()(const char* key, int64_t& v, Range r);
  void operator()(const char* key, float& v, Range r);
  void operator()(const char* key, double& v, Range r);
  void operator()(const char* key, bool& v, Range r);
  void operator()(const char* key, std::string& v, Range r);
  void operator()(const char* key, std::vector<int>& v, Range r);
  void operator()(const char* key, std::vector<bool>& v, Range r);

  // Why the record is broken (a member missing, of the wrong type, or out of range when that
  // breaks it); empty while it is not.
  std::string error;
  // Members that took their new-record value, each as "member \"level\" is -1, not 0 to 2147483647".
  std::vector<std::string> outOfRange;

 private:
  template <class T>
  void Member(const char* key, T& v, Range r);
  const nlohmann::ordered_json& object_;
  bool required_;
  OutOfRange policy_;
};

// One record file in the current engine's data folder.
struct RecordFile {
  std::string name;    // in the data folder
  std::string kind;    // what it is, for messages: "save file", "gallery record"
  std::string notice;  // the words on screen while a write fails: "progress not saved"
  size_t maxBytes = Files::kDefaultReadLimit;
};

enum class RecordRead { Missing, Read, SetAside };

// Reads `file` into `text` and hands it to `parse`. A file that cannot be read, or that parse
// refuses (with a reason), is moved aside (SetAside) and gives SetAside; `then` says what play
// does instead ("starting from a new record"). Removes the temporary files of writes cut short.
RecordRead ReadRecord(const RecordFile& file, std::string& text,
                      const std::function<bool(const std::string&, std::string&)>& parse, const std::string& then);
// Moves the file aside to name.corrupt (.corrupt.2, ... never over an earlier one) with one
// warning line naming the file, why and `then`.
void SetAside(const RecordFile& file, const std::string& why, const std::string& then);
// Keeps `text` (the file's bytes as read) aside as SetAside names it, leaving the file; the name
// it took, or empty when it could not be written.
std::string KeepAside(const RecordFile& file, const std::string& text);

// Replaces the file with text atomically and holds the text. A failure is logged once per reason,
// shown under the top bar and tried again by RetryRecords; the notice goes with the first
// write of the file that succeeds.
bool WriteRecord(const RecordFile& file, std::string text);
// Removes the file and stops holding it (a write still failing is not tried again).
FileResult RemoveRecord(const RecordFile& file);
// Tries the failed writes again, each a second of real time after its last try unless `now` is set.
void RetryRecords(bool now = false);
// The records whose last write failed, each as its notice with the reason; empty when all are kept.
std::vector<std::string> UnkeptRecords();

}  // namespace bq
