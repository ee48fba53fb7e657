#pragma once
// The writer of analytics.jsonl that the SDK back ends share.
#include <cstdint>
#include <string>

#include "platform/json.h"

namespace bq::detail {

// The log's name in the data folder, and its path for the current engine's folder.
inline constexpr const char* kSdkLogName = "analytics.jsonl";
std::string SdkLogPath();
// The log is moved to analytics.jsonl.1 (replacing an older one) before it grows past this.
inline constexpr size_t kSdkLogRotateBytes = 1024 * 1024;
// A wall-clock time, ISO-8601 UTC to the millisecond: "2025-03-01T09:30:05.042Z".
std::string IsoUtc(int64_t unixMillis);
// Adds "time" (the current engine's clock) as the last member and appends the record as one whole compact
// line to the engine's storage, creating the folder when missing; with no engine it records nothing. Never throws: text that is not UTF-8 is written with replacement characters, and a failure
// is logged as a warning when `warned` is false, which it then sets.
void AppendSdkRecord(Json record, bool& warned);

}  // namespace bq::detail
