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
// Damage above 100 counts one hit only while a shot resolves (see
// ShotScope), and a shot scores at most one hit however many objects its
// hit, blast and bomblets reach. Other damage (mines, charges, crushing)
// counts as damage alone.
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

// A fresh shot number (never 0) for one trigger pull: every projectile of a
// volley, and the bomblets it scatters, carry the same one.
int32_t NewShot();

// While one lives, the damage counted belongs to that shot (0: to none).
// Scopes nest; the inner one wins until it ends.
class ShotScope {
 public:
  explicit ShotScope(int32_t shot);
  ~ShotScope();
  ShotScope(const ShotScope&) = delete;
  ShotScope& operator=(const ShotScope&) = delete;

 private:
  int32_t previous_;
};

}  // namespace PerfStats
