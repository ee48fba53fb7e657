/*
 * Keeps a flat snapshot of the objects and graphics under each label, taken when it was laid out,
 * and compares the live ones with it. Match comes first in a frame, because it puts the labels in
 * the order that the indices given to Changed and Record refer to. A label that Match has just
 * added counts as changed until Record has run for it.
 */
#include "app/label_watch.h"

#include <typeinfo>
#include <unordered_map>

#include "platform/scene.h"
#include "platform/ui.h"

namespace bq {

bool LabelWatch::Match(const std::vector<Seen>& seen, std::vector<int>& from) {
  from.resize(seen.size());
  bool same = seen.size() == labels_.size();
  // An equal address is not enough: a new canvas may sit where a destroyed one was, and then the
  // old reference no longer yields it.
  for (size_t i = 0; same && i < seen.size(); ++i) same = labels_[i].canvas == seen[i].canvas && labels_[i].alive.get() == seen[i].canvas;
  if (same) {
    for (size_t i = 0; i < seen.size(); ++i) from[i] = static_cast<int>(i);
    return false;
  }
  std::unordered_map<const Canvas*, size_t> before;
  before.reserve(labels_.size());
  for (size_t i = 0; i < labels_.size(); ++i) before.emplace(labels_[i].canvas, i);
  std::vector<Label> now;
  now.reserve(seen.size());
  for (size_t i = 0; i < seen.size(); ++i) {
    auto it = before.find(seen[i].canvas);
    if (it != before.end() && labels_[it->second].alive.get() == seen[i].canvas) {
      from[i] = static_cast<int>(it->second);
      // The snapshot moves along with its label, so a mere change of order forces no new layout.
      // With A, B watched and B, C seen, `from` becomes 1, -1 and A is dropped.
      now.push_back(std::move(labels_[it->second]));
    } else {
      from[i] = -1;
      Label fresh;
      fresh.canvas = seen[i].canvas;
      fresh.alive = seen[i].canvas;
      now.push_back(std::move(fresh));
    }
  }
  labels_ = std::move(now);
  return true;
}

bool LabelWatch::Changed(size_t i, const Seen& seen) const {
  const Label& l = labels_[i];
  if (!l.recorded || l.place != seen.place || l.alpha != seen.alpha) return true;
  // Parents come before their children: a child removed shows in its
  // parent's count before the child is looked at.
  for (const Object& w : l.objects) {
    GameObject* g = w.object.get();
    if (!g || g->activeSelf() != w.active) return true;
    const Transform& t = g->transform();
    if (t.childCount() != w.children || static_cast<int>(g->components().size()) != w.components ||
        t.localPosition() != w.position || t.localScale() != w.scale)
      return true;
  }
  for (const Drawn& w : l.drawn) {
    Graphic* g = w.graphic.get();
    if (!g || g->enabled() != w.enabled || g->color != w.color) return true;
    // The cast relies on the flag that Record sets from the exact type.
    if (w.image ? static_cast<const Image*>(g)->fillAmount != w.fill : static_cast<const Text*>(g)->text != w.text)
      return true;
  }
  return false;
}

void LabelWatch::Record(size_t i, const Seen& seen) {
  Label& l = labels_[i];
  l.recorded = true;
  l.place = seen.place;
  l.alpha = seen.alpha;
  l.objects.clear();
  l.drawn.clear();
  // An explicit stack walks the tree depth first, each parent recorded ahead of its children, as
  // Changed needs.
  std::vector<GameObject*> stack{&l.canvas->gameObject()};
  while (!stack.empty()) {
    GameObject& g = *stack.back();
    stack.pop_back();
    const Transform& t = g.transform();
    l.objects.push_back({Ref<GameObject>(&g), g.activeSelf(), t.childCount(), static_cast<int>(g.components().size()),
                         t.localPosition(), t.localScale()});
    for (const auto& c : g.components()) {
      const Component& comp = *c;
      // Compares exact types, so a class derived from Image or Text is not recorded as drawn.
      const std::type_info& type = typeid(comp);
      if (type == typeid(Image)) {
        auto& img = static_cast<Image&>(*c);
        l.drawn.push_back({Ref<Graphic>(&img), true, img.enabled(), img.color, img.fillAmount, {}});
      } else if (type == typeid(Text)) {
        auto& txt = static_cast<Text&>(*c);
        l.drawn.push_back({Ref<Graphic>(&txt), false, txt.enabled(), txt.color, 0, txt.text});
      }
    }
    // Inactive children are watched too (their waking shows), not entered.
    if (!g.activeSelf()) continue;
    // Pushed last to first, so that the first child is popped first.
    for (int k = t.childCount() - 1; k >= 0; --k) stack.push_back(&t.GetChild(k).gameObject());
  }
}

}  // namespace bq
