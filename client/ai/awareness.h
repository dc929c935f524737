// What one AI entity (or the player's pod) knows of the objects about it:
// how it learned of each (by range or by sight), how far it was and when it
// was last confirmed. The threat scan fills it; fire control, engagement,
// the HUD's target cycling and the mission script ask it.
//
// Entries name their objects by id and message handle, never by pointer:
// an object is resolved through its handle on every use, and one whose
// handle has gone is dropped as if it had announced its end.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "client/ai/id_table.h"
#include "client/core/message_kinds.h"
#include "client/sim/angle_math.h"
#include "client/sim/threat.h"
#include "client/util/pooled_list.h"

class PhysicalObject;
class Threat;
class TimedMemory;

// Every team search flag but the team's own pair (0xFF for a team without
// one).
uint32_t EnemySearchFlags(int32_t team);
// Whether an object's search flags fall under the mask: its class bit must
// be one of the mask's classes (when the mask names classes) and its team bit
// one of the mask's teams (when both name a team). A bare intersection would
// let a mask of enemy teams and object classes take in friends of those
// classes.
bool SearchFlagsMatch(uint32_t objectFlags, uint32_t mask);

// The S_ names of the set bits, each followed by ",".
std::string SearchFlagNames(uint32_t mask);

// Notice states: confirmed by range only, seen, and a refresh that keeps
// what was known.
inline constexpr uint8_t kAwareRange = 1;
inline constexpr uint8_t kAwareVisual = 2;
inline constexpr uint8_t kAwareRefresh = 4;

enum PriorityClass : int32_t {
  P_FIXATION = 0,
  P_PRIMARY_TARGET = 1,
  P_ENEMY_STATICO = 2,
  P_ENEMY_VORANPOD = 4,
  P_ENEMY_BASED = 5,
  P_ENEMY_HTANK = 6,
  P_ENEMY_TOWER = 7,
  P_ENEMY_XMESH = 8,
  P_ENEMY_MINE = 9,
  P_ENEMY_RAVEN = 10,
  P_FRIENDLY_VORANPOD = 11,
  P_FRIENDLY_BASED = 12,
  P_FRIENDLY_HTANK = 13,
  P_FRIENDLY_TOWER = 14,
  P_FRIENDLY_RAVEN = 15,
  P_FRIENDLY_MINE = 16,
  P_FRIENDLY_STATICO = 17,
  P_FRIENDLY_XMESH = 18,
  P_MODULE = 19,
};
// The class's name, "UNKNOWN?" for other values.
const char* PriorityClassName(int32_t priority);

struct AwareEntry : ListNode {
  int32_t id = -1;
  int32_t handle = 0;
  uint8_t state = 0;
  uint32_t typeFlag = 0;
  uint32_t searchFlags = 0;  // the object's, at the last notice
  int32_t team = 0;
  uint32_t time = 0;
  int64_t distanceSquared = 0;  // on coordinates taken >> 4
  int32_t type = 0;
  int32_t priority = 0;
};

class Awareness {
 public:
  static constexpr uint32_t kExpiryTicks = 360;
  static constexpr int32_t kEntryListId = 23;
  static constexpr int32_t kGlobalListId = 24;

  // Create: the entry pool of `maxEntries`, the ignore memory, the own
  // handle and the threat record; active from the start.
  Awareness(int32_t ownerHandle, uint32_t searchFlags, int32_t maxEntries, PhysicalObject* owner,
            int32_t scanInterval, int32_t alertRadius);
  // Remove.
  ~Awareness();
  Awareness(const Awareness&) = delete;
  Awareness& operator=(const Awareness&) = delete;

  void SetActive(bool active);
  bool Active() const { return active_; }

  // Records (or refreshes) the object; false when it is ignored or no entry
  // can be had.
  bool Notice(int32_t state, const PhysicalObject* object, int64_t distanceSquared,
              int32_t priority);
  // Drops entries not confirmed for more than 360 ticks, then tells the owner.
  void Expire();
  void SetFocus(int32_t id, int32_t duration);
  void SetCurrent(int32_t id);
  // The nearest visual entry of the mask within about the range, not in
  // the memory. The mask is matched against the flags of the last notice;
  // the winner's object is resolved (and dropped when gone). The comparison is of >>4 squares with (range / 4) squared,
  // which reaches about four times the nominal range; fire control's calls
  // are tuned to that.
  const AwareEntry* Best(uint32_t mask, TimedMemory* memory, int32_t range);
  const AwareEntry* FindTarget(uint32_t mask, bool byDistance, TimedMemory* memory,
                               int32_t* bearing, int32_t minimum);
  // The sorted list for target cycling (mode 0 all, 1 other teams, 2 own
  // team); returns the nearest id or -1.
  int32_t Rescan(int32_t mode);
  int32_t Cycle(int32_t step);
  AwareEntry* FindEntry(int32_t id) { return byId_.Find(id); }
  // The live object of the id's entry; null (the entry dropped when its
  // object has gone) otherwise.
  PhysicalObject* ObjectOfId(int32_t id);
  // The current entry, or null.
  const AwareEntry* CurrentEntry() { return currentId_ == -1 ? nullptr : FindEntry(currentId_); }
  // The entry's object id (the current entry's without one); -1 for none.
  int32_t EntryObjectId(const AwareEntry* entry = nullptr);
  int32_t Query(int32_t code, int32_t id, PhysicalObject* entity);
  MsgWord OnMessage(int32_t kind, const MsgArgs& args);
  // The owner of the awareness whose current target is the object, other
  // than the excluded owner or team; -1 when none.
  static int32_t WhoTargets(int32_t objectId, int32_t excludedOwner, int32_t excludedTeam);
  // Alerts the objects of the flags within the radius of the point: every
  // live pod (not only those drawn) for S_VORANPOD, the world's lists for
  // the rest, each answering the sender's handle.
  static void AreaAlert(int32_t senderHandle, const WorldPoint& point, int32_t radius,
                        uint32_t flags, int32_t senderId);
  // Hands the simulation's awareness link (AwarenessLink) these calls.
  static void InstallCalls();
  void SetScanInterval(int32_t interval);
  void Report() const;

  // Fire control's chosen entry, kept safe from replacement.
  void SetSharedBest(int32_t id) { sharedBestId_ = id; }
  int32_t SharedBest() const { return sharedBestId_; }
  int32_t CurrentTarget() const { return currentTargetId_; }
  int32_t Focus() const { return focusId_; }
  int32_t EntryCount() const { return list_.count(); }
  uint32_t SearchFlagsMask() const { return searchFlags_; }
  int32_t handle() const { return handle_; }
  TimedMemory* IgnoreMemory() const { return memory_; }
  // The record that does the looking; null when the threat list is full.
  Threat* threat() const {
    return threat_ && threatGeneration_ == Threat::ListGeneration() ? threat_ : nullptr;
  }
  const std::vector<int32_t>& SortedIds() const { return sortedIds_; }

 private:
  void RemoveEntry(AwareEntry* entry);
  // The live object of an entry, or null (the entry is then dropped).
  PhysicalObject* ObjectOf(AwareEntry* entry);
  void DropGone();

  PhysicalObject* owner_;
  int32_t currentTargetId_ = -1;
  bool active_ = false;
  int32_t ownerHandle_;
  int32_t handle_ = 0;
  uint32_t searchFlags_;
  int32_t focusId_ = -1;
  uint32_t focusExpiry_ = 0;
  int32_t currentId_ = -1;     // the current entry, by object id
  int32_t sharedBestId_ = -1;  // fire control's best entry, by object id
  std::vector<AwareEntry> storage_;
  // The entries by object id, beside the list.
  IdTable<AwareEntry> byId_;
  NodeFreeList pool_;
  PooledList<AwareEntry> list_;
  TimedMemory* memory_ = nullptr;
  Threat* threat_ = nullptr;
  uint32_t threatGeneration_ = 0;
  std::vector<int32_t> sortedIds_;
  std::vector<int32_t> sortedDistances_;
  // Rescan's keys: distance above, the entry's place in the list below, so
  // that a plain sort keeps equal distances in list order; and the ids by
  // place.
  std::vector<uint64_t> order_;
  std::vector<int32_t> orderIds_;
  int32_t cursor_ = 0;
  int32_t lastMode_ = 0;
};
