#pragma once
// Listener lists: Event<Args...> calls its listeners in the order they were
// added. A listener may add or remove listeners (itself included) while the
// list is being raised: one added then is first called by the next Invoke, one
// removed then is not called any more, not even later in the same Invoke.
//
// Copying an event copies its listeners (cloning a template does this; Ref
// captures are remapped onto the clone like any other Ref).
#include <algorithm>
#include <cstddef>
#include <deque>
#include <functional>
#include <utility>

namespace bq {

template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;

  Event() = default;
  Event(const Event& o) { CopyFrom(o); }
  Event& operator=(const Event& o) {
    if (this != &o) CopyFrom(o);
    return *this;
  }

  // Adds a listener at the end; returns its id (never negative), for RemoveListener.
  int AddListener(Listener f) {
    entries_.push_back({nextId_, std::move(f), false});
    return nextId_++;
  }
  // Removes the listener with that id; a no-op for an unknown id.
  void RemoveListener(int id) {
    for (auto& e : entries_)
      if (e.id == id) e.removed = true;
    Compact();
  }
  void RemoveAllListeners() {
    for (auto& e : entries_) e.removed = true;
    Compact();
  }
  // Calls every listener present when the call began, in order.
  void Invoke(Args... args) {
    const size_t n = entries_.size();
    ++invoking_;
    struct Done {
      Event* self;
      ~Done() {
        --self->invoking_;
        self->Compact();
      }
    } done{this};
    // A deque keeps its elements in place when listeners are appended, so the
    // running listener is never moved underneath itself.
    for (size_t i = 0; i < n; ++i) {
      Entry& e = entries_[i];
      if (!e.removed && e.f) e.f(args...);
    }
  }
  int listenerCount() const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.removed; }));
  }

 private:
  struct Entry {
    int id;
    Listener f;
    bool removed;
  };
  // Removed entries are dropped only when no Invoke is running: the running
  // listener's function object must stay alive until it returns.
  void Compact() {
    if (invoking_ > 0) return;
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.removed; }),
                   entries_.end());
  }
  void CopyFrom(const Event& o) {
    entries_.clear();
    for (const auto& e : o.entries_)
      if (!e.removed) entries_.push_back(e);
    nextId_ = o.nextId_;
  }

  std::deque<Entry> entries_;
  int nextId_ = 1;
  int invoking_ = 0;
};

}  // namespace bq
