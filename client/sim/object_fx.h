// The hit and destruction effect component of a unit or shot: sound,
// flashes, puffs, fragments and chunks chosen by the owner's type (a shot's
// kind). Beside it stand the small effect services of the simulation: the
// camera's screen shake, the memory of recent attackers and the shuffled
// bag of module types. Visual and audible only; nothing here changes the
// simulation's outcome.
#pragma once

#include <cstdint>

class PhysicalObject;
struct ScreenEffectExports;

// Bodies fly out of destroyed aircraft only with this on (off by default);
// a UFO's always do.
extern bool gBodiesSwitch;

class ObjectFx {
 public:
  // Binds the component and plays the creation effect.
  void OnSpawn(PhysicalObject* newOwner);
  // The hit or destruction effect; `extra` picks the glass sound of a
  // building mesh and is the puff flag of the energy shots.
  void OnHit(bool hit, bool destroyed, uint8_t extra);
  void PlaySound(int32_t index);
  void SpawnEffect(int32_t type);
  // The sound (0: none), the effect (0: none), up to 16 fragments and, with
  // the flag, one random puff. A destroyed unit is already marked dead when
  // its destruction effect runs: only a missing owner stops the burst.
  void Burst(int32_t fragments, int32_t effect, int32_t sound, bool puff);
  void Chunks(int32_t n);
  void Bodies(int32_t n);
  void DebrisColumn(bool fragments);
  void Spark();
  void ShellPuffs();
  void Exhaust();
  void BlackSmoke();
  void Lightning(bool sound);

  // Hit and destruction effects played since the start (tests).
  static int32_t HitsPlayed();

  PhysicalObject* owner = nullptr;
  int32_t state = 0;

 private:
  bool nearPlayer() const;
  bool localShooter() const;
  void stop();
  void flashGlow(float r, float g, float b, float scale, int32_t lifetime);
};

// Thunder at a point.
void PlayThunder(int32_t x, int32_t y, int32_t z);

// The camera's shake: one runs at a time.
namespace ScreenShake {
void Start(int32_t duration, int32_t positionAmplitude, int32_t angleAmplitude);
// Offsets x, y, z, pitch, heading while the shake runs (true); false once
// it is over.
bool Get(int32_t out[5]);
bool Running();
void Reset();
// Its part of the simulation's table of exports (client/sim/sim_exports.cpp).
const ScreenEffectExports& Exports();
}  // namespace ScreenShake

// The last attackers of a pod: who hit it, how hard, and when.
class AttackerMemory {
 public:
  static constexpr int32_t kSlots = 8;
  static constexpr uint32_t kRecent = 1800;
  void Clear();
  void Add(int32_t id, int32_t damage);
  // The id to answer: the hardest recent hitter still alive (with the
  // filter, not of the own team), else the hardest older one; -1 for none.
  int32_t Top(bool teamFilter, int32_t ownTeam) const;

 private:
  struct Slot {
    int32_t id = -1;
    int32_t damage = 0;
    uint32_t tick = 0;
  };
  Slot slots_[kSlots];
};

// Module types dealt in a shuffled round: every type once before any
// repeats.
class ModuleBag {
 public:
  // Mode 0: the twelve light modules; 1: the twenty heavy ones; 2: both.
  explicit ModuleBag(int32_t mode);
  // The next type; 0 for an empty bag.
  int32_t Draw();
  int32_t Count() const { return count_; }

 private:
  int32_t types_[40] = {};
  int32_t count_ = 0;
  int32_t remaining_ = 0;
};
