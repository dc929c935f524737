// Least form of the object effects: the component binds to its owner and
// reports each effect to the least-call observer.
#include "client/sim/least_calls.h"
#include "client/sim/object_fx.h"

void ObjectFx::OnSpawn(PhysicalObject* newOwner) {
  owner = newOwner;
  state = -4;
  leastCall("ObjectFx::OnSpawn", newOwner);
}

void ObjectFx::OnHit(bool, bool, uint8_t) {
  leastCall("ObjectFx::OnHit", owner);
}

void ObjectFx::PlaySound(int32_t) {
  leastCall("ObjectFx::PlaySound", owner);
}

void ObjectFx::SpawnEffect(int32_t) {
  leastCall("ObjectFx::SpawnEffect", owner);
}
