#include "client/render/soft_raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "client/util/random.h"

namespace {

using SoftRaster::Corner;

struct Rect {
  int32_t x0, y0, x1, y1;
  float z;
};

void addRect(const Rect& r, int32_t number, bool seeThrough = false) {
  const Corner c[4] = {{float(r.x0), float(r.y0), r.z},
                       {float(r.x1), float(r.y0), r.z},
                       {float(r.x1), float(r.y1), r.z},
                       {float(r.x0), float(r.y1), r.z}};
  SoftRaster::AddPolygon(4, c, number, seeThrough);
}

// The plain float z-buffer: nearest (largest z) wins, the first of equals
// keeps the pixel.
std::set<int32_t> oracle(const std::vector<Rect>& rects, int32_t w, int32_t h) {
  std::vector<float> depth(size_t(w) * h, -1.0f);
  std::vector<int32_t> owner(size_t(w) * h, -1);
  for (size_t i = 0; i < rects.size(); ++i) {
    const Rect& r = rects[i];
    for (int32_t y = std::max(0, r.y0); y < std::min(h, r.y1); ++y) {
      for (int32_t x = std::max(0, r.x0); x < std::min(w, r.x1); ++x) {
        const size_t at = size_t(y) * w + x;
        if (r.z > depth[at]) {
          depth[at] = r.z;
          owner[at] = int32_t(i);
        }
      }
    }
  }
  return std::set<int32_t>(owner.begin(), owner.end());
}

std::set<int32_t> visible(int32_t count) {
  std::vector<uint8_t> bits(size_t(count + 7) / 8, 0);
  int32_t total = 0;
  const int32_t marked = SoftRaster::Query(bits.data(), count, &total);
  EXPECT_EQ(total, count);
  std::set<int32_t> out;
  for (int32_t i = 0; i < count; ++i)
    if (bits[size_t(i) / 8] & (1u << (i & 7))) out.insert(i);
  EXPECT_EQ(marked, int32_t(out.size()));
  return out;
}

TEST(SoftRasterTest, MatchesAZBufferOnRandomScenes) {
  randomSeed(35);
  for (int scene = 0; scene < 40; ++scene) {
    std::vector<Rect> rects;
    const int32_t count = 5 + randomNext() % 120;
    for (int32_t i = 0; i < count; ++i) {
      const int32_t x = randomNext() % 700 - 30, y = randomNext() % 520 - 20;
      const int32_t w = 1 + randomNext() % 250, h = 1 + randomNext() % 200;
      // Few distinct depths, so that equal keys meet often.
      rects.push_back({x, y, x + w, y + h, float(1 + randomNext() % 12) / 16.0f});
    }
    SoftRaster::Begin(640, 480);
    for (int32_t i = 0; i < count; ++i) addRect(rects[size_t(i)], i);
    std::set<int32_t> expected = oracle(rects, 640, 480);
    expected.erase(-1);
    EXPECT_EQ(visible(count), expected) << "scene " << scene;
  }
}

TEST(SoftRasterTest, EqualKeysKeepTheFirstAndCoveredMarksNothing) {
  SoftRaster::Begin();
  addRect({10, 10, 100, 100, 0.5f}, 0);
  addRect({10, 10, 100, 100, 0.5f}, 1);  // coplanar, same keys
  addRect({20, 20, 60, 60, 0.25f}, 2);   // behind, wholly covered
  EXPECT_EQ(visible(3), (std::set<int32_t>{0}));
  const SoftRaster::Span* s = SoftRaster::SpanAt(50, 50);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->owner->meshPolygon, 0);
  EXPECT_EQ(SoftRaster::SpanAt(100, 50), nullptr);
  EXPECT_EQ(SoftRaster::SpanAt(50, 479), nullptr);
}

TEST(SoftRasterTest, SeeThroughPolygonShowsWithoutHidingTheWall) {
  SoftRaster::Begin();
  addRect({0, 0, 200, 200, 0.5f}, 0);
  addRect({50, 50, 150, 150, 0.9f}, 1, true);   // in front, see-through
  addRect({60, 60, 70, 70, 0.1f}, 2, true);     // behind the wall
  EXPECT_EQ(visible(3), (std::set<int32_t>{0, 1}));
  EXPECT_EQ(SoftRaster::SpanAt(100, 100)->owner->meshPolygon, 0);
}

TEST(SoftRasterTest, SlopedSpansAreJudgedByTheirMeanOverTheOverlap) {
  // Depth climbs from far at the left to near at the right, within one
  // binade of the float keys (where they grow linearly with the depth).
  const Corner slope[4] = {{0, 0, 0.5f}, {400, 0, 0.9f}, {400, 10, 0.9f}, {0, 10, 0.5f}};
  SoftRaster::Begin();
  addRect({0, 0, 400, 10, 0.45f}, 0);
  SoftRaster::AddPolygon(4, slope, 1, false);  // nearer at both ends
  EXPECT_EQ(visible(2), (std::set<int32_t>{1}));
  EXPECT_EQ(SoftRaster::SpanAt(10, 5)->owner->meshPolygon, 1);

  SoftRaster::Begin();
  addRect({0, 0, 400, 10, 0.95f}, 0);
  SoftRaster::AddPolygon(4, slope, 1, false);  // a mean of 0.7 is behind 0.95
  EXPECT_EQ(visible(2), (std::set<int32_t>{0}));

  // Against a sloped old span the middle decides: a flat 0.65 loses to the
  // slope's 0.7 there, a flat 0.75 wins.
  for (const auto& [z, winner] : {std::pair{0.65f, 0}, std::pair{0.75f, 1}}) {
    SoftRaster::Begin();
    SoftRaster::AddPolygon(4, slope, 0, false);
    addRect({0, 0, 400, 10, z}, 1);
    EXPECT_EQ(SoftRaster::SpanAt(200, 5)->owner->meshPolygon, winner) << z;
  }
}

TEST(SoftRasterTest, LargeViewportsAndBadCorners) {
  SoftRaster::Begin(800, 600);
  addRect({0, 560, 800, 600, 0.5f}, 0);  // rows past 480
  const Corner bad[3] = {{NAN, 5, 0.5f}, {1e30f, 9, INFINITY}, {-1e30f, 700, NAN}};
  SoftRaster::AddPolygon(3, bad, 1, false);
  SoftRaster::AddPolygon(2, bad, 2, false);  // a line covers nothing
  std::set<int32_t> v = visible(3);
  EXPECT_TRUE(v.count(0));
  EXPECT_FALSE(v.count(2));
  ASSERT_NE(SoftRaster::SpanAt(799, 599), nullptr);
  SoftRaster::Begin(4000, 4000);  // clamped to 1024 x 768
  addRect({0, 0, 4000, 4000, 0.5f}, 0);
  EXPECT_NE(SoftRaster::SpanAt(1023, 767), nullptr);
  EXPECT_EQ(SoftRaster::SpanAt(0, 768), nullptr);
}

TEST(SoftRasterTest, PoolAndPolygonLimitsStopCleanly) {
  SoftRaster::Begin(1024, 768);
  // Thin vertical strips, each splitting every row: far more spans than the
  // pool holds.
  int32_t n = 0;
  for (; n < SoftRaster::kMaxPolygons + 10; ++n) {
    const int32_t x = (n * 2) % 1024;
    addRect({x, 0, x + 1, 768, float(n + 1) / 40000.0f}, n);
  }
  EXPECT_TRUE(SoftRaster::PoolExhausted());
  EXPECT_EQ(SoftRaster::SpansUsed(), SoftRaster::kMaxSpans);
  EXPECT_EQ(SoftRaster::DroppedPolygons(), 10);
  std::vector<uint8_t> bits(size_t(n) / 8 + 1);
  int32_t total = 0;
  EXPECT_GT(SoftRaster::Query(bits.data(), n, &total), 0);
  EXPECT_EQ(total, SoftRaster::kMaxPolygons);
  SoftRaster::Begin();
  EXPECT_FALSE(SoftRaster::PoolExhausted());
  EXPECT_EQ(SoftRaster::DroppedPolygons(), 0);
}

}  // namespace
