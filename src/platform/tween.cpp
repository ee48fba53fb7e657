/*
 * Animates values over time. The Tweens factories create tweens in an engine's TweenManager, whose
 * Update adds the frame's time to each and calls Goto. Goto turns elapsed time into a play number
 * and a time within that play, Render turns those into an eased fraction, and Apply writes the
 * value. A Sequence is a tween that owns others, taken from the manager by Adopt, and its Render
 * drives them through the same Goto. Kills and completions only set flags; the objects are
 * destroyed later by Update or DropDead, after which a reference from a factory is no longer
 * valid.
 */
#include "platform/tween.h"

#include "platform/internal/tween_manager.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace bq {

namespace {
// Keeps an exception from a callback inside the callback: one escaping through Update would skip
// the remaining tweens and leave updating_ set.
void SafeCall(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error(std::string("tween callback threw: ") + e.what());
  } catch (...) {
    Log::Error("tween callback threw something that is not an exception");
  }
}
}  // namespace

Tween::Tween(double duration) : duration_(duration) {}

Tween& Tween::SetTarget(const Object& target) {
  target_ = target.handle();
  hasTarget_ = true;
  return *this;
}

void Tween::Render(double localTime, int loop) {
  if (!TargetAlive()) return;
  // A tween without duration goes straight to its end value.
  double f = duration_ > 0 ? std::clamp(localTime / duration_, 0.0, 1.0) : 1.0;
  // Odd plays run backwards. The fraction is mirrored before easing, so 0.25 of the way into play
  // 1 shows the same value as 0.75 into play 0.
  if (loopType_ == LoopType::Yoyo && loop % 2 == 1) f = 1.0 - f;
  Apply(Evaluate(ease_, static_cast<float>(f)));
}

// Moves to the absolute time t, delay included. Returns -1 while still running, else the time left
// over past the end. With delay 0.5, duration 1 and 2 loops, t = 1.8 renders play 1 at 0.3 and
// returns -1; t = 2.7 renders the end of play 1 and returns 0.2.
double Tween::Goto(double t) {
  elapsed_ = t;
  if (t + kClockTolerance < delay_) return -1;
  // The start value is read when the delay is over, not at creation, so changes made during the
  // delay count. begun_ is not reset afterwards, so later plays start from the same value.
  if (!begun_) {
    begun_ = true;
    if (TargetAlive()) Begin();
  }
  double p = std::max(0.0, t - delay_);
  // Zero counts as one play; a negative count repeats without end.
  int loops = loops_ == 0 ? 1 : loops_;
  // No time to divide by here, so the last play is shown directly. With endless loops this renders
  // on each call and does not finish.
  if (duration_ <= 0) {
    Render(0, loops < 0 ? 0 : loops - 1);
    return loops < 0 ? -1 : p;
  }
  int loop;
  double local;
  bool done = false;
  if (loops > 0 && p + kClockTolerance >= duration_ * loops) {
    loop = loops - 1;
    // Set to the full duration, so the last frame lands on the end value however far the step
    // overshot.
    local = duration_;
    done = true;
  } else {
    loop = static_cast<int>(std::floor((p + kClockTolerance) / duration_));
    // The tolerance may have rounded loop up just past p, which would make the difference slightly
    // negative.
    local = std::max(0.0, p - loop * duration_);
  }
  // Close every play the step passed over, so sequences fire their callbacks.
  for (int l = std::max(lastLoop_, 0); l < loop; ++l) Render(duration_, l);
  Render(local, loop);
  lastLoop_ = loop;
  // Done within the tolerance must not read as still running.
  return done ? std::max(0.0, p - duration_ * loops) : -1;
}

// ---------------------------------------------------------------------------
// Sequence

void Sequence::Place(double at, Tween& t) {
  Item item;
  item.at = at;
  item.tween = Engine::current().tweens().Adopt(t);
  // Adopt gives null for a tween no manager list holds; the sequence then gets no item and keeps
  // its length.
  if (!item.tween) {
    assert(!"Sequence: the tween is already owned by a sequence or has ended");
    return;
  }
  double total = item.tween->totalDuration();
  // A total below zero adds no length beyond the start time.
  duration_ = std::max(duration_, at + std::max(0.0, total));
  // Render relies on items sorted by start time. upper_bound puts a new item after those with an
  // equal time, so they run in the order added.
  auto pos = std::upper_bound(items_.begin(), items_.end(), at, [](double a, const Item& i) { return a < i.at; });
  items_.insert(pos, std::move(item));
}

// lastStart_ is taken before Place lengthens the sequence. Appending 1 s and then 2 s puts the
// second at 1, and a following Join also starts at 1, not at 3.
Sequence& Sequence::Append(Tween& t) {
  lastStart_ = duration_;
  Place(duration_, t);
  return *this;
}

Sequence& Sequence::Join(Tween& t) {
  Place(lastStart_, t);
  return *this;
}

// Leaves lastStart_ alone, so a Join after an Insert still pairs with the last Append or interval.
Sequence& Sequence::Insert(float atTime, Tween& t) {
  Place(atTime, t);
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  // A Join after an interval therefore starts together with the gap, not after it.
  lastStart_ = duration_;
  duration_ += std::max(0.0f, seconds);
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> f) { return InsertCallback(static_cast<float>(duration_), std::move(f)); }

Sequence& Sequence::InsertCallback(float atTime, std::function<void()> f) {
  Item item;
  item.at = atTime;
  item.callback = std::move(f);
  // A time past the end lengthens the sequence, so playback gets as far as the callback.
  duration_ = std::max<double>(duration_, atTime);
  auto pos = std::upper_bound(items_.begin(), items_.end(), item.at, [](double a, const Item& i) { return a < i.at; });
  items_.insert(pos, std::move(item));
  return *this;
}

// doneLoop records the play in which an item last finished, so an item finishes once per play
// however many frames follow.
void Sequence::Render(double localTime, int loop) {
  // Items are in time order; each sees the sequence's time from its own start.
  for (size_t i = 0; i < items_.size(); ++i) {
    Item& item = items_[i];
    if (localTime + kClockTolerance < item.at) break;
    if (item.callback) {
      if (item.doneLoop != loop) {
        // Marked before the call, so the item already counts as done while its callback runs.
        item.doneLoop = loop;
        SafeCall(item.callback);
      }
      continue;
    }
    Tween& t = *item.tween;
    // A killed tween, or one whose target is gone, is passed over; the rest of the sequence goes
    // on and keeps its length.
    if (t.killed_ || !t.TargetAlive()) continue;
    if (item.doneLoop == loop) continue;
    if (item.doneLoop != loop && t.lastLoop_ >= 0 && t.completed_) {
      t.completed_ = false;  // a new play of the sequence replays its tweens
      // Otherwise Goto would take the last play of the previous round as its starting point for
      // closing passed plays.
      t.lastLoop_ = -1;
    }
    // Children get an absolute position rather than a time step; a child's own delay is applied
    // inside Goto.
    double left = t.Goto(localTime - item.at);
    if (left >= 0) {
      item.doneLoop = loop;
      t.completed_ = true;
      if (t.onComplete_) SafeCall(t.onComplete_);
    }
  }
}

// ---------------------------------------------------------------------------
// Manager

void TweenManager::Update(TweenUpdate kind, double scaledDt, double realDt) {
  // Advances only the tweens of the given kind. While updating_ is set, Adopt leaves empty slots
  // and DropDead does nothing, so the indices of this pass stay valid.
  if (active_.empty() && pending_.empty()) return;
  updating_ = true;
  for (size_t i = 0; i < active_.size(); ++i) {
    if (!active_[i]) continue;  // adopted by a sequence during this pass
    Tween& t = *active_[i];
    if (t.killed_ || t.completed_ || t.update_ != kind) continue;
    if (!t.TargetAlive()) {
      // A tween whose target has gone ends without its onComplete.
      t.killed_ = true;
      continue;
    }
    double dt = t.ignoreTimeScale_ ? realDt : scaledDt;
    double left = t.Goto(t.elapsed_ + dt);
    // A callback run inside Goto may have killed this tween, in which case onComplete is not
    // called.
    if (left >= 0 && !t.killed_) {
      t.completed_ = true;
      if (t.onComplete_) SafeCall(t.onComplete_);
    }
  }
  updating_ = false;
  // Ended tweens and slots emptied by Adopt are removed only now, after the walk.
  active_.erase(std::remove_if(active_.begin(), active_.end(), [](auto& t) { return !t || t->killed_ || t->completed_; }),
                active_.end());
  // Pending tweens join after the pass, so they first advance in a later Update. Empty slots here
  // were adopted in the meantime.
  for (auto& p : pending_)
    if (p) active_.push_back(std::move(p));
  pending_.clear();
}

// Kills the tween when it animates the target, and the target's tweens inside it.
int Tween::KillTarget(Handle target) {
  if (!IsActive()) return 0;
  if (hasTarget_ && target_ == target) {
    killed_ = true;
    return 1;
  }
  return 0;
}

// When the sequence itself animates the target it counts as one and its children are not visited.
// Otherwise only the matching children are killed and the sequence plays on.
int Sequence::KillTarget(Handle target) {
  int n = Tween::KillTarget(target);
  if (killed_) return n;
  for (Item& item : items_)
    if (item.tween) n += item.tween->KillTarget(target);
  return n;
}

// Only marks tweens, so a callback may call it during Update without shifting entries. Pending
// ones are included, so a tween can be killed before its first step.
int TweenManager::Kill(Handle target) {
  int n = 0;
  for (auto* list : {&active_, &pending_})
    for (auto& t : *list)
      if (t) n += t->KillTarget(target);
  return n;
}

std::unique_ptr<Tween> TweenManager::Adopt(Tween& t) {
  for (auto* list : {&active_, &pending_})
    for (auto& p : *list)
      if (p.get() == &t) {
        std::unique_ptr<Tween> owned = std::move(p);
        // During a pass the empty slot stays, since erasing it would shift the entries Update is
        // walking; Update drops it at the end.
        if (!updating_) list->erase(std::remove(list->begin(), list->end(), nullptr), list->end());
        return owned;
      }
  return nullptr;
}

void TweenManager::Clear() {
  active_.clear();
  pending_.clear();
}

// Skipped during a pass, which does its own removal when it ends.
void TweenManager::DropDead() {
  if (updating_) return;
  active_.erase(std::remove_if(active_.begin(), active_.end(),
                               [](auto& t) { return !t || t->killed_ || t->completed_ || !t->TargetAlive(); }),
                active_.end());
}

// A sequence counts as one; the tweens it owns have left these lists.
size_t TweenManager::activeCount() const {
  size_t n = 0;
  for (auto* list : {&active_, &pending_})
    for (auto& t : *list) n += t && t->IsActive();
  return n;
}

// ---------------------------------------------------------------------------
// Kinds

namespace {

// Setting the target lets Kill find the tween. tr() is used unchecked: Goto and Tween::Render test
// TargetAlive before they call Begin and Apply.
class TransformTween : public Tween {
 protected:
  TransformTween(Transform& t, double d) : Tween(d), tr_(&t) { SetTarget(t); }
  Transform& tr() const { return *tr_.get(); }
  Ref<Transform> tr_;
};

class MoveTween final : public TransformTween {
 public:
  MoveTween(Transform& t, Vector3 to, double d, bool local) : TransformTween(t, d), to_(to), local_(local) {}
  void Begin() override { from_ = local_ ? tr().localPosition() : tr().position(); }
  void Apply(float f) override {
    // Unclamped, so an ease value above 1 carries the object past its destination.
    Vector3 p = Vector3::LerpUnclamped(from_, to_, f);
    local_ ? tr().SetLocalPosition(p) : tr().SetPosition(p);
  }
  Vector3 from_, to_;
  bool local_;
};

// Moves along the straight line and adds one parabola per jump to y. With 2 jumps, f = 0.125 gives
// w = 0.25 and a height of 0.75 * power_; f = 0.25 is the first top, at full power_; f = 0.5 is
// back on the line.
class JumpTween final : public TransformTween {
 public:
  JumpTween(Transform& t, Vector3 to, float power, int jumps, double d, bool local)
      : TransformTween(t, d), to_(to), power_(power), jumps_(std::max(1, jumps)), local_(local) {}
  void Begin() override { from_ = local_ ? tr().localPosition() : tr().position(); }
  void Apply(float f) override {
    Vector3 p = Vector3::LerpUnclamped(from_, to_, f);
    float s = std::clamp(f, 0.0f, 1.0f) * static_cast<float>(jumps_);
    float w = s - std::floor(s);
    if (f >= 1.0f) w = 0;
    float up = w < 0.5f ? 1 - (1 - 2 * w) * (1 - 2 * w) : 1 - (2 * w - 1) * (2 * w - 1);
    p.y += power_ * up;
    local_ ? tr().SetLocalPosition(p) : tr().SetPosition(p);
  }
  Vector3 from_, to_;
  float power_;
  int jumps_;
  bool local_;
};

class RotateTween final : public TransformTween {
 public:
  RotateTween(Transform& t, Vector3 eulers, double d, RotateMode mode, bool local)
      : TransformTween(t, d), toEuler_(eulers), mode_(mode), local_(local) {}
  void Begin() override {
    fromQ_ = local_ ? tr().localRotation() : tr().rotation();
    fromEuler_ = fromQ_.eulerAngles();
    toQ_ = Quaternion::Euler(toEuler_);
  }
  void Apply(float f) override {
    // Interpolating the angles keeps whole turns: 0 to 360 spins once around. As quaternions both
    // ends are the same orientation, so the other mode would not turn at all.
    Quaternion q = mode_ == RotateMode::FullTurn ? Quaternion::Euler(Vector3::LerpUnclamped(fromEuler_, toEuler_, f))
                                                 : SlerpUnclamped(fromQ_, toQ_, f);
    local_ ? tr().SetLocalRotation(q) : tr().SetRotation(q);
  }
  // Values outside 0..1 stay at the ends, so an overshooting ease does not rotate past the goal.
  static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t) {
    if (t <= 0) return a;
    if (t >= 1) return b;
    return Quaternion::Slerp(a, b, t);
  }
  Vector3 toEuler_, fromEuler_;
  Quaternion fromQ_, toQ_;
  RotateMode mode_;
  bool local_;
};

class ScaleTween final : public TransformTween {
 public:
  ScaleTween(Transform& t, Vector3 to, double d) : TransformTween(t, d), to_(to) {}
  void Begin() override { from_ = tr().localScale(); }
  void Apply(float f) override { tr().SetLocalScale(Vector3::LerpUnclamped(from_, to_, f)); }
  Vector3 from_, to_;
};

class LookAtTween final : public TransformTween {
 public:
  LookAtTween(Transform& t, Vector3 towards, double d, Vector3 up) : TransformTween(t, d), towards_(towards), up_(up) {}
  void Begin() override {
    from_ = tr().rotation();
    // The direction is fixed when the tween begins; moving the object afterwards does not change
    // the goal.
    Vector3 dir = towards_ - tr().position();
    // A point at the object's own position gives no direction, so the rotation stays as it is.
    to_ = dir.sqrMagnitude() > 0 ? Quaternion::LookRotation(dir, up_) : from_;
  }
  void Apply(float f) override { tr().SetRotation(f >= 1 ? to_ : Quaternion::Slerp(from_, to_, f)); }
  Vector3 towards_, up_;
  Quaternion from_, to_;
};

// Reads through get_ once, at Begin, and writes through set_ at each step. The constructor sets no
// target, so Kill reaches it only after SetTarget; what the functions capture must outlive the
// tween.
template <class T, class Lerp>
class ValueTween final : public Tween {
 public:
  ValueTween(std::function<T()> get, std::function<void(T)> set, T to, double d)
      : Tween(d), get_(std::move(get)), set_(std::move(set)), to_(to) {}
  void Begin() override { from_ = get_(); }
  void Apply(float f) override { set_(Lerp{}(from_, to_, f)); }
  std::function<T()> get_;
  std::function<void(T)> set_;
  T from_{}, to_;
};
// Not clamped: from 2 to 4 at t = 1.1 gives 4.2.
struct LerpFloat {
  float operator()(float a, float b, float t) const { return a + (b - a) * t; }
};
struct LerpVector3 {
  Vector3 operator()(Vector3 a, Vector3 b, float t) const { return Vector3::LerpUnclamped(a, b, t); }
};
struct LerpColor {
  Color operator()(Color a, Color b, float t) const {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
  }
};

TweenManager& M() { return Engine::current().tweens(); }
// A tween of an object runs in the object's own engine.
TweenManager& M(const Object& target) { return target.engine().tweens(); }
}  // namespace

TweenDefaults& Tweens::defaults() { return M().defaults; }

Tween& Tweens::Move(Transform& t, Vector3 to, float d) { return M(t).Make<MoveTween>(t, to, d, false); }
Tween& Tweens::LocalMove(Transform& t, Vector3 to, float d) { return M(t).Make<MoveTween>(t, to, d, true); }
Tween& Tweens::Jump(Transform& t, Vector3 to, float power, int jumps, float d) {
  return M(t).Make<JumpTween>(t, to, power, jumps, d, false);
}
Tween& Tweens::LocalJump(Transform& t, Vector3 to, float power, int jumps, float d) {
  return M(t).Make<JumpTween>(t, to, power, jumps, d, true);
}
Tween& Tweens::Rotate(Transform& t, Vector3 e, float d, RotateMode m) { return M(t).Make<RotateTween>(t, e, d, m, false); }
Tween& Tweens::LocalRotate(Transform& t, Vector3 e, float d, RotateMode m) {
  return M(t).Make<RotateTween>(t, e, d, m, true);
}
Tween& Tweens::Scale(Transform& t, Vector3 to, float d) { return M(t).Make<ScaleTween>(t, to, d); }
Tween& Tweens::Scale(Transform& t, float to, float d) { return M(t).Make<ScaleTween>(t, Vector3{to, to, to}, d); }
Tween& Tweens::LookAt(Transform& t, Vector3 towards, float d, Vector3 up) { return M(t).Make<LookAtTween>(t, towards, d, up); }
Sequence& Tweens::MakeSequence() { return Tweens_MakeSequence(); }
// Made in the current engine, since there is no object to take one from; the same holds for To.
Sequence& Tweens_MakeSequence() { return M().Make<Sequence>(); }

Tween& Tweens::To(std::function<float()> get, std::function<void(float)> set, float to, float d) {
  return M().Make<ValueTween<float, LerpFloat>>(std::move(get), std::move(set), to, d);
}
Tween& Tweens::To(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 to, float d) {
  return M().Make<ValueTween<Vector3, LerpVector3>>(std::move(get), std::move(set), to, d);
}
Tween& Tweens::To(std::function<Color()> get, std::function<void(Color)> set, Color to, float d) {
  return M().Make<ValueTween<Color, LerpColor>>(std::move(get), std::move(set), to, d);
}

// Searches the target's own engine only, so a tween made by To in another engine is not found,
// even if SetTarget named this object.
int Tweens::Kill(const Object& target) { return M(target).Kill(target.handle()); }

}  // namespace bq
