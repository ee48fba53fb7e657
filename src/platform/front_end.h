#pragma once
// The window, input and renderer side of the platform seam: what a front end
// provides to the loop that steps the engine. This base class is the null
// front end (headless): no window, no input, one frame due per poll.
//
// Once before the content is registered, OpenAudio() gives the run's engine
// its sound back end (none keeps it silent), OpenPhotoPicker() its photo
// picker (none: the machine has no picker), OpenDeviceFiles() its share sheet or
// clipboard, downloads and file chooser (NoDeviceFiles: it refuses every call),
// OpenTextEntry() its keyboard for a line of text (none: nothing to type with)
// and OpenClock() its wall clock
// (none: the runner's default, the machine's clock). Then the loop, once per iteration:
//   PollInput()  reads the machine's events into the current engine's
//                InputSystem (press, move, release, touches) and sets
//                Screen's size in pixels; false when the user asked to quit.
//   FramesDue()  how many fixed simulation frames to step before the next
//                drawing (0: draw again). The simulation never depends on how
//                fast a front end draws, so the same seed and input give the
//                same world at any frame rate.
//   Render()     draws the world and presents it (between the last due
//                frame's LateUpdate and its end-of-frame).
// and once at the end, Finish() (screenshots, figures).
//
// ReadPixels gives the last drawn frame, rows top to bottom, RGB, for
// screenshots and tests; a front end that draws nothing gives nothing.
// Implementations: app/desktop/ (SDL2 + OpenGL 3.3), app/web/ (Emscripten +
// WebGL2); both draw through the one renderer of app/render/.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio.h"
#include "platform/device_files.h"
#include "platform/photo_picker.h"
#include "platform/text_entry.h"
#include "platform/clock.h"

namespace bq {

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  virtual std::unique_ptr<Audio> OpenAudio() { return nullptr; }
  virtual std::unique_ptr<PhotoPicker> OpenPhotoPicker() { return nullptr; }
  // The device's share sheet or clipboard, downloads and file chooser; one that refuses every call
  // where the machine has none, so the interface is the same on every front end that has no more.
  virtual std::unique_ptr<DeviceFiles> OpenDeviceFiles() { return NoDeviceFiles(); }
  // A keyboard to type a line with; none where the machine has none.
  virtual std::unique_ptr<TextEntry> OpenTextEntry() { return nullptr; }
  virtual std::unique_ptr<WallClock> OpenClock() { return nullptr; }
  // The game can go on (its data folder is its own): what was opened hidden is shown.
  virtual void Show() {}
  virtual bool PollInput() { return true; }
  virtual int FramesDue() { return 1; }
  virtual void Render() {}
  // The last frame, width x height RGB; false (and nothing) when none was drawn.
  virtual bool ReadPixels(int& width, int& height, std::vector<uint8_t>& rgb) {
    (void)width, (void)height, (void)rgb;
    return false;
  }
  virtual void Finish() {}
};

}  // namespace bq
