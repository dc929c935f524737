/*
 * Counts single-player performance: kills, shots, damage and tower drops are credited either to
 * the player or to the player's teammates, and Write turns the counters into a text block. Every
 * count asks the current PerfWorld whether the game is multiplayer and who an id is; in
 * multiplayer each returns at once. Hits are tied to shots: NewShot numbers a trigger pull, a
 * ShotScope makes that number current while its damage resolves, and gScored lets each number
 * score one hit. Reset clears the counters and the scored shots but not the shot numbering.
 */
#include "client/sim/perf_stats.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <unordered_set>

#include "client/core/client_services.h"
#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/core/seams/sim_seam.h"
#include "client/core/type_codes.h"
#include "client/sim/physical_object.h"

bool PerfWorld::Multiplayer() {
  return clientServices().Multiplayer();
}
int32_t PerfWorld::PlayerId() {
  return PodLink::PlayerPodId();
}
int32_t PerfWorld::PlayerTeam() {
  return PodLink::PlayerTeam();
}
bool PerfWorld::Object(int32_t id, int32_t* type, int32_t* team) {
  const IdEntry* entry = IdRegistry::Find(id);
  if (!entry) return false;
  // An object whose id no longer matches the one asked for is treated as gone.
  const auto* object = static_cast<const PhysicalObject*>(MessageSystem::objectOf(entry->handle));
  if (!object || object->id != id) return false;
  *type = object->type;
  *team = object->team;
  return true;
}

namespace PerfStats {
namespace {

Counters gCounters;
// The shot now resolving, and the shots that already scored their hit.
int32_t gShot = 0;
int32_t gLastShot = 0;
std::unordered_set<int32_t> gScored;
PerfWorld gRealWorld;
// Every counter consults gWorld; SetWorld swaps it and null restores the real one.
PerfWorld* gWorld = &gRealWorld;

// Counters saturate instead of wrapping.
void add(int32_t* counter, int64_t amount) {
  // E.g. INT32_MAX - 5 plus 100 stays INT32_MAX.
  const int64_t v = int64_t{*counter} + amount;
  *counter = static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                     std::numeric_limits<int32_t>::max()));
}

int32_t percent(int32_t hits, int32_t shots) {
  if (shots == 0) return 0;
  // Rounds down, e.g. 7 hits of 20 shots give 35; zero shots give 0.
  const int64_t p = int64_t{hits} * 100 / shots;
  return static_cast<int32_t>(std::clamp<int64_t>(p, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

void CountKill(int32_t victimId, int32_t killerId) {
  PerfWorld& w = *gWorld;
  if (w.Multiplayer()) return;
  const int32_t team = w.PlayerTeam();
  int32_t killerType = 0, killerTeam = 0, victimType = 0, victimTeam = 0;
  // Only kills by a voranpod on the player's team count, and only of victims off that team; the
  // player pod's kills go to player, a teammate's to squad.
  if (!w.Object(killerId, &killerType, &killerTeam) || killerType != E_VORANPOD ||
      killerTeam != team)
    return;
  if (!w.Object(victimId, &victimType, &victimTeam) || victimTeam == team) return;
  Side& side = killerId == w.PlayerId() ? gCounters.player : gCounters.squad;
  // Victims of other types add nothing.
  if (victimType == E_HTANK)
    add(&side.tanks, 1);
  else if (victimType >= E_BASED && victimType <= E_AIRD)
    add(&side.baseDefences, 1);
  else if (victimType == E_VORANPOD)
    add(&side.voranpods, 1);
  else if (victimType == E_TOWER)
    add(&side.towers, 1);
}

void CountShot(int32_t shooterId, int32_t shooterTeam) {
  PerfWorld& w = *gWorld;
  if (w.Multiplayer()) return;
  // shooterTeam comes from the caller and is not looked up.
  if (shooterId == w.PlayerId())
    add(&gCounters.player.shots, 1);
  else if (shooterTeam == w.PlayerTeam())
    add(&gCounters.squad.shots, 1);
}

void CountDamage(int32_t victimId, int32_t attackerId, int32_t, int32_t amount) {
  PerfWorld& w = *gWorld;
  // Needs a positive attacker id and both ids resolving to live objects.
  if (w.Multiplayer() || attackerId < 1) return;
  int32_t victimType = 0, victimTeam = 0, attackerType = 0, attackerTeam = 0;
  if (!w.Object(victimId, &victimType, &victimTeam) ||
      !w.Object(attackerId, &attackerType, &attackerTeam))
    return;
  const int32_t team = w.PlayerTeam();
  const int32_t player = w.PlayerId();
  // Damage taken counts whoever the attacker is; damage inflicted only from a team voranpod to a
  // victim off the team.
  if (victimId == player)
    add(&gCounters.player.damageTaken, amount);
  else if (victimTeam == team)
    add(&gCounters.squad.damageTaken, amount);
  if (attackerType == E_VORANPOD && attackerTeam == team && victimTeam != team) {
    Side& side = attackerId == player ? gCounters.player : gCounters.squad;
    add(&side.damageInflicted, amount);
    // insert succeeds once per shot number, so a 150 blast reaching three tanks adds damage three
    // times but one hit.
    if (amount > 100 && gShot != 0 && gScored.insert(gShot).second) add(&side.hits, 1);
  }
}

void CountTowerDrop(int32_t requesterId) {
  PerfWorld& w = *gWorld;
  if (w.Multiplayer()) return;
  // The player's own drop counts without a registry lookup; others need a live object on the
  // player's team.
  if (requesterId == w.PlayerId()) {
    add(&gCounters.player.drops, 1);
    return;
  }
  int32_t type = 0, team = 0;
  if (w.Object(requesterId, &type, &team) && team == w.PlayerTeam())
    add(&gCounters.squad.drops, 1);
}

void Write(std::string* out) {
  if (gWorld->Multiplayer()) return;
  Side& p = gCounters.player;
  Side& s = gCounters.squad;
  // pctHit is refreshed only when the side has shots, so with none it keeps its last value, 0
  // after Reset.
  if (p.shots != 0) p.pctHit = percent(p.hits, p.shots);
  if (s.shots != 0) s.pctHit = percent(s.hits, s.shots);
  const struct {
    const char* key;
    int32_t value;
  } lines[] = {
      {"no_destroyed_voranpods_player", p.voranpods},
      {"no_destroyed_tanks_player", p.tanks},
      {"no_destroyed_base_defences_player", p.baseDefences},
      {"no_destroyed_towers_player", p.towers},
      {"no_destroyed_voranpods_squad", s.voranpods},
      {"no_destroyed_tanks_squad", s.tanks},
      {"no_destroyed_base_defences_squad", s.baseDefences},
      {"no_destroyed_towers_squad", s.towers},
      {"shots_fired_by_player", p.shots},
      {"shots_fired_by_squad", s.shots},
      {"pct_hit_by_player", p.pctHit},
      {"pct_hit_by_squad", s.pctHit},
      {"no_of_towers_dropped_by_player", p.drops},
      {"no_of_towers_dropped_by_squad", s.drops},
      {"damage_inflicted_by_player", p.damageInflicted},
      {"damage_inflicted_by_squad", s.damageInflicted},
      {"damage_taken_by_player", p.damageTaken},
      {"damage_taken_by_squad", s.damageTaken},
  };
  // Appends to out without clearing it.
  out->append("PERF_START\n");
  // A value too long for the buffer is cut off by snprintf rather than overrunning.
  char line[96];
  for (const auto& l : lines) {
    std::snprintf(line, sizeof line, "%s %d\n", l.key, l.value);
    out->append(line);
  }
  out->append("PERF_END\n");
}

const Counters& Current() {
  return gCounters;
}

void Reset() {
  gCounters = Counters{};
  gScored.clear();
}

int32_t NewShot() {
  // Wraps from INT32_MAX back to 1, so 0 keeps meaning no shot.
  gLastShot = gLastShot == std::numeric_limits<int32_t>::max() ? 1 : gLastShot + 1;
  return gLastShot;
}

// Scopes ended in reverse order of creation each restore the shot that was current before them.
ShotScope::ShotScope(int32_t shot) : previous_(gShot) {
  gShot = shot;
}

ShotScope::~ShotScope() {
  gShot = previous_;
}

void SetWorld(PerfWorld* world) {
  gWorld = world ? world : &gRealWorld;
}

const PerfCounterExports& Exports() {
  // Only the kill and damage counters go into the exported table.
  static constexpr PerfCounterExports kCalls{&CountKill, &CountDamage};
  return kCalls;
}

}  // namespace PerfStats
