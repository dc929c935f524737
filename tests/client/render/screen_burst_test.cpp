/*
 * Drives ScreenBurst through Start, its delay, Update and Draw. A fake effect-sprite provider
 * records every requested type and returns whichever sprite gHanded points at. Only one burst runs
 * at a time. After the delay, an update fills each empty cell of a 3 by 3 grid with a requested
 * sprite, and the burst ends at its duration. A fixed seed makes the effect choices repeat from
 * run to run.
 */
#include "client/render/screen_burst.h"

#include <gtest/gtest.h>

#include <vector>

#include "client/render/obj3d/sprite.h"
#include "client/util/random.h"

namespace {

// Records the type of each sprite request, in order.
std::vector<int32_t> gRequested;
Sprite gSprite;
// Never created: it has no frame to show.
Sprite gEmptySprite;
// Tests point this at gEmptySprite to hand out a sprite with no frames.
Sprite* gHanded = &gSprite;

Sprite* fakeEffectSprite(int32_t type) {
  gRequested.push_back(type);
  return gHanded;
}

class ScreenBurstTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ScreenBurst::Reset();
    gRequested.clear();
    gHanded = &gSprite;
    ScreenBurst::SetEffectSprites(&fakeEffectSprite);
    randomSeed(7);
  }
  void TearDown() override {
    ScreenBurst::Reset();
    ScreenBurst::SetEffectSprites(nullptr);
  }
};

TEST_F(ScreenBurstTest, SecondStartIsRefusedWhileOneRuns) {
  EXPECT_TRUE(ScreenBurst::Start(0, 5, 0));
  // The refused start leaves the first burst in place, with its duration of 5.
  EXPECT_FALSE(ScreenBurst::Start(0, 50, 1));
  EXPECT_EQ(ScreenBurst::Current().duration, 5);
}

TEST_F(ScreenBurstTest, DelayThenGridThenEndAtTheDuration) {
  ASSERT_TRUE(ScreenBurst::Start(10, 100, 0));
  for (int tick = 1; tick <= 10; ++tick) {
    EXPECT_TRUE(ScreenBurst::Update()) << tick;
    EXPECT_TRUE(gRequested.empty()) << tick;
  }
  EXPECT_TRUE(ScreenBurst::Update());  // the eleventh fills the grid
  // One request is made for each of the nine cells.
  ASSERT_EQ(gRequested.size(), 9u);
  const ScreenBurst::State& s = ScreenBurst::Current();
  // Columns are 532 - 319 = 213 apart and rows 400 - 240 = 160 apart, and a normal cell's size of
  // 426 is twice the column spacing.
  EXPECT_EQ(s.cells[4].x, 319.0f);
  EXPECT_EQ(s.cells[4].y, 240.0f);
  EXPECT_EQ(s.cells[8].x, 532.0f);
  EXPECT_EQ(s.cells[8].y, 400.0f);
  EXPECT_EQ(s.cells[0].size, 426.0f);
  for (int32_t type : gRequested) {
    EXPECT_TRUE(type == 144 || type == 145 || type == 147 || type == 148) << type;
  }
  EXPECT_TRUE(ScreenBurst::Update());
  // Each later update advances a cell's frame.
  EXPECT_EQ(s.cells[0].frame, 1);
  for (int tick = 13; tick < 100; ++tick) EXPECT_TRUE(ScreenBurst::Update()) << tick;
  EXPECT_FALSE(ScreenBurst::Update());  // the hundredth
  EXPECT_FALSE(s.active);
  EXPECT_FALSE(ScreenBurst::Update());
}

TEST_F(ScreenBurstTest, BlueModePicksItsThreeEffectsAtASmallerSize) {
  gHanded = &gEmptySprite;
  ASSERT_TRUE(ScreenBurst::Start(0, 50, 1));
  for (int i = 0; i < 3; ++i) {
    ScreenBurst::Update();
    ScreenBurst::Draw();  // no frame: every cell empties for the next tick
  }
  // 3 ticks of 9 cells give 27, so each tick refills every emptied cell.
  ASSERT_EQ(gRequested.size(), 27u);
  for (int32_t type : gRequested) EXPECT_TRUE(type == 151 || type == 146 || type == 144) << type;
  // Blue mode's size of 213 is half of the 426 used in normal mode.
  EXPECT_EQ(ScreenBurst::Current().cells[0].size, 213.0f);
}

TEST_F(ScreenBurstTest, DrawDropsCellsPastTheirLastFrame) {
  // The sprite has four frames, 0 to 3.
  ASSERT_TRUE(gSprite.Create("x", 64, 64, 32, 32, 0, 4, false, 0xFFFFFFFF));
  ASSERT_TRUE(ScreenBurst::Start(0, 50, 0));
  ScreenBurst::Update();
  ScreenBurst::Draw();  // frame 0 exists
  EXPECT_NE(ScreenBurst::Current().cells[0].sprite, nullptr);
  for (int i = 0; i < 8; ++i) ScreenBurst::Update();  // counter 8: frame 4 is past the end
  ScreenBurst::Draw();
  EXPECT_EQ(ScreenBurst::Current().cells[0].sprite, nullptr);
  gRequested.clear();
  ScreenBurst::Update();
  // With their sprites dropped, all nine cells are filled again on the next update.
  EXPECT_EQ(gRequested.size(), 9u);
}

}  // namespace
