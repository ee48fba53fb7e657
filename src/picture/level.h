#pragma once
// The bead picture of the current level: the behaviour on the root of a level
// template's clone. Under beedsRoot each child is a colour group and each of
// its children a bead. Init numbers the groups ("final" last), prepares the
// beads and orders the groups by id.
#include <string>
#include <vector>

#include "platform/behaviour.h"

namespace bq {

class Beed;
class Group;

class Level : public Behaviour {
 public:
  Ref<Transform> beedsRoot;
  std::vector<Ref<Group>> orderedGroup;
  Ref<GameObject> numberTemplate;
  Ref<GameObject> coinTemplate;

  // Every bead, as Init found them (groups in template order, each group's beads in child order).
  std::vector<Ref<Beed>> beeds;
  // Indices into beeds in the order the beads were revealed this level; not saved.
  std::vector<int> fillOrder;

  float totalBeeds() const { return totalBeeds_; }
  float beedsPasted() const { return beedsPasted_; }

  void Init();
  // The group at child position id - 1 of beedsRoot, or none.
  Group* findGroupById(int id) const;
  // Lights the beads of groupId and dims the rest (on), or the reverse (off).
  void Highlight(bool on, int groupId);
  bool IsCompleted() const;
  // Shows (or hides) each group's shape on its beads' labels.
  void ShowShapes(bool on);
  void UpdatePastedBeeds() { beedsPasted_ += 1; }
  // Notes that a bead of this picture was revealed; once per bead, others are ignored.
  void RecordReveal(const Beed& beed);
  // Fills again, with no coin and no sound, the beads of a level left half-way: `order` holds
  // indices into beeds in the order they were filled. Each group's beads must come in its fill
  // order from its first, each once; otherwise nothing changes and `why` names the bead out of place.
  bool Refill(const std::vector<int>& order, std::string& why);

 private:
  float totalBeeds_ = 0;
  float beedsPasted_ = 0;
  std::vector<bool> recorded_;
};

}  // namespace bq
