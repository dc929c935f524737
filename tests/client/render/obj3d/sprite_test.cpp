/*
 * Tests how a Sprite picks a frame and works out that frame's texture and cell coordinates. A
 * sprite is made with Create or bound from the texture database; SelectFrame then sets texture,
 * the ua/va/ub/vb rectangle, currentFrame and valid.
 */
#include "client/render/obj3d/sprite.h"

#include <gtest/gtest.h>

#include <vector>

#include "client/render/obj3d/texture_db.h"
#include "tests/client/render/obj3d/obj3d_fixtures.h"
#include "tools/slb/slb_writer.h"

namespace aw = asset_writers;

namespace {

TEST(Sprite, FrameSelectionTable) {
  struct Step {
    int32_t frame;
    bool selected;
    int32_t current;
  };
  struct Case {
    int32_t frames, mode;
    std::vector<Step> steps;
  };
  // Mode 0 refuses frames past the end and keeps the current one (4 of 4 frames leaves 3), while a
  // negative frame selects 0. Mode 2 runs forward and back over 5 frames. Mode 1 wraps: 7 of 6 is
  // 1, -1 is 5 and 12 is 0.
  const Case cases[] = {
      {4, 0, {{0, true, 0}, {3, true, 3}, {4, false, 3}, {-2, true, 0}}},
      {5, 2, {{0, true, 0}, {1, true, 1}, {2, true, 2}, {3, true, 1}, {4, true, 0}, {7, true, 2}}},
      {6, 1, {{7, true, 1}, {-1, true, 5}, {12, true, 0}}},
  };
  for (const Case& c : cases) {
    Sprite s;
    ASSERT_TRUE(s.Create("x", 64, 64, 16, 16, 0, c.frames, false, 0xFFFFFFFF));
    for (const Step& st : c.steps) {
      EXPECT_EQ(s.SelectFrame(st.frame, c.mode, 0), st.selected) << c.mode << " " << st.frame;
      EXPECT_EQ(s.valid, st.selected ? 1 : 0);
      EXPECT_EQ(s.currentFrame, st.current) << c.mode << " " << st.frame;
    }
  }
}

TEST(Sprite, CellsAcrossTexturesAndOrientations) {
  Sprite s;
  // A 64 x 64 texture with 32 x 32 cells holds four cells. Frame 5 is therefore cell 1 of the
  // second texture: u from 0.5 to 1 and v from 0 to 0.5.
  ASSERT_TRUE(s.Create("x", 64, 64, 32, 32, 0, 6, false, 0xFFC0C0C0));
  const int32_t base = s.baseTexture;
  ASSERT_TRUE(s.SelectFrame(5, 1, 0));
  EXPECT_EQ(s.texture, base + 1);
  EXPECT_FLOAT_EQ(s.ua, 0.5f);
  EXPECT_FLOAT_EQ(s.ub, 1.0f);
  EXPECT_FLOAT_EQ(s.va, 0.0f);
  EXPECT_FLOAT_EQ(s.vb, 0.5f);
  // Orientation 4 insets the cell by one texel of the 64-wide texture, 1/64; frame 2 is the cell
  // in the second row on the first texture.
  ASSERT_TRUE(s.SelectFrame(2, 1, 4));
  EXPECT_EQ(s.texture, base);
  EXPECT_FLOAT_EQ(s.ua, 1.0f / 64);
  EXPECT_FLOAT_EQ(s.vb, 1.0f - 1.0f / 64);
  s.flip = 1;
  ASSERT_TRUE(s.SelectFrame(0, 1, 1));  // mirroring is for frame textures only
  EXPECT_FLOAT_EQ(s.ua, 0.0f);
  EXPECT_FLOAT_EQ(s.va, 0.999f);
  EXPECT_FLOAT_EQ(s.vb, 0.499f);

  Sprite f;
  // Frame textures give each frame a texture of its own, so frame 1 uses baseTexture + 3.
  // Orientations 0 and 3 keep the cell, 1 mirrors u, 2 mirrors v, 4 insets it, and 0.999 takes the
  // place of 1 at the far edge.
  ASSERT_TRUE(f.Create("y", 32, 32, 32, 32, 2, 4, true, 0));
  struct Case {
    int32_t orientation;
    float ua, va, ub, vb;
  };
  const Case cases[] = {{0, 0, 0, 0.999f, 0.999f},
                        {1, 0.999f, 0, 0, 0.999f},
                        {2, 0, 0.999f, 0.999f, 0},
                        {3, 0, 0, 0.999f, 0.999f},
                        {4, 1.0f / 64, 1.0f / 64, 0.999f - 1.0f / 64, 0.999f - 1.0f / 64}};
  for (const Case& c : cases) {
    ASSERT_TRUE(f.SelectFrame(1, 1, c.orientation));
    EXPECT_EQ(f.texture, f.baseTexture + 3);
    EXPECT_FLOAT_EQ(f.ua, c.ua) << c.orientation;
    EXPECT_FLOAT_EQ(f.va, c.va) << c.orientation;
    EXPECT_FLOAT_EQ(f.ub, c.ub) << c.orientation;
    EXPECT_FLOAT_EQ(f.vb, c.vb) << c.orientation;
  }
}

TEST(Sprite, RefusesEmptyCellsAndKeepsColour) {
  Sprite s;
  // A new sprite is white, and every corner points at its white colour record.
  EXPECT_EQ(s.colour, 0xFFFFFFFFu);
  EXPECT_EQ(s.corners[2]->packed, 0xFFFFFFFFu);
  // A zero cell width, or zero frames, makes Create fail; so does selecting a frame on a sprite
  // that was never created.
  EXPECT_FALSE(s.Create("x", 64, 64, 0, 16, 0, 4, false, 0));
  EXPECT_FALSE(s.Create("x", 64, 64, 16, 16, 0, 0, false, 0));
  EXPECT_FALSE(s.SelectFrame(0, 1, 0));
  ASSERT_TRUE(s.Create("x", 64, 64, 16, 16, 0, 4, false, 0x80102030));
  // 0x80102030 splits into a = 0x80 = 128 and g = 0x20 = 32 in the float corner records.
  EXPECT_EQ(s.cornerRecords[3].a, 128.0f);
  EXPECT_EQ(s.cornerRecords[3].g, 32.0f);
  s.cornerRecords[1].r = 7;
  s.SetColour(0x80102030);  // unchanged: the corners are not rewritten
  EXPECT_EQ(s.cornerRecords[1].r, 7.0f);
  s.SetColour(0xFF000000);
  EXPECT_EQ(s.cornerRecords[1].r, 0.0f);
  // A frame count of 0 keeps the current count; 32 sets it and turns frame textures on.
  s.UseFrameTextures(0);
  EXPECT_EQ(s.frameCount, 4);
  s.UseFrameTextures(32);
  EXPECT_EQ(s.frameCount, 32);
  EXPECT_TRUE(s.frameTextures);
}

TEST(Sprite, BindsDatabaseTextures) {
  obj3d_test::RenderFixture fixture;
  std::vector<aw::Tx3Texture> t;
  for (const char* name : {"GLOW02", "BURST01", "BURST02", "BURST03"}) {
    aw::Tx3Texture x;
    x.name = name;
    x.picture = aw::patternPicture(32, 16, 1);
    t.push_back(x);
  }
  fixture.dir.write("GLOW.TX3", obj3d_test::text(aw::writeTx3(t)));
  slb_writer::ScopedResources resources(fixture.dir.str());
  // failFrom = 0 makes the renderer refuse every texture while Init builds its pool, so that pool
  // adds no entries.
  fixture.renderer.failFrom = 0;
  TextureDb::Init();
  ASSERT_TRUE(TextureDb::Load("glow", 1, 1));
  Sprite s;
  // The name matches BURST01 regardless of case, at index 1. The run BURST01 to BURST03 gives 3
  // frames, the texture size comes from the database, and the colour becomes 0xFFC0C0C0.
  EXPECT_EQ(s.BindTexture("burst01"), 1);
  EXPECT_EQ(s.baseTexture, 1);
  EXPECT_EQ(s.frameCount, 3);
  EXPECT_EQ(s.textureWidth, 32);
  EXPECT_EQ(s.cellHeight, 16);
  EXPECT_EQ(s.colour, 0xFFC0C0C0u);
  ASSERT_TRUE(s.SelectFrame(2, 1, 0));
  EXPECT_EQ(s.texture, 3);
  // A name that is not in the database goes to the render fatal path, which the fixture turns into
  // a thrown Fatal.
  try {
    s.BindTexture("nothing");
    FAIL();
  } catch (const obj3d_test::Fatal& f) {
    EXPECT_EQ(f.shortText, "Invalid texture database encountered.");
    EXPECT_EQ(f.detail, "Failed to locate texture 'nothing'");
  }
  TextureDb::FreeAll();
}

}  // namespace
