// Interim seam of the least layer. The unit kinds, projectiles, debris,
// effects, smoke, rain, render assets and the other services that the world
// calls are built by later work; until then each of their least stand-ins
// (the *_least.cpp files) reports its call here, so that the world's call
// order can be watched and a result steered from tests. The files that
// replace the stand-ins drop their calls to it.
#pragma once

class LeastCallObserver {
 public:
  virtual ~LeastCallObserver() = default;
  // `result` is what the stand-in would answer; the observer may change it.
  virtual bool Call(const char* name, void* object, bool result) {
    (void)name;
    (void)object;
    return result;
  }
};

// Null restores the silent default. The caller keeps the observer alive.
void setLeastCallObserver(LeastCallObserver* observer);
bool leastCall(const char* name, void* object, bool result = true);
