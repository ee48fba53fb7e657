/*
 * Writes the player's progress out as one backup and reads one back in two steps. Restore starts
 * the file picker, and Update polls for the file and lists what it would change. The bytes then
 * wait in picked_ until Confirm merges them and restarts the game.
 */
#include "ui/move_panel.h"

#include "platform/device_files.h"
#include "platform/engine.h"

namespace bq {

void MovePanel::Open() {
  picked_.clear();
  waiting_ = false;
  if (confirmButton) confirmButton->SetActive(false);
  Say("MOVE TO ANOTHER DEVICE keeps your progress and pictures in one file; RESTORE on the other device reads it "
      "and keeps the best of both");
  if (panel) panel->SetActive(true);
}

void MovePanel::Close() {
  picked_.clear();
  // Update takes no file while this is false, so one picked before closing does not bring up a
  // plan afterwards.
  waiting_ = false;
  if (panel) panel->SetActive(false);
}

void MovePanel::Say(const std::string& line) {
  info_ = line;
  if (infoTxt) infoTxt->text = line;
}

void MovePanel::Move() {
  DeviceFiles* files = engine().deviceFiles();
  std::string name, bytes, why;
  if (!files || !makeBackup || !makeBackup(name, bytes, why)) return Say(why.empty() ? "this device cannot keep files" : why);
  files->Offer(name, bytes);
  Say("your progress is in " + name + ": open it on the other device with RESTORE");
}

void MovePanel::Restore() {
  DeviceFiles* files = engine().deviceFiles();
  if (!files) return Say("this device cannot open files");
  if (confirmButton) confirmButton->SetActive(false);
  // Dropping the earlier bytes keeps Confirm from restoring an old file while a new one is being
  // chosen.
  picked_.clear();
  waiting_ = true;
  files->Pick();
}

void MovePanel::Update() {
  DeviceFiles* files = engine().deviceFiles();
  if (!waiting_ || !files) return;
  std::optional<PickedFile> file = files->Take();
  if (!file) return;
  waiting_ = false;
  std::vector<std::string> changes;
  std::string why;
  if (!file->error.empty()) return Say(file->error);
  if (!planRestore || !planRestore(file->bytes, changes, why)) return Say(why);
  if (changes.empty()) return Say("nothing to change: this device already holds everything in " + file->name);
  // The bytes are held only once a plan exists and has changes, so Confirm does nothing for a file
  // that was refused.
  picked_ = std::move(file->bytes);
  std::string list = "restoring will change:";
  for (const std::string& c : changes) list += "\n" + c;
  Say(list);
  if (confirmButton) confirmButton->SetActive(true);
}

void MovePanel::Confirm() {
  if (picked_.empty() || !restore) return;
  std::string why;
  // On failure the bytes and the button stay, so Confirm can be tried again.
  if (!restore(picked_, why)) return Say(why);
  picked_.clear();
  if (confirmButton) confirmButton->SetActive(false);
  Say("restored: starting again");
  if (DeviceFiles* files = engine().deviceFiles()) files->Restart();
}

}  // namespace bq
