#pragma once
// GA: reports the level's progression to the analytics SDK (platform/analytics_sdk.h).
//
// One GA lives for the whole run: the first one created keeps its scene object across scene loads and
// becomes GA::Instance(); copies that later scene loads bring along find it, destroy their own object in
// Awake and initialise nothing. GA::Instance() reads as none until the first GA wakes and after it has
// been destroyed; the next copy to wake then takes over. Callers test it before use.
//
// Each level event is one progression event with the text "Level-{stageId}-{levelName}": stageId the
// saved level number counted from 0, levelName the name of the level's scene object (empty for none).
#include <cstdint>
#include <string>

#include "platform/behaviour.h"

namespace bq {

class GA : public Behaviour {
 public:
  // One per game world (engine).
  static Ref<GA>& Instance();

  // The single-instance step, then Init.
  void Awake() override;
  // Initialises the analytics SDK; Awake already does, so nothing else needs to call it.
  void Init();

  // Progression start, no score.
  void OnStageStart(int32_t stageId, const std::string& levelName);
  // Progression complete, score 100.
  void OnStageComple(int32_t stageId, const std::string& levelName);
  // Progression fail, no score.
  void OnStageFailed(int32_t stageId, const std::string& levelName);

  // Custom dimension 1 := key.
  void SetBrushCustomDimension(const std::string& key);
  // Custom dimension 2 := key.
  void SetCameraCustomDimension(const std::string& key);
};

}  // namespace bq
