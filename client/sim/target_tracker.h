// Aiming: the target tracker keeps a unit's heading (and pitch) pointed at a
// point that may move, recomputing the wanted angles every few ticks and
// turning toward them at a limited rate; the fire record leads a moving
// target by the shot's flight time.
#pragma once

#include <cstdint>

#include "client/sim/angle_math.h"

// The horizontal distance from a to b, with the heading (0..4095) and,
// when asked, the pitch toward b lowered by the offset and turned by the
// bias (when given).
int32_t HeadingPitchTo(const WorldPoint& a, const WorldPoint& b, int32_t* heading, int32_t* pitch,
                       int32_t pitchOffset, const int32_t* pitchBias);

// A running index and 1024 angle offsets of aiming jitter.
struct JitterTable {
  int32_t index = 0;
  int32_t offsets[1024] = {};
  int32_t Next() { return offsets[static_cast<uint32_t>(index++) & 1023u]; }
};

class TargetTracker {
 public:
  static constexpr int32_t kDefaultTurnRate = 20;

  void Init();
  // The target and own positions must outlive the tracking: the owner
  // points the tracker at storage it keeps itself. Returns the distance.
  int32_t Start(const WorldPoint* target, const WorldPoint* own, int32_t* headingOut,
                int32_t* pitchOut, int32_t turnRate, int32_t interval, int32_t pitchOffset,
                int32_t pitchBias, int32_t turnMode, JitterTable* jitter, int32_t extra);
  // One tick; with hold the outputs take the wanted angles at once, with no
  // jitter. Returns the last distance.
  int32_t Update(bool hold);
  void Stop() {}
  void Report() const;

  uint8_t lock = 0;
  const WorldPoint* target = nullptr;
  const WorldPoint* own = nullptr;
  int32_t* headingOut = nullptr;
  int32_t* pitchOut = nullptr;
  int32_t extra = 0;
  int32_t heading = 0;
  int32_t pitch = 0;
  int32_t turnRate = kDefaultTurnRate;
  int32_t interval = 0;
  int32_t counter = 0;
  int32_t distance = 0;
  int32_t pitchOffset = 0;
  int32_t pitchBias = 0;
  int32_t turnMode = 0;
  JitterTable* jitter = nullptr;

 private:
  void Recompute();
};

// The fire control's aiming record: the muzzle, the aimed point that
// receives the led aim, and the lead.
struct FireRecord {
  const WorldPoint* own = nullptr;
  WorldPoint* aimed = nullptr;
  int32_t lead[3] = {};
  int32_t speed = 0;  // the muzzle speed
  int32_t calls = 0;

  void Init(const WorldPoint* ownPoint, int32_t speedDivisor, WorldPoint* aimedPoint);
};

namespace AimLead {
// Aims at the reference point, led along the direction by the flight time
// when the target turns (|turn| >= 10), recomputed every second call.
void Update(FireRecord& record, const WorldPoint& reference, const int32_t direction[3],
            int32_t turn);
}  // namespace AimLead
