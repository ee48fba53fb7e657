/*
 * Reads and writes the current engine's record files. ReadRecord hands a file's text to the
 * caller's parser, which can check members with MemberReader, and a file that fails is renamed out
 * of the way. WriteRecord stores the text in a per-engine map and Write tries to put it in the
 * file, leaving the reason of a failure in the map entry. RetryRecords and UnkeptRecords go by
 * that reason, so an empty one means the last write succeeded.
 */
#include "game/record_file.h"

#include <map>
#include <sstream>

#include "platform/engine.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/storage.h"

namespace bq {

namespace {

// Ten digits print 2147483647 in full; the stream's usual six would give 2.14748e+09.
std::string Number(double v) {
  std::ostringstream s;
  s.precision(10);
  s << v;
  return s.str();
}

std::string Text(const Json& j) {
  std::string t = j.dump();
  return t.size() > 40 ? t.substr(0, 40) + "..." : t;
}

// A NaN fails both comparisons and so counts as outside.
bool Within(double x, Range r) { return x >= r.min && x <= r.max; }

// A whole number within r: false for the wrong type, and sets `outside` for a value out of range.
bool ReadWhole(const Json& j, Range r, int64_t& v, bool& outside) {
  // A number written as 3.0 is a float to the JSON library, so it counts as the wrong type.
  if (!j.is_number_integer()) return false;
  // Compared as the type they were read as: past INT64_MAX an unsigned value would wrap.
  const double x = j.is_number_unsigned() ? static_cast<double>(j.get<uint64_t>()) : static_cast<double>(j.get<int64_t>());
  outside = !Within(x, r);
  if (!outside) v = j.get<int64_t>();
  return true;
}

bool ReadReal(const Json& j, Range r, double& v, bool& outside) {
  if (!j.is_number()) return false;
  const double x = j.get<double>();
  outside = !Within(x, r);
  if (!outside) v = x;
  return true;
}

// Per engine: each record's last text written, and whether that write failed.
struct Held {
  RecordFile file;
  std::string text;
  std::string error;  // of the last write, when it failed
  double triedAt = 0; // the engine's real time of the last write
};
struct Records {
  std::map<std::string, Held> held;  // by file name
};
Records& Registry() { return Engine::current().Store<Records>(); }

std::string NoticeOf(const Held& h) { return h.file.notice + ": " + Files::Reason(FileResult{false, h.error}); }

// One write of a held record; the notice follows its outcome.
bool Write(Held& h) {
  Storage& storage = Engine::current().storage();
  // Taken before the attempt and whatever its outcome, as RetryRecords counts its second from
  // here.
  h.triedAt = Engine::current().unscaledTime;
  FileResult r = storage.Prepare();
  if (r) r = storage.Replace(h.file.name, h.text);
  if (!r) {
    // Once per reason: a record written every throw would fill the log otherwise.
    if (r.error != h.error) Log::Error(h.file.notice + ": " + r.error);
    h.error = r.error;
    storage.SetUnkept(h.file.name, NoticeOf(h));
    return false;
  }
  // Clearing the reason also lets the same failure be logged again if it comes back later.
  h.error.clear();
  storage.SetUnkept(h.file.name, "");
  return true;
}

}  // namespace

MemberReader::MemberReader(const Json& object, bool required, OutOfRange policy)
    : object_(object), required_(required), policy_(policy) {}
MemberReader::~MemberReader() = default;

// Reads into a local and assigns v only after the checks pass, so a refused member keeps the value
// the caller's record started with. The first error stops the reading of later members.
template <class T>
void MemberReader::Member(const char* key, T& v, Range r) {
  if (!error.empty()) return;
  auto it = object_.find(key);
  if (it == object_.end()) {
    if (required_) error = std::string("member \"") + key + "\" is missing";
    return;
  }
  const Json& j = *it;
  bool typed = false, outside = false;
  T read{};
  if constexpr (std::is_same_v<T, bool>) {
    typed = j.is_boolean();
    if (typed) read = j.get<bool>();
  } else if constexpr (std::is_same_v<T, std::string>) {
    typed = j.is_string();
    if (typed) read = j.get<std::string>();
  } else if constexpr (std::is_integral_v<T>) {
    int64_t x = 0;
    typed = ReadWhole(j, r, x, outside);
    // The cast keeps the value only if the declared range fits T. Out of range, x is still 0 and
    // the result is dropped below.
    read = static_cast<T>(x);
  } else if constexpr (std::is_floating_point_v<T>) {
    double x = 0;
    typed = ReadReal(j, r, x, outside);
    read = static_cast<T>(x);
  } else {
    // A list: each element of the element type, within r.
    typed = j.is_array();
    // One bad element refuses the whole list: with a range of 0 to 63, [3, 99, 5] stops at 99 and
    // v gets none of the three.
    for (size_t i = 0; typed && !outside && i < j.size(); ++i) {
      const Json& e = j[i];
      if constexpr (std::is_same_v<typename T::value_type, bool>) {
        typed = e.is_boolean();
        if (typed) read.push_back(e.get<bool>());
      } else {
        int64_t x = 0;
        typed = ReadWhole(e, r, x, outside);
        if (typed && !outside) read.push_back(static_cast<int>(x));
      }
    }
  }
  if (!typed) {
    error = std::string("member \"") + key + "\" has the wrong type";
    return;
  }
  if (outside) {
    const std::string what = std::string("member \"") + key + "\" is " + Text(j) + ", not " + Number(r.min) +
                             " to " + Number(r.max);
    if (policy_ == OutOfRange::Breaks) error = what;
    else outOfRange.push_back(what);
    return;
  }
  v = std::move(read);
}

// Member's body is visible only in this file, so these overloads are what instantiates it; a new
// member type needs one here and in the header.
void MemberReader::operator()(const char* key, int& v, Range r) { Member(key, v, r); }
void MemberReader::operator()(const char* key, int64_t& v, Range r) { Member(key, v, r); }
void MemberReader::operator()(const char* key, float& v, Range r) { Member(key, v, r); }
void MemberReader::operator()(const char* key, double& v, Range r) { Member(key, v, r); }
void MemberReader::operator()(const char* key, bool& v, Range r) { Member(key, v, r); }
void MemberReader::operator()(const char* key, std::string& v, Range r) { Member(key, v, r); }
void MemberReader::operator()(const char* key, std::vector<int>& v, Range r) { Member(key, v, r); }
void MemberReader::operator()(const char* key, std::vector<bool>& v, Range r) { Member(key, v, r); }

std::string KeepAside(const RecordFile& file, const std::string& text) {
  Storage& storage = Engine::current().storage();
  std::string aside = file.name + ".corrupt";
  // Numbers start at 2 because the first name carries none: cat.json.corrupt, then
  // cat.json.corrupt.2.
  for (int i = 2; storage.Exists(aside); ++i) aside = file.name + ".corrupt." + std::to_string(i);
  if (FileResult r = storage.Replace(aside, text); !r) {
    Log::Warning(r.error);
    return {};
  }
  return aside;
}

void SetAside(const RecordFile& file, const std::string& why, const std::string& then) {
  Storage& storage = Engine::current().storage();
  // Never over a file set aside before: each may be all the player has.
  std::string aside = file.name + ".corrupt";
  for (int i = 2; storage.Exists(aside); ++i) aside = file.name + ".corrupt." + std::to_string(i);
  FileResult moved = storage.Rename(file.name, aside);
  Log::Warning(storage.PathOf(file.name) + " is not a " + file.kind + " (" + why + "); " +
               (moved ? "moved it to " + storage.PathOf(aside) : "could not move it aside: " + moved.error) + "; " +
               then);
}

RecordRead ReadRecord(const RecordFile& file, std::string& text,
                      const std::function<bool(const std::string&, std::string&)>& parse, const std::string& then) {
  Storage& storage = Engine::current().storage();
  // A write cut short by a crash leaves its temporary file; the record itself is whole either way.
  storage.Tidy(file.name);
  text.clear();
  // Checked before reading, so that a first start does not count as a broken file.
  if (!storage.Exists(file.name)) return RecordRead::Missing;
  std::string why;
  if (FileResult r = storage.Read(file.name, text, file.maxBytes); !r) {
    why = r.error;
  } else if (parse(text, why)) {
    return RecordRead::Read;
  }
  SetAside(file, why, then);
  return RecordRead::SetAside;
}

bool WriteRecord(const RecordFile& file, std::string text) {
  // A newer text takes the place of one still failing, so a retry writes the latest. The old
  // reason stays until Write compares it, which keeps a repeated failure out of the log.
  Held& h = Registry().held[file.name];
  h.file = file;
  h.text = std::move(text);
  return Write(h);
}

FileResult RemoveRecord(const RecordFile& file) {
  Records& records = Registry();
  // Dropped from the map first, or a later retry could write the removed file back.
  records.held.erase(file.name);
  Storage& storage = Engine::current().storage();
  storage.SetUnkept(file.name, "");
  return storage.Remove(file.name);
}

void RetryRecords(bool now) {
  const double t = Engine::current().unscaledTime;
  // A write that failed at 12.0 is skipped at 12.4 and tried at 13.0. Write neither adds nor
  // removes map entries, so the loop may call it.
  for (auto& [name, h] : Registry().held)
    if (!h.error.empty() && (now || t - h.triedAt >= 1.0)) Write(h);
}

std::vector<std::string> UnkeptRecords() {
  std::vector<std::string> out;
  for (const auto& [name, h] : Registry().held)
    if (!h.error.empty()) out.push_back(NoticeOf(h));
  return out;
}

}  // namespace bq
