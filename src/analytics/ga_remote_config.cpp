#include "analytics/ga_remote_config.h"

namespace bq {

void GARemoteConfig::RegisterListeners() {
  AnalyticsSdk& sdk = Analytics();
  // The SDK outlives scenes; a checked reference keeps a late raise from reaching a destroyed behaviour.
  Ref<GARemoteConfig> self(this);
  const int id = sdk.onRemoteConfigsUpdated.AddListener([self] {
    if (self) self->MyOnRemoteConfigsUpdateFunction();
  });
  registrations_.push_back({&sdk, id});
}

void GARemoteConfig::MyOnRemoteConfigsUpdateFunction() {}

std::string GARemoteConfig::GetValue(const std::string& key, const std::string& defaultValue) {
  AnalyticsSdk& sdk = Analytics();
  if (!sdk.IsRemoteConfigsReady()) return defaultValue;
  return sdk.GetRemoteConfigsValueAsString(key, defaultValue);
}

void GARemoteConfig::OnDestroy() {
  // Only from the back end still installed: one swapped out since may be gone, and a listener left in
  // it is harmless, as it checks its reference.
  AnalyticsSdk& sdk = Analytics();
  for (const Registration& r : registrations_)
    if (r.sdk == &sdk) sdk.onRemoteConfigsUpdated.RemoveListener(r.id);
  registrations_.clear();
}

}  // namespace bq
