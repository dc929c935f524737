// The credits: the wait for a steady frame rate, 2 px per 100 ms, pages
// loaded as they come into view, skipping to the fade, and the music.
#include <gtest/gtest.h>

#include <cstdio>

#include "frontend/screens/credits_screen.h"
#include "tests/frontend/screens/screens_fixture.h"

namespace {

using screenstest::ScreensTest;

class CreditsTest : public ScreensTest {
 protected:
  // Writes twelve pictures, credits00.bmp to credits11.bmp, each 40 px wide and the given height.
  void pages(int32_t height) {
    for (int32_t i = 0; i <= 11; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "credits%02d.bmp", i);
      writePicture(name, 40, height, {200, 200, 200}, {255, 0, 0});
    }
  }
  CreditsScreen* open() {
    // Goes to state 18 and then fetches the credits screen from its slot.
    switcher->GoToScreen(18);
    return static_cast<CreditsScreen*>(switcher->Slot(ScreenKind::Credits));
  }
};

TEST_F(CreditsTest, ScrollsTwoPixelsPerTenthOnceTheFrameRateIsSteady) {
  pages(50);
  CreditsScreen* c = open();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->pages.size(), 1u);
  EXPECT_TRUE(fe->CreditsPlayed());
  for (int i = 0; i < 4; ++i) c->Tick(20);
  EXPECT_FALSE(c->scrolling) << "five steady samples are needed";
  c->Tick(20);
  EXPECT_TRUE(c->scrolling);
  for (int i = 0; i < 50; ++i) c->Tick(20);  // 1000 ms
  // Nine 2 px steps in 1000 ms, from 610 to 592 rather than ten steps, because a step needs more
  // than 100 ms.
  EXPECT_EQ(c->y, 610 - 18) << "the step waits for more than 100 ms";
  // Page 0 (50 high, from 610) is in view once its bottom is above 620.
  EXPECT_EQ(c->pages.size(), 1u);
  // Another 2000 ms of scrolling lifts page 0 far enough that the next page is loaded.
  for (int i = 0; i < 100; ++i) c->Tick(20);
  EXPECT_GE(c->pages.size(), 2u);
}

TEST_F(CreditsTest, UnsteadyFramesStillStartWithinTwoSeconds) {
  pages(50);
  CreditsScreen* c = open();
  // Nine 200 ms ticks make 1800 ms with no start. The tenth, at 2000 ms, starts the scroll even
  // though the frames were never steady.
  for (int i = 0; i < 9; ++i) c->Tick(200);
  EXPECT_FALSE(c->scrolling);
  c->Tick(200);
  EXPECT_TRUE(c->scrolling);
}

TEST_F(CreditsTest, SkippingPassesAPageAStepAndNeverAsksForPageEleven) {
  pages(900);
  CreditsScreen* c = open();
  for (int i = 0; i < 5; ++i) c->Tick(20);
  ASSERT_TRUE(c->scrolling);
  c->OnMouseUp(1, 1, 1);
  const int32_t y = c->y;
  int32_t steps = 0;
  while (!c->finished && steps < 50) {
    // Each 101 ms tick is just over one step, so a skip passes one page per tick. Eleven ticks
    // cover ten pages and then the fade, and only pages 0 to 10 are ever loaded.
    c->Tick(101);
    steps++;
  }
  EXPECT_EQ(steps, 11) << "ten pages passed, then the fade";
  EXPECT_EQ(c->y, y) << "skipping does not move the pages";
  EXPECT_EQ(c->pages.size(), 11u);
  EXPECT_TRUE(switcher->IsFading());
  EXPECT_EQ(switcher->afterFadeState, 7);
}

TEST_F(CreditsTest, MissingPagesCountAsNothing) {
  CreditsScreen* c = open();
  for (int i = 0; i < 5; ++i) c->Tick(20);
  // With no pictures on disk every page height is 0, and skipping still reaches the end.
  for (int i = 0; i < 20; ++i) c->Tick(101);
  EXPECT_TRUE(c->finished);
  EXPECT_EQ(c->PageHeight(3), 0);
}

}  // namespace
