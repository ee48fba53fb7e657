#include "platform/sdk_jsonl.h"

#include <cstdio>
#include <ctime>
#include <exception>

#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/storage.h"

namespace bq::detail {

std::string SdkLogPath() { return Files::persistentDataPath() + "/" + kSdkLogName; }

std::string IsoUtc(int64_t unixMillis) {
  int64_t millis = unixMillis % 1000;
  int64_t secs = unixMillis / 1000;
  // Division truncates toward zero, so times before 1970 leave a negative remainder. Borrowing a
  // second fixes it: -1 becomes second -1 and 999 ms, printed as 1969-12-31T23:59:59.999Z.
  if (millis < 0) {
    millis += 1000;
    --secs;
  }
  const std::time_t seconds = static_cast<std::time_t>(secs);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
  return text;
}

void AppendSdkRecord(Json record, bool& warned) {
  if (!Engine::exists()) return;  // no world, no data folder to record into
  Engine& engine = Engine::current();
  Storage& storage = engine.storage();
  FileResult result;
  try {
    record["time"] = IsoUtc(engine.clock().UnixMillis());
    const std::string line = record.dump(-1, ' ', false, Json::error_handler_t::replace);
    result = storage.Prepare();
    if (result) result = storage.Append(kSdkLogName, line, kSdkLogRotateBytes);
  } catch (const std::exception& e) {
    // Out of memory is the only way here; the event is dropped like any failed write.
    result = {false, std::string("cannot write ") + storage.PathOf(kSdkLogName) + ": " + e.what()};
  }
  if (result || warned) return;
  warned = true;
  // Both SDKs write the one log: its trouble is told once, not once per SDK.
  static std::string told;
  if (result.error == told) return;
  told = result.error;
  Log::Warning("analytics events are not being recorded: " + result.error);
}

}  // namespace bq::detail
