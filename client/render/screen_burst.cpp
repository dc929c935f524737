/*
 * Runs one screen-filling burst at a time on a 3 x 3 grid of effect sprites. Start arms it only
 * when idle. Update, once a tick, counts the step, ends the burst at the duration and waits out
 * the delay; after that it advances each filled cell's frame and fills each empty cell with a
 * random effect from the mode's list. Draw shows each sprite at half that frame rate and empties
 * cells whose animation has ended, so Update refills them.
 */
#include "client/render/screen_burst.h"

#include "client/render/obj3d/sprite.h"
#include "client/render/pipe/render_pipe.h"
#include "client/util/random.h"

namespace ScreenBurst {

namespace {

State gBurst{};
EffectSpriteSource gSprites = nullptr;

// E_BLUCLD, E_BLUEPUF, E_BURST and E_BURST, E_FIREDEB, E_REDPOP, E_REDPUF.
constexpr int32_t kBlueEffects[3] = {151, 146, 144};
constexpr int32_t kRedEffects[4] = {144, 145, 147, 148};

}  // namespace

void SetEffectSprites(EffectSpriteSource source) {
  gSprites = source;
}

bool Start(uint32_t delay, int32_t duration, uint8_t mode) {
  // A running burst is never restarted; cells keep sprites from an earlier burst until Reset.
  if (gBurst.active) return false;
  gBurst.step = 0;
  gBurst.delay = delay;
  gBurst.duration = duration;
  gBurst.mode = mode;
  gBurst.active = 1;
  return true;
}

bool Update() {
  if (!gBurst.active) return false;
  ++gBurst.step;
  // Delay ticks count toward the duration: duration 10 with delay 3 waits on steps 1 to 3,
  // animates on 4 to 9 and ends on step 10.
  if (gBurst.step >= gBurst.duration) {
    gBurst.active = 0;
    return false;
  }
  if (gBurst.delay > 0) {
    --gBurst.delay;
    return true;
  }
  for (int32_t i = 0; i < 9; ++i) {
    Cell& cell = gBurst.cells[i];
    if (cell.sprite != nullptr) {
      ++cell.frame;
      continue;
    }
    // randomNext is never negative, so the remainders stay inside the lists; each empty cell uses
    // one draw.
    const int32_t type = gBurst.mode == 1 ? kBlueEffects[randomNext() % 3]
                                          : kRedEffects[randomNext() % 4];
    // Columns sit at x 106, 319 and 532, rows at y 80, 240 and 400.
    cell.x = static_cast<float>((i % 3) * 213 + 106);
    cell.y = static_cast<float>((i / 3) * 160 + 80);
    cell.size = gBurst.mode == 1 ? 213.0f : 426.0f;
    cell.frame = 0;
    // Without a sprite source, cells stay empty and are refilled, using random draws, on every
    // update.
    cell.sprite = gSprites != nullptr ? gSprites(type) : nullptr;
  }
  return true;
}

void Draw() {
  if (!gBurst.active) return;
  for (Cell& cell : gBurst.cells) {
    if (cell.sprite == nullptr) continue;
    // frame / 2, so each sprite frame lasts two updates.
    if (cell.sprite->SelectFrame(cell.frame / 2, 0, 0)) {
      RenderPipe::DrawScreenSprite(cell.sprite, cell.x, cell.y, cell.size, cell.size);
    } else {
      cell.sprite = nullptr;
    }
  }
}

const State& Current() {
  return gBurst;
}

void Reset() {
  gBurst = State{};
}

}  // namespace ScreenBurst
