#pragma once
// The device's own photo picker (a phone browser's file chooser). The front
// end opens it, decodes the photo the player picks, scaled down to a sane
// size, and hands it in as pixels; the game takes it in a later frame. Where
// the machine has none (the desktop, headless runs, tests),
// Engine::photoPicker() is null. Main thread only.
#include <optional>
#include <string>
#include <vector>

namespace bq {

struct PickedPhoto {
  std::string name;                 // the file's name as the device gives it
  int width = 0, height = 0;        // pixels
  std::vector<unsigned char> rgba;  // rows top to bottom, 4 bytes a pixel
  std::string error;                // set when the device could not read it: then no pixels
};

class PhotoPicker {
 public:
  virtual ~PhotoPicker() = default;
  // Opens the picker. Browsers open one only soon after a tap: call it while
  // handling a button's click.
  virtual void Open() = 0;
  // The photo picked since the last call; none while the player is still
  // choosing, or after a cancel.
  virtual std::optional<PickedPhoto> Take() = 0;
};

}  // namespace bq
