// Remote pods in a networked game: each movement packet plans a short path
// of per-tick states from where the pod is shown to where it will be, and
// the pod plays it tick by tick.
#pragma once

#include <cstdint>

#include "client/sim/angle_math.h"
#include "client/sim/ground/spline_path.h"

class PhysicalObject;

struct NetMotionPacket {
  WorldPoint position{0, 0, 0};
  int32_t heading = 0;
  int32_t speed = 0;
  int32_t turn = 0;
  uint32_t stamp = 0;
  uint32_t status = 0;
};

struct NetMotionState {
  static constexpr int32_t kTable = 30;
  NetMotionPacket packet;
  uint32_t arrivalTick = 0;
  uint32_t localStamp = 0;
  uint8_t newPacket = 0;
  uint8_t snapPending = 0;
  int32_t snapAction = 0;
  uint8_t carried = 0;
  int32_t pathLength = -1;
  int32_t pathMode = 0;  // 0 spline, 1 linear, 2 direct
  int32_t pathIndex = -1;
  PathPoint path[kTable];
  // The lag the last plan used, after clamping.
  int32_t lastLag = 0;
};

namespace NetMotion {
// Stores a packet for the pod of the id (FindPod); false when there is none.
bool Unpack(int32_t id, const NetMotionPacket& packet, uint32_t nowTick);
// Stores a packet for a pod already found.
void Unpack(NetMotionState& state, PhysicalObject& pod, const NetMotionPacket& packet, uint32_t nowTick);
// Once a tick.
void ApplyPacket(PhysicalObject& pod, NetMotionState& state);
// The pod's action event at the end of a snap; installed by the pods.
void SetActionEventHandler(void (*handler)(PhysicalObject& pod, int32_t a, int32_t b));
}  // namespace NetMotion
