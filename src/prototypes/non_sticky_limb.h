#pragma once
// Tries a limb that keeps its place relative to its parent: its local position
// is put back every physics step; its rotation stays free.
#include "platform/behaviour.h"

namespace bq {

class NonStickyLimb : public Behaviour {
 public:
  void Start() override { startPosition = transform().localPosition(); }
  void FixedUpdate() override { transform().SetLocalPosition(startPosition); }

 private:
  Vector3 startPosition;
};

}  // namespace bq
