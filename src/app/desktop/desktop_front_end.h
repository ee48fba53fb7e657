#pragma once
// The desktop front end: an SDL2 window with an OpenGL 3.3 core context,
// behind the FrontEnd seam of platform/front_end.h. By job: the window
// (sdl_window.h), input (sdl_input.h), pacing (app/frame_pacer.h), the test
// click (app/test_click.h), drawing (app/render/frame_painter.h), sound
// (sdl_audio.h), the clipboard for share links (sdl_device_files.h), PNG files (png_file.h) and the frame-rate figure
// (app/frame_timer.h).
//
// Window: portrait options.width x options.height (points), resizable and
// high-DPI aware; Screen::SetSize follows the drawable size in pixels.
// Input: the left mouse button (and the touch SDL turns into it) is the
// primary pointer, fingers are the touches; arrow keys and WASD steer through
// Joystick::SetExternalDirection, the first key down pressing the pointer and
// the last key up releasing it; letter and digit keys are also reported to
// the game as keys (M: mute). Escape or closing the window ends the run
// (exit 0, nothing saved beyond what the game saved itself).
// Pacing: the simulation's fixed 1/60 s frames follow real time (as many as
// are due before each drawing, at most a third of a second's worth after a
// stall), with vsync where the display offers it, else sleeping. With
// --frames (the benchmark) every simulation frame is drawn, unpaced, and the
// average frame time is printed at exit.
// --screenshot writes the last frame as PNG at exit.
// Drawing: 4x multisampling, except on a software rasteriser (llvmpipe),
// where it would cost more than the rest of the frame; BQ_MSAA=<samples> in
// the environment chooses (0 for none).
//
// Test hook (app/test_click.h): BQ_TEST_CLICK=<object name> clicks that
// button by pushing SDL mouse events. BQ_LAYOUT_CHECK=1 prints at exit what
// the last frame hid from the player (stage/stage.h), for the window tests.
#include "app/game_runner.h"

namespace bq {

// Runs the game in a window. The exit code is 2 when no window can be opened
// (no display), with one line on standard error saying what to do.
RunResult RunWindowed(const Options& options);

}  // namespace bq
