#pragma once
// Outlined UI text kept as sprites. A text's outline is the text drawn five
// times more around it, and a software rasteriser pays for every copy's
// pixels on every frame. A text seen in two frames running is drawn once,
// outline and all, into a texture of its own (premultiplied alpha, so that
// laying the sprite over the screen gives what drawing the copies there
// would), and from then on as one quad.
//
// The sprites are packed in rows; when the texture is full, no more are
// made this frame, and the next frame starts it afresh.
#include "app/render/gl.h"

#include <imgui.h>

#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace bq::gfx {

class TextSprites {
 public:
  // Paints the text, outline and all, into `list` with its origin at `at` (the
  // same call as drawing it straight onto the screen).
  using Paint = std::function<void(ImDrawList& list, ImVec2 at)>;

  struct Key {
    std::string text;
    float pixels = 0;
    ImU32 color = 0;  // the text's own colour, alpha included, before any fade
    bool operator==(const Key&) const = default;
  };
  // Where a sprite lies in the texture and on the screen: its top left
  // corner stands `margin` pixels up and left of the text's (whole-pixel)
  // origin (less than nothing where the ink starts further in).
  struct Sprite {
    ImVec2 uv0, uv1;
    ImVec2 size;
    ImVec2 margin;
  };

  TextSprites() = default;
  TextSprites(const TextSprites&) = delete;
  TextSprites& operator=(const TextSprites&) = delete;
  ~TextSprites();

  // Without a framebuffer to draw them into (false), every text is drawn itself.
  bool Init();
  GLuint texture() const { return texture_; }

  // Called at the start of each frame's UI.
  void BeginFrame();
  // What a new sprite holds: the rectangle from `from` to `to` around the
  // text's origin (pixels, y down; all that `paint` draws; from > to: nothing).
  struct Layout {
    ImVec2 from, to;
    Paint paint;
  };
  // The sprite of `key`, when it can be drawn from the texture this frame;
  // null: draw the text itself. `lay()` gives the Layout, and is called only
  // when the sprite is made.
  template <class Lay>
  const Sprite* Use(const Key& key, Lay&& lay) {
    if (!framebuffer_) return nullptr;
    if (const Sprite* held = Held(key)) return held;
    return !full_ && seenBefore_.count(key) ? Make(key, lay()) : nullptr;
  }
  // Draws the sprites first used this frame into the texture, through
  // `render` (which paints a list into the bound framebuffer, `width` by
  // `height`, y down); then binds the window's framebuffer again.
  void Fill(const std::function<void(const ImDrawList&, int width, int height)>& render);

 private:
  struct KeyHash {
    size_t operator()(const Key& k) const;
  };
  // The sprite held for `key`, or null; either way `key` is seen this frame.
  const Sprite* Held(const Key& key);
  const Sprite* Make(const Key& key, Layout layout);
  bool Place(int width, int height, int& x, int& y);

  static constexpr int kWidth = 2048, kHeight = 1024;
  GLuint texture_ = 0, framebuffer_ = 0;
  std::unordered_map<Key, Sprite, KeyHash> sprites_;
  // Texts seen in the last frame and in this one: a text seen once (a size
  // that is being animated) is drawn directly.
  std::unordered_set<Key, KeyHash> seenBefore_, seenNow_;
  struct Pending {
    ImVec2 at;  // the text's origin in the texture
    Paint paint;
  };
  std::vector<Pending> pending_;
  int rowX_ = 0, rowY_ = 0, rowHeight_ = 0;
  bool full_ = false, cleared_ = false;
};

}  // namespace bq::gfx
