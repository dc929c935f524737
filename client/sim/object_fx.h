// The hit and destruction effect component of a unit or shot: sound,
// flashes, puffs, fragments and chunks chosen by the owner's type. Visual
// and audible only; nothing here changes the simulation's outcome.
#pragma once

#include <cstdint>

class PhysicalObject;

class ObjectFx {
 public:
  // Binds the component and plays the creation effect.
  void OnSpawn(PhysicalObject* newOwner);
  // The hit (mode 1) or destruction effect.
  void OnHit(bool hit, bool destroyed, uint8_t extra);
  void PlaySound(int32_t index);
  void SpawnEffect(int32_t type);

  PhysicalObject* owner = nullptr;
  int32_t state = 0;
};
