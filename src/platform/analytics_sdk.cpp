/*
 * Turns analytics calls into JSON records and picks the back end that callers reach. Each
 * reporting method starts from Record, adds its own fields and hands the result to
 * detail::AppendSdkRecord with the shared warned_ flag. Analytics looks the back end up on every
 * call, so a replaced one takes effect at the next call.
 */
#include "platform/analytics_sdk.h"

#include "platform/engine.h"
#include "platform/sdk_jsonl.h"

namespace bq {

const char* ToString(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start: return "start";
    case ProgressionStatus::Complete: return "complete";
    case ProgressionStatus::Fail: return "fail";
  }
  // Reached only by a value outside the three named ones.
  return "unknown";
}

namespace {
Json Record(const char* event) {
  Json r;
  r["sdk"] = "analytics";
  r["event"] = event;
  return r;
}
}  // namespace

void JsonLinesAnalytics::Initialize() { detail::AppendSdkRecord(Record("initialize"), warned_); }

void JsonLinesAnalytics::AddProgressionEvent(ProgressionStatus status, const std::string& progression,
                                             std::optional<int> score) {
  Json r = Record("progression");
  r["status"] = ToString(status);
  r["progression"] = progression;
  // Without a score the key is left out, which keeps it distinct from a score of 0.
  if (score) r["score"] = *score;
  detail::AppendSdkRecord(std::move(r), warned_);
}

void JsonLinesAnalytics::SetCustomDimension01(const std::string& value) {
  Json r = Record("custom_dimension_1");
  r["value"] = value;
  detail::AppendSdkRecord(std::move(r), warned_);
}

void JsonLinesAnalytics::SetCustomDimension02(const std::string& value) {
  Json r = Record("custom_dimension_2");
  r["value"] = value;
  detail::AppendSdkRecord(std::move(r), warned_);
}

std::string JsonLinesAnalytics::GetRemoteConfigsValueAsString(const std::string&, const std::string& defaultValue) {
  return defaultValue;
}

AnalyticsSdk& Analytics() {
  if (Engine::exists()) return Engine::current().analytics();
  static NullAnalytics none;
  return none;
}

void SetAnalytics(AnalyticsSdk* sdk) {
  // Without an engine the back end is not remembered for a later one.
  if (Engine::exists()) Engine::current().SetAnalytics(sdk);
}

}  // namespace bq
