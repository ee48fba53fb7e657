/*
 * Packs painted texts into one texture and hands out the rectangles to draw them from. BeginFrame
 * rotates the sets of seen keys; during the frame Held looks a key up, and Make reserves a place
 * and queues the paint call; Fill then paints the queue through an ImGui draw list. A sprite made
 * this frame has its coordinates before its pixels, so Fill must run before the quads that use it
 * are drawn.
 */
#include "app/render/text_sprites.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace bq::gfx {

size_t TextSprites::KeyHash::operator()(const Key& k) const {
  uint32_t bits = 0;
  // The float's bit pattern is hashed, so sizes 12.25 and 12.5 differ where a cast to an integer
  // would make both 12.
  std::memcpy(&bits, &k.pixels, sizeof bits);
  size_t h = std::hash<std::string>()(k.text);
  h ^= (static_cast<size_t>(bits) * 0x9E3779B97F4A7C15ull) + (h << 6) + (h >> 2);
  h ^= (static_cast<size_t>(k.color) * 0xC2B2AE3D27D4EB4Full) + (h << 6) + (h >> 2);
  return h;
}

TextSprites::~TextSprites() {
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (texture_) glDeleteTextures(1, &texture_);
}

bool TextSprites::Init() {
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
  const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (ok) return true;
  glDeleteFramebuffers(1, &framebuffer_);
  glDeleteTextures(1, &texture_);
  // With the names at zero, Use returns null for every text and the destructor has nothing to
  // delete.
  framebuffer_ = texture_ = 0;
  return false;
}

void TextSprites::BeginFrame() {
  // This comes before the early return and survives a restart, so texts seen last frame can be
  // made again at once in the emptied texture.
  seenBefore_.swap(seenNow_);
  seenNow_.clear();
  if (!full_) return;
  sprites_.clear();
  pending_.clear();
  rowX_ = rowY_ = rowHeight_ = 0;
  full_ = cleared_ = false;
}

bool TextSprites::Place(int width, int height, int& x, int& y) {
  if (width > kWidth || height > kHeight) return false;
  // One pixel is left between neighbours so that linear filtering doesn't mix them. With rowX_
  // 2000, rowY_ 0 and rowHeight_ 20, a width of 100 passes 2048 and starts a row at y 21.
  if (rowX_ + width > kWidth) rowX_ = 0, rowY_ += rowHeight_ + 1, rowHeight_ = 0;
  if (rowY_ + height > kHeight) return false;
  x = rowX_, y = rowY_;
  rowX_ += width + 1;
  rowHeight_ = std::max(rowHeight_, height);
  return true;
}

const TextSprites::Sprite* TextSprites::Held(const Key& key) {
  seenNow_.insert(key);
  const auto it = sprites_.find(key);
  return it != sprites_.end() ? &it->second : nullptr;
}

const TextSprites::Sprite* TextSprites::Make(const Key& key, Layout layout) {
  const ImVec2 from = layout.from, to = layout.to;
  if (to.x < from.x || to.y < from.y) return nullptr;
  // Rounding outward keeps partly covered edge pixels: from (-1.5, 2.25) to (30.2, 14.6) gives
  // margin (2, -2), width 2 + 31 = 33 and height -2 + 15 = 13.
  const ImVec2 margin{-std::floor(from.x), -std::floor(from.y)};
  const int width = static_cast<int>(margin.x + std::ceil(to.x));
  const int height = static_cast<int>(margin.y + std::ceil(to.y));
  int x = 0, y = 0;
  if (!Place(width, height, x, y)) {
    // Stops new sprites until BeginFrame starts over; those already held still serve this frame.
    full_ = true;
    return nullptr;
  }
  // The texture is drawn y down from its top row (as the screen is), which is v = 1.
  const float w = kWidth, h = kHeight;
  Sprite s{{static_cast<float>(x) / w, 1 - static_cast<float>(y) / h},
           {static_cast<float>(x + width) / w, 1 - static_cast<float>(y + height) / h},
           {static_cast<float>(width), static_cast<float>(height)},
           margin};
  // Adding the margin puts the text's origin where its ink fills the reserved rectangle from the
  // top left corner.
  pending_.push_back({{static_cast<float>(x) + margin.x, static_cast<float>(y) + margin.y}, std::move(layout.paint)});
  return &sprites_.emplace(key, s).first->second;
}

void TextSprites::Fill(const std::function<void(const ImDrawList&, int, int)>& render) {
  if (pending_.empty() && cleared_) return;
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, kWidth, kHeight);
  // The texture is allocated without contents and reused after a restart, so it is cleared once
  // before the first sprites; later calls add to what is there. The scissor test would limit the
  // clear, hence it goes off first.
  if (!cleared_) {
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    cleared_ = true;
  }
  if (!pending_.empty()) {
    ImDrawList list(ImGui::GetDrawListSharedData());
    // The list belongs to no window, so it needs its own reset, a clip rectangle over the whole
    // texture and the font texture bound before anything is painted.
    list._ResetForNewFrame();
    list.PushClipRect({0, 0}, {static_cast<float>(kWidth), static_cast<float>(kHeight)});
    list.PushTextureID(ImGui::GetIO().Fonts->TexID);
    for (const Pending& p : pending_) p.paint(list, p.at);
    render(list, kWidth, kHeight);
    pending_.clear();
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace bq::gfx
