// The looking of every awareness: at its owner's scan interval a threat
// record expires old knowledge, alerts the area around the owner, filters
// the objects reported in range, and casts line-of-sight rays for the
// enemies that may be hidden; the rays' results decide whether an object is
// noticed as seen or only by range. The scan also sets off armed enemy mines
// that a scanning entity comes near.
#pragma once

#include <cstdint>

#include "client/core/message_kinds.h"
#include "client/util/pooled_list.h"

class Awareness;
class PhysicalObject;
class TimedMemory;
struct ProfileEntry;

// One enemy waiting for (or with) its line-of-sight ray. The object is
// named by id and handle only: a ray result may arrive after it is gone.
struct SightingCheck : ListNode {
  int32_t handle = 0;
  int64_t distanceSquared = 0;
  int32_t objectId = -1;
  int32_t priority = 0;
  uint8_t rayCast = 0;
};

struct ThreatExports;

class Threat : public ListNode {
 public:
  static constexpr int32_t kListId = 18;
  static constexpr int32_t kSightingListId = 17;
  static constexpr int32_t kSightings = 8;
  static constexpr uint32_t kFiredTicks = 3600;

  static void InitList();
  static void FreeList();
  static void UpdateAll();
  static Threat* Create(Awareness* awareness, PhysicalObject* owner, int32_t alertRadius,
                        int32_t scanInterval, uint32_t searchFlags, TimedMemory* ignore,
                        bool active);
  static void Destroy(Threat* threat);
  // The entry points the client core calls through.
  static const ThreatExports& Exports();
  // Records in the list, and the scan counter.
  static int32_t Count();
  // Changes whenever the list is freed: a record handed out before then is
  // gone with it, and its holder must not touch it.
  static uint32_t ListGeneration();
  static uint32_t ScanCounter();

  void SetValue(int32_t scanInterval);
  void SetActive(bool on) { active_ = on ? 1 : 0; }
  MsgWord OnMessage(int32_t kind, const MsgArgs& args);

  int32_t handle() const { return handle_; }
  int32_t interval() const { return interval_; }
  uint32_t lastScan() const { return lastScan_; }
  const PooledList<SightingCheck>& sightings() const { return sightings_; }

  Threat();
  ~Threat();
  Threat(const Threat&) = delete;
  Threat& operator=(const Threat&) = delete;

 private:
  // `now` holds the clock reading the scan starts at; it gets the one the
  // scan ends at.
  void Scan(uint32_t counter, uint64_t* now);
  static void InRangeDirect(void* threat, PhysicalObject* object, int64_t distanceSquared);
  void InRange(PhysicalObject* object, int64_t distanceSquared);
  // What a scan reads once at its start.
  void CacheScan();
  // Focus, current target, else the owner's view class of the object.
  int32_t PriorityOf(const PhysicalObject* object) const;
  void AddSighting(const PhysicalObject* object, int64_t distanceSquared, int32_t priority);
  void CastRays();
  void Resolve(int32_t objectId, int32_t state);
  SightingCheck* FindSighting(int32_t objectId) const;
  PhysicalObject* ObjectOf(const SightingCheck& s) const;
  // Whether the ground polygon a ray hit lets the sight through (flag 0x2);
  // false for none.
  static bool PolygonSeeThrough(const void* polygon);
  // Whether the object fired within the last 3600 ticks (only pods keep
  // the tick of their last shot).
  static bool FiredRecently(const PhysicalObject* object);
  // On coordinates taken >> 4.
  static int64_t SquareDistance(const PhysicalObject* a, const PhysicalObject* b);
  // The player's pod in a networked game sees its team mates (every pod
  // when observing) at once.
  void NoticePlayerTeam();

  int32_t handle_ = 0;
  Awareness* awareness_ = nullptr;
  PhysicalObject* owner_ = nullptr;
  int32_t alertRadius_ = 0;
  int32_t interval_ = 1;
  uint32_t lastScan_ = 0;
  uint32_t searchFlags_ = 0;
  uint8_t active_ = 0;
  ProfileEntry* timing_ = nullptr;
  char timingName_[32] = {};
  SightingCheck storage_[kSightings];
  NodeFreeList pool_;
  PooledList<SightingCheck> sightings_{kSightingListId, &pool_};
  TimedMemory* ignore_ = nullptr;
  bool scanning_ = false;
  bool multiplayer_ = false;
  int32_t ownerTeam_ = -1;
};
