// Short-lived visual effects (flashes, shock waves, fire, markers, the sun)
// and the smoke emitters that puff smoke rings and exhaust: pooled, made by
// the world.
#pragma once

#include <cstdint>

#include "client/render/pipe/dynamic_light.h"
#include "client/sim/angle_math.h"
#include "client/util/pooled_list.h"

class Sprite;
struct Glow;
struct VisEntry;

// The effects' and smoke's tables of pre-drawn random numbers, read
// cyclically: -4..4, 0..10, 2..6, 0..8 and -10..10.
namespace EffectRandom {
enum Table { kDrift = 0, kTen = 1, kFrameRate = 2, kEight = 3, kTwenty = 4 };
void Init();
int32_t Next(Table table);
}  // namespace EffectRandom

class Effect : public ListNode {
 public:
  // Forgets the spin tables; the next spawn fills them afresh.
  static void ClassInit();
  bool Spawn(int32_t type, int32_t x, int32_t y, int32_t z, int32_t heading, int32_t lifetime,
             float size);
  bool Update();
  void End();
  bool IsVisible() const;
  void SetPosition(int32_t x, int32_t y, int32_t z) { position = {x, y, z}; }
  // Ends n ticks from now; 0 ends it at once.
  void SetLifetime(int32_t n);
  void SetFrame(int32_t f) { frame = f & 3; }

  int32_t type = 0;
  WorldPoint position{0, 0, 0};
  int32_t heading = 0;
  // Age and end age (the start and end ticks).
  int32_t age = 0;
  int32_t lifetime = 0;
  // The scale.
  float size = 0.0f;
  int32_t value = 0;
  int32_t link = 0;
  float growth = 0.0f;
  int32_t variant = 0;
  int32_t spinAngle = 0;
  int32_t spinRate = 0;
  int32_t pitch = 0;
  int32_t roll = 0;
  int32_t frame = 0;
  // The flash part's remaining ticks; the effect ends with it.
  int32_t flashPart = 0;
  uint8_t alwaysVisible = 0;
  uint8_t grows = 0;
  uint8_t shockCheck = 0;
  uint8_t expiresHidden = 0;
  // Not drawn (a night-sky body below the horizon).
  uint8_t hidden = 0;
  int32_t lastShockDistance = 0;
  DynamicLight::Light* light = nullptr;
  Glow* glow = nullptr;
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
  // Follow an object by id; the emitter stops when it is gone (a black
  // smoke ring keeps going).
  void Attach(int32_t objectId) { attachedId = objectId; }

  int32_t type = 0;
  WorldPoint position{0, 0, 0};
  int32_t age = 0;
  int32_t lifetime = 0;
  float size = 0.0f;
  float growthJitter = 0.0f;
  // Added to the position each tick.
  int32_t drift[3] = {};
  int32_t rise = 0;
  int32_t alpha = 255;
  int32_t fade = 0;
  int32_t frame = 0;
  int32_t frameRate = 0;
  int32_t countdown = 1;
  int32_t puffs = 2;
  uint8_t flip = 0;
  int32_t attachedId = -1;
  VisEntry* visEntry = nullptr;
  // Stamped by the glow that made this emitter; 0 otherwise.
  uint32_t holder = 0;
};
