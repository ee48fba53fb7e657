#pragma once
// The desktop's sound: SDL2's audio device, fed by a mixing callback on SDL's
// audio thread (mono floats at 44.1 kHz; SDL converts to what the device
// takes). Clips are rendered when registered, on the main thread.
#include <memory>

#include "platform/audio.h"

namespace bq {

// The device's back end, or none when there is no audio device (a server
// without sound, Xvfb in CI): the game then runs silently, with no message.
// SDL_AUDIODRIVER chooses the driver as usual.
std::unique_ptr<Audio> OpenSdlAudio();

}  // namespace bq
