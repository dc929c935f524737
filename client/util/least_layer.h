// Seam of the least layers. The client core and the front end call the
// subsystems that come later (rendering, scripting, networking, simulation,
// input, audio, the front end's widgets and screens) by the names those
// subsystems give their operations; until a subsystem is built, the calls
// land in a stand-in (the *_least.cpp files beside this one) that does
// nothing and reports its name here, so the core's call order can be
// watched and a result steered from tests. A file that replaces a stand-in
// drops its reports.
#pragma once

#include <cstdint>

class LeastLayerObserver {
 public:
  virtual ~LeastLayerObserver() = default;
  // `result` is what the stand-in would answer; the observer may change it.
  virtual int32_t Called(const char* name, int32_t result) {
    (void)name;
    return result;
  }
};

// Null restores the silent default. The caller keeps the observer alive.
void setLeastLayerObserver(LeastLayerObserver* observer);
int32_t leastLayerCall(const char* name, int32_t result = 0);
