// What the player and the player's squad did in a single-player mission:
// kills by kind, shots, hits, drops and damage, written as the performance
// block of the results file. Network games count nothing.
#pragma once

#include <cstdint>
#include <string>

// Who is who; the real one asks the game and the id registry.
struct PerfCounterExports;

class PerfWorld {
 public:
  virtual ~PerfWorld() = default;
  virtual bool Multiplayer();
  virtual int32_t PlayerId();
  virtual int32_t PlayerTeam();
  // The live object's type and team; false when the id names none.
  virtual bool Object(int32_t id, int32_t* type, int32_t* team);
};

namespace PerfStats {

struct Side {
  int32_t voranpods = 0, tanks = 0, baseDefences = 0, towers = 0;
  int32_t shots = 0, hits = 0, pctHit = 0, drops = 0;
  int32_t damageInflicted = 0, damageTaken = 0;
};
struct Counters {
  Side player, squad;
};

void CountKill(int32_t victimId, int32_t killerId);
void CountShot(int32_t shooterId, int32_t shooterTeam);
void CountDamage(int32_t victimId, int32_t attackerId, int32_t kind, int32_t amount);
void CountTowerDrop(int32_t requesterId);
// Appends the PERF_START .. PERF_END block (lines end in "\n"); nothing in
// a network game.
void Write(std::string* out);

const Counters& Current();
void Reset();
// The counters in the simulation's table of exports (client/sim/sim_exports.cpp).
const PerfCounterExports& Exports();
// Null puts the real world back.
void SetWorld(PerfWorld* world);

}  // namespace PerfStats
