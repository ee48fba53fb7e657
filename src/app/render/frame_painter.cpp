#include "app/render/frame_painter.h"

#include <cstdio>

#include "platform/ui.h"

namespace bq::gfx {

bool FramePainter::SoftwareRenderer() {
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  std::string name = renderer ? renderer : "";
  return name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos ||
         name.find("swrast") != std::string::npos || name.find("SwiftShader") != std::string::npos;
}

bool FramePainter::Init(int samples, std::string& error) {
  samples_ = samples;
  return renderer_.Init(error) && painter_.Init(error);
}

bool FramePainter::Draw(int width, int height, float drawnSeconds, bool always) {
  int w = std::max(width, 1), h = std::max(height, 1);
  bool msaa = samples_ > 1;
  if (msaa && !target_.Ensure(w, h, samples_)) {
    std::fprintf(stderr, "bramblequay: no %dx multisampled %dx%d framebuffer; drawing without\n", samples_, w, h);
    samples_ = 0;
    msaa = false;
  }
  // World-space labels are laid out by the painter when they change.
  Canvas::ForceUpdateCanvases(false);
  snapshot_.Walk();
  renderer_.SetView(w, h);
  painter_.Build(snapshot_, renderer_.view(), drawnSeconds);
  // Under a full-screen panel the scene is not drawn: it does not show, and
  // what moves in it must not make the panel draw again. Under a panel over
  // part of the screen, it is drawn in the other rows only.
  const bool sceneShown = !painter_.coversScreen();
  if (sceneShown) renderer_.Prepare(snapshot_, drawnSeconds);
  else renderer_.Hide();
  FrameFingerprint f;
  f.AddValue(samples_);
  f.AddValue(sceneShown);
  if (sceneShown) renderer_.AddTo(f);
  else f.AddValue(w), f.AddValue(h);
  painter_.AddTo(f);
  if (!always && drawnOnce_ && f.value == lastDrawn_) return false;
  lastDrawn_ = f.value;
  drawnOnce_ = true;
  renderer_.Render(msaa ? target_.framebuffer() : 0, painter_.shownRows());
  painter_.DrawWorld();
  glDisable(GL_SCISSOR_TEST);
  if (msaa) target_.ResolveToWindow();
  painter_.DrawScreen();
  return true;
}

}  // namespace bq::gfx
