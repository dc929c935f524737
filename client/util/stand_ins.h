// Every call site in the game that still stands in for behaviour not yet
// built, in one list. Each does nothing (or answers a fixed value) and
// reports itself to the call probe under its name, so a test can see it
// run. An entry leaves this list when its behaviour is built.
#pragma once

#include <cstdint>

enum class StandIn : int32_t {
  // None left: every behaviour the game calls is built.
  Count
};

// The name the probe sees ("Class::Operation").
const char* standInName(StandIn which);
// Reports the stand-in to the call probe; `result` is its answer.
int32_t standIn(StandIn which, int32_t result = 0);
// Reports the stand-in with the object it acts on to the object probe.
bool standInOn(StandIn which, void* object, bool result = true);
