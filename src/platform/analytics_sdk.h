#pragma once
// The analytics service the game reports level progression to, and reads remote configuration from.
//
// The game reaches it through Analytics(). The default back end, JsonLinesAnalytics, keeps nothing
// in memory and sends nothing anywhere: it appends one compact JSON object per reporting call to
// <persistent data folder>/analytics.jsonl, e.g.
//   {"sdk":"analytics","event":"progression","status":"complete","progression":"Level-4-Heart","score":100,"time":"..."}
// "time" is the engine's wall clock (Engine::clock) in ISO-8601 UTC, always the last member and the only
// one that differs between runs. Calls return nothing and never throw; a line that cannot be written is dropped with one
// warning per run. Main thread only.
#include <optional>
#include <string>

#include "platform/events.h"

namespace bq {

enum class ProgressionStatus { Start, Complete, Fail };

// "start", "complete" or "fail".
const char* ToString(ProgressionStatus status);

class AnalyticsSdk {
 public:
  virtual ~AnalyticsSdk() = default;

  virtual void Initialize() = 0;
  // One progression event; score is sent only when given.
  virtual void AddProgressionEvent(ProgressionStatus status, const std::string& progression,
                                   std::optional<int> score) = 0;
  virtual void SetCustomDimension01(const std::string& value) = 0;
  virtual void SetCustomDimension02(const std::string& value) = 0;
  // True once remote configuration values have been received in this run.
  virtual bool IsRemoteConfigsReady() const = 0;
  // The remote value of key as text, or defaultValue when there is none.
  virtual std::string GetRemoteConfigsValueAsString(const std::string& key, const std::string& defaultValue) = 0;

  // Raised by the back end when new remote configuration values have arrived. Listeners outlive scenes
  // here: one that refers to scene content must check its reference, or be removed with it.
  Event<> onRemoteConfigsUpdated;
};

// Appends a JSON line per reporting call to analytics.jsonl in the current engine's data folder (its
// Storage, read at every call, so a changed folder takes effect at once; the folder is created when
// missing), stamped by the engine's clock.
// Remote configuration is never ready here: every lookup answers its default, and lookups write
// no line.
class JsonLinesAnalytics final : public AnalyticsSdk {
 public:
  void Initialize() override;
  void AddProgressionEvent(ProgressionStatus status, const std::string& progression,
                           std::optional<int> score) override;
  void SetCustomDimension01(const std::string& value) override;
  void SetCustomDimension02(const std::string& value) override;
  bool IsRemoteConfigsReady() const override { return false; }
  std::string GetRemoteConfigsValueAsString(const std::string& key, const std::string& defaultValue) override;

 private:
  bool warned_ = false;
};

// Records nothing, answers every lookup with its default.
class NullAnalytics final : public AnalyticsSdk {
 public:
  void Initialize() override {}
  void AddProgressionEvent(ProgressionStatus, const std::string&, std::optional<int>) override {}
  void SetCustomDimension01(const std::string&) override {}
  void SetCustomDimension02(const std::string&) override {}
  bool IsRemoteConfigsReady() const override { return false; }
  std::string GetRemoteConfigsValueAsString(const std::string&, const std::string& d) override { return d; }
};

// The current engine's analytics back end (Engine::analytics): the one given to SetAnalytics, else the
// engine's own JsonLinesAnalytics; with no engine, a NullAnalytics.
AnalyticsSdk& Analytics();
// Installs a back end in the current engine (the caller keeps ownership and must reinstall null before
// destroying it); null restores the default.
void SetAnalytics(AnalyticsSdk* sdk);

}  // namespace bq
