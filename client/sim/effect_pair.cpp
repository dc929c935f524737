/*
 * Keeps a drop marker and a drop effect as a pair, holding both by pointer and also stamping each
 * with the pair's serial when they are spawned. Every access goes through live(), which walks the
 * world's effect list and accepts a pointer only if that effect is still listed and still carries
 * this pair's serial. Free and Release give both effects a finite end, clear their stamps and drop
 * the pointers.
 */
#include "client/sim/effect_pair.h"

#include <limits>

#include "client/core/type_codes.h"
#include "client/sim/effect.h"
#include "client/sim/ground/ground_hash.h"
#include "client/sim/world.h"

namespace {
uint32_t gNextSerial = 0;
constexpr int32_t kForever = std::numeric_limits<int32_t>::max();

// The sum is formed in 64 bits and capped, so an age near INT32_MAX plus 120 yields kForever
// instead of wrapping. Clearing the stamp means the pair no longer recognises the effect.
void endIn(Effect* e, int32_t ticks) {
  if (!e) return;
  const int64_t end = int64_t{e->age} + ticks;
  e->lifetime = static_cast<int32_t>(end > kForever ? kForever : end);
  e->pairSerial = 0;
}
}  // namespace

Effect* EffectPair::live(Effect* e) const {
  PooledList<Effect>* list = World::Effects();
  if (!e || !list || serial_ == 0) return nullptr;
  // Found by address in the live list before it is read: the world may have
  // ended and freed its pools since the pair was made.
  for (Effect* live = list->head(); live; live = PooledList<Effect>::after(live)) {
    if (live == e) return e->pairSerial == serial_ ? e : nullptr;
  }
  return nullptr;
}

Effect* EffectPair::First() const {
  return live(first_);
}
Effect* EffectPair::Second() const {
  return live(second_);
}

void EffectPair::Spawn(int32_t type, int32_t x, int32_t z) {
  Free(0);
  const int32_t h = GroundHash::HeightAt(x, z);
  if (!World::NoMarkerNear(x, h, z)) return;
  // Serial 0 means no pair, so if the counter wraps to 0 it is bumped once more.
  serial_ = ++gNextSerial;
  if (serial_ == 0) serial_ = ++gNextSerial;
  // A spawn that fails leaves a null pointer, which live() rejects.
  first_ = World::SpawnEffect(type, x, h - 400, z, 0, 0);
  second_ = World::SpawnEffect(E_DROP, x, h - 80, z, 0, 0);
  for (Effect* e : {first_, second_}) {
    if (!e) continue;
    // A lifetime of kForever keeps the effects alive until Free or Release sets a real end.
    e->lifetime = kForever;
    e->pairSerial = serial_;
  }
}

void EffectPair::MoveTo(int32_t x, int32_t z) {
  const int32_t h = GroundHash::HeightAt(x, z);
  if (Effect* e = First()) e->position = {x, h - 400, z};
  if (Effect* e = Second()) e->position = {x, h - 80, z};
}

void EffectPair::Release() {
  Free(120);
}

void EffectPair::Free(int32_t ticks) {
  endIn(First(), ticks);
  endIn(Second(), ticks);
  first_ = nullptr;
  second_ = nullptr;
  serial_ = 0;
}
