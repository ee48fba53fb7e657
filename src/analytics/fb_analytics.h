#pragma once
// FBAnalytics: initialises the social SDK (platform/social_sdk.h) and reports app activation to it.
//
// A single-instance wrapper like GA: the first one created survives scene loads and becomes
// FBAnalytics::Instance(); later copies destroy their own object in Awake and touch nothing. A failed
// initialisation writes one debug log line and is not retried.
#include <string>

#include "platform/behaviour.h"

namespace bq {

class FBAnalytics : public Behaviour {
 public:
  // One per game world (engine).
  static Ref<FBAnalytics>& Instance();

  // The single-instance step, then Init.
  void Awake() override;
  // Reports app activation when the SDK is initialised already, else starts its initialisation with
  // InitCallback to follow.
  void Init();
  // Run by the SDK when initialisation has finished: app activation, or the debug log line on failure.
  // Class-level, so the SDK may call it whatever has become of the wrapper meanwhile.
  static void InitCallback();
  // The app event "fb_mobile_level_achieved" with no value to sum and the parameter "fb_level" := level.
  void LogAchievedLevelEvent(const std::string& level);
};

}  // namespace bq
