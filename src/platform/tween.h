#pragma once
// Tweens: one value of one target animated over a duration.
//
//   Tweens::LocalJump(ball, target, 3, 1, 0.5f).SetEase(Ease::OutSine).OnComplete([=] { ... });
//
// Clock: each tween advances on the frame or on the physics step, by scaled or
// real time, as the defaults say when it is made (Tweens::defaults()). A tween
// starts advancing at the next update after it is made; it takes the time it
// is given and hands what it did not use to the next item of a sequence, so
// nothing drifts at boundaries. Start values are read when the tween first
// plays (after its delay). A tween whose target is destroyed is dropped
// silently. The returned reference is valid until the tween ends; do not keep
// it across frames.
#include <functional>
#include <memory>
#include <vector>

#include "platform/ease.h"
#include "platform/math.h"
#include "platform/object.h"

namespace bq {

class Transform;
class Sequence;
Sequence& Tweens_MakeSequence();

enum class TweenUpdate { Frame, Fixed };
enum class LoopType { Restart, Yoyo };
// Fast: the shortest way to the target rotation. FullTurn: the Euler angles
// themselves are interpolated, so angles past 360 make whole turns.
enum class RotateMode { Fast, FullTurn };

struct TweenDefaults {
  Ease ease = Ease::OutQuad;
  TweenUpdate update = TweenUpdate::Frame;
  bool ignoreTimeScale = false;
};

class Tween {
 public:
  virtual ~Tween() = default;
  Tween(const Tween&) = delete;
  Tween& operator=(const Tween&) = delete;

  Tween& SetEase(Ease e) { ease_ = e; return *this; }
  // Seconds before the first play; counted once, not per loop.
  Tween& SetDelay(float seconds) { delay_ = seconds; return *this; }
  // Number of plays; -1 plays forever.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart) { loops_ = loops; loopType_ = type; return *this; }
  Tween& OnComplete(std::function<void()> f) { onComplete_ = std::move(f); return *this; }
  Tween& SetUpdate(TweenUpdate u, bool ignoreTimeScale) { update_ = u; ignoreTimeScale_ = ignoreTimeScale; return *this; }
  // The object that Tweens::Kill(target) finds this tween by, and whose
  // destruction drops it.
  Tween& SetTarget(const Object& target);

  // Stops the tween without completing it.
  void Kill() { killed_ = true; }
  bool IsActive() const { return !killed_ && !completed_; }
  float duration() const { return static_cast<float>(duration_); }
  // Delay plus every play; a negative number for endless loops.
  double totalDuration() const { return loops_ < 0 ? -1 : delay_ + duration_ * loops_; }
  double elapsed() const { return elapsed_; }

 protected:
  explicit Tween(double duration);
  // Reads the start values; called once, when the tween first plays.
  virtual void Begin() {}
  // Shows the tween at `fraction` (eased, 0..1) of one play.
  virtual void Apply(float fraction) = 0;
  // Shows a play at `localTime` seconds into it; tweens that are not a single
  // eased value (sequences) override this instead of Apply.
  virtual void Render(double localTime, int loop);
  // Asks the target's own engine, whichever engine is current.
  bool TargetAlive() const {
    const detail::Registry* r = detail::RegistryOf(target_);
    return !hasTarget_ || (r && r->Lookup(target_) != nullptr);
  }
  virtual int KillTarget(Handle target);

  double duration_ = 0;
  Ease ease_ = Ease::OutQuad;

 private:
  friend class TweenManager;
  friend class Sequence;
  // Moves to `t` seconds after the tween's start (delay included). Returns
  // the seconds of `t` past the end, or a negative number while it runs.
  double Goto(double t);

  double delay_ = 0;
  int loops_ = 1;
  LoopType loopType_ = LoopType::Restart;
  std::function<void()> onComplete_;
  TweenUpdate update_ = TweenUpdate::Frame;
  bool ignoreTimeScale_ = false;
  Handle target_{};
  bool hasTarget_ = false;
  bool begun_ = false;
  bool completed_ = false;
  bool killed_ = false;
  int lastLoop_ = -1;
  double elapsed_ = 0;
};

// A timeline of tweens, intervals and callbacks. Items are placed in time:
// Append after the end, Join at the start of the last appended item, Insert
// at an absolute time. A sequence owns the tweens given to it.
class Sequence final : public Tween {
 public:
  Sequence& Append(Tween& t);
  Sequence& Join(Tween& t);
  Sequence& Insert(float atTime, Tween& t);
  Sequence& AppendInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> f);
  Sequence& InsertCallback(float atTime, std::function<void()> f);

 private:
  friend class TweenManager;
  friend Sequence& Tweens_MakeSequence();
  Sequence() : Tween(0) {}
  struct Item {
    double at = 0;
    std::unique_ptr<Tween> tween;
    std::function<void()> callback;
    int doneLoop = -1;
  };
  void Apply(float) override {}
  void Render(double localTime, int loop) override;
  int KillTarget(Handle target) override;
  void Place(double at, Tween& t);
  std::vector<Item> items_;
  double lastStart_ = 0;
};

class TweenManager;

namespace Tweens {
// The settings every tween made from now on starts with.
TweenDefaults& defaults();

Tween& Move(Transform& t, Vector3 to, float duration);
Tween& LocalMove(Transform& t, Vector3 to, float duration);
// Straight line to `to` along the ease; each of `jumps` jumps rises by `power`
// along world (local) up and falls back: out-quad up, its mirror down.
Tween& Jump(Transform& t, Vector3 to, float power, int jumps, float duration);
Tween& LocalJump(Transform& t, Vector3 to, float power, int jumps, float duration);
Tween& Rotate(Transform& t, Vector3 eulers, float duration, RotateMode mode = RotateMode::Fast);
Tween& LocalRotate(Transform& t, Vector3 eulers, float duration, RotateMode mode = RotateMode::Fast);
Tween& Scale(Transform& t, Vector3 to, float duration);
Tween& Scale(Transform& t, float to, float duration);
// Turns so that forward points at `towards`, world up kept as up.
Tween& LookAt(Transform& t, Vector3 towards, float duration, Vector3 up = Vector3::up());
Sequence& MakeSequence();

// A generic value: get reads the start, set writes each step.
Tween& To(std::function<float()> get, std::function<void(float)> set, float to, float duration);
Tween& To(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 to, float duration);
Tween& To(std::function<Color()> get, std::function<void(Color)> set, Color to, float duration);

// Stops every tween of `target` without completing it; returns how many.
int Kill(const Object& target);
}  // namespace Tweens

}  // namespace bq
