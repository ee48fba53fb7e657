#include "app/desktop/sdl_audio.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "platform/audio_mixer.h"

namespace bq {

namespace {

constexpr int kRate = 44100;
constexpr int kBufferFrames = 512;  // about 12 ms: short enough that a landing is heard with its bead

// Whether the kernel offers a sound card to play on.
bool HasAlsaPlayback() {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/dev/snd", ec)) {
    const std::string n = e.path().filename().string();
    if (n.rfind("pcm", 0) == 0 && !n.empty() && n.back() == 'p') return true;
  }
  return false;
}

// SDL's drivers in its own order, less those that cannot play here: the file
// writer and the null driver never; ALSA, and sndio (which falls back to
// ALSA), only with a sound card, or sndio with a server named; OSS only with
// its device. Without a card, ALSA's library prints a page of errors.
std::string UsableDrivers() {
  std::string list;
  std::error_code ec;
  for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
    const std::string d = SDL_GetAudioDriver(i);
    if (d == "disk" || d == "dummy") continue;
    if (d == "alsa" && !HasAlsaPlayback()) continue;
    if (d == "sndio" && !HasAlsaPlayback() && !std::getenv("AUDIODEVICE")) continue;
    if (d == "dsp" && !std::filesystem::exists("/dev/dsp", ec)) continue;
    list += (list.empty() ? "" : ",") + d;
  }
  return list;
}

class SdlAudio final : public Audio {
 public:
  ~SdlAudio() override {
    if (device_) SDL_CloseAudioDevice(device_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  // False (and nothing held) when no device opens.
  bool Open() {
    const char* chosen = std::getenv("SDL_AUDIODRIVER");
    if (!chosen || !*chosen) {
      const std::string drivers = UsableDrivers();
      if (drivers.empty()) return false;
      SDL_SetHint(SDL_HINT_AUDIODRIVER, drivers.c_str());
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    subsystem_ = true;
    SDL_AudioSpec want{}, have{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = kBufferFrames;
    want.callback = &SdlAudio::Callback;
    want.userdata = this;
    // No allowed changes: SDL converts our mono floats to whatever the device plays.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) return false;
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  bool enabled() const override { return true; }

  void Register(const std::string& name, const ClipRecipe& recipe) override {
    if (!recipe || clips_.count(name)) return;
    AudioClip clip = recipe();
    // The map's nodes never move, so the mixer's pointers into a clip stay valid.
    SDL_LockAudioDevice(device_);
    clips_.emplace(name, std::move(clip));
    SDL_UnlockAudioDevice(device_);
  }

  bool Has(std::string_view name) const override { return clips_.find(name) != clips_.end(); }

  void Play(std::string_view name, float gain, float pitch) override {
    auto it = clips_.find(name);
    if (it == clips_.end()) return;
    SDL_LockAudioDevice(device_);
    mixer_.Start(it->second, gain, pitch);
    SDL_UnlockAudioDevice(device_);
  }

  void StopAll() override {
    SDL_LockAudioDevice(device_);
    mixer_.StopAll();
    SDL_UnlockAudioDevice(device_);
  }

 private:
  static void Callback(void* self, Uint8* stream, int bytes) {
    static_cast<SdlAudio*>(self)->mixer_.Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float)));
  }

  bool subsystem_ = false;
  SDL_AudioDeviceID device_ = 0;
  AudioMixer mixer_{kRate};
  std::map<std::string, AudioClip, std::less<>> clips_;
};

}  // namespace

std::unique_ptr<Audio> OpenSdlAudio() {
  auto audio = std::make_unique<SdlAudio>();
  if (!audio->Open()) return nullptr;
  return audio;
}

}  // namespace bq
