// The receiver of the area alert in progress. An object inside an alert's
// range tells the alert's sender with MSG_INRANGE; while a scan walks the
// world, the scanning record names itself here and the objects call its
// in-range step directly, with the same arguments and in the same order
// as the message would reach it, without the message table in between.
#pragma once

#include <cstdint>

class PhysicalObject;

struct InRangeReceiver {
  int32_t handle = 0;
  void* object = nullptr;
  void (*call)(void* object, PhysicalObject* reached, int64_t distanceSquared) = nullptr;
};

// Set by the scanning record for the length of its alert, then restored;
// none (a null object) otherwise.
inline InRangeReceiver gInRangeReceiver;
