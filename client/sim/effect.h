// Short-lived visual effects and smoke emitters: pooled, made by the world.
// Their update, drawing and ending are in their least forms in
// effects_least.cpp until the effects module lands.
#pragma once

#include <cstdint>

#include "client/sim/angle_math.h"
#include "client/util/pooled_list.h"

class Sprite;
struct VisEntry;

class Effect : public ListNode {
 public:
  static void ClassInit();
  bool Spawn(int32_t type, int32_t x, int32_t y, int32_t z, int32_t heading, int32_t lifetime,
             float size);
  bool Update();
  void End();

  int32_t type = 0;
  WorldPoint position{0, 0, 0};
  int32_t heading = 0;
  int32_t age = 0;
  int32_t lifetime = 0;
  float size = 0.0f;
  int32_t value = 0;
  int32_t link = 0;
  float growth = 0.0f;
  int32_t variant = 0;
  VisEntry* visEntry = nullptr;
  // Stamped by an effect pair that holds this effect; 0 otherwise. A slot
  // reused for another effect no longer carries the holder's stamp.
  uint32_t pairSerial = 0;
};

class SmokeEmitter : public ListNode {
 public:
  // Sets the emitter up afresh (also when a live one is reused).
  void Init(int32_t type, int32_t x, int32_t y, int32_t z, int32_t lifetime, float size);
  bool Update();
  void End();

  int32_t type = 0;
  WorldPoint position{0, 0, 0};
  int32_t age = 0;
  int32_t lifetime = 0;
  float size = 0.0f;
  // Added to the position each tick.
  int32_t drift[3] = {};
  int32_t alpha = 255;
  int32_t frame = 0;
  uint8_t flip = 0;
  VisEntry* visEntry = nullptr;
  // Stamped by the glow that made this emitter; 0 otherwise.
  uint32_t holder = 0;
};
