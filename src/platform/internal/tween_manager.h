#pragma once
// Internal to the engine: the list of running tweens that the frame loop advances.
#include "platform/internal/guard.h"
#include "platform/tween.h"

namespace bq {

class TweenManager {
 public:
  // Advances every running tween of that kind; scaledDt or realDt as each asks.
  void Update(TweenUpdate kind, double scaledDt, double realDt);
  // Stops every tween of the target without completing it; returns how many.
  int Kill(Handle target);
  void Clear();
  void DropDead();
  size_t activeCount() const;
  TweenDefaults defaults;

  template <class T, class... A>
  T& Make(A&&... args) {
    auto t = std::unique_ptr<T>(new T(std::forward<A>(args)...));
    T& ref = *t;
    ref.SetEase(defaults.ease).SetUpdate(defaults.update, defaults.ignoreTimeScale);
    (updating_ ? pending_ : active_).push_back(std::move(t));
    return ref;
  }
  // Takes a freshly made tween out of the manager (a sequence adopts it).
  std::unique_ptr<Tween> Adopt(Tween& t);

 private:
  std::vector<std::unique_ptr<Tween>> active_, pending_;
  bool updating_ = false;
};

}  // namespace bq
