/*
 * Stores a colour group's identity and bead total, and finds beads by child position, giving none
 * outside the range.
 */
#include "picture/group.h"

#include "picture/beed.h"

namespace bq {

void Group::Init(int id_, Color color_, int totalBeeds) {
  id = id_;
  color = color_;
  totalBeeds_ = totalBeeds;
}

Beed* Group::findBeedById(int index) const {
  if (index < 0 || index >= transform().childCount()) return nullptr;
  return transform().GetChild(index).gameObject().GetComponent<Beed>();
}

}  // namespace bq
