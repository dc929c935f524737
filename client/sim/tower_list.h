// The towers' energy records. Every tower unit keeps one record here while it
// stands; the pods ask the list each tick how much energy their point
// receives, and the tower modules of a pod change the towers around it. A
// record becomes active through its own receiver (MSG_TENERGY) when the
// activation timer set at Add runs out.
#pragma once

#include <cstdint>

#include "client/core/message_kinds.h"
#include "client/sim/angle_math.h"
#include "client/util/game_values.h"
#include "client/util/pooled_list.h"

// Tower states: bits 31..30 of a tower's status word.
inline constexpr int32_t kTowerNormal = 0;
inline constexpr int32_t kTowerMega = 1;
inline constexpr int32_t kTowerLeech = 2;
inline constexpr int32_t kTowerShield = 3;

inline constexpr int32_t kTowerRecordCapacity = 128;
inline constexpr int32_t kTowerRecordListId = 20;

// Status word bit of a pod that drains a little from every enemy tower.
inline constexpr uint32_t kFlagTowerTap = 1u << 28;

inline int32_t TowerStateOf(uint32_t status) {
  return static_cast<int32_t>(status >> 30);
}
inline int32_t TowerTeamOf(uint32_t status) {
  return static_cast<int32_t>(status & 3u);
}

struct TowerRecord : ListNode {
  int32_t state = 0;
  int32_t handle = 0;
  int32_t towerId = -1;
  int32_t team = 0;
  int32_t x = 0;
  int32_t z = 0;
  int32_t shield = 0;
  uint8_t active = 0;
  // Serial of the pending activation message; 0 once it has come.
  int32_t timer = 0;
};

namespace TowerList {

void Init();
void Shutdown();

// A record for the tower; a full list logs and registers nothing.
void Add(int32_t id, int32_t x, int32_t z, uint32_t status);
void Remove(int32_t id);
void Update(int32_t id, int32_t x, int32_t z, uint32_t status);

int32_t CountForTeam(int32_t team);
int32_t Count();
// Any tower, of any team, active or not, with a squared distance below r2.
bool AnyWithin(int32_t x, int32_t z, float r2);
// Towers of the team, and pending tower drops of the team, within the radius.
bool AnyNear(int32_t team, const WorldPoint& point, int32_t radius);
int32_t CountNear(int32_t team, const WorldPoint& point, int32_t radius);

// A pod's tower module (mode 0 leech, 1 mega, 2 harden, 3 repair, 5
// shield) on the active towers of its team around the point; the number
// of towers changed.
int32_t Apply(int32_t mode, int32_t x, int32_t z, int32_t team);
// Once per tick: shield towers regain their shield.
void RegenAll();
// The energy field of each team index at the point, 0..100.
void Influence(int32_t x, int32_t z, int32_t out[4]);
// The energy a pod of the team with the status flags receives at the point.
int32_t Power(int32_t x, int32_t z, int32_t team, uint32_t flags, bool withBonus);

// Set whenever a tower of the team index changes; the pods clear it.
bool Changed(int32_t teamIndex);
void ClearChanged(int32_t teamIndex);

// The records, null outside Init .. Shutdown.
PooledList<TowerRecord>* Records();
TowerRecord* Find(int32_t towerId);

}  // namespace TowerList

namespace TowerEnergy {
// The MSG_TENERGY receiver of a record.
MsgWord OnMessage(void* record, int32_t kind, const MsgArgs& args);
}  // namespace TowerEnergy

namespace Rules {
// The strength a tower of the state and team at (tx, tz) gives a pod of
// the team with the status flags at (px, pz). Teams are team indices.
int32_t TowerRange(int32_t px, int32_t pz, int32_t state, int32_t towerTeam, int32_t tx,
                   int32_t tz, int32_t team, uint32_t flags, const GameValues& values = gValues);
}  // namespace Rules
