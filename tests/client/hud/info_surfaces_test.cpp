/*
 * Tests InfoSurfaces, named surfaces built from texture-database frames with text printed over
 * them, and its NearestPaletteIndex helper. SetUp writes a GAME.TX3 of three identical 16x16
 * pictures into a temp directory, mounts it, and loads it through TextureDb. It also installs the
 * fake renderer and the block font InfoSurfaces uses. colour() reads a texel through the surface's
 * own palette, so tests compare RGB triples rather than indices.
 */
#include "client/hud/info_surfaces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/hud/hud_surface.h"
#include "client/render/kit/gfont.h"
#include "client/render/obj3d/texture_db.h"
#include "client/render/renderer.h"
#include "tests/client/hud/hud_fakes.h"
#include "tests/support/temp_dir.h"
#include "tools/asset_writers/asset_writers.h"
#include "tools/slb/slb_writer.h"

namespace aw = asset_writers;

namespace {

// A 16 x 16 picture of index 3 with a marked corner; entry 1 white, 2
// green, the rest black.
image_writers::Picture picture() {
  image_writers::Picture p;
  p.width = p.height = 16;
  p.pixels.assign(256, 3);
  p.pixels[0] = 1;
  p.palette.assign(768, 0);
  // Entry 1 gets 252 in all three channels and entry 2 gets 252 green; everything else stays 0.
  p.palette[3] = p.palette[4] = p.palette[5] = 252;
  p.palette[7] = 252;
  return p;
}

class InfoSurfacesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<aw::Tx3Texture> t;
    for (const char* name : {"INFO1", "INFO2", "WPOINT"}) {
      aw::Tx3Texture x;
      x.name = name;
      x.picture = picture();
      t.push_back(x);
    }
    const std::vector<uint8_t> bytes = aw::writeTx3(t);
    dir_.write("GAME.TX3", std::string(bytes.begin(), bytes.end()));
    // The resources are created only after GAME.TX3 has been written, and they stay for the
    // fixture's lifetime.
    resources_ = std::make_unique<slb_writer::ScopedResources>(dir_.str());
    SetRendererForTest(&renderer_);
    HudSurface::SetConversionModeForTest(0);
    GFont::Reset();
    loadBlockFont(InfoSurfaces::kFont);
    TextureDb::Init();
    ASSERT_TRUE(TextureDb::Load("game", 1, 0));
  }
  void TearDown() override {
    // Surfaces are cleared before TextureDb frees the textures they were built from.
    surfaces_.Clear();
    TextureDb::FreeAll();
    GFont::Reset();
    HudSurface::SetConversionModeForTest(-1);
    SetRendererForTest(nullptr);
  }
  // The colour of a pixel of the surface's texture: r, g, b.
  std::vector<int> colour(const char* name, int32_t x, int32_t y) {
    const HudSurface* s = surfaces_.Find(name);
    const uint8_t i = renderer_.at(s->texture(), x, y);
    return {s->palette()[i * 3], s->palette()[i * 3 + 1], s->palette()[i * 3 + 2]};
  }

  test_support::TempDir dir_;
  std::unique_ptr<slb_writer::ScopedResources> resources_;
  TextureRenderer renderer_;
  InfoSurfaces surfaces_;
};

// Palettes come out of the pictures widened to 0..255.
const std::vector<int> kBlack{0, 0, 0}, kWhite{255, 255, 255}, kGreen{0, 255, 0};

TEST_F(InfoSurfacesTest, TextIsPrintedOverTheTexturesPictureInTheNearestColour) {
  EXPECT_FALSE(surfaces_.Create("none", "nothing", 0));
  // Frame 3 of a three-entry database and frame -1 are both rejected.
  EXPECT_FALSE(surfaces_.Create("past", "info1", 3)) << "no frame past the database";
  EXPECT_FALSE(surfaces_.Create("before", "info1", -1));
  ASSERT_TRUE(surfaces_.Create("Hawk:12", "info1", 1));
  // The lookup matches "info1" and "wpoint.pcx" against INFO1 and WPOINT.
  ASSERT_TRUE(surfaces_.Create("waypoint", "wpoint.pcx", 0));
  EXPECT_EQ(surfaces_.Count(), 2);
  EXPECT_NE(surfaces_.Find("Hawk:12")->texture(), surfaces_.Find("waypoint")->texture());

  ASSERT_TRUE(surfaces_.Begin("Hawk:12"));
  surfaces_.Print(8, 2, 0xFF10F010, "A");  // a block at x 6..9, rows 3..9
  surfaces_.End();
  EXPECT_EQ(colour("Hawk:12", 7, 5), kGreen);
  // The marked pixel 0 of the picture shows up at (0, 15), so the picture is turned under the
  // text.
  EXPECT_EQ(colour("Hawk:12", 0, 15), kWhite) << "the picture (turned) stays under the text";
  EXPECT_EQ(colour("Hawk:12", 12, 12), kBlack);

  // Each drawing starts from the picture; a long text is cut to the width.
  ASSERT_TRUE(surfaces_.Begin("Hawk:12"));
  // Forty glyphs are cut to the 16-pixel width and then centred, which leaves columns 0 and 15
  // black.
  surfaces_.Print(8, 2, 0xFFFFFFFF, std::string(40, 'A').c_str());
  surfaces_.End();
  EXPECT_EQ(colour("Hawk:12", 7, 5), kWhite);
  EXPECT_EQ(colour("Hawk:12", 0, 5), kBlack) << "cut, then centred";
  EXPECT_EQ(colour("Hawk:12", 15, 5), kBlack);
  EXPECT_EQ(colour("waypoint", 7, 5), kBlack) << "another surface is untouched";
  for (const auto& t : renderer_.textures) EXPECT_TRUE(t.guardsIntact());

  surfaces_.Release("Hawk:12");
  EXPECT_EQ(surfaces_.Find("Hawk:12"), nullptr);
  EXPECT_FALSE(surfaces_.Begin("Hawk:12"));
  surfaces_.Print(8, 2, 0xFFFFFFFF, "A");  // nothing begun: nothing drawn
  surfaces_.End();
}

// Entry 0 is excluded. White and pure red both land nearest the red entry 3, and green lands on
// entry 4. Black ties over many entries and takes the first after the key, 1, which is also the
// result for a null palette.
TEST(InfoSurfacesPalette, NearestIndexSkipsTheKey) {
  std::vector<uint8_t> palette(768, 0);
  palette[0] = palette[1] = palette[2] = 255;  // entry 0 is never chosen
  palette[9] = 200;                            // entry 3 red
  palette[13] = 90;                            // entry 4 dark green
  EXPECT_EQ(NearestPaletteIndex(palette.data(), 0xFFFFFFFF), 3);
  EXPECT_EQ(NearestPaletteIndex(palette.data(), 0x00F00000), 3);
  EXPECT_EQ(NearestPaletteIndex(palette.data(), 0xFF00FF00), 4);
  EXPECT_EQ(NearestPaletteIndex(palette.data(), 0xFF000000), 1) << "the first black wins";
  EXPECT_EQ(NearestPaletteIndex(nullptr, 0xFF000000), 1);
}

}  // namespace
