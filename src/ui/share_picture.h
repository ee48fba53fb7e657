#pragma once
// SHARE on the level-complete screen, where the device has a share sheet (a
// browser): the finished picture passed on as a link, which opens it in any
// copy of the game's site (the share sheet, or the clipboard).
#include <functional>
#include <string>

#include "platform/behaviour.h"
#include "platform/ui.h"

namespace bq {

class SharePicture : public Behaviour {
 public:
  // The content's part: the link of the picture just played at `address`, or false and why not.
  std::function<bool(const std::string& address, std::string& link, std::string& why)> linkOf;
  Ref<Text> label;  // "SHARE", then "SHARED" or why not

  void Share();
  const std::string& shared() const { return shared_; }

 private:
  std::string shared_;
};

}  // namespace bq
