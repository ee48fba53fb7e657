/*
 * Turns stage starts, completions and failures into SDK progression events built from one shared
 * text format, so the events of a stage carry the same text and differ in status and score.
 */
#include "analytics/ga.h"

#include "analytics/single_instance.h"
#include "platform/analytics_sdk.h"
#include "platform/number_text.h"
#include "platform/engine.h"

namespace bq {

Ref<GA>& GA::Instance() {
  struct Held {
    Ref<GA> instance;
  };
  return Engine::current().Store<Held>().instance;
}

namespace {
// Stage 4 with the name "Oak" gives "Level-4-Oak"; an empty name keeps the dash, "Level-4-".
std::string ProgressionText(int32_t stageId, const std::string& levelName) {
  return FormatText("Level-{0}-{1}", std::to_string(stageId), levelName);
}
}  // namespace

void GA::Awake() {
  // A copy that loses the claim must return here: its object is already being destroyed, and the
  // holder ran Init when it claimed.
  if (!detail::ClaimSingleInstance(*this, Instance(), "GA")) return;
  Init();
}

void GA::Init() { Analytics().Initialize(); }

void GA::OnStageStart(int32_t stageId, const std::string& levelName) {
  Analytics().AddProgressionEvent(ProgressionStatus::Start, ProgressionText(stageId, levelName), std::nullopt);
}

void GA::OnStageComple(int32_t stageId, const std::string& levelName) {
  Analytics().AddProgressionEvent(ProgressionStatus::Complete, ProgressionText(stageId, levelName), 100);
}

void GA::OnStageFailed(int32_t stageId, const std::string& levelName) {
  Analytics().AddProgressionEvent(ProgressionStatus::Fail, ProgressionText(stageId, levelName), std::nullopt);
}

void GA::SetBrushCustomDimension(const std::string& key) { Analytics().SetCustomDimension01(key); }

void GA::SetCameraCustomDimension(const std::string& key) { Analytics().SetCustomDimension02(key); }

}  // namespace bq
