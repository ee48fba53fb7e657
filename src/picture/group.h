#pragma once
// A colour group of the picture: its number, colour and fill counter. The
// group's beads are its object's children, in fill order.
#include "platform/behaviour.h"

namespace bq {

class Beed;

class Group : public Behaviour {
 public:
  int id = 0;
  Color color = Color::clear();
  int beedsRevealed = 0;

  int totalBeeds() const { return totalBeeds_; }
  void Init(int id, Color color, int totalBeeds);
  // The bead at child position index, or none outside the group.
  Beed* findBeedById(int index) const;
  bool IsCompleted() const { return beedsRevealed >= totalBeeds_; }

 private:
  int totalBeeds_ = 0;
};

}  // namespace bq
