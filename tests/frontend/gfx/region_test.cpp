/*
 * Checks the region library against a pixel-bitmap model. Random rectangles are painted into 40x40
 * bitsets and also combined through the region calls, then each result is traversed back into a
 * bitset and compared. Two helpers turn a region into a mask or into the list of rectangles its
 * traversal yields. Further tests pin down band layout, empty and zero-height cases, clamping of
 * wide edges, and the last-freed-first order of the segment and span pools.
 */
#include "frontend/gfx/region.h"

#include <gtest/gtest.h>

#include <array>
#include <bitset>
#include <random>
#include <vector>

#include "platform/os/system.h"
#include "tests/frontend/gfx/gfx_fixture.h"

namespace {

// Random rectangles reach 4 pixels past each side of this square, so paint has to clip to it.
constexpr int kSize = 40;  // the model's pixels: 0..kSize-1 both ways
using Mask = std::bitset<kSize * kSize>;

// Starts the core without a driver before each test, so the region pools exist and the pool tests
// find one block.
class RegionTest : public gfxtest::GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    ZVG_initCore(nullptr);
  }
};

// Rectangles are half-open: left..right-1 by top..bottom-1, clipped to the model. An empty or
// inverted rectangle paints nothing because its loops never run. For example, {-2, 1, 3, 2} sets
// only pixels x 0..2 on row 1, bits 40, 41 and 42.
void paint(Mask& m, const ZVGRect& r) {
  for (int y = std::max(r.top, 0); y < std::min(r.bottom, kSize); y++)
    for (int x = std::max(r.left, 0); x < std::min(r.right, kSize); x++)
      m.set(size_t(y * kSize + x));
}

// The mask travels as the traversal's context pointer; the lambda captures nothing so it can decay
// to the callback's function pointer type.
Mask maskOf(const ZVGRegion* region) {
  Mask m;
  ZVG_traverseRegionContext(region, &m,
                            [](void* c, const ZVGRect* r) { paint(*static_cast<Mask*>(c), *r); });
  return m;
}

using Box = std::array<int32_t, 4>;

// The order left, top, right, bottom lets whole rectangle lists be compared with == against brace
// lists in the tests.
Box boxOf(const ZVGRect& r) {
  return {r.left, r.top, r.right, r.bottom};
}

// Keeps the traversal order, which TraversalGoesDownBandsAndAcrossPairs and the clamping test
// check exactly.
std::vector<Box> rectsOf(const ZVGRegion* region) {
  std::vector<Box> out;
  ZVG_traverseRegionContext(region, &out, [](void* c, const ZVGRect* r) {
    static_cast<std::vector<Box>*>(c)->push_back(boxOf(*r));
  });
  return out;
}

// Each coordinate lies in -4..44 inclusive. Five times in six the pairs are sorted; otherwise they
// may stay inverted, and equal pairs give an empty rectangle either way.
ZVGRect randomRect(std::mt19937& rng) {
  std::uniform_int_distribution<int> c(-4, kSize + 4);
  int x1 = c(rng), x2 = c(rng), y1 = c(rng), y2 = c(rng);
  // Mostly ordered, sometimes empty or inverted.
  if (rng() % 6) {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
  }
  return {x1, y1, x2, y2};
}

// The length of a pool's free list, stopping past the pool's size so that a
// cycle shows as too many.
uint32_t freeCount(const ZVGPool& pool) {
  uint32_t n = 0;
  // Each free item's first word holds the next free item.
  for (void* f = pool.freeList; f && n <= pool.blocks * pool.itemsPerBlock; n++) f = *static_cast<void**>(f);
  return n;
}

TEST_F(RegionTest, AlgebraMatchesBitmapModel) {
  std::mt19937 rng(1234);
  // A fixed seed makes every run the same, so a failing round number can be replayed.
  for (int round = 0; round < 300; round++) {
    ZVGRegion* a = ZVG_newRegion();
    ZVGRegion* b = ZVG_newRegion();
    Mask ma, mb;
    for (int i = 0, n = int(rng() % 6); i < n; i++) {
      ZVGRect r = randomRect(rng);
      ZVGRegion* rr = ZVG_newRectRegion(r.left, r.top, r.right, r.bottom);
      if (!ZVG_isEmptyRect(&r)) paint(ma, r);
      ZVG_unionRegion(a, rr);
      ZVG_freeRegion(rr);
    }
    for (int i = 0, n = int(rng() % 6); i < n; i++) {
      ZVGRect r = randomRect(rng);
      // Half the pieces are added and half are cut away, so b also ends up with interior holes.
      if (rng() % 2) {
        if (!ZVG_isEmptyRect(&r)) paint(mb, r);
        ZVGRegion* rr = ZVG_newRectRegion(r.left, r.top, r.right, r.bottom);
        ZVG_unionRegion(b, rr);
        ZVG_freeRegion(rr);
      } else {
        // Cut holes too, so that b has several pairs a band.
        Mask cut;
        if (!ZVG_isEmptyRect(&r)) paint(cut, r);
        mb &= ~cut;
        ZVG_diffRegionRect(b, &r);
      }
    }
    // Both operands must match the model before the combining calls are judged.
    ASSERT_EQ(maskOf(a), ma) << round;
    ASSERT_EQ(maskOf(b), mb) << round;

    ZVGRegion* s = ZVG_sectRegion(a, b);
    EXPECT_EQ(maskOf(s), ma & mb) << round;
    ZVG_freeRegion(s);

    ZVGRect clip = randomRect(rng);
    Mask mclip;
    if (!ZVG_isEmptyRect(&clip)) paint(mclip, clip);
    // The clip may be empty or inverted; the model then gets an empty mask and the result must be
    // empty too.
    s = ZVG_sectRegionRect(b, &clip);
    EXPECT_EQ(maskOf(s), mb & mclip) << round;
    ZVG_freeRegion(s);

    ZVGRegion* u = ZVG_copyRegion(a);
    ZVG_unionRegion(u, b);
    EXPECT_EQ(maskOf(u), ma | mb) << round;
    ZVG_freeRegion(u);

    ZVGRegion* d = ZVG_copyRegion(a);
    // The return describes the target before subtraction: 0 only when a is simple with an empty
    // rectangle, and 1 otherwise, even when b removes all of a.
    int32_t nonEmpty = ZVG_diffRegion(d, b);
    EXPECT_EQ(maskOf(d), ma & ~mb) << round;
    EXPECT_EQ(nonEmpty, ZVG_isEmptyRect(a) && !a->spans ? 0 : 1) << round;
    ZVG_freeRegion(d);

    // b moved by (dx, dy) united into a.
    int dx = int(rng() % 9) - 4, dy = int(rng() % 9) - 4;
    Mask moved;
    // The model shifts b's own rectangles and clips them to the square; maskOf clips the region
    // result the same way, so pixels moved off the square drop out on both sides.
    for (const Box& q : rectsOf(b)) paint(moved, {q[0] + dx, q[1] + dy, q[2] + dx, q[3] + dy});
    u = ZVG_copyRegion(a);
    ZVG_unionRegionOffset(u, b, dx, dy);
    EXPECT_EQ(maskOf(u), ma | moved) << round;
    ZVG_freeRegion(u);

    // An operand that is also the result.
    u = ZVG_copyRegion(a);
    // Passing the same region as target and operand must not corrupt it: a union leaves it as it
    // was, and a difference empties it.
    ZVG_unionRegion(u, u);
    EXPECT_EQ(maskOf(u), ma) << round;
    ZVG_diffRegion(u, u);
    EXPECT_EQ(maskOf(u), Mask{}) << round;
    ZVG_freeRegion(u);

    ZVG_freeRegion(a);
    ZVG_freeRegion(b);
  }
  ZVGPool spans = ZVG_spanPool();
  EXPECT_EQ(spans.blocks, 1u) << "every span went back to the pool";
  const ZVGPool& segs = ZVG_segmentPool();
  // A count equal to capacity means every segment is free exactly once. A double free would make a
  // cycle, which freeCount stops at capacity + 1.
  EXPECT_EQ(freeCount(segs), segs.blocks * segs.itemsPerBlock) << "every segment went back once";
  EXPECT_EQ(freeCount(spans), spans.blocks * spans.itemsPerBlock);
}

// A union into an empty region returns 1 and keeps the simple form, with spans null and the
// rectangle copied.
TEST_F(RegionTest, SimpleAndEmptyCases) {
  ZVGRegion* r = ZVG_newRegion();
  ZVGRegion* rect = ZVG_newRectRegion(2, 3, 10, 8);
  EXPECT_EQ(ZVG_unionRegion(r, rect), 1);
  EXPECT_EQ(r->spans, nullptr);
  EXPECT_EQ(boxOf(r->rect), (Box{2, 3, 10, 8}));

  // Touching pieces of one band join into one pair of edges.
  ZVGRegion* right = ZVG_newRectRegion(10, 3, 15, 8);
  ZVG_unionRegion(r, right);
  ASSERT_NE(r->spans, nullptr);
  EXPECT_EQ(rectsOf(r), (std::vector<Box>{{2, 3, 15, 8}}));

  // Disjoint simple regions meet in a simple region with an empty rectangle;
  // disjoint complex ones in an all-zero region.
  ZVGRegion* far = ZVG_newRectRegion(20, 20, 30, 30);
  // Two simple operands keep whatever empty rectangle results, which need not be all zero; the
  // complex case below is checked for exactly {0, 0, 0, 0}.
  ZVGRegion* s = ZVG_sectRegion(rect, far);
  EXPECT_EQ(s->spans, nullptr);
  EXPECT_TRUE(ZVG_isEmptyRect(s));
  ZVG_freeRegion(s);
  ZVGRegion* farComplex = ZVG_copyRegion(far);
  // Turns the simple rectangle into span form without changing its area.
  ZVG_rectToSpans(farComplex);
  s = ZVG_sectRegion(r, farComplex);
  EXPECT_EQ(s->spans, nullptr);
  EXPECT_EQ(boxOf(s->rect), (Box{0, 0, 0, 0}));
  ZVG_freeRegion(s);

  // Subtracting all of it leaves all zero and still reports 1; subtracting
  // from an empty region reports 0.
  ZVGRect all = {0, 0, 100, 100};
  EXPECT_EQ(ZVG_diffRegionRect(r, &all), 1);
  EXPECT_EQ(r->spans, nullptr);
  EXPECT_EQ(boxOf(r->rect), (Box{0, 0, 0, 0}));
  EXPECT_EQ(ZVG_diffRegionRect(r, &all), 0);

  // A simple empty region is still traversed once; a rectangle turned into
  // spans is traversed as that rectangle.
  EXPECT_EQ(rectsOf(r).size(), 1u);
  ZVG_rectToSpans(far);
  EXPECT_EQ(rectsOf(far), (std::vector<Box>{{20, 20, 30, 30}}));

  // Zero width counts as empty just as zero height does.
  ZVGRect flat = {5, 5, 5, 9};
  EXPECT_EQ(ZVG_isEmptyRect(&flat), 1);

  for (ZVGRegion* x : {r, rect, right, far, farComplex}) ZVG_freeRegion(x);
}

// A rectangle with no height (or a negative one) is empty to every
// operation, whether it stands alone or inside a region, over rows that
// other rectangles cover.
TEST_F(RegionTest, ZeroHeightRectanglesAreEmptyToEveryOperation) {
  // The first case has zero height (6..6) and the second negative height (6..5).
  for (ZVGRect flat : {ZVGRect{4, 6, 12, 6}, ZVGRect{4, 6, 12, 5}}) {
    SCOPED_TRACE(testing::Message() << flat.top << ".." << flat.bottom);
    EXPECT_EQ(ZVG_isEmptyRect(&flat), 1);
    ZVGRegion* zr = ZVG_newRectRegion(flat.left, flat.top, flat.right, flat.bottom);
    ZVGRegion* none = ZVG_newRegion();
    // Uniting an empty region into an empty region reports 0 and leaves the simple empty form.
    EXPECT_EQ(ZVG_unionRegion(none, zr), 0);
    EXPECT_EQ(none->spans, nullptr);
    EXPECT_TRUE(ZVG_isEmptyRect(none));

    ZVGRegion* a = ZVG_newRectRegion(2, 2, 10, 10);
    ZVGRegion* complex = ZVG_copyRegion(a);
    ZVG_rectToSpans(complex);
    // A non-empty target reports 1 even though the flat rectangle adds nothing.
    EXPECT_EQ(ZVG_unionRegion(a, zr), 1);
    EXPECT_EQ(a->spans, nullptr);
    EXPECT_EQ(boxOf(a->rect), (Box{2, 2, 10, 10}));
    EXPECT_EQ(ZVG_unionRegion(complex, zr), 1);
    EXPECT_EQ(rectsOf(complex), (std::vector<Box>{{2, 2, 10, 10}}));
    // The complex region's bounding rectangle is also left as it was.
    EXPECT_EQ(boxOf(complex->rect), (Box{2, 2, 10, 10}));

    EXPECT_EQ(ZVG_diffRegionRect(a, &flat), 1);
    EXPECT_EQ(a->spans, nullptr);
    EXPECT_EQ(boxOf(a->rect), (Box{2, 2, 10, 10}));
    EXPECT_EQ(ZVG_diffRegion(complex, zr), 1);
    EXPECT_EQ(rectsOf(complex), (std::vector<Box>{{2, 2, 10, 10}}));

    // Every intersection with the flat rectangle, whether simple or complex and whether the
    // operand is a region or a rectangle, yields a simple empty region.
    for (ZVGRegion* s : {ZVG_sectRegion(a, zr), ZVG_sectRegion(complex, zr),
                         ZVG_sectRegionRect(complex, &flat), ZVG_sectRegionRect(a, &flat)}) {
      EXPECT_EQ(s->spans, nullptr);
      EXPECT_TRUE(ZVG_isEmptyRect(s));
      ZVG_freeRegion(s);
    }
    // Nothing can be taken from it.
    EXPECT_EQ(ZVG_diffRegion(zr, a), 0);
    for (ZVGRegion* x : {zr, none, a, complex}) ZVG_freeRegion(x);
  }
}

// The first rectangle covers rows 0..4 alone until row 2, where the other two begin. Rows
// therefore split into bands 0..2, 2..4 and 4..6, and each band is listed left to right.
TEST_F(RegionTest, TraversalGoesDownBandsAndAcrossPairs) {
  ZVGRegion* r = ZVG_newRegion();
  for (ZVGRect q : {ZVGRect{20, 0, 25, 4}, ZVGRect{0, 2, 5, 6}, ZVGRect{10, 2, 12, 6}}) {
    ZVGRegion* rr = ZVG_newRectRegion(q.left, q.top, q.right, q.bottom);
    ZVG_unionRegion(r, rr);
    ZVG_freeRegion(rr);
  }
  EXPECT_EQ(rectsOf(r), (std::vector<Box>{{20, 0, 25, 2},
                                          {0, 2, 5, 4},
                                          {10, 2, 12, 4},
                                          {20, 2, 25, 4},
                                          {0, 4, 5, 6},
                                          {10, 4, 12, 6}}));
  ZVG_freeRegion(r);
}

// 500 more segments still fit in the first block; the 501st makes the pool take a second block.
TEST_F(RegionTest, PoolsGrowByBlocksAndReuseLastGivenFirst) {
  const ZVGPool& segs = ZVG_segmentPool();
  EXPECT_EQ(segs.blocks, 1u);
  std::vector<ZVGSegment*> taken;
  for (int i = 0; i < 500; i++) taken.push_back(ZVG_newSegment());
  EXPECT_EQ(segs.blocks, 1u);
  taken.push_back(ZVG_newSegment());
  EXPECT_EQ(segs.blocks, 2u);
  ZVGSegment* last = taken[7];
  ZVG_freeSegment(taken[3]);
  ZVG_freeSegment(last);
  // The free list is last in, first out: taken[7] was freed last, so it comes back first.
  EXPECT_EQ(ZVG_newSegment(), last);
  EXPECT_EQ(ZVG_newSegment(), taken[3]);
}

// Freeing a region gives its rows back span by span, so the last span's row
// is taken first, each row in its own order.
TEST_F(RegionTest, FreedRowsComeBackLastSpanFirst) {
  ZVGRegion* r = ZVG_newRegion();
  for (ZVGRect q : {ZVGRect{0, 0, 4, 10}, ZVGRect{6, 2, 8, 4}, ZVGRect{10, 3, 12, 4},
                    ZVGRect{0, 12, 4, 13}, ZVGRect{6, 12, 8, 14}}) {
    // A stack region with a rectangle and null spans serves as a simple operand without any pool
    // allocation.
    ZVGRegion simple{q, nullptr};
    ZVG_unionRegion(r, &simple);
  }
  // Rows of 2, 4, 6, 2, none (rows 10..12), 4, 2 and the end marker's none.
  std::vector<ZVGSegment*> expected;
  // Prepending each span's row puts later spans first while keeping each row's own order.
  for (const ZVGSpan* s = r->spans; s; s = s->next) {
    std::vector<ZVGSegment*> row;
    for (ZVGSegment* g = s->segments; g; g = g->next) row.push_back(g);
    expected.insert(expected.begin(), row.begin(), row.end());
  }
  // The row sizes listed above sum to 2+4+6+2+4+2 = 20.
  ASSERT_EQ(expected.size(), 20u);
  ZVG_freeRegion(r);
  std::vector<ZVGSegment*> taken;
  // Taking exactly as many segments as were freed must return them in the order built above.
  for (size_t i = 0; i < expected.size(); i++) taken.push_back(ZVG_newSegment());
  EXPECT_EQ(taken, expected);
  // Giving them back leaves the pool as the fixture found it.
  for (ZVGSegment* g : taken) ZVG_freeSegment(g);
}

// Edges of ±100000 come back clamped to -32768 and 32767, and the hole at 0..10 still splits band
// 1..2 in the right order.
TEST_F(RegionTest, EdgesBeyondSixteenBitsStayOrdered) {
  ZVGRegion* r = ZVG_newRectRegion(-100000, 0, 100000, 4);
  ZVGRegion* hole = ZVG_newRectRegion(0, 1, 10, 2);
  ZVG_diffRegion(r, hole);
  EXPECT_EQ(
      rectsOf(r),
      (std::vector<Box>{
          {-32768, 0, 32767, 1}, {-32768, 1, 0, 2}, {10, 1, 32767, 2}, {-32768, 2, 32767, 4}}));
  ZVG_freeRegion(r);
  ZVG_freeRegion(hole);
}

TEST_F(RegionTest, PoolExhaustionIsFatal) {
  // Exit drops the core, so the next region call must allocate afresh through the counting hooks
  // installed here.
  ZVG_exit();
  ZVG_setMemoryHooks(gfxtest::countingAlloc, gfxtest::countingFree);
  gfxtest::gFailAfter = 0;
  // Turns the process exit taken on failure into a ProcessExit exception the test can catch.
  platform::ScopedExitThrows exits;
  EXPECT_THROW(ZVG_newRegion(), platform::ProcessExit);
}

}  // namespace
