#include "client/core/hud_flash.h"

#include <gtest/gtest.h>

#include "client/core/game.h"
#include "tests/client/core/fake_services.h"

namespace {

class HudFlashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HudFlash::Init();
    HudFlash::Load();
  }
  FakeServices services_;
};

TEST_F(HudFlashTest, LoadsEveryRowAndPlacesItThroughItsPanel) {
  EXPECT_EQ(services_.textures.size(), 43u);
  EXPECT_EQ(services_.textures[9], "help01");
  EXPECT_EQ(services_.textures[41], "help33");
  EXPECT_EQ(services_.textures[42], "hat");
  int32_t x = 0, y = 0;
  HudFlash::screenPosition(20, &x, &y);
  EXPECT_EQ(x, 6253);  // the fake offsets by anchor x 1000
  EXPECT_EQ(y, 140);
}

TEST_F(HudFlashTest, AFlashFadesFrom188To128AndThenGoesOut) {
  EXPECT_EQ(HudFlash::Set(0x5, 30), 1030u);
  EXPECT_EQ(HudFlash::intensity(), 188);
  HudFlash::Draw();
  ASSERT_EQ(services_.quads.size(), 2u);  // rows 0 and 2
  EXPECT_EQ(services_.quads[0].image, "HUDbatt");
  EXPECT_EQ(services_.quads[1].image, "HUDquant");
  EXPECT_EQ(services_.quads[0].colour, 0xFFBCBCBCu);
  EXPECT_EQ(services_.quads[0].w, 128);

  services_.ticks = 1030;
  EXPECT_EQ(HudFlash::intensity(), 128);
  HudFlash::Draw();
  EXPECT_EQ(HudFlash::litMask(), 0x5u);
  services_.ticks = 1031;
  HudFlash::Draw();
  EXPECT_EQ(HudFlash::litMask(), 0u);

  HudFlash::Set(0x1, 200);
  EXPECT_EQ(HudFlash::intensity(), 255);
}

TEST_F(HudFlashTest, FourCardsQueueAndKeysDismissThem) {
  for (int32_t row : {26, 39, 38, 33, 30}) HudFlash::ShowHelp(row);  // the fifth is ignored
  EXPECT_EQ(HudFlash::queuedCount(), 4);
  EXPECT_EQ(HudFlash::litMask(), HudFlash::kCardBit);
  EXPECT_EQ(HudFlash::endTick(), 1960u);

  HudFlash::OnKey('c');  // rows 39 and 38
  HudFlash::OnKey('x');
  EXPECT_EQ(HudFlash::queueEntry(0), 26);
  EXPECT_EQ(HudFlash::queueEntry(1), 0);
  EXPECT_EQ(HudFlash::queueEntry(2), 0);
  EXPECT_EQ(HudFlash::queueEntry(3), 33);
  EXPECT_EQ(HudFlash::queuedCount(), 4);  // the count stays

  services_.quads.clear();
  HudFlash::Draw();  // empty entries are skipped; each next card 48 higher
  ASSERT_EQ(services_.quads.size(), 2u);
  EXPECT_EQ(services_.quads[0].image, "help18");
  EXPECT_EQ(services_.quads[0].y, 140);
  EXPECT_EQ(services_.quads[1].image, "help25");
  EXPECT_EQ(services_.quads[1].y, 92);

  HudFlash::OnKey(13);
  EXPECT_EQ(HudFlash::queueEntry(0), 0);
}

// The game's end takes the flash state down with the rows it placed: nothing
// lit, queued or placed by the old game is left for the next one.
TEST_F(HudFlashTest, TheGameEndTakesTheFlashStateDown) {
  HudFlash::Set(0x3, 500);
  HudFlash::ShowHelp(26);
  ASSERT_EQ(HudFlash::queuedCount(), 1);
  StopGameModules();
  EXPECT_EQ(HudFlash::litMask(), 0u);
  EXPECT_EQ(HudFlash::endTick(), 0u);
  EXPECT_EQ(HudFlash::queuedCount(), 0);
  EXPECT_EQ(HudFlash::queueEntry(0), 0);
  int32_t x = -1, y = -1;
  HudFlash::screenPosition(26, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

}  // namespace
