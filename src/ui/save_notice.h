#pragma once
// A small lasting notice under the top bar while what the player did cannot be
// kept (a full disk, a browser's quota, its storage closed): the data folder's
// Storage::Unkept. Play goes on under it; it goes once a save succeeds.
#include <string>

#include "platform/behaviour.h"
#include "platform/ui.h"

namespace bq {

class SaveNotice : public Behaviour {
 public:
  Ref<GameObject> notice;  // shown while something is not kept
  Ref<Text> label;         // says what, in a few words

  void Start() override { Refresh(); }
  void Update() override { Refresh(); }
  const std::string& shownText() const { return shown_; }

 private:
  void Refresh();
  std::string shown_;
};

}  // namespace bq
