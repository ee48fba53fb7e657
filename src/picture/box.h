#pragma once
// A supply box, bound at start-up to one colour group: shows its number,
// colour and fill, hands out coloured balls, can be locked. The recycle bin
// carries an unbound Box for its scale pulse and standing spots.
#include "platform/behaviour.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace bq {

class Group;

class Box : public Behaviour {
 public:
  Ref<MeshRenderer> skin;
  Ref<Transform> spot1;
  Ref<Transform> spot2;
  Ref<Text> percentTxt;
  Ref<Text> numberTxt;
  Ref<Transform> boundary;
  Ref<Image> lockImg;
  Ref<Image> border;
  // The group's shape beside the number (colour-vision aid): made on first
  // show, in the number's canvas, font and colour.
  Ref<Text> shapeTxt;

  bool locked() const { return locked_; }
  int id() const { return id_; }
  int count() const { return count_; }
  float progress() const { return progress_; }
  bool IsLocked() const { return locked_; }
  Color GetColor() const { return color_; }

  void Init(const Group& group);
  void UpdateLock(bool locked);
  // The nearer standing spot; spot2 on a tie.
  Vector3 FindNearSpot(Vector3 playerPosition) const;
  // The next idle ball of the pool, painted in the box colour and detached;
  // none when the pool is empty.
  GameObject* FetchBeed();
  // Shows count of the group's beads as filled: "{0}%" and the border fill.
  void UpdateProgress(int count);
  // Shows the bound group's shape beside the number (which moves aside for
  // it), or hides it and centres the number again. Nothing on an unbound box.
  void ShowShape(bool on);
  // Resizes the boundary to scale over 0.25 s.
  void Scale(float scale);

 private:
  Color color_ = Color::clear();
  int count_ = 0;
  int id_ = 0;
  bool locked_ = false;
  float progress_ = 0;
};

}  // namespace bq
