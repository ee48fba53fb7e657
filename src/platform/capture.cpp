/*
 * Keeps picture requests in a queue held per engine: Request cleans the name and stamps the active
 * scene, and Take empties the queue, returning requests whose scene is still active and refusing
 * the rest.
 */
#include "platform/capture.h"

#include "platform/engine.h"

namespace bq {

namespace {
struct Queue {
  std::vector<CaptureRequest> waiting;
};
Queue& Waiting() { return Engine::current().Store<Queue>(); }
}  // namespace

bool FrameCapture::Request(CaptureRequest request) {
  Queue& q = Waiting();
  // Key repeat or a double tap must not pile up copies of one picture.
  if (!q.waiting.empty()) return false;
  request.name = SafeName(request.name);
  request.sceneId = Engine::current().activeSceneId();
  q.waiting.push_back(std::move(request));
  return true;
}

// Tests for an engine first, since Waiting() needs a current one.
bool FrameCapture::Pending() { return Engine::exists() && !Waiting().waiting.empty(); }

std::vector<CaptureRequest> FrameCapture::Take() {
  std::vector<CaptureRequest> out, taken;
  // Emptied before any done runs, so a done may call Request again without being turned away.
  taken.swap(Waiting().waiting);
  const int scene = Engine::current().activeSceneId();
  for (CaptureRequest& r : taken) {
    if (r.sceneId == scene) {
      out.push_back(std::move(r));
    } else if (r.done) {
      r.done(false, "the screen it was asked on has gone");
    }
  }
  return out;
}

std::string FrameCapture::SafeName(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (out.size() >= 48) break;
    // Works byte by byte: a space becomes one '-', a two-byte UTF-8 letter two.
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    out.push_back(ok ? c : '-');
  }
  return out.empty() ? "picture" : out;
}

}  // namespace bq
