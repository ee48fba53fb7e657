#include "platform/capture.h"

#include "platform/engine.h"
#include "platform/script_text.h"

namespace bq {

namespace {
struct Queue {
  std::vector<CaptureRequest> waiting;
};
Queue& Waiting() { return Engine::current().Asset<Queue>("platform.captures", [] { return new Queue(); }); }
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

bool FrameCapture::Pending() { return Engine::exists() && !Waiting().waiting.empty(); }

std::vector<CaptureRequest> FrameCapture::Take() {
  std::vector<CaptureRequest> out, taken;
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
  for (size_t at = 0, size = 1; at < name.size(); at += size) {
    const int32_t cp = NextCodePoint(name, at, size);
    const bool ok = (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9') || cp == '-' ||
                    cp == '_' || IsScriptLetter(cp) || (IsCombiningMark(cp) && !out.empty() && out.back() != '-');
    if (out.size() + (ok ? size : 1) > 48) break;
    if (ok)
      out.append(name, at, size);
    else
      out.push_back('-');
  }
  return out.empty() ? "picture" : out;
}

}  // namespace bq
