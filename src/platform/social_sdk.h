#pragma once
// The social-network service the game reports app activation and app events to.
//
// The game reaches it through Social(). The default back end, JsonLinesSocial, appends one compact JSON
// object per call to <persistent data folder>/analytics.jsonl, beside the analytics events, with
// "sdk":"social" and "time" (the engine's wall clock, ISO-8601 UTC) last, e.g.
//   {"sdk":"social","event":"app_event","name":"fb_mobile_level_achieved","parameters":{"fb_level":"3"},"time":"..."}
// Calls never throw; a line that cannot be written is dropped with one warning per run. Main thread only.
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace bq {

class SocialSdk {
 public:
  virtual ~SocialSdk() = default;

  virtual bool IsInitialized() const = 0;
  // Starts initialisation. onInitComplete runs when it has finished, successfully or not (ask
  // IsInitialized), possibly inside this call; onHideGame runs with false when the service covers the
  // game and true when it gives the screen back. Either may be empty.
  virtual void Init(std::function<void()> onInitComplete, std::function<void(bool)> onHideGame) = 0;
  virtual void ActivateApp() = 0;
  // One app event; valueToSum is sent only when given.
  virtual void LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                           const std::map<std::string, std::string>& parameters) = 0;
};

// Initialisation succeeds at once: Init becomes initialised and calls onInitComplete before returning.
class JsonLinesSocial final : public SocialSdk {
 public:
  bool IsInitialized() const override { return initialized_; }
  void Init(std::function<void()> onInitComplete, std::function<void(bool)> onHideGame) override;
  void ActivateApp() override;
  void LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                   const std::map<std::string, std::string>& parameters) override;

 private:
  bool initialized_ = false;
  bool warned_ = false;
};

// Records nothing; Init never succeeds and calls onInitComplete at once.
class NullSocial final : public SocialSdk {
 public:
  bool IsInitialized() const override { return false; }
  void Init(std::function<void()> onInitComplete, std::function<void(bool)>) override {
    if (onInitComplete) onInitComplete();
  }
  void ActivateApp() override {}
  void LogAppEvent(const std::string&, std::optional<float>, const std::map<std::string, std::string>&) override {}
};

// The current engine's social back end (Engine::social): the one given to SetSocial, else the engine's
// own JsonLinesSocial; with no engine, a NullSocial.
SocialSdk& Social();
// Installs a back end in the current engine (the caller keeps ownership and must reinstall null before
// destroying it); null restores the default.
void SetSocial(SocialSdk* sdk);

}  // namespace bq
