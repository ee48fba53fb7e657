#pragma once
// Files and links passed between the game and the player's device (a phone
// browser's share sheet, download and file chooser; the desktop's clipboard).
// The front end provides it; a headless run gets NoDeviceFiles(), which
// refuses every call, so that its interface is the window's. Where a test
// gives none, Engine::deviceFiles() is null and the game shows no SHARE or
// MOVE. A device that has a share sheet or a clipboard but no way to hand
// files out and in says so (HandsFiles), and its Offer and Pick refuse; the
// command line does that work there. Main thread only.
#include <memory>
#include <optional>
#include <string>

namespace bq {

struct PickedFile {
  std::string name;   // as the device gives it
  std::string bytes;  // the whole file
  std::string error;  // set when the device could not read it: then no bytes
};

// A file that goes out beside a link ("Fox.png", "image/png", its bytes).
struct SharedFile {
  std::string name, type, bytes;
};

// How a link went out: the share sheet took it, or it was copied (the player pastes it where
// they like), or neither and why. `fileWithLink` tells whether a file given with it went in the
// same share sheet; when not, the device handed it out on its own (a download) where it could.
struct LinkShared {
  enum class Way { Sheet, Copied, Nowhere };
  Way way = Way::Nowhere;
  bool fileWithLink = false;
  std::string why;  // when Nowhere
};

class DeviceFiles {
 public:
  virtual ~DeviceFiles() = default;
  // Whether Offer and Pick reach the player; where not, they refuse (Offer keeps nothing, Pick's
  // Take gives a file with the reason as its error).
  virtual bool HandsFiles() = 0;
  // Hands a file to the player: the share sheet where the device has one for files, else a
  // download. Browsers allow either only soon after a tap: call it while handling a click.
  virtual void Offer(const std::string& name, const std::string& bytes) = 0;
  // Opens the device's file chooser (likewise soon after a tap).
  virtual void Pick() = 0;
  // The file picked since the last call; none while the player is still choosing, or after a cancel.
  virtual std::optional<PickedFile> Take() = 0;
  // Whether the share sheet takes a file together with a link (a phone's browser, mostly).
  virtual bool SharesFiles() = 0;
  // Passes a link on: the share sheet, else the clipboard. With `file` (where SharesFiles()), the
  // file goes in the same sheet; should the sheet refuse it after all, the device hands it out on
  // its own as Offer does. Likewise soon after a tap.
  virtual LinkShared ShareLink(const std::string& title, const std::string& url, const SharedFile* file) = 0;
  // The game's own address, which a share link opens.
  virtual std::string Address() = 0;
  // Starts the game afresh once every change to the data folder is kept (after a restore).
  virtual void Restart() = 0;
};

// A device with no share sheet, clipboard, downloads or file chooser (a headless run): links go
// nowhere, saying why; it hands no files out or in; its address is empty.
std::unique_ptr<DeviceFiles> NoDeviceFiles();

}  // namespace bq
