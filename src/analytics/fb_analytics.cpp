/*
 * Starts the social SDK from the one wrapper that wins the claim in Awake, and reports activation
 * either from Init, when the SDK is already up, or from InitCallback once a fresh start has ended.
 */
#include "analytics/fb_analytics.h"

#include "analytics/single_instance.h"
#include "platform/log.h"
#include "platform/social_sdk.h"
#include "platform/engine.h"

namespace bq {

// The slot sits in the current engine's store, keyed by a type local to this function, so it
// cannot collide with another wrapper's.
Ref<FBAnalytics>& FBAnalytics::Instance() {
  struct Held {
    Ref<FBAnalytics> instance;
  };
  return Engine::current().Store<Held>().instance;
}

namespace {
// The SDK reports whether it covers the game; nothing in the game pauses for it.
void OnHideGame(bool) {}
}  // namespace

void FBAnalytics::Awake() {
  if (!detail::ClaimSingleInstance(*this, Instance(), "FBAnalytics")) return;
  Init();
}

void FBAnalytics::Init() {
  SocialSdk& sdk = Social();
  if (sdk.IsInitialized()) {
    sdk.ActivateApp();
    return;
  }
  sdk.Init(&FBAnalytics::InitCallback, &OnHideGame);
}

void FBAnalytics::InitCallback() {
  SocialSdk& sdk = Social();
  if (sdk.IsInitialized()) {
    sdk.ActivateApp();
    return;
  }
  Log::Debug("Failed to initialize the social SDK");
}

void FBAnalytics::LogAchievedLevelEvent(const std::string& level) {
  Social().LogAppEvent("fb_mobile_level_achieved", std::nullopt, {{"fb_level", level}});
}

}  // namespace bq
