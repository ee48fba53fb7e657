#pragma once
// The follow camera: on the camera rig, the parent of the main camera. Every
// physics step it follows the focus object smoothly, can aim the main camera
// at it, copy its rotation and revolve; it also poses the main camera at a
// fixed view, at once or over time.
#include <functional>
#include <vector>

#include "platform/behaviour.h"
#include "platform/events.h"

namespace bq {

class RacerCamera : public Behaviour {
 public:
  enum class CameraType { LAUNCH = 0, END = 1 };
  struct CameraLocation {
    CameraType cameraType = CameraType::LAUNCH;
    Vector3 position;  // the main camera's local position in this view
    Vector3 rotation;  // its local Euler angles
    float fov = 0;     // 0 or less keeps the field of view
  };

  bool lockYRotation = false;
  bool lockZRotation = false;
  bool lockXRotation = false;
  bool lockYPosition = false;
  bool lockZPosition = false;
  bool lockXPosition = false;
  Ref<Transform> playerBody;
  float cameraSmoothTime = 0.05f;
  Vector3 cameraVelocity{};
  bool lookAt = false;
  Vector3 offset{};
  Vector3 targetOffset{};
  bool follow = false;
  bool rotate = false;
  bool detached = false;
  Event<> onSlowmoEvent;
  bool revolve = false;
  std::vector<CameraLocation> cameraLocations;
  bool transition = false;
  bool navigLimited = false;
  Vector3 maxLimit{};
  Vector3 minLimit{};

  Transform* PlayerBody() const { return playerBody.get(); }

  void FixedUpdate() override;
  // Poses the main camera at the first view of `type`: over tweenDuration
  // seconds of physics steps when tween is set, else at once; calls callback.
  void SwitchCamera(CameraType type, bool tween, float tweenDuration, std::function<void()> callback);
  // Re-parents the focus object under target and brings it to its origin.
  void SwitchTarget(Transform& target, float seconds);
  // Hands the focus to newTransform after a 0.3 s look-around.
  void SwitchPlayer(Transform& newTransform);
  void SwitchFocusedObject(Transform* objectToFocus) { playerBody = objectToFocus; }

  // The critically damped smoothing step used by the follow (no speed limit).
  static Vector3 SmoothDamp(Vector3 current, Vector3 goal, Vector3& velocity, float smoothTime, float dt);

 private:
  Routine LocalTransition(CameraLocation location, float duration, std::function<void()> callback);
};

}  // namespace bq
