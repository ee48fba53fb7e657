#include "platform/sdk_jsonl.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>

#include "platform/files.h"
#include "platform/log.h"

namespace bq::detail {

std::string SdkLogPath() { return Files::persistentDataPath() + "/analytics.jsonl"; }

std::string IsoUtcNow() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
  return text;
}

void AppendSdkRecord(Json record, bool& warned) {
  FileResult result;
  try {
    record["time"] = IsoUtcNow();
    const std::string line = record.dump(-1, ' ', false, Json::error_handler_t::replace);
    const std::string& dir = Files::persistentDataPath();
    result = Files::EnsureDirectory(dir);
    if (result) result = Files::AppendLine(SdkLogPath(), line, kSdkLogRotateBytes);
  } catch (const std::exception& e) {
    // Out of memory is the only way here; the event is dropped like any failed write.
    result = {false, std::string("cannot write ") + SdkLogPath() + ": " + e.what()};
  }
  if (result || warned) return;
  warned = true;
  Log::Warning("analytics events are not being recorded: " + result.error);
}

}  // namespace bq::detail
