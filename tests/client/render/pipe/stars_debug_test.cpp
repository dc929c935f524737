/*
 * Tests the star field built by Stars::Init and the frame-counted segment queue in DebugShapes,
 * with every draw call logged as a string by a RecordingRenderer. Setup installs the recorder
 * before anything can draw, builds the sin/cos tables and starts the render pipe with a matrix
 * from Mat34Init. It then empties both the segment queue and the call log, so each test starts
 * with no queued shapes and no logged calls. Teardown empties the queue, shuts the pipe down and
 * removes the recorder, in that order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "client/render/matrix.h"
#include "client/render/pipe/debug_shapes.h"
#include "client/render/pipe/render_pipe.h"
#include "client/render/pipe/stars.h"
#include "client/render/renderer.h"
#include "client/render/sin_cos_tables.h"
#include "client/util/random.h"

namespace {

class StarsDebugTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetRendererForTest(&rec);
    SinCosTables::Build();
    RenderPipe::Init();
    Matrix34 m;
    Mat34Init(m);
    RenderPipe::LoadMatrix(m);
    DebugShapes::Reset();
    // Setup's own calls are dropped here so the tests count only what they draw.
    rec.calls.clear();
  }
  void TearDown() override {
    DebugShapes::Reset();
    RenderPipe::Shutdown();
    SetRendererForTest(nullptr);
  }
  int lines() const {
    int n = 0;
    // rfind from position 0 is a prefix test, so only entries that begin with "DrawLine " are
    // counted.
    for (const std::string& c : rec.calls) n += c.rfind("DrawLine ", 0) == 0;
    return n;
  }
  RecordingRenderer rec;
};

TEST_F(StarsDebugTest, StarsSitBelowTheHorizonLineInGrey) {
  randomSeed(1);
  Stars::Init();
  for (int32_t i = 0; i < Stars::kCount; ++i) {
    const Stars::Star& s = Stars::Get(i);
    // A point 8388608 out, its height folded below zero and lowered.
    EXPECT_LE(s.point[1], -60000.0f) << i;
    // Adding 60000 back to the height undoes the lowering, so r2 is the squared distance from a
    // centre 60000 below the origin.
    const float r2 = s.point[0] * s.point[0] + (s.point[1] + 60000.0f) * (s.point[1] + 60000.0f) +
                     s.point[2] * s.point[2];
    // Each star must lie within 0.1% of that radius.
    EXPECT_NEAR(std::sqrt(r2) / 8388608.0f, 1.0f, 1e-3f) << i;
    const uint32_t level = s.colour & 0xFF;
    // Grey means all three bytes equal the low one; a level of 40 gives 40 * 0x010101 = 0x282828.
    EXPECT_EQ(s.colour, level * 0x010101u) << i;
    EXPECT_GE(level, 30u);
    EXPECT_LT(level, 158u);
  }
  // The same seed places the same field.
  const Stars::Star first = Stars::Get(0);
  randomSeed(1);
  Stars::Init();
  // Only star 0's x is compared, which is enough to show the field did not change.
  EXPECT_EQ(Stars::Get(0).point[0], first.point[0]);
}

TEST_F(StarsDebugTest, SegmentsLiveTheirFramesAndDrawUntextured) {
  const int32_t a[3] = {-100, 0, 1000}, b[3] = {100, 0, 1000};
  DebugShapes::Draw();  // no queue yet: nothing at all
  EXPECT_TRUE(rec.calls.empty());
  DebugShapes::AddSegment(a, b, 0xFF0000, 0, 0);  // 0 frames: drawn once
  DebugShapes::AddSegment(a, b, 0x00FF00, 2, 0);  // drawn three times
  DebugShapes::Draw();
  EXPECT_EQ(rec.calls.front(), "SetUntexturedMode 1");
  EXPECT_EQ(rec.calls.back(), "SetUntexturedMode 0");
  // The first Draw draws each segment once, giving two lines.
  EXPECT_EQ(lines(), 2);
  // The 0-frame segment is gone after one draw, leaving the 2-frame one.
  EXPECT_EQ(DebugShapes::Count(), 1);
  DebugShapes::Draw();
  DebugShapes::Draw();
  // The log is not cleared, so the two further draws of the green segment bring the total from 2
  // to 4.
  EXPECT_EQ(lines(), 4);
  EXPECT_EQ(DebugShapes::Count(), 0);
  // A segment behind the camera is counted down but not drawn.
  const int32_t back[3] = {0, 0, -500};
  DebugShapes::AddSegment(a, back, 0xFFFFFF, 0, 0);
  // Earlier lines are cleared so that only this Draw is counted.
  rec.calls.clear();
  DebugShapes::Draw();
  EXPECT_EQ(lines(), 0);
  EXPECT_EQ(DebugShapes::Count(), 0);
}

TEST_F(StarsDebugTest, BoxOutlineAndAFullPool) {
  const int32_t box[6] = {-10, -10, 100, 10, 10, 120};
  DebugShapes::AddBoxOutline(box);
  // One outline takes 24 entries in the pool.
  EXPECT_EQ(DebugShapes::Count(), 24);
  const int32_t a[3] = {0, 0, 100};
  // These adds go past the pool's capacity by 24, yet the count stays at kPoolSize.
  for (int32_t i = 0; i < DebugShapes::kPoolSize; ++i) DebugShapes::AddSegment(a, a, 0, 5, 0);
  EXPECT_EQ(DebugShapes::Count(), DebugShapes::kPoolSize);
  // The outline's one frame is drawn, then it goes.
  DebugShapes::Draw();
  EXPECT_EQ(DebugShapes::Count(), DebugShapes::kPoolSize);
  DebugShapes::Draw();
  // The outline's 24 entries leave after the second Draw while the 5-frame segments stay, so the
  // overflowing adds did not replace the outline.
  EXPECT_EQ(DebugShapes::Count(), DebugShapes::kPoolSize - 24);
}

}  // namespace
