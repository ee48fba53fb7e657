#pragma once
// An in-memory social back end for tests: records every call, in order. `initOutcome` chooses what
// Init does: complete at once, fail at once (the callback runs, still uninitialised), or wait until
// the test calls FinishInit. Install it with SetSocial(&fake) and uninstall it with SetSocial(nullptr)
// before it goes away.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/social_sdk.h"

namespace bq {

class FakeSocialSdk final : public SocialSdk {
 public:
  enum class InitOutcome { Complete, Fail, Later };
  struct Call {
    std::string what;  // "init", "activate_app", "app_event"
    std::string name;  // app_event only
    std::optional<float> valueToSum;
    std::map<std::string, std::string> parameters;
  };

  bool initialized = false;
  InitOutcome initOutcome = InitOutcome::Complete;
  std::vector<Call> calls;
  std::function<void()> pendingInitComplete;  // held while initOutcome is Later
  std::function<void(bool)> onHideGame;

  bool IsInitialized() const override { return initialized; }
  void Init(std::function<void()> onInitComplete, std::function<void(bool)> hide) override {
    calls.push_back({"init", "", std::nullopt, {}});
    onHideGame = std::move(hide);
    if (initOutcome == InitOutcome::Later) {
      pendingInitComplete = std::move(onInitComplete);
      return;
    }
    initialized = initOutcome == InitOutcome::Complete;
    if (onInitComplete) onInitComplete();
  }
  void ActivateApp() override { calls.push_back({"activate_app", "", std::nullopt, {}}); }
  void LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                   const std::map<std::string, std::string>& parameters) override {
    calls.push_back({"app_event", name, valueToSum, parameters});
  }

  // Ends a held initialisation with the given result and runs its callback.
  void FinishInit(bool success) {
    initialized = success;
    auto done = std::move(pendingInitComplete);
    pendingInitComplete = nullptr;
    if (done) done();
  }
  // The names of the calls so far, in order.
  std::vector<std::string> CallNames() const {
    std::vector<std::string> out;
    for (const Call& c : calls) out.push_back(c.what);
    return out;
  }
};

}  // namespace bq
