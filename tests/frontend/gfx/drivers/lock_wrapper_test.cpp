// Lock wrappers with a recording family: every wrapped slot forwards its own
// arguments and result to its own saved entry, inside one begin/end pair at
// the outermost level.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "frontend/gfx/dc.h"
#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/drivers/lock_wrappers.h"
#include "frontend/gfx/drivers/packed.h"
#include "frontend/gfx/drivers/register.h"
#include "frontend/gfx/drivers/render_slots.h"
#include "frontend/gfx/primitives.h"
#include "tests/frontend/gfx/gfx_fixture.h"

namespace {

// gEvents logs, in order, each hook of a lock family ("begin", "end", "idle") and each fake entry
// ("call"). gCalls logs, for each fake entry call, the slot index and its arguments widened to
// words.
std::vector<std::string> gEvents;
std::vector<std::pair<int32_t, std::vector<uint64_t>>> gCalls;

// Argument i of slot k, and the result of slot k.
uint64_t sentinel(int32_t k, size_t i) {
  return uint64_t(k) * 16 + i + 1;
}
// Slot 3 returns 3007; a result forwarded from the wrong slot shows up as a different number.
uint64_t resultOf(int32_t k) {
  return uint64_t(k) * 1000 + 7;
}

// Pointers are built through uintptr_t; every other type takes a plain static_cast, which
// truncates to narrower types.
template <class T>
T fromWord(uint64_t w) {
  if constexpr (std::is_pointer_v<T>) {
    return reinterpret_cast<T>(static_cast<uintptr_t>(w));
  } else {
    return static_cast<T>(w);
  }
}
// Non-pointers widen through their unsigned counterpart, so an int32_t -1 becomes 0xFFFFFFFF, not
// an all-ones 64-bit word.
template <class T>
uint64_t toWord(T v) {
  if constexpr (std::is_pointer_v<T>) {
    return reinterpret_cast<uintptr_t>(v);
  } else {
    return static_cast<uint64_t>(static_cast<std::make_unsigned_t<T>>(v));
  }
}

// Takes the slot index from the byte offset of Path's member in a static vector, divided by the
// size of a function pointer. This holds only while the vector is a flat run of equally sized
// pointers.
template <class Path>
int32_t slotOf() {
  static ZVGRenderVector r;
  return static_cast<int32_t>(
      (reinterpret_cast<char*>(&Path::in(r)) - reinterpret_cast<char*>(&r)) / sizeof(void (*)()));
}

// The specialisation deduces R and A from the slot's own entry type, so each slot's fake has
// exactly its signature.
template <class Path, class E = zvgslot::Entry<Path>>
struct Fake;
template <class Path, class R, class... A>
struct Fake<Path, R (*)(A...)> {
  static R entry(A... a) {
    gEvents.push_back("call");
    gCalls.push_back({slotOf<Path>(), {toWord(a)...}});
    if constexpr (!std::is_void_v<R>) return fromWord<R>(resultOf(slotOf<Path>()));
  }
  // Calls e with the slot's sentinel arguments; returns the result as a word.
  template <size_t... I>
  static uint64_t call(R (*e)(A...), int32_t k, std::index_sequence<I...>) {
    if constexpr (std::is_void_v<R>) {
      e(fromWord<A>(sentinel(k, I))...);
      return 0;
    } else {
      return toWord(e(fromWord<A>(sentinel(k, I))...));
    }
  }
  static uint64_t call(R (*e)(A...), int32_t k) {
    return call(e, k, std::index_sequence_for<A...>{});
  }
  static std::vector<uint64_t> expected(int32_t k) {
    std::vector<uint64_t> v;
    for (size_t i = 0; i < sizeof...(A); i++) v.push_back(sentinel(k, i));
    return v;
  }
  static constexpr bool returns = !std::is_void_v<R>;
};

// Every slot gets its own fake entry, so a forwarded call reveals which saved slot it reached.
ZVGRenderVector fakeVector() {
  ZVGRenderVector r;
  ZVG_forEachSlot([&]<class Path>(int32_t) { Path::in(r) = &Fake<Path>::entry; });
  return r;
}

class LockWrapperTest : public gfxtest::GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    gEvents.clear();
    gCalls.clear();
    // -1 is the level with no access open; every test expects to be back there after a bracket.
    ZVG_accessNest = -1;
    for (ZVGLockFamily* f : {&ZVG_ddLockWrapper, &VBEAF_idleWrapper}) {
      f->begin = [] { gEvents.push_back("begin"); };
      f->end = [] { gEvents.push_back("end"); };
      f->idle = [] { gEvents.push_back("idle"); };
    }
    dc_->r = fakeVector();
  }
  void TearDown() override {
    // The hooks are cleared so later tests never reach these recording lambdas.
    for (ZVGLockFamily* f : {&ZVG_ddLockWrapper, &VBEAF_idleWrapper})
      f->begin = f->end = f->idle = nullptr;
    ZVG_accessNest = -1;
    GfxTest::TearDown();
  }
  // Hooks the fake DC with family and returns its vector.
  ZVGRenderVector& hook(ZVGLockFamily& family) {
    ZVG_hookRenderVector(dc_.get(), family, nullptr, nullptr);
    return dc_->r;
  }
  using Events = std::vector<std::string>;
  std::unique_ptr<ZVGDC> dc_ = std::make_unique<ZVGDC>();
};

TEST_F(LockWrapperTest, EveryWrappedSlotForwardsItsArgumentsAndResultToItsSavedEntry) {
  ZVGRenderVector driver = dc_->r;
  for (ZVGLockFamily* family : {&ZVG_ddLockWrapper, &VBEAF_idleWrapper}) {
    SCOPED_TRACE(family->counted ? "lock" : "idle");
    dc_->r = driver;
    ZVG_hookRenderVector(dc_.get(), *family, nullptr, nullptr);
    const Events around = family->counted ? Events{"begin", "call", "end"} : Events{"idle", "call"};
    int wrapped = 0;
    ZVG_forEachSlot([&]<class Path>(int32_t k) {
      SCOPED_TRACE(k);
      using F = Fake<Path>;
      // The saved vector holds the driver's entry for every slot, wrapped or not.
      EXPECT_EQ(Path::in(ZVG_savedRenderVector), Path::in(driver));
      if (!ZVG_isWrappedSlot(k)) {
        // Slots that are not wrapped keep the driver's entry, except slots 6, 7, 8 and 11, which
        // this check leaves free.
        if (k != 6 && k != 7 && k != 8 && k != 11) {
          EXPECT_EQ(Path::in(dc_->r), Path::in(driver));
        }
        return;
      }
      wrapped++;
      EXPECT_NE(Path::in(dc_->r), Path::in(driver));
      gEvents.clear();
      gCalls.clear();
      uint64_t result = F::call(Path::in(dc_->r), k);
      // The counted family brackets the call with begin and end; the idle family only waits before
      // it.
      EXPECT_EQ(gEvents, around);
      ASSERT_EQ(gCalls.size(), 1u);
      EXPECT_EQ(gCalls[0].first, k);
      EXPECT_EQ(gCalls[0].second, F::expected(k));
      if (F::returns) {
        EXPECT_EQ(result, resultOf(k));
      }
      EXPECT_EQ(ZVG_accessNest, -1);
    });
    // Each family wraps 159 slots, and both zClear entries stay the driver's own.
    EXPECT_EQ(wrapped, 159);
    EXPECT_EQ(dc_->r.z16.zClear, driver.z16.zClear);
    EXPECT_EQ(dc_->r.z32.zClear, driver.z32.zClear);
  }
}

TEST_F(LockWrapperTest, ABracketOpensAccessOnceForAllItsCalls) {
  ZVGRenderVector& r = hook(ZVG_ddLockWrapper);
  // Inside an explicit bracket the nest is 0, so wrapped calls add no begin or end of their own.
  r.beginDirectAccess(dc_.get());
  r.putPixel(1, 2);
  r.getPixel(1, 2);
  r.z16.zLine(nullptr, nullptr);
  EXPECT_EQ(ZVG_accessNest, 0);
  r.endDirectAccess(dc_.get());
  EXPECT_EQ(gEvents, (Events{"begin", "call", "call", "call", "end"}));
  EXPECT_EQ(ZVG_accessNest, -1);
  gEvents.clear();
  r.beginAccessCounted(dc_.get());
  // Inside a counted bracket, a direct-access pair adds no events.
  r.beginDirectAccess(dc_.get());
  r.endDirectAccess(dc_.get());
  r.putPixel(0, 0);
  r.endAccessCounted(dc_.get());
  EXPECT_EQ(gEvents, (Events{"begin", "call", "end"}));
}

ZVGDC* gHooked;

TEST_F(LockWrapperTest, AWrappedEntryThatCallsOthersOpensAccessOnce) {
  ZVGRenderVector& r = hook(ZVG_ddLockWrapper);
  // A global, because the lambda below must not capture in order to convert to the slot's function
  // pointer.
  gHooked = dc_.get();
  // A polygon fill that draws its spans through the hooked vector.
  ZVG_savedRenderVector.convexPolygon = [](int32_t count, const ZVGFixPoint*, int32_t, ZVGFix,
                                           ZVGFix) {
    // Each span goes through the hooked vector while access is already open, so it opens nothing
    // more.
    for (int32_t y = 0; y < count; y++) gHooked->r.variant[ZVG_VARIANT_SOLID].scanLine(y, 0, 4);
  };
  r.convexPolygon(3, nullptr, 0, 0, 0);
  EXPECT_EQ(gEvents, (Events{"begin", "call", "call", "call", "end"}));
  EXPECT_EQ(ZVG_accessNest, -1);
}

TEST_F(LockWrapperTest, IdleFamilyWaitsOnEveryCallAndCountsNothing) {
  ZVGRenderVector& r = hook(VBEAF_idleWrapper);
  r.beginDirectAccess(dc_.get());
  r.putPixel(1, 2);
  r.putPixel(1, 3);
  r.endDirectAccess(dc_.get());
  r.endAccessCounted(dc_.get());
  // beginDirectAccess idles once and each pixel call idles before it runs; the two ends add
  // nothing.
  EXPECT_EQ(gEvents, (Events{"idle", "idle", "call", "idle", "call"}));
  EXPECT_EQ(ZVG_accessNest, -1);
}

TEST_F(LockWrapperTest, StrayEndStaysAtMinusOneAndIsLoggedOnce) {
  ZVGRenderVector& r = hook(ZVG_ddLockWrapper);
  testing::internal::CaptureStderr();
  r.endDirectAccess(dc_.get());
  r.endAccessCounted(dc_.get());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(ZVG_accessNest, -1);
  EXPECT_TRUE(gEvents.empty());
  // Logged at most once for the run (an earlier test may have logged it).
  EXPECT_EQ(err.find("without a begin"), err.rfind("without a begin"));
  r.putPixel(0, 0);
  // After the stray ends, the next call still brackets normally.
  EXPECT_EQ(gEvents, (Events{"begin", "call", "end"}));
}

TEST_F(LockWrapperTest, HookingTwiceKeepsTheDriverEntriesAndDraws) {
  ZVG_registerPackedDrivers();
  ZVGDC* dc = ZVG_createMemoryDC(16, 8, 16, nullptr);
  ASSERT_NE(dc, nullptr);
  ZVGRenderVector driver = dc->r;
  ZVG_hookRenderVector(dc, ZVG_ddLockWrapper, ZVG_pack16Vectors, nullptr);
  ZVG_hookRenderVector(dc, ZVG_ddLockWrapper, ZVG_pack16Vectors, nullptr);
  EXPECT_TRUE(ZVG_isHooked(dc->r));
  // The second hook does not save the first hook's wrappers; the saved entries stay the driver's.
  EXPECT_EQ(ZVG_savedRenderVector.putPixel, driver.putPixel);
  EXPECT_EQ(ZVG_savedRenderVector.getPixel, driver.getPixel);
  EXPECT_EQ(ZVG_savedRenderVector.variant[0].fillRect, driver.variant[0].fillRect);
  ZVG_makeCurrentDC(dc);
  ZVG_setColor(0x1234);
  ZVG_pixelCoord(3, 4);
  EXPECT_EQ(ZVG_getPixel(3, 4), 0x1234u);
  // One begin/end pair for the pixel write and one for the read.
  EXPECT_EQ(gEvents, (Events{"begin", "end", "begin", "end"}));
  ZVG_destroyDC(dc);
}

}  // namespace
