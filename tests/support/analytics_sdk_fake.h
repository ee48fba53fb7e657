#pragma once
// An in-memory analytics back end for tests: records every call, in order, and serves remote
// configuration from a map once `remoteConfigsReady` is set. Install it with SetAnalytics(&fake) and
// uninstall it with SetAnalytics(nullptr) before it goes away.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/analytics_sdk.h"

namespace bq {

class FakeAnalyticsSdk final : public AnalyticsSdk {
 public:
  struct Call {
    std::string event;  // "initialize", "progression", "custom_dimension_1", "custom_dimension_2", "remote_value"
    ProgressionStatus status = ProgressionStatus::Start;  // progression only
    std::string text;                                     // the progression, the dimension value, or the key
    std::optional<int> score;
  };

  std::vector<Call> calls;
  bool remoteConfigsReady = false;
  std::map<std::string, std::string> remoteConfigs;

  void Initialize() override { calls.push_back({"initialize", ProgressionStatus::Start, "", std::nullopt}); }
  void AddProgressionEvent(ProgressionStatus status, const std::string& progression,
                           std::optional<int> score) override {
    calls.push_back({"progression", status, progression, score});
  }
  void SetCustomDimension01(const std::string& value) override {
    calls.push_back({"custom_dimension_1", ProgressionStatus::Start, value, std::nullopt});
  }
  void SetCustomDimension02(const std::string& value) override {
    calls.push_back({"custom_dimension_2", ProgressionStatus::Start, value, std::nullopt});
  }
  bool IsRemoteConfigsReady() const override { return remoteConfigsReady; }
  std::string GetRemoteConfigsValueAsString(const std::string& key, const std::string& defaultValue) override {
    calls.push_back({"remote_value", ProgressionStatus::Start, key, std::nullopt});
    auto it = remoteConfigs.find(key);
    return remoteConfigsReady && it != remoteConfigs.end() ? it->second : defaultValue;
  }

  // The calls of one kind, in order.
  std::vector<Call> CallsOf(const std::string& event) const {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.event == event) out.push_back(c);
    return out;
  }
};

}  // namespace bq
