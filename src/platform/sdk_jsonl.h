#pragma once
// The writer of analytics.jsonl that the SDK back ends share.
#include <string>

#include "platform/json.h"

namespace bq::detail {

// <persistent data folder>/analytics.jsonl, for the folder set now.
std::string SdkLogPath();
// The log is moved to analytics.jsonl.1 (replacing an older one) before it grows past this.
inline constexpr size_t kSdkLogRotateBytes = 1024 * 1024;
// The wall-clock time now, ISO-8601 UTC to the millisecond: "2025-03-01T09:30:05.042Z".
std::string IsoUtcNow();
// Adds "time" as the last member and appends the record as one whole compact line, creating the folder
// when missing. Never throws: text that is not UTF-8 is written with replacement characters, and a failure
// is logged as a warning when `warned` is false, which it then sets.
void AppendSdkRecord(Json record, bool& warned);

}  // namespace bq::detail
