// The screen burst: a 3 x 3 grid of animated effect sprites over the whole
// screen, refilled with random effects every tick for a given time.
#pragma once

#include <cstdint>

class Sprite;

namespace ScreenBurst {

struct Cell {
  Sprite* sprite;
  int32_t frame;
  float x, y, size;
};

struct State {
  uint8_t active;
  uint32_t delay;
  int32_t step;
  int32_t duration;
  Cell cells[9];
  uint8_t mode;
};

// The sprite of an effect type (the world's effect sprites).
using EffectSpriteSource = Sprite* (*)(int32_t type);
void SetEffectSprites(EffectSpriteSource source);

// False while a burst runs.
bool Start(uint32_t delay, int32_t duration, uint8_t mode);
// Once per tick; whether the burst is still active.
bool Update();
// Once per frame.
void Draw();
const State& Current();
void Reset();

}  // namespace ScreenBurst
