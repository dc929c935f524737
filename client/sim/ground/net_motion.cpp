/*
 * Moves remote pods from movement packets. Unpack stores the latest packet in the pod's
 * NetMotionState and flags it new. It ignores a packet while the pod is carried or a snap is
 * pending. ApplyPacket runs once a tick: on a new packet it plans up to thirty per-tick states
 * from the pod as shown toward the packet's state run forward, then plays one entry a tick.
 * localStamp advances each tick, and its difference from a packet's stamp sizes the plan for lag.
 */
#include "client/sim/ground/net_motion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "client/render/sin_cos_tables.h"
#include "client/sim/ground/drive.h"
#include "client/sim/physical_object.h"
#include "client/sim/pods/pod_list.h"
#include "client/sim/pods/robot.h"
#include "client/util/call_probe.h"
#include "client/util/debug_log.h"

namespace {
void (*gActionEvent)(PhysicalObject&, int32_t, int32_t) = nullptr;

constexpr double kUnitsToRadians = 2.0 * std::numbers::pi / 4096.0;

// The second argument is 0 when snapAction is set and 1 otherwise. Both snap fields are cleared,
// so Unpack accepts packets again.
void actionEvent(PhysicalObject& pod, NetMotionState& s) {
  const int32_t b = s.snapAction ? 0 : 1;
  if (gActionEvent) {
    gActionEvent(pod, 0, b);
  } else {
    probeObjectCall("SendActionEvent", &pod);
  }
  s.snapPending = 0;
  s.snapAction = 0;
}

// Rounds to whole units and masks into 0..4095, so negative angles wrap: -pi/2 gives -1024, which
// masks to 3072.
int32_t toUnits(double radians) {
  return roundToInt32(radians / kUnitsToRadians) & 4095;
}

PathPoint pointOf(const WorldPoint& p, int32_t heading, int32_t speed) {
  return PathPoint{static_cast<double>(p.x), static_cast<double>(p.z), static_cast<double>(p.y),
                   (heading & 4095) * kUnitsToRadians, static_cast<double>(speed)};
}

// The packet's state run forward `ticks` drive steps.
PathPoint predict(const PhysicalObject& pod, const NetMotionPacket& p, int32_t ticks) {
  // Only x and z move; height stays at the packet's y. Each step, the drive, if any, may change
  // speed and heading first, and the position then advances along the new heading.
  double x = p.position.x, z = p.position.z;
  int32_t speed = p.speed, heading = p.heading & 4095;
  for (int32_t i = 0; i < ticks; ++i) {
    if (pod.drive) pod.drive->Predict(speed, heading, &speed, &heading);
    x += static_cast<double>(TableSin(heading)) * speed;
    z += static_cast<double>(TableCos(heading)) * speed;
  }
  return PathPoint{x, z, static_cast<double>(p.position.y), heading * kUnitsToRadians, static_cast<double>(speed)};
}

// With the debug log open, the point a segment of the plan heads for.
void logFuture(const PathPoint& p) {
  if (gLogFile == 0) return;
  DebugPrint("future: %d\t%d\t%d\tv%d\th%d\n", roundToInt32(p.x), roundToInt32(p.z),
             roundToInt32(p.y), roundToInt32(p.speed), toUnits(p.heading));
}

// Entries [from, to) of the tables from a to b; an empty segment sets the
// pod directly.
void fillSegment(NetMotionState& s, int32_t from, int32_t to, const PathPoint& a, const PathPoint& b) {
  // Segments are cut at the table's end: from 24 to 30 gives n = 6, and a segment starting at 30
  // or later fills nothing.
  const int32_t n = std::min(to, NetMotionState::kTable) - from;
  if (n <= 0) return;
  // LinearPath fills the same entries when the mode is linear or SplinePath reports failure.
  if (s.pathMode == 0 && SplinePath(n, a, b, s.path + from)) return;
  LinearPath(n, a, b, s.path + from);
}
}  // namespace

namespace NetMotion {

void SetActionEventHandler(void (*handler)(PhysicalObject&, int32_t, int32_t)) {
  gActionEvent = handler;
}

void Unpack(NetMotionState& s, PhysicalObject& pod, const NetMotionPacket& packet, uint32_t nowTick) {
  if (packet.stamp != s.packet.stamp) s.arrivalTick = nowTick;
  // A stamp's arrival tick is still recorded above. The stored packet stays unchanged, so a snap
  // plays out against the packet it began with.
  if (s.carried || s.snapPending) return;
  s.packet = packet;
  s.newPacket = 1;
  pod.status = packet.status;
}

bool Unpack(int32_t id, const NetMotionPacket& packet, uint32_t nowTick) {
  Robot* pod = FindPod(id);
  if (!pod) return false;
  Unpack(pod->net, *pod, packet, nowTick);
  return true;
}

void ApplyPacket(PhysicalObject& pod, NetMotionState& s) {
  if (pod.status & kStatusHoverJet) pod.jump = 0;
  // While jumping or jump-jetting, no plan is made or played; the pod is placed here only when a
  // snap is pending.
  const bool predictionOff = pod.jump || (pod.status & kStatusJumpJet);
  const NetMotionPacket& p = s.packet;
  if (s.newPacket) {
    s.newPacket = 0;
    if (predictionOff) {
      if (s.snapPending) {
        pod.position = p.position;
        actionEvent(pod, s);
      }
    } else if (s.pathMode == 2) {
      pod.position = p.position;
      pod.speed = p.speed;
      pod.heading = p.heading & 4095;
      s.localStamp = p.stamp;
    } else {
      const int64_t dx = int64_t{pod.position.x} - p.position.x;
      const int64_t dy = int64_t{pod.position.y} - p.position.y;
      const int64_t dz = int64_t{pod.position.z} - p.position.z;
      const int64_t d2 = dx * dx + dy * dy + dz * dz;
      if (gLogFile != 0) {
        // How far the shown pod was from the packet when it came.
        DebugPrint("dh%d\tdv%lld\n", AngleDelta(pod.heading, p.heading & 4095),
                   static_cast<long long>(int64_t{p.speed} - pod.speed));
        DebugPrint("dx: %f  dy: %f  dz: %f  dist: %f\n", static_cast<double>(dx),
                   static_cast<double>(dy), static_cast<double>(dz),
                   std::sqrt(static_cast<double>(d2)));
      }
      // Teleports when the pod is more than 10000 units away, or when both speeds are under 5 and
      // it is off only in height.
      const bool far = d2 > int64_t{10000} * 10000;
      const bool onlyHeight = std::llabs(dx) < 10 && std::llabs(dz) < 10 && std::llabs(dy) > 10 &&
                              std::abs(pod.speed) < 5 && std::abs(p.speed) < 5;
      if (far || onlyHeight) pod.position = p.position;
      // Stamps wrap: their difference is read as a signed 32-bit value.
      const int32_t lag = static_cast<int32_t>(p.stamp - s.localStamp);
      s.localStamp = p.stamp;
      // With the packet 3 ticks ahead of localStamp, used is 3, so h1 = 9 and h2 = 22.
      const int32_t used = std::clamp(lag, -12, 12);
      s.lastLag = used;
      if (pod.drive) {
        pod.drive->SetSpeed(p.speed);
        pod.drive->wantedTurn = p.turn;
      }
      const PathPoint shown = pointOf(pod.position, pod.heading, pod.speed);
      if (!s.snapPending) {
        const int32_t h1 = 12 - used;                                    // 0..24
        const int32_t h2 = std::min(25 - used, NetMotionState::kTable);  // 13..30
        const PathPoint p1 = predict(pod, p, h1);
        const PathPoint p2 = predict(pod, p, h2);
        const double hx = p1.x - shown.x, hz = p1.z - shown.z;
        const bool opposite = (shown.speed < 0) != (p1.speed < 0) && shown.speed != 0 && p1.speed != 0;
        const bool slowAndNear = (std::fabs(shown.speed) < 50 || std::fabs(p1.speed) < 50) &&
                                 hx * hx + hz * hz <= 1000.0 * 1000.0;
        // The plan is linear when the speeds have opposite signs, or when either speed is under 50
        // and the first target lies within 1000 units in x and z. Otherwise it is a spline.
        s.pathMode = (opposite || slowAndNear) ? 1 : 0;
        logFuture(p1);
        logFuture(p2);
        // A packet as late as the first horizon leaves that segment empty: the
        // plan then runs from where the pod is shown straight to the second.
        if (h1 > 0) fillSegment(s, 0, h1, shown, p1);
        fillSegment(s, h1, h2, h1 > 0 ? p1 : shown, p2);
        s.pathLength = h2;
      } else {
        s.pathMode = 1;
        s.pathLength = std::clamp(static_cast<int32_t>(p.stamp - s.localStamp), 5, 25);
        LinearPath(s.pathLength, shown, pointOf(p.position, p.heading, p.speed), s.path);
      }
      s.pathIndex = 0;
    }
  }
  // Counting ticks here lets the next packet's stamp difference measure how far ahead or behind it
  // is.
  ++s.localStamp;
  // Nothing plays before the first plan, in direct mode, while prediction is off, or after a snap
  // ended with pathLength -1.
  if (s.pathIndex < 0 || s.pathMode == 2 || predictionOff || s.pathLength <= 0) return;
  // Entry 24 is the last one played; later ticks hold the heading and speed of the plan's last
  // entry.
  if (s.pathIndex > 24 || s.pathIndex >= s.pathLength) {
    // Past the plan: hold its last entry.
    const PathPoint& last = s.path[std::min(s.pathLength, NetMotionState::kTable) - 1];
    pod.heading = toUnits(last.heading);
    pod.speed = roundToInt32(last.speed);
    return;
  }
  // A snap fires the action event at its final entry instead of playing it, then ends the plan so
  // nothing plays until the next packet.
  if (s.snapPending && s.pathIndex == s.pathLength - 1) {
    actionEvent(pod, s);
    s.pathLength = -1;
    s.pathIndex = 25;
    return;
  }
  const PathPoint& e = s.path[s.pathIndex];
  pod.heading = toUnits(e.heading);
  pod.speed = roundToInt32(e.speed);
  // Hovering pods take the whole planned position. Otherwise only a spline plan's first entry sets
  // x and z, and later entries set heading and speed alone.
  if (pod.status & kStatusHoverJet) {
    pod.position = WorldPoint{roundToInt32(e.x), roundToInt32(e.y), roundToInt32(e.z)};
  } else if (s.pathMode == 0 && s.pathIndex == 0) {
    pod.position.x = roundToInt32(e.x);
    pod.position.z = roundToInt32(e.z);
  }
  ++s.pathIndex;
}
}  // namespace NetMotion
