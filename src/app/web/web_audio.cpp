/*
 * Plays clips through one Web Audio context kept in Module.bqAudio. Register renders a recipe and
 * stores its samples as a buffer, whose index is filed under the clip's name; Play looks that
 * index up and starts a new source on the buffer. The voices array holds the started sources so
 * that they can be capped or stopped together. The script calls do nothing until OpenWebAudio has
 * succeeded, and the destructor closes the context.
 */
#include "app/web/web_audio.h"

#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <functional>
#include <map>
#include <string>

// At file scope: EM_JS makes C functions, imported from the page by name.
// One context for the page, its master gain, the clips' buffers by id, and
// the sources playing (the oldest is stopped when too many play at once).
EM_JS(int, bq_audio_open, (), {
  if (typeof window === 'undefined') return 0;
  var Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return 0;
  var ctx;
  try {
    ctx = new Context();
  } catch (e) {
    return 0;
  }
  var master = ctx.createGain();
  master.connect(ctx.destination);
  var resume = function() {
    if (ctx.state !== 'running') ctx.resume();
  };
  var kinds = ['touchstart', 'touchend', 'pointerdown', 'mousedown', 'keydown'];
  kinds.forEach(function(kind) { window.addEventListener(kind, resume, {capture: true, passive: true}); });
  Module.bqAudio = {ctx: ctx, master: master, buffers: [], voices: [], resume: resume, kinds: kinds};
  return 1;
});

// Returns the buffer's index, or -1 without a context or samples. Shifting by 2 turns a byte
// address into a float index: address 4096 becomes element 1024. The samples are copied, so the
// clip may be freed afterwards.
EM_JS(int, bq_audio_add, (const float* data, int count, int rate), {
  var a = Module.bqAudio;
  if (!a || count <= 0) return -1;
  var buffer = a.ctx.createBuffer(1, count, rate);
  buffer.getChannelData(0).set(HEAPF32.subarray(data >> 2, (data >> 2) + count));
  a.buffers.push(buffer);
  return a.buffers.length - 1;
});

EM_JS(void, bq_audio_play, (int id, float gain, float pitch, int maxVoices), {
  var a = Module.bqAudio;
  if (!a || a.ctx.state !== 'running' || !a.buffers[id]) return;
  if (a.voices.length >= maxVoices) {
    var oldest = a.voices.shift();
    try {
      oldest.stop();
    } catch (e) {
    }
  }
  var source = a.ctx.createBufferSource();
  source.buffer = a.buffers[id];
  source.playbackRate.value = pitch;
  var level = a.ctx.createGain();
  level.gain.value = gain;
  source.connect(level);
  level.connect(a.master);
  source.onended = function() {
    // The source may have left the list already, through the cap or a stop of all; splicing at -1
    // would then remove the newest voice instead.
    var i = a.voices.indexOf(source);
    if (i >= 0) a.voices.splice(i, 1);
    level.disconnect();
  };
  a.voices.push(source);
  source.start();
});

EM_JS(void, bq_audio_stop_all, (), {
  var a = Module.bqAudio;
  if (!a) return;
  a.voices.forEach(function(source) {
    try {
      source.stop();
    } catch (e) {
    }
  });
  a.voices = [];
});

// Listeners are matched by function and capture flag, so both repeat what was registered.
EM_JS(void, bq_audio_close, (), {
  var a = Module.bqAudio;
  if (!a) return;
  a.kinds.forEach(function(kind) { window.removeEventListener(kind, a.resume, {capture: true}); });
  a.ctx.close();
  Module.bqAudio = null;
});

namespace bq {

namespace {

// As many voices as the desktop's mixer has.
constexpr int kVoices = 24;

class WebAudio final : public Audio {
 public:
  ~WebAudio() override { bq_audio_close(); }

  bool enabled() const override { return true; }

  void Register(const std::string& name, const ClipRecipe& recipe) override {
    // The first clip under a name stays; a repeat returns before rendering anything.
    if (!recipe || ids_.count(name)) return;
    AudioClip clip = recipe();
    int id = bq_audio_add(clip.samples.data(), static_cast<int>(clip.samples.size()), clip.sampleRate);
    if (id >= 0) ids_.emplace(name, id);
  }

  bool Has(std::string_view name) const override { return ids_.find(name) != ids_.end(); }

  void Play(std::string_view name, float gain, float pitch) override {
    auto it = ids_.find(name);
    // A silent play is dropped here, so it cannot push out an audible voice.
    if (it != ids_.end() && gain > 0 && pitch > 0) bq_audio_play(it->second, gain, pitch, kVoices);
  }

  void StopAll() override { bq_audio_stop_all(); }

 private:
  // The transparent comparison lets find take a string_view without building a string.
  std::map<std::string, int, std::less<>> ids_;
};

}  // namespace

std::unique_ptr<Audio> OpenWebAudio() {
  if (!bq_audio_open()) return nullptr;
  return std::make_unique<WebAudio>();
}

}  // namespace bq

#endif  // __EMSCRIPTEN__
