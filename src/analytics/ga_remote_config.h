#pragma once
// GARemoteConfig: reads remote configuration values through the analytics SDK (platform/analytics_sdk.h).
#include <string>
#include <vector>

#include "platform/analytics_sdk.h"
#include "platform/behaviour.h"

namespace bq {

class GARemoteConfig : public Behaviour {
 public:
  GARemoteConfig() = default;
  // A clone starts with no registrations of its own.
  GARemoteConfig(const GARemoteConfig& other) : Behaviour(other) {}

  // Adds MyOnRemoteConfigsUpdateFunction to the SDK's onRemoteConfigsUpdated. The registration ends
  // when this behaviour is destroyed.
  void RegisterListeners();
  // The listener: does nothing.
  void MyOnRemoteConfigsUpdateFunction();
  // The remote value of key as text; defaultValue while the remote configuration is not ready or has
  // no such key.
  std::string GetValue(const std::string& key, const std::string& defaultValue);

  void OnDestroy() override;

 private:
  struct Registration {
    AnalyticsSdk* sdk;
    int id;
  };
  std::vector<Registration> registrations_;
};

}  // namespace bq
