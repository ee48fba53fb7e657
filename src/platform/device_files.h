#pragma once
// Files and links passed between the game and the player's device (a phone
// browser's share sheet, download and file chooser). The front end provides
// it where the machine has them; elsewhere (the desktop, headless runs, tests)
// Engine::deviceFiles() is null and the command line does the same work.
// Main thread only.
#include <optional>
#include <string>

namespace bq {

struct PickedFile {
  std::string name;   // as the device gives it
  std::string bytes;  // the whole file
  std::string error;  // set when the device could not read it: then no bytes
};

class DeviceFiles {
 public:
  virtual ~DeviceFiles() = default;
  // Hands a file to the player: the share sheet where the device has one for files, else a
  // download. Browsers allow either only soon after a tap: call it while handling a click.
  virtual void Offer(const std::string& name, const std::string& bytes) = 0;
  // Opens the device's file chooser (likewise soon after a tap).
  virtual void Pick() = 0;
  // The file picked since the last call; none while the player is still choosing, or after a cancel.
  virtual std::optional<PickedFile> Take() = 0;
  // Passes a link on: the share sheet, else the clipboard.
  virtual void ShareLink(const std::string& title, const std::string& url) = 0;
  // The game's own address, which a share link opens.
  virtual std::string Address() = 0;
  // Starts the game afresh once every change to the data folder is kept (after a restore).
  virtual void Restart() = 0;
};

}  // namespace bq
