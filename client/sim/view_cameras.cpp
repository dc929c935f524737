/*
 * A look-at camera sits a height above its anchor point and aims at its target, and an orbit
 * camera follows an object through the object's ground probe. Attach gives the orbit camera's own
 * point and the object's position to a look-at camera as anchor and target. Update has no effect
 * before Attach, after Detach, or for an object without a probe.
 */
#include "client/sim/view_cameras.h"

#include "client/sim/ground/ground_probe.h"
#include "client/sim/physical_object.h"
#include "client/sim/target_tracker.h"

bool LookAtCamera::GetView(View* out) const {
  // Any null pointer leaves out untouched.
  if (anchor == nullptr || target == nullptr || out == nullptr) return false;
  out->eye = WorldPoint{anchor->x, anchor->y + height, anchor->z};
  out->anchorY = anchor->y;
  HeadingPitchTo(*anchor, *target, &out->heading, &out->pitch, -600 - height, nullptr);
  return true;
}

void OrbitCamera::Attach(uint32_t newOwner, PhysicalObject* newObject, LookAtCamera* newLookAt) {
  owner = newOwner;
  object = newObject;
  lookAt = newLookAt;
  if (object == nullptr) return;
  position = object->position;
  if (lookAt != nullptr) lookAt->SetTargets(&position, &object->position);
}

void OrbitCamera::Detach() {
  object = nullptr;
  lookAt = nullptr;
}

bool OrbitCamera::Update(bool sample, bool observing) {
  if (object == nullptr || object->probe == nullptr) return false;
  GroundProbe& probe = *object->probe;
  // When not sampling, the probe goes back to turn 0 at length 2000.
  if (!sample) {
    probe.SetTurn(0, 2000.0f);
    return false;
  }
  probe.SetTurn(turn, static_cast<float>(length));
  WorldPoint contact{};
  if (probe.TakeContact(&contact)) {
    position.x = object->position.x + contact.x;
    position.z = object->position.z + contact.z;
    position.y = contact.y;
  } else if (observing || (object->type == E_VORANPOD && object->speed != 0)) {
    const WorldPoint offset = probe.ProbeOffset(0);
    position.x = object->position.x + offset.x;
    position.z = object->position.z + offset.z;
  }
  return true;
}
