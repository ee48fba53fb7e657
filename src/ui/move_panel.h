#pragma once
// MOVE, over the gallery: the player's progress carried to another device in
// one file. MOVE TO ANOTHER DEVICE hands the backup to the device (its share
// sheet or a download); RESTORE opens the device's file chooser, says what the
// picked backup would change, and RESTORE NOW merges it and starts the game
// afresh. Shown where the device has files to offer and pick (a browser); the
// desktop does the same with `bramblequay backup` and `restore`.
#include <functional>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/ui.h"

namespace bq {

class MovePanel : public Behaviour {
 public:
  // The content's part: the backup's file name and bytes, or false and why not.
  std::function<bool(std::string& name, std::string& bytes, std::string& why)> makeBackup;
  // What restoring these bytes would change (one line each; none: nothing to change), or false and why not.
  std::function<bool(const std::string& bytes, std::vector<std::string>& changes, std::string& why)> planRestore;
  // Restores them: false and why not.
  std::function<bool(const std::string& bytes, std::string& why)> restore;

  // Scene content.
  Ref<GameObject> panel, confirmButton;
  Ref<Text> infoTxt;

  void Open();
  void Close();
  bool isOpen() const { return panel && panel->activeSelf(); }
  void Move();
  void Restore();
  void Confirm();
  void Update() override;

  const std::string& info() const { return info_; }

 private:
  void Say(const std::string& line);
  bool waiting_ = false;
  std::string picked_, info_;
};

}  // namespace bq
