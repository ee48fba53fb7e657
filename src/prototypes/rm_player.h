#pragma once
// Tries a throw: one second after the start the body (kinematic until then)
// is released and flung up and backwards.
#include "platform/behaviour.h"

namespace bq {

class RMPlayer : public Behaviour {
 public:
  void Start() override;

 private:
  Routine Throw();
};

}  // namespace bq
