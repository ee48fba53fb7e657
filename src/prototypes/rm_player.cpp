/*
 * Waits in a routine, then launches the body along its own axes.
 */
#include "prototypes/rm_player.h"

#include "platform/physics.h"

namespace bq {

void RMPlayer::Start() { StartRoutine(Throw()); }

Routine RMPlayer::Throw() {
  Ref<Rigidbody> rb = GetComponent<Rigidbody>();
  co_await WaitForSeconds(1);
  if (!rb) co_return;
  // A kinematic body takes no velocity, so this comes first.
  rb->SetIsKinematic(false);
  rb->SetVelocity(500.0f * transform().up() - 200.0f * transform().forward());
}

}  // namespace bq
