/*
 * Turns social SDK calls into records for the shared log and chooses the SocialSdk that callers
 * get. The event methods pass the same warned_, so a failure reported by one is not repeated by
 * the next.
 */
#include "platform/social_sdk.h"

#include "platform/engine.h"
#include "platform/sdk_jsonl.h"

namespace bq {

namespace {
Json Record(const char* event) {
  Json r;
  r["sdk"] = "social";
  r["event"] = event;
  return r;
}
}  // namespace

void JsonLinesSocial::Init(std::function<void()> onInitComplete, std::function<void(bool)>) {
  initialized_ = true;
  detail::AppendSdkRecord(Record("init"), warned_);
  // Runs before Init returns, even if the record could not be written.
  if (onInitComplete) onInitComplete();
}

void JsonLinesSocial::ActivateApp() { detail::AppendSdkRecord(Record("activate_app"), warned_); }

void JsonLinesSocial::LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                                  const std::map<std::string, std::string>& parameters) {
  Json r = Record("app_event");
  r["name"] = name;
  // Tests presence, so a value of 0 is still written.
  if (valueToSum) r["value_to_sum"] = *valueToSum;
  // With no parameters this leaves {}.
  r["parameters"] = Json::object();
  for (const auto& [key, value] : parameters) r["parameters"][key] = value;
  detail::AppendSdkRecord(std::move(r), warned_);
}

SocialSdk& Social() {
  if (Engine::exists()) return Engine::current().social();
  static NullSocial none;
  return none;
}

void SetSocial(SocialSdk* sdk) {
  // Without an engine the pointer is dropped, not kept for a later one.
  if (Engine::exists()) Engine::current().SetSocial(sdk);
}

}  // namespace bq
