/*
 * Keeps one installed probe of each kind in a file-local pointer. Each forwarder passes the call
 * to that probe when one is set, and otherwise answers the given result unchanged.
 */
#include "client/util/call_probe.h"

namespace {
CallProbe* gProbe = nullptr;
ObjectCallProbe* gObjectProbe = nullptr;
}  // namespace

void setCallProbe(CallProbe* probe) {
  gProbe = probe;
}

int32_t probeCall(const char* name, int32_t result) {
  return gProbe ? gProbe->Called(name, result) : result;
}

void setObjectCallProbe(ObjectCallProbe* probe) {
  gObjectProbe = probe;
}

bool probeObjectCall(const char* name, void* object, bool result) {
  return gObjectProbe ? gObjectProbe->Call(name, object, result) : result;
}
