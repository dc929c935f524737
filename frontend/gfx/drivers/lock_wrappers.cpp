/*
 * Builds, once per lock family on first use, a render vector whose wrapped slots forward to the
 * driver's entries kept in ZVG_savedRenderVector. Counted families run each call inside a nested
 * direct-access level; the idle family calls its idle hook first. ZVG_hookRenderVector saves a
 * DC's vector, then overwrites its hook slots with the family's wrappers. ZVG_isHooked spots a
 * vector that already holds some family's wrappers, so a rehook does not save wrappers as driver
 * entries. Every counted family shares one nesting counter.
 */
#include "frontend/gfx/drivers/lock_wrappers.h"

#include <cstdio>
#include <cstring>

#include "frontend/gfx/drivers/render_slots.h"

ZVGRenderVector ZVG_savedRenderVector;
// -1 means closed. A first begin takes it to 0 and opens access; a nested begin takes it to 1
// without calling begin again.
int32_t ZVG_accessNest = -1;

namespace {

// Slot k is read as the k-th function-pointer word of the vector, from 0 to kSlots - 1.
constexpr int32_t kSlots = 220;

// One level of direct access for a lock family; the outermost level opens
// and closes it.
struct AccessLevel {
  // Only the step from -1 to 0 calls begin, and only the step from 0 back to -1 calls end.
  explicit AccessLevel(const ZVGLockFamily& f) : family(f) {
    if (++ZVG_accessNest == 0 && family.begin) family.begin();
  }
  ~AccessLevel() {
    if (--ZVG_accessNest < 0 && family.end) family.end();
  }
  AccessLevel(const AccessLevel&) = delete;
  AccessLevel& operator=(const AccessLevel&) = delete;
  const ZVGLockFamily& family;
};

template <ZVGLockFamily& F, class Path, class E = zvgslot::Entry<Path>>
struct Wrapper;

template <ZVGLockFamily& F, class Path, class R, class... A>
struct Wrapper<F, Path, R (*)(A...)> {
  // The level outlives the driver call, so end runs only after the result has been produced.
  static R locked(A... a) {
    AccessLevel level(F);
    return Path::in(ZVG_savedRenderVector)(a...);
  }
  // The nesting counter is left untouched; only the idle hook runs before each call.
  static R idle(A... a) {
    if (F.idle) F.idle();
    return Path::in(ZVG_savedRenderVector)(a...);
  }
};

template <ZVGLockFamily& F>
void countedBegin(ZVGDC*) {
  if (++ZVG_accessNest == 0 && F.begin) F.begin();
}

template <ZVGLockFamily& F>
void countedEnd(ZVGDC*) {
  if (ZVG_accessNest < 0) {
    // An end without its begin: stay closed rather than go below -1, where
    // no later drawing would open access again.
    static bool logged = false;
    if (!logged) std::fprintf(stderr, "gfx: direct-access end without a begin ignored\n");
    logged = true;
    return;
  }
  if (--ZVG_accessNest < 0 && F.end) F.end();
}

template <ZVGLockFamily& F>
void idleBegin(ZVGDC*) {
  if (F.idle) F.idle();
}

void nothing(ZVGDC*) {}

// Slot k of a vector as raw words, for copying and comparing entries of one
// slot between two vectors of the same type.
using Word = void (*)();
// The word is copied out rather than cast, so slots of any pointer type compare alike.
Word slotWord(const ZVGRenderVector& r, int32_t k) {
  Word w;
  std::memcpy(&w, reinterpret_cast<const char*>(&r) + k * sizeof(Word), sizeof w);
  return w;
}
void copySlot(ZVGRenderVector& dst, const ZVGRenderVector& src, int32_t k) {
  std::memcpy(reinterpret_cast<char*>(&dst) + k * sizeof(Word),
              reinterpret_cast<const char*>(&src) + k * sizeof(Word), sizeof(Word));
}

template <ZVGLockFamily& F>
const ZVGRenderVector& wrappersOf() {
  // Slots that are not wrapped keep their reset values; only the access begin and end slots are
  // replaced. F's hooks are read at call time, not here.
  static const ZVGRenderVector table = [] {
    ZVGRenderVector r;
    ZVG_resetRenderVector(&r);
    ZVG_forEachSlot([&]<class Path>(int32_t k) {
      if (!ZVG_isWrappedSlot(k)) return;
      using W = Wrapper<F, Path>;
      Path::in(r) = F.counted ? &W::locked : &W::idle;
    });
    if (F.counted) {
      r.beginAccessCounted = r.beginDirectAccess = &countedBegin<F>;
      r.endAccessCounted = r.endDirectAccess = &countedEnd<F>;
    } else {
      r.beginAccessCounted = r.beginDirectAccess = &idleBegin<F>;
      r.endAccessCounted = r.endDirectAccess = &nothing;
    }
    return r;
  }();
  return table;
}

// ZVG_isHooked checks a vector against each family in turn.
ZVGLockFamily* const kFamilies[] = {&ZVG_ddLockWrapper, &ZVG_fxLockWrapper, &VBEAF_lockWrapper,
                                    &VBEAF_idleWrapper};

bool hookSlot(int32_t k) {
  return ZVG_isWrappedSlot(k) || k == 6 || k == 7 || k == 8 || k == 11;
}

}  // namespace

ZVGLockFamily ZVG_ddLockWrapper{nullptr, nullptr, nullptr, true, &wrappersOf<ZVG_ddLockWrapper>};
ZVGLockFamily ZVG_fxLockWrapper{nullptr, nullptr, nullptr, true, &wrappersOf<ZVG_fxLockWrapper>};
ZVGLockFamily VBEAF_lockWrapper{nullptr, nullptr, nullptr, true, &wrappersOf<VBEAF_lockWrapper>};
ZVGLockFamily VBEAF_idleWrapper{nullptr, nullptr, nullptr, false, &wrappersOf<VBEAF_idleWrapper>};

bool ZVG_isWrappedSlot(int32_t k) {
  return k == 9 || k == 10 || (k >= 25 && k <= 28) || (k >= 30 && k <= 34) ||
         (k >= 45 && k <= 135) || (k >= 137 && k <= 149) || (k >= 156 && k <= 167) ||
         (k >= 187 && k <= 202) || (k >= 204 && k <= 219);
}

bool ZVG_isHooked(const ZVGRenderVector& r) {
  for (const ZVGLockFamily* f : kFamilies) {
    const ZVGRenderVector& w = f->wrappers();
    for (int32_t k = 0; k < kSlots; k++) {
      // Matching nothing does not count: that no-op never forwards to the saved vector.
      if (hookSlot(k) && slotWord(r, k) == slotWord(w, k) && slotWord(w, k) != Word(&nothing)) {
        return true;
      }
    }
  }
  return false;
}

void ZVG_hookRenderVector(ZVGDC* dc, ZVGLockFamily& family, void (*driverVectors)(ZVGDC*),
                          void (*beforeCopy)(ZVGDC*)) {
  // Detection must come before the save, which would otherwise store the wrappers as the driver's
  // entries.
  const bool hooked = ZVG_isHooked(dc->r);
  if (hooked && driverVectors) driverVectors(dc);
  // Without the driver's entries at hand a hooked DC keeps the saved vector
  // it has: copying its wrappers would make them call themselves.
  if (!hooked || driverVectors) {
    if (beforeCopy) beforeCopy(dc);
    ZVG_savedRenderVector = dc->r;
  }
  const ZVGRenderVector& w = family.wrappers();
  // Only hook slots are copied, so every other slot keeps the DC's own entry.
  for (int32_t k = 0; k < kSlots; k++) {
    if (hookSlot(k)) copySlot(dc->r, w, k);
  }
}
