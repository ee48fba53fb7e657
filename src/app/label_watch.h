#pragma once
// Which world-space labels must be laid out again this frame. A label is a
// world-space root canvas and what lies under it. Each frame the front end
// hands the labels it will draw, in drawing order, with where each stands;
// the watch matches them with those of the last frame and tells which
// changed: moved, faded, or anything it is made of (an object switched on or
// off, added or removed, moved or scaled; a text, colour, fill or enabled
// switch of an image or text). What a label is made of is recorded when it
// is laid out, and compared without walking it again.
//
// Pointers to canvases are compared, not followed, until a label's own
// checked reference says its canvas is alive.
#include <array>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"

namespace bq {

class Canvas;
class GameObject;
class Graphic;

class LabelWatch {
 public:
  struct Seen {
    Canvas* canvas = nullptr;
    std::array<float, 12> place{};  // where the label stands (its world matrix)
    float alpha = 1;                // canvas groups above it
  };

  // Brings the watched labels to `seen`, in its order. `from[i]` is where
  // label i was watched before, or -1 for a new one. True when the labels
  // or their order changed.
  bool Match(const std::vector<Seen>& seen, std::vector<int>& from);
  // Whether label i (after Match) must be laid out again: new, moved, faded,
  // or changed since Record.
  bool Changed(size_t i, const Seen& seen) const;
  // Records what label i is made of now, after laying it out.
  void Record(size_t i, const Seen& seen);
  size_t size() const { return labels_.size(); }

 private:
  struct Object {
    Ref<GameObject> object;
    bool active = false;
    int children = 0, components = 0;
    Vector3 position, scale;
  };
  struct Drawn {
    Ref<Graphic> graphic;
    bool image = false;  // an Image, else a Text
    bool enabled = false;
    Color color;
    float fill = 0;
    std::string text;
  };
  struct Label {
    Canvas* canvas = nullptr;
    Ref<Canvas> alive;
    bool recorded = false;
    std::array<float, 12> place{};
    float alpha = 1;
    std::vector<Object> objects;
    std::vector<Drawn> drawn;
  };
  std::vector<Label> labels_;
};

}  // namespace bq
