/*
 * Tests memory DCs on the packed drivers. It covers creation per depth, refusal of bad sizes,
 * depths and pixel formats, the driver state shared by DCs of one depth, caller-owned surfaces,
 * copying a DC record in and out of the current state, render variant choice, defaults, clipping,
 * palettes and fonts. It also checks which drivers each registration call enters in the table.
 * After creation failures and destroys, gfxtest::gLiveBlocks checks that no allocated block is
 * left, and gfxtest::gFailAfter makes an allocation fail after a set number have succeeded.
 */
#include <gtest/gtest.h>

#include <vector>

#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/drivers/packed.h"
#include "frontend/gfx/drivers/register.h"
#include "frontend/gfx/font.h"
#include "tests/frontend/gfx/gfx_fixture.h"

namespace {

// Packed drivers are registered before each test, so ZVG_createMemoryDC has a driver for each
// depth.
class MemoryDCTest : public gfxtest::GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    ZVG_registerPackedDrivers();
  }
};

// Builds an 8-bit-per-channel format: 255 in the four leading fields, the given bit positions for
// red, green, blue and alpha, and zero in the field after each position.
constexpr ZVGPixelFormat format(int32_t r, int32_t g, int32_t b, int32_t a) {
  return {255, 255, 255, 255, r, 0, g, 0, b, 0, a, 0};
}

TEST_F(MemoryDCTest, CreationByDepth) {
  struct Case {
    int32_t bits;
    int32_t bytesPerLine;  // for 101 pixels
    uint32_t maxColor;
  } cases[] = {
      {1, 16, 1},       {4, 52, 15},         {8, 104, 255},         {15, 204, 32767},
      {16, 204, 65535}, {24, 304, 0xFFFFFF}, {32, 404, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    ZVGDC* dc = ZVG_createMemoryDC(101, 3, c.bits, nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(ZVG_result(), 0);
    EXPECT_TRUE(ZVG_isMemoryDC(dc));
    EXPECT_EQ(ZVG_getBitsPerPixel(dc), c.bits);
    EXPECT_EQ(dc->bytesPerLine, c.bytesPerLine);
    EXPECT_EQ(dc->maxColor, c.maxColor);
    EXPECT_EQ(ZVG_getMaxX(dc), 100);
    EXPECT_EQ(ZVG_getMaxY(dc), 2);
    EXPECT_EQ(dc->aspectRatio, 1000);
    EXPECT_EQ(dc->deviceWord149, 1);
    EXPECT_NE(dc->surface, nullptr);
    EXPECT_TRUE(ZVG_destroyDC(dc));
    // Destroying the DC frees every block it allocated.
    EXPECT_EQ(gfxtest::gLiveBlocks, 0);
  }
  EXPECT_EQ(ZVG_packBytesPerLine(24, 100), 300);
}

TEST_F(MemoryDCTest, RefusedSizesAndDepthsAllocateNothing) {
  struct Case {
    int32_t width, height, bits, result;
  } cases[] = {
      {10, 10, 12, ZVG_RESULT_INVALID_MODE},
      {10, 10, 0, ZVG_RESULT_INVALID_MODE},
      {0, 10, 8, ZVG_RESULT_NO_MEMORY},
      {10, -1, 8, ZVG_RESULT_NO_MEMORY},
      {1000000, 1000000, 32, ZVG_RESULT_NO_MEMORY},  // 4 TB
      {0x7FFFFFFF, 1, 32, ZVG_RESULT_NO_MEMORY},     // pitch beyond 32 bits
      {0x7FFFFFFF, 9, 1, ZVG_RESULT_NO_MEMORY},      // image beyond 2 GB
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << "x" << c.bits);
    EXPECT_EQ(ZVG_createMemoryDC(c.width, c.height, c.bits, nullptr), nullptr);
    EXPECT_EQ(ZVG_result(), c.result);
    EXPECT_EQ(gfxtest::gLiveBlocks, 0);
    // A refused DC is neither allocated nor listed.
    EXPECT_EQ(ZVG_memoryList(), nullptr);
  }
}

TEST_F(MemoryDCTest, PixelFormatAcceptance) {
  struct Case {
    int32_t bits;
    ZVGPixelFormat pf;
    int32_t result;
    ZVGPackLayout layout;
  } cases[] = {
      {15, {31, 31, 31, 1, 10, 3, 5, 3, 0, 3, 15, 7}, 0, ZVG_LAYOUT_555},
      {16, {31, 63, 31, 0, 11, 3, 5, 2, 0, 3, 0, 0}, 0, ZVG_LAYOUT_565},
      {15, {31, 63, 31, 0, 11, 3, 5, 2, 0, 3, 0, 0}, ZVG_RESULT_INVALID_PIXEL_FORMAT, {}},
      {16, {31, 31, 31, 1, 10, 3, 5, 3, 0, 3, 15, 7}, ZVG_RESULT_INVALID_PIXEL_FORMAT, {}},
      {24, format(16, 8, 0, 0), 0, ZVG_LAYOUT_RGB24},
      {24, format(0, 8, 16, 0), 0, ZVG_LAYOUT_BGR24},
      {24, format(8, 16, 0, 0), ZVG_RESULT_INVALID_PIXEL_FORMAT, {}},
      {32, format(16, 8, 0, 24), 0, ZVG_LAYOUT_ARGB},
      {32, format(0, 8, 16, 24), 0, ZVG_LAYOUT_ABGR},
      {32, format(24, 16, 8, 0), 0, ZVG_LAYOUT_RGBA},
      {32, format(8, 16, 24, 0), 0, ZVG_LAYOUT_BGRA},
      {32, format(0, 0, 0, 0), ZVG_RESULT_INVALID_PIXEL_FORMAT, {}},
      {32, format(16, 0, 8, 24), ZVG_RESULT_INVALID_PIXEL_FORMAT, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.bits << " r" << c.pf.redPos << " g" << c.pf.greenPos << " b" << c.pf.bluePos);
    ZVGDC* dc = ZVG_createMemoryDC(4, 4, c.bits, &c.pf);
    EXPECT_EQ(ZVG_result(), c.result);
    if (c.result == 0) {
      ASSERT_NE(dc, nullptr);
      EXPECT_EQ(ZVG_packLayout(dc), c.layout);
      ZVGPixelFormat got;
      ZVG_getPixelFormat(dc, &got);
      EXPECT_EQ(got.redPos, c.pf.redPos);
      ZVG_destroyDC(dc);
    } else {
      // A refused format returns no DC and allocates nothing.
      EXPECT_EQ(dc, nullptr);
    }
    EXPECT_EQ(gfxtest::gLiveBlocks, 0);
  }
}

// A null format gives each depth its standard layout: 555, 565, RGB for 24 bits and ARGB for 32.
TEST_F(MemoryDCTest, MissingFormatGetsTheDepthsStandardOne) {
  struct Case {
    int32_t bits;
    ZVGPackLayout layout;
    int32_t redPos;
  } cases[] = {{15, ZVG_LAYOUT_555, 10},
               {16, ZVG_LAYOUT_565, 11},
               {24, ZVG_LAYOUT_RGB24, 16},
               {32, ZVG_LAYOUT_ARGB, 16}};
  for (const Case& c : cases) {
    ZVGDC* dc = ZVG_createMemoryDC(2, 2, c.bits, nullptr);
    ASSERT_NE(dc, nullptr) << c.bits;
    EXPECT_EQ(ZVG_packLayout(dc), c.layout);
    EXPECT_EQ(dc->pf.redPos, c.redPos);
    ZVG_destroyDC(dc);
  }
}

TEST_F(MemoryDCTest, DriverStateIsSharedAndFreedWithTheLastDC) {
  ZVGDC* a = ZVG_createMemoryDC(4, 4, 8, nullptr);
  ZVGDC* b = ZVG_createMemoryDC(4, 4, 8, nullptr);
  ZVGDC* other = ZVG_createMemoryDC(4, 4, 16, nullptr);
  ASSERT_TRUE(a && b && other);
  // DCs of one depth share a driver state counted by useCount; another depth gets its own.
  EXPECT_EQ(a->v, b->v);
  EXPECT_NE(a->v, other->v);
  EXPECT_EQ(a->v->useCount, 2u);
  EXPECT_EQ(ZVG_memoryList()->count, 3);
  // New DCs go to the front of the memory list.
  EXPECT_EQ(LST_first(ZVG_memoryList()), other);  // newest first
  ZVG_destroyDC(a);
  EXPECT_EQ(b->v->useCount, 1u);
  ZVG_destroyDC(b);
  ZVG_destroyDC(other);
  // The list itself is freed with the last DC.
  EXPECT_EQ(ZVG_memoryList(), nullptr);
  EXPECT_EQ(gfxtest::gLiveBlocks, 0);
  ZVGDC* c = ZVG_createMemoryDC(4, 4, 8, nullptr);
  EXPECT_EQ(c->v->useCount, 1u);
}

TEST_F(MemoryDCTest, FailedSurfaceUndoesTheDriverCount) {
  ZVGDC* a = ZVG_createMemoryDC(4, 4, 32, nullptr);
  ASSERT_NE(a, nullptr);
  // The failed DC must give back its increment on a's shared driver state.
  gfxtest::gFailAfter = 1;  // the record, then the surface fails
  EXPECT_EQ(ZVG_createMemoryDC(4, 4, 32, nullptr), nullptr);
  EXPECT_EQ(ZVG_result(), ZVG_RESULT_NO_MEMORY);
  EXPECT_EQ(a->v->useCount, 1u);
  ZVG_destroyDC(a);
  EXPECT_EQ(gfxtest::gLiveBlocks, 0);

  for (int32_t bits : {1, 8, 24}) {
    // With no DC of that depth alive, three allocations succeed before the surface fails; all of
    // them are rolled back.
    gfxtest::gFailAfter = 3;  // record, list and driver state, then the surface fails
    EXPECT_EQ(ZVG_createMemoryDC(4, 4, bits, nullptr), nullptr) << bits;
    EXPECT_EQ(gfxtest::gLiveBlocks, 0) << bits;
    EXPECT_EQ(ZVG_memoryList(), nullptr);
  }
  gfxtest::gFailAfter = -1;
  ZVGDC* fresh = ZVG_createMemoryDC(4, 4, 24, nullptr);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->v->useCount, 1u);
}

TEST_F(MemoryDCTest, CallersSurfaceIsKeptAndNotFreed) {
  std::vector<uint8_t> pixels(64 * 10, 0x11);
  // The pitch of 64 exceeds the 40 bytes that 10 pixels at 32 bits need; the DC keeps it, draws
  // into the caller's buffer and leaves it uncleared.
  ZVGDC* dc = ZVG_createMemoryDCEx(10, 10, 32, nullptr, 64, pixels.data(), 0);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(dc->bytesPerLine, 64);
  EXPECT_EQ(dc->surface, pixels.data());
  EXPECT_EQ(pixels[0], 0x11);  // not cleared either
  EXPECT_TRUE(ZVG_destroyDC(dc));
  // The caller's vector is not one of the counted blocks, so zero here means destroy did not free
  // it.
  EXPECT_EQ(gfxtest::gLiveBlocks, 0);
}

TEST_F(MemoryDCTest, DestroyingAStrangerReportsInvalidDC) {
  ZVGDC* real = ZVG_createMemoryDC(4, 4, 8, nullptr);
  auto* stranger = static_cast<ZVGDC*>(ZVG_allocListed(sizeof(ZVGDC)));
  // The block came from ZVG_allocListed but is not in the memory list, so destroy refuses it
  // whatever its type says.
  stranger->type = ZVG_DC_MEMORY;
  EXPECT_FALSE(ZVG_destroyDC(stranger));
  EXPECT_EQ(ZVG_result(), ZVG_RESULT_INVALID_DC);
  stranger->type = 42;
  EXPECT_FALSE(ZVG_destroyDC(stranger));
  EXPECT_EQ(ZVG_result(), ZVG_RESULT_INVALID_DC);
  EXPECT_EQ(ZVG_memoryList()->count, 1);
  // Destroying null counts as success.
  EXPECT_TRUE(ZVG_destroyDC(nullptr));
  ZVG_freeListed(stranger);
  ZVG_destroyDC(real);
}

TEST_F(MemoryDCTest, MakeCurrentCopiesTheRecordInAndOut) {
  ZVGDC* a = ZVG_createMemoryDC(4, 4, 8, nullptr);
  ZVGDC* b = ZVG_createMemoryDC(4, 4, 8, nullptr);
  // ZVG_makeCurrentDC copies the record into ZVG_dc and returns the previously current DC.
  EXPECT_EQ(ZVG_makeCurrentDC(a), nullptr);
  ZVG_setColor(5);
  EXPECT_EQ(ZVG_dc.color, 5u);
  EXPECT_EQ(a->color, 15u);            // the record is stale while current
  EXPECT_EQ(ZVG_makeCurrentDC(a), a);  // already current: nothing happens
  EXPECT_EQ(a->color, 15u);
  // Passing ZVG_dc itself changes nothing and returns the current DC.
  EXPECT_EQ(ZVG_makeCurrentDC(&ZVG_dc), a);
  EXPECT_EQ(ZVG_makeCurrentDC(b), a);
  // Switching away writes ZVG_dc back into the old record.
  EXPECT_EQ(a->color, 5u);
  ZVG_setWriteMode(3);
  EXPECT_EQ(ZVG_makeCurrentDC(nullptr), b);
  EXPECT_EQ(ZVG_currentDC, nullptr);
  EXPECT_EQ(b->writeMode, 3);
  // Write mode 3 with the default pen selects the SOLID_OP variant.
  EXPECT_EQ(b->r.active, b->r.variant[ZVG_VARIANT_SOLID_OP]);
  // Destroying the current DC leaves none current.
  ZVG_makeCurrentDC(b);
  ZVG_destroyDC(b);
  EXPECT_EQ(ZVG_currentDC, nullptr);
}

// Each variant gets its own line function, so the active set shows which variant was chosen.
template <int T>
void marker(ZVGFix, ZVGFix, ZVGFix, ZVGFix) {}

TEST_F(MemoryDCTest, RenderVariantSelection) {
  ZVGDC* dc = ZVG_createMemoryDC(4, 4, 16, nullptr);
  ZVG_makeCurrentDC(dc);
  ZVGRenderVector& r = ZVG_dc.r;
  r.variant[0].line = marker<0>;
  r.variant[1].line = marker<1>;
  r.variant[2].line = marker<2>;
  r.variant[3].line = marker<3>;
  r.variant[4].line = marker<4>;
  r.variant[5].line = marker<5>;
  r.variant[6].line = marker<6>;
  r.variant[7].line = marker<7>;
  r.variant[8].line = marker<8>;
  struct Case {
    int32_t colorMode, penStyle, height, width, writeMode, table;
  } cases[] = {
      {0, 0, 1, 1, 0, 0}, {0, 0, 1, 1, 3, 1}, {0, 1, 1, 1, 0, 2}, {0, 2, 1, 1, 2, 2},
      {0, 3, 1, 1, 0, 3}, {0, 0, 2, 1, 0, 4}, {0, 0, 1, 3, 1, 5}, {0, 2, 2, 2, 0, 6},
      {0, 3, 1, 2, 0, 7}, {1, 0, 1, 1, 0, 8}, {1, 3, 4, 4, 3, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    ZVG_dc.colorMode = c.colorMode;
    ZVG_setPenSize(c.height, c.width);
    ZVG_setWriteMode(c.writeMode);
    ZVG_setPenStyle(c.penStyle);
    EXPECT_EQ(r.active, r.variant[c.table]);
    int32_t h, w;
    ZVG_getPenSize(&h, &w);
    EXPECT_EQ(h, c.height);
    EXPECT_EQ(w, c.width);
  }
  ZVG_dc.colorMode = 0;
  ZVG_setPenSize(1, 1);
  ZVG_setPenStyle(0);
  ZVG_setWriteMode(0);
  // Style 9 is not a known style, so the active set stays as it was.
  ZVG_setPenStyle(9);  // unknown style: the active set stays
  EXPECT_EQ(r.active, r.variant[0]);
}

TEST_F(MemoryDCTest, DefaultAttributes) {
  ZVGDC* dc = ZVG_createMemoryDC(640, 480, 8, nullptr);
  // colorPixel repeats colour 15 in each of its four bytes, and clip16 holds the clip in 16.16
  // fixed point.
  EXPECT_EQ(dc->color, 15u);
  EXPECT_EQ(dc->penHeight, 0);
  EXPECT_EQ(dc->penWidth, 0);
  EXPECT_EQ(dc->lineStipple, 0xFFFFu);
  EXPECT_EQ(dc->textDirection, 2);
  EXPECT_EQ(dc->clip.right, 640);
  EXPECT_EQ(dc->clipAbs.bottom, 480);
  EXPECT_EQ(dc->clip16[2], 640 << 16);
  EXPECT_EQ(dc->polygonType, 2);
  EXPECT_EQ(dc->colorPixel, 0x0F0F0F0Fu);
  EXPECT_EQ(dc->r.active, dc->r.variant[0]);
  EXPECT_EQ(ZVG_getMaxX(dc), 639);
}

TEST_F(MemoryDCTest, ClipRectangleIsClampedToTheViewport) {
  ZVGDC* dc = ZVG_createMemoryDC(100, 50, 32, nullptr);
  ZVG_makeCurrentDC(dc);
  // The clip is relative to the viewport: 10,5 to 60,45 gives a 50x40 clip, while clipAbs holds DC
  // coordinates.
  ZVG_setViewport(10, 5, 60, 45);
  ZVGRect clip;
  ZVG_getClipRect(&clip);
  EXPECT_EQ(clip.right, 50);
  EXPECT_EQ(clip.bottom, 40);
  EXPECT_EQ(ZVG_dc.clipAbs.left, 10);
  // A larger clip request is clamped to the viewport's own size.
  ZVG_setClipRect(-5, -5, 500, 500);
  ZVG_getClipRect(&clip);
  EXPECT_EQ(clip.left, 0);
  EXPECT_EQ(clip.top, 0);
  EXPECT_EQ(clip.right, 50);
  EXPECT_EQ(clip.bottom, 40);
  EXPECT_EQ(ZVG_dc.clipAbs.right, 60);
  EXPECT_EQ(ZVG_dc.clipAbs.bottom, 45);
}

TEST_F(MemoryDCTest, NearestColourAndPalettes) {
  ZVGDC* dc = ZVG_createMemoryDC(4, 4, 8, nullptr);
  ZVG_setPaletteEntry(dc, 0, 0, 0, 0);
  for (int i = 1; i < 255; i++) ZVG_setPaletteEntry(dc, i, 10, 10, 10);
  ZVG_setPaletteEntry(dc, 200, 240, 240, 240);
  ZVG_setPaletteEntry(dc, 255, 255, 255, 255);
  // The last entry is never searched.
  EXPECT_EQ(ZVG_rgbColor(dc, 255, 255, 255), 200u);
  EXPECT_EQ(ZVG_rgbColor(dc, 10, 10, 11), 1u);  // ties keep the lower index
  EXPECT_EQ(ZVG_getPaletteSize(dc), 256);
  ZVG_setPaletteEntry(dc, 300, 1, 2, 3);  // out of range: ignored

  ZVGDC* deep = ZVG_createMemoryDC(4, 4, 16, nullptr);
  EXPECT_EQ(ZVG_getPaletteSize(deep), 256);
  // In the default 565 layout, 255,0,255 packs to 0xF81F; unpacking gives 248, because the low
  // three bits of red and blue are lost.
  EXPECT_EQ(ZVG_rgbColor(deep, 255, 0, 255), 0xF81Fu);
  uint8_t r, g, b;
  ZVG_unpackColor(&deep->pf, 0xF81F, &r, &g, &b);
  EXPECT_EQ(r, 248);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(b, 248);
  ZVGPaletteEntry entries[2] = {{1, 2, 3, 9}, {0, 0, 0xFF, 0}};
  ZVG_setPalette(deep, entries, 2, 0);
  // Entry 1 packs to 0xF800, the 565 word with only the red field set; ZVG_paletteWord and
  // ZVG_realColor report the same word.
  EXPECT_EQ(ZVG_paletteWord(deep, 1), 0xF800u);
  EXPECT_EQ(ZVG_realColor(deep, 1), 0xF800u);
}

TEST_F(MemoryDCTest, FontsOfUnknownTypeAreRefused) {
  ZVGDC* dc = ZVG_createMemoryDC(4, 4, 8, nullptr);
  ZVG_makeCurrentDC(dc);
  ZVGFont good{};
  good.fontType = 2;
  ZVGFont bad{};
  bad.fontType = 4;
  EXPECT_TRUE(ZVG_useFont(&good));
  // A refused font leaves the current font in place; a null font is accepted and also keeps it.
  EXPECT_FALSE(ZVG_useFont(&bad));
  EXPECT_EQ(ZVG_result(), ZVG_RESULT_INVALID_FONT);
  EXPECT_EQ(ZVG_dc.font, &good);
  EXPECT_TRUE(ZVG_useFont(nullptr));
  EXPECT_EQ(ZVG_dc.font, &good);
}

TEST(DriverRegistration, HardwareFlagsDecideTheDrivers) {
  auto names = [](ZVGHardwareFlags f) {
    std::vector<std::string> out;
    for (const char* n : ZVG_hardwareDriverNames(f)) out.push_back(n);
    return out;
  };
  using V = std::vector<std::string>;
  // Each registration flag switches on its own group of driver file names, returned in table
  // order.
  EXPECT_EQ(names({0, 1, 1, 1, 1, 1, 1, 1}),
            (V{"FDIB8.DRV", "FDIB16.DRV", "FDIB24.DRV", "FDIB32.DRV", "DDRAW8.DRV", "DDRAW16.DRV",
               "DDRAW24.DRV", "DDRAW32.DRV"}));
  EXPECT_EQ(names({1, 0, 0, 1, 0, 1, 1, 0}), V{});  // VGAX needs VGA, ACCEL needs VBE
  EXPECT_EQ(names({1, 0, 1, 1, 1, 1, 0, 0}), (V{"VGA4.DRV", "VGA8.DRV", "VGAX.DRV", "LINEAR8.DRV",
                                                "LINEAR16.DRV", "LINEAR24.DRV", "LINEAR32.DRV"}));
  EXPECT_EQ(names({1, 0, 0, 0, 1, 1, 1, 0}).size(), 8u);
}

TEST(DriverRegistration, PackedDriversRegisterInOrder) {
  // Unregistering first means only this call's drivers are in the table.
  ZVG_unregisterAllDrivers();
  EXPECT_EQ(ZVG_registerPackedDrivers(), 0);
  for (int32_t id = ZVG_DRV_PACK1; id <= ZVG_DRV_PACK32; id++) {
    EXPECT_EQ(ZVG_driverTable()[id].registered, 1u);
    EXPECT_STREQ(ZVG_driverTable()[id].header->fileName, ZVG_driverTable()[id].name);
    // Packed drivers have no detect routine.
    EXPECT_EQ(ZVG_driverTable()[id].header->detect, nullptr);
  }
  ZVG_registerHardwareDrivers(1, 1, 1, 1, 1, 1, 1, 1);
  EXPECT_EQ(ZVG_driverTable()[ZVG_DRV_DDRAW8].registered, 1u);
  EXPECT_EQ(ZVG_driverTable()[ZVG_DRV_FDIB32].registered, 1u);
  EXPECT_EQ(ZVG_driverTable()[ZVG_DRV_VGA8].registered, 1u);
  EXPECT_EQ(ZVG_driverTable()[ZVG_DRV_LINEAR8].registered, 1u);
  EXPECT_EQ(ZVG_registerOpenGLDrivers(), 0);
  for (int32_t id = ZVG_DRV_OPENGL; id <= ZVG_DRV_FSOGL32; id++)
    EXPECT_EQ(ZVG_driverTable()[id].registered, 1u);
  // Clears the table so later tests start with no drivers registered.
  ZVG_unregisterAllDrivers();
}

}  // namespace
