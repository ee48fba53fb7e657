#pragma once
// Pictures of what the screen shows. The simulation asks for one (Request); the front end, once
// it has drawn a frame and before it presents it, takes what was asked (Take), reads the frame's
// pixels and answers each request. A run that draws nothing (headless) never takes them: they wait,
// at most one at a time, and go with their engine. Areas are screen pixels, y up, as input and the
// UI count them.
#include <functional>
#include <string>
#include <vector>

#include "platform/math.h"

namespace bq {

// A picture the front end draws by itself, off screen, in place of a part of the frame: a grid of
// beads (row by row from the top, `columns` across; alpha 0 where there is none) on a ground, with
// a title and a line under it. Drawn at least `longSide` pixels on its long side.
struct BeadSheet {
  int columns = 0, rows = 0;
  std::vector<Color> beads;
  Color ground = Color::white();
  std::string title, caption;
  int longSide = 1080;
};

struct CaptureRequest {
  // The part of the frame wanted, asked for when the frame has been drawn (so that it matches what
  // was drawn); empty or none: the whole frame. Clipped to the frame.
  std::function<Rect()> area;
  // What the picture is called: letters, digits, '-' and '_' only (Request makes it so), never empty.
  std::string name;
  // Told once how it went: saved, and where (a path, or what the front end did with it); or not,
  // and why. May be none.
  std::function<void(bool saved, const std::string& where)> done;
  // When set, the picture is this sheet, drawn off screen whatever the window's size, and the
  // frame is not read (`area` is not asked).
  std::function<BeadSheet()> sheet;
  // When set, the picture's PNG bytes are handed here (a share that takes them with a link) in
  // place of the front end's keeping; `done` is then told saved, "handed over".
  std::function<void(const std::string& png)> png;
  int sceneId = 0;  // the scene that asked (set by Request)
};

namespace FrameCapture {
// Queues a request on the current engine; false (and nothing queued) when one is already waiting.
bool Request(CaptureRequest request);
bool Pending();
// The requests for the frame just drawn, in the order asked. One asked by a scene that has been
// unloaded since is dropped here, its `done` told why: its screen is gone.
std::vector<CaptureRequest> Take();
// `name` with every character other than a letter, digit, '-' or '_' made '-', at most 48 long;
// "picture" when nothing is left. Names come from level files, which players may write.
std::string SafeName(const std::string& name);
}  // namespace FrameCapture

}  // namespace bq
