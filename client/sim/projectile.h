// Shots, debris and rain drops: pooled physical objects made by the world.
// Their flight, detonation, tumbling and falling are in their least forms in
// projectiles_least.cpp until the projectile module lands.
#pragma once

#include <cstdint>

#include "client/sim/physical_object.h"
#include "client/sim/unit.h"

class Projectile : public PhysicalObject {
 public:
  bool Spawn(int32_t type, int32_t newId, int32_t x, int32_t y, int32_t z, int32_t heading,
             int32_t pitch, int32_t speed, int32_t lifetime, int32_t owner, int32_t subtype,
             uint32_t status, int32_t team);
  // False when the shot is finished.
  bool Update();
  void Detonate();

  int32_t lifetime = 0;
  // The plasma shot's sprite size in steps of 8 x 70000 (0 draws nothing).
  int32_t sizeWord = 1;
  ObjectFx fx;
};

class Debris : public PhysicalObject {
 public:
  bool Spawn(int32_t type, int32_t x, int32_t y, int32_t z, int32_t heading, int32_t pitch,
             int32_t lifetimeFactor, int32_t keep, int32_t startAge, int32_t kindA, int32_t kindB);
  bool Update();
  void Destroy();

  int32_t lifetime = 0;
  uint8_t keep = 0;
};

class Raindrop : public ListNode {
 public:
  // The class's step before the drops' own.
  static void ClassTick();
  static void ClassInit();
  bool Spawn(int32_t x, int32_t y, int32_t z);
  bool Update();
  void Destroy();

  int32_t type = 0;
  WorldPoint position{0, 0, 0};
  int32_t groundHeight = 0;
  int32_t age = 0;
  VisEntry* visEntry = nullptr;
};
