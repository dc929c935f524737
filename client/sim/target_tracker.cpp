/*
 * Computes the horizontal distance, heading and pitch from one world point to another, steers a
 * unit's heading and pitch outputs toward a tracked point, and leads a shot ahead of a moving
 * target. TargetTracker::Start stores caller-owned pointers and computes the wanted angles once.
 * Each Update counts ticks and recomputes every interval ticks, adding jitter unless holding. It
 * then copies the wanted angles to the outputs, or turns the outputs toward them through
 * TurnToward at the turn rate. AimLead::Update copies the reference into the aimed point and adds
 * the lead it keeps in the FireRecord.
 */
#include "client/sim/target_tracker.h"

#include <cmath>
#include <cstdlib>

#include "client/render/sin_cos_tables.h"
#include "client/sim/rules.h"
#include "client/util/debug_log.h"

namespace {
// Converts radians to angle units of 4096 per full turn (4096 / 2π), matching the 0xFFF masks.
constexpr double kRadiansToAngle = 651.8984;
}  // namespace

int32_t HeadingPitchTo(const WorldPoint& a, const WorldPoint& b, int32_t* heading, int32_t* pitch,
                       int32_t pitchOffset, const int32_t* pitchBias) {
  const double dx = static_cast<double>(b.x) - a.x;
  const double dz = static_cast<double>(b.z) - a.z;
  // One heading for the whole game: the bit-exact one of the pods.
  if (heading) *heading = HeadingTo(a, b);
  // This is the horizontal distance only; y is ignored. For example, dx 3 and dz 4 give 5.
  const int32_t distance = roundToInt32(std::sqrt(dx * dx + dz * dz));
  if (pitch) {
    // The offset is subtracted from the height difference a.y - b.y before the pitch is taken.
    const double dy = static_cast<double>(a.y) - b.y - pitchOffset;
    int32_t p =
        roundToInt32(std::atan2(dy, static_cast<double>(distance)) * kRadiansToAngle) & 0xFFF;
    // The bias is added in unsigned arithmetic so the sum cannot overflow a signed int before
    // masking.
    if (pitchBias)
      p = static_cast<int32_t>(static_cast<uint32_t>(p) + static_cast<uint32_t>(*pitchBias)) &
          0xFFF;
    *pitch = p;
  }
  return distance;
}

void TargetTracker::Init() {
  *this = TargetTracker();
}

int32_t TargetTracker::Start(const WorldPoint* targetPoint, const WorldPoint* ownPoint,
                             int32_t* headingPointer, int32_t* pitchPointer, int32_t rate,
                             int32_t recomputeInterval, int32_t offset, int32_t bias, int32_t mode,
                             JitterTable* table, int32_t extraWord) {
  target = targetPoint;
  own = ownPoint;
  headingOut = headingPointer;
  pitchOut = pitchPointer;
  // A rate of 0 keeps the current turn rate, which is 20 after Init.
  if (rate != 0) turnRate = rate;
  interval = recomputeInterval;
  pitchOffset = offset;
  pitchBias = bias;
  turnMode = mode;
  jitter = table;
  extra = extraWord;
  lock = 0;
  counter = 0;
  // Computing at once makes the distance and the wanted angles valid before the first Update.
  Recompute();
  return distance;
}

void TargetTracker::Recompute() {
  // Without a target or own point, the last heading, pitch and distance stay as they were.
  if (!target || !own) return;
  distance =
      HeadingPitchTo(*own, *target, &heading, pitchOut ? &pitch : nullptr, pitchOffset, &pitchBias);
}

int32_t TargetTracker::Update(bool hold) {
  ++counter;
  lock = 1;
  // With interval 0 or 1 the angles are recomputed on every Update; with 5, on every fifth.
  if (counter >= interval) {
    counter = 0;
    Recompute();
    // Jitter comes only on recompute ticks: one table entry for the heading, then one for the
    // pitch.
    if (jitter && !hold) {
      heading = static_cast<int32_t>(static_cast<uint32_t>(heading) + jitter->Next()) & 0xFFF;
      pitch = static_cast<int32_t>(static_cast<uint32_t>(pitch) + jitter->Next()) & 0xFFF;
    }
  }
  if (hold) {
    if (headingOut) *headingOut = heading;
    if (pitchOut) *pitchOut = pitch;
    return distance;
  }
  // lock was set to 1 above; TurnToward receives its address for each angle that still differs.
  if (headingOut && *headingOut != heading) {
    *headingOut = TurnToward(*headingOut, heading, turnRate, &lock, turnMode);
  }
  if (pitchOut && *pitchOut != pitch) {
    *pitchOut = TurnToward(*pitchOut, pitch, turnRate, &lock, turnMode);
  }
  return distance;
}

void TargetTracker::Report() const {
  // A null heading output means Start has not been called since Init.
  if (!headingOut) {
    DebugPrint("Not currently tracking.");
    return;
  }
  DebugPrint("Tracker heading: %d our heading: %d\n", heading, *headingOut);
  if (pitchOut) DebugPrint("Tracker pitch: %d our pitch: %d\n", pitch, *pitchOut);
  DebugPrint("Tracker lock: %d rate change: %d count: %d\n", lock, turnRate, counter);
}

void FireRecord::Init(const WorldPoint* ownPoint, int32_t speedDivisor, WorldPoint* aimedPoint) {
  own = ownPoint;
  speed = speedDivisor;
  aimed = aimedPoint;
  lead[0] = lead[1] = lead[2] = 0;
  calls = 0;
}

namespace AimLead {
void Update(FireRecord& r, const WorldPoint& reference, const int32_t direction[3], int32_t turn) {
  if (!r.aimed) return;
  *r.aimed = reference;
  // calls is incremented only when the turn test passes, so the lead is recomputed on every second
  // turning call. The abs is taken in 64 bits so INT32_MIN cannot overflow.
  if (std::abs(static_cast<int64_t>(turn)) >= 10 && (++r.calls & 1) == 0 && r.own && r.speed != 0) {
    // A muzzle speed of 0 would divide by nothing: no lead then.
    const int64_t n = static_cast<int64_t>(Rules::Distance(reference, *r.own)) / r.speed;
    // When n is below 4, the previous lead is kept.
    if (n >= 4) {
      for (int32_t i = 0; i < 3; ++i) r.lead[i] = clampToInt32(direction[i] * n);
    }
  }
  // The stored lead is added on every call, including calls that do not recompute it. An old lead
  // therefore stays until it is next recomputed.
  r.aimed->x = clampToInt32(int64_t{r.aimed->x} + r.lead[0]);
  r.aimed->y = clampToInt32(int64_t{r.aimed->y} + r.lead[1]);
  r.aimed->z = clampToInt32(int64_t{r.aimed->z} + r.lead[2]);
}
}  // namespace AimLead
