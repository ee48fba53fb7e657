#pragma once
// The browser's sound: Web Audio, compiled only for the web build
// (__EMSCRIPTEN__). Each clip the game registers is rendered by the same
// synthesizer as on the desktop and copied once into an AudioBuffer; a play
// is one buffer source through its own gain node, at its pitch as the
// playback rate. Browsers keep an audio context suspended until the page is
// touched: the context resumes on the first touch, click or key, and sounds
// asked for before that are dropped, not queued.
//
// The web front end installs it: its FrontEnd::OpenAudio returns
// OpenWebAudio(). It should also report letter keys with
// InputSystem::PressKey, so that M mutes there as on the desktop.
#include <memory>

#include "platform/audio.h"

namespace bq {

// None when the browser has no Web Audio; the game then runs silently.
std::unique_ptr<Audio> OpenWebAudio();

}  // namespace bq
