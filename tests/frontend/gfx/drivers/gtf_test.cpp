// Display timings: the formula's worked modes, the refresh search over the
// clocks a card can make, the double-scan rule and the CRTC block.
#include "frontend/gfx/drivers/gtf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace {

uint32_t u16(const GTFCrtcBlock& b, int at) {
  return b.bytes[at] | uint32_t(b.bytes[at + 1]) << 8;
}
uint32_t u32(const GTFCrtcBlock& b, int at) {
  return u16(b, at) | u16(b, at + 2) << 16;
}

TEST(Gtf, WorkedModesByVerticalRateAndBackByPixelClock) {
  struct Case {
    int32_t w, h;
    double hz;
    int32_t hTotal, hSyncStart, hSyncEnd, vTotal, vSyncStart, vSyncEnd;
    double clock;
  } cases[] = {
      {640, 480, 60, 800, 656, 720, 497, 481, 484, 23.86},
      {800, 600, 60, 1024, 832, 912, 622, 601, 604, 38.22},
      {1024, 768, 75, 1360, 1080, 1192, 802, 769, 772, 81.80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    GTFTimings t;
    ASSERT_TRUE(GTF_computeTimings(c.w, c.h, c.hz, GTF_LOCK_VF, 0, 0, &t));
    EXPECT_EQ(t.hTotal, c.hTotal);
    EXPECT_EQ(t.hDisp, c.w);
    EXPECT_EQ(t.hSyncStart, c.hSyncStart);
    EXPECT_EQ(t.hSyncEnd, c.hSyncEnd);
    EXPECT_EQ(t.hFrontPorch + t.hSyncWidth + t.hBackPorch, c.hTotal - c.w);
    EXPECT_EQ(t.vTotal, c.vTotal);
    EXPECT_EQ(t.vSyncStart, c.vSyncStart);
    EXPECT_EQ(t.vSyncEnd, c.vSyncEnd);
    EXPECT_NEAR(t.dotClock, c.clock, 0.01);
    EXPECT_NEAR(t.vFreq, c.hz, 1e-9);
    EXPECT_EQ(t.hSyncPol, '-');
    EXPECT_EQ(t.vSyncPol, '+');
    EXPECT_EQ(t.interlace, 'N');
    // The same mode by its pixel clock and by its line rate comes back.
    GTFTimings byClock, byLine;
    ASSERT_TRUE(GTF_computeTimings(c.w, c.h, t.dotClock, GTF_LOCK_PF, 0, 0, &byClock));
    EXPECT_EQ(byClock.hTotal, c.hTotal);
    EXPECT_NEAR(byClock.vFreq, c.hz, 0.01);
    ASSERT_TRUE(GTF_computeTimings(c.w, c.h, t.hFreq, GTF_LOCK_HF, 0, 0, &byLine));
    EXPECT_EQ(byLine.vTotal, c.vTotal);
    EXPECT_NEAR(byLine.vFreq, c.hz, 0.01);
  }
  EXPECT_EQ(GTF_round(2.5), 3);
  EXPECT_EQ(GTF_round(-2.5), -2);
}

TEST(Gtf, NothingToDivideByGivesNoTiming) {
  GTFTimings t;
  for (double f : {0.0, -60.0, std::numeric_limits<double>::infinity()})
    EXPECT_FALSE(GTF_computeTimings(640, 480, f, 1, 0, 0, &t));
  EXPECT_FALSE(GTF_computeTimings(0, 480, 60, 1, 0, 0, &t));
  EXPECT_FALSE(GTF_computeTimings(640, 0, 60, 3, 0, 0, &t));
  EXPECT_FALSE(GTF_computeTimings(640, 480, 60, 4, 0, 0, &t));
  // A rate too high for the minimum sync and back porch has no line period.
  EXPECT_FALSE(GTF_computeTimings(640, 480, 5000, 1, 0, 0, &t));
  EXPECT_EQ(GTF_maxRefresh({639, 479, 0}, 0, 0), 0);
}

std::vector<int32_t> gAsked;
int32_t anyClock(int32_t, int32_t clock) {
  gAsked.push_back(clock);
  return clock / 10000 * 10000;  // a 10 kHz step synthesiser
}
int32_t noClock(int32_t, int32_t clock) {
  gAsked.push_back(clock);
  return -1;
}

TEST(Gtf, RefreshSearchDoubleScanAndPolarities) {
  GTFCrtcBlock b;
  // 320x200 with double scan possible: timed as 320x400, horizontal negative.
  const GTFMode low{319, 199, GTF_MODE_DOUBLE_SCAN};
  ASSERT_EQ(GTF_computeCRTC(low, 0x13, 70, 0, &b, anyClock), 1);
  EXPECT_EQ(b.bytes[12], GTF_DOUBLE_SCAN | GTF_HSYNC_NEGATIVE);
  GTFTimings t;
  GTF_computeTimings(320, 400, u32(b, 13) / 1e6, GTF_LOCK_PF, 0, 0, &t);
  EXPECT_EQ(u16(b, 6), uint32_t(t.vTotal));
  EXPECT_NEAR(u16(b, 17) / 100.0, 70, 0.2);
  EXPECT_EQ(u32(b, 13) % 10000, 0u);

  // 512x384: single at 85 Hz, double at 75.
  const GTFMode mid{511, 383, GTF_MODE_DOUBLE_SCAN};
  EXPECT_EQ(GTF_needDoubleScan(mid, 85), 0);
  EXPECT_EQ(GTF_needDoubleScan(mid, 75), 1);
  ASSERT_EQ(GTF_computeCRTC(mid, 1, 85, 0, &b, anyClock), 1);
  EXPECT_EQ(b.bytes[12] & GTF_DOUBLE_SCAN, 0);
  ASSERT_EQ(GTF_computeCRTC(mid, 1, 75, 0, &b, anyClock), 1);
  // Doubled to 768 lines, it is a large mode: the formula's polarities.
  EXPECT_EQ(b.bytes[12], GTF_DOUBLE_SCAN | GTF_HSYNC_NEGATIVE);
  EXPECT_EQ(GTF_needDoubleScan({319, 199, 0}, 70), 0);

  // 640x480: horizontal negative, vertical positive; 350 lines vertical only.
  ASSERT_EQ(GTF_computeCRTC({639, 479, 0}, 2, 60, 0, &b, anyClock), 1);
  EXPECT_EQ(b.bytes[12], GTF_HSYNC_NEGATIVE);
  EXPECT_EQ(u16(b, 0), 800u);
  ASSERT_EQ(GTF_computeCRTC({639, 349, 0}, 2, 70, 0, &b, anyClock), 1);
  EXPECT_EQ(b.bytes[12], GTF_VSYNC_NEGATIVE);

  // The candidates run from refresh - 1 in tenths while below refresh + 5,
  // summed in single precision (which takes one more step than exact
  // tenths); a card with no clock for any of them gives no block.
  gAsked.clear();
  std::memset(&b, 0xEE, sizeof b);
  EXPECT_EQ(GTF_computeCRTC({639, 479, 0}, 2, 60, 0, &b, noClock), 0);
  EXPECT_EQ(gAsked.size(), 61u);
  EXPECT_EQ(b.bytes[0], 0xEE);

  // The highest refresh a 640x480 mode reaches at the clock of its 60 Hz timing.
  EXPECT_EQ(GTF_maxRefresh({639, 479, 0}, 23860000, 0), 60);
  EXPECT_EQ(GTF_maxRefresh({639, 479, 0}, 23000000, 0), 57);
}

}  // namespace
