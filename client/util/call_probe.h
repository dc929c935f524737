// The call probe. Where a seam to a library above has nothing installed
// (a test that links only the lower layers), the forwarder reports the call
// here by name, so that a test can watch the order of the calls and steer
// what they answer. `direct` installs every seam at start-up, so in the game
// nothing reaches the probe but the stand-ins listed in stand_ins.h.
#pragma once

#include <cstdint>

class CallProbe {
 public:
  virtual ~CallProbe() = default;
  // `result` is what the call answers unobserved; the probe may change it.
  virtual int32_t Called(const char* name, int32_t result) {
    (void)name;
    return result;
  }
};

// Null restores the silent default. The caller keeps the probe alive.
void setCallProbe(CallProbe* probe);
int32_t probeCall(const char* name, int32_t result = 0);

// The same for calls on one object of the simulation (a pod, a building, a
// mesh): the probe also sees the object.
class ObjectCallProbe {
 public:
  virtual ~ObjectCallProbe() = default;
  // `result` is what the call answers unobserved; the probe may change it.
  virtual bool Call(const char* name, void* object, bool result) {
    (void)name;
    (void)object;
    return result;
  }
};

// Null restores the silent default. The caller keeps the probe alive.
void setObjectCallProbe(ObjectCallProbe* probe);
bool probeObjectCall(const char* name, void* object, bool result = true);
