// Two ground effects shown together: a drop marker and the drop beam over
// it. The pair holds its effects only while they still carry its stamp, so
// an effect that ended and whose slot went to another is never touched.
#pragma once

#include <cstdint>

class Effect;

class EffectPair {
 public:
  // Nothing is made when another marker stands close by.
  void Spawn(int32_t type, int32_t x, int32_t z);
  void MoveTo(int32_t x, int32_t z);
  // Both end 120 ticks from now; the pair lets go of them.
  void Release();
  // Both end `ticks` from now; the pair lets go of them.
  void Free(int32_t ticks = 0);
  bool Empty() const { return !first_ && !second_; }

  Effect* First() const;
  Effect* Second() const;

 private:
  Effect* live(Effect* e) const;

  Effect* first_ = nullptr;
  Effect* second_ = nullptr;
  uint32_t serial_ = 0;
};
