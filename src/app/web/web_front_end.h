#pragma once
// The web front end: the game in a browser page, behind the FrontEnd seam of
// platform/front_end.h, drawing with the one renderer (app/render/) on WebGL2.
//
// Page: the canvas #canvas fills the page; its drawing buffer follows its CSS
// size times the device pixel ratio (capped at 2: more costs a phone's GPU
// four times the pixels for little to see), re-read every frame, so rotation
// and resizing re-lay it out.
// Input, touch first: the first finger drives the primary pointer (the
// floating stick) and further fingers are ignored until it lifts
// (app/primary_pointer.h); the mouse works as on the desktop; letter and
// digit keys reach the game as keys (M: mute). Sound: Web Audio (web_audio.h). Touch handlers
// take the events from the browser (no scrolling, zooming, text selection,
// long-press menu or pull-to-refresh; the page's CSS says the same).
// Pacing: the browser's animation frames; fixed 1/60 s simulation frames as
// on the desktop (app/frame_pacer.h). When the page is hidden the game
// pauses: the pointer is let go, the saves are persisted, and on return no
// time is caught up.
// Saves: the data folder /data is kept in the browser's IndexedDB, file by
// file (web_storage.h); web/pre.js reads it before main, once this tab holds
// the lock that lets one tab play at a time.
// Headless (?headless): nothing is drawn; the run goes on in slices of the
// page's frames so the page stays responsive. The per-level lines and the
// digest go to the console as the native program prints them.
// Test hook (?touch-bot): the bot plays, but its input is published for the
// page's tests (Module.bqBotTake) instead of reaching the game; the game
// steps only once the test has delivered it as real touches and said so
// (Module.bqBotAck), so the level is played by touch events.
#include "app/options.h"

namespace bq {

// Starts the run in the page. Returns 0 with the run going on after main
// returns (the page's loop), or an exit code at once (no WebGL2).
int RunInPage(const Options& options, bool touchBot);

// Tells the page (and its tests, window.bqExitCode) that the run ended with exitCode.
void EndInPage(int exitCode);

}  // namespace bq
