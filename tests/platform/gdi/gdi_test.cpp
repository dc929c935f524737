/*
 * Exercises the GDI-style layer that sits on the platform display. It covers DIB row sizing, blits
 * and stretches between memory contexts, window blits that reach the presented frame, device caps
 * and masks that follow the desktop format, system palette realization and animation, a driver
 * context steered by escapes, display-settings changes from a mode list, and refusal of deleted
 * handles. Each test resets windows, display and GDI state on both sides, so the desktop format,
 * system palette and mode list start fresh. Dib pairs a memory context with a selected DIB
 * section. fillCoordinates stores x + 16 * y, so copied pixels read back as their source
 * coordinates.
 */
#include "platform/gdi/gdi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/display/display.h"

namespace {

using namespace platform;

// Only width, height, bit depth and compression are set. A negative height describes top-down
// rows, and Dib and the size functions treat its absolute value as the row count.
BitmapInfo dibInfo(int width, int height, int bits, uint32_t compression = BI_RGB) {
  BitmapInfo info;
  info.header.width = width;
  info.header.height = height;
  info.header.bitCount = uint16_t(bits);
  info.header.compression = compression;
  return info;
}

// A memory context holding a new DIB section.
struct Dib {
  Dc dc = nullptr;
  Bitmap bitmap = nullptr;
  uint8_t* bits = nullptr;
  size_t pitch = 0;
  int height = 0;

  // The bits pointer comes back through p. The pitch comes from dibRowBytes, so row arithmetic
  // includes the padding. The bitmap is selected only when creation succeeded; on failure bitmap
  // stays null, which tests check before touching bits.
  explicit Dib(const BitmapInfo& info) {
    void* p = nullptr;
    dc = createCompatibleDc(nullptr);
    bitmap = createDibSection(dc, info, DIB_RGB_COLORS, &p);
    bits = static_cast<uint8_t*>(p);
    pitch = dibRowBytes(info.header);
    height = info.header.height < 0 ? -info.header.height : info.header.height;
    if (bitmap) selectBitmap(dc, bitmap);
  }
  // Row y counted from the top of the picture, whatever the memory order.
  uint8_t* row(int y, bool bottomUp) const {
    // In a bottom-up DIB the first row in memory is the picture's bottom; with height 2, y = 0
    // lands on memory row 1.
    return bits + pitch * size_t(bottomUp ? height - 1 - y : y);
  }
  // Indexes y straight into memory, so it suits only top-down DIBs. The top byte is masked so
  // comparisons ignore it.
  uint32_t pixel32(int x, int y) const {  // top-down 32-bit images
    uint32_t v;
    std::memcpy(&v, bits + pitch * size_t(y) + 4 * size_t(x), 4);
    return v & 0xFFFFFF;
  }
};

class GdiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetWindows();
    resetDisplay();
    resetGdi();
  }
  void TearDown() override {
    resetGdi();
    resetDisplay();
    resetWindows();
  }

  // Registering the class on every call ignores whether it was already registered. The window is
  // made foreground because realizePalette later depends on which window is active.
  Window makeWindow(int clientWidth, int clientHeight) {
    registerWindowClass("GdiTest", 0, defWindowProc);
    Window w = createWindow(0, "GdiTest", "gdi", WS_POPUP, 0, 0, clientWidth, clientHeight);
    showWindow(w, SW_SHOW);
    setForegroundWindow(w);
    return w;
  }
};

TEST_F(GdiTest, DibRowsArePaddedToFourBytes) {
  struct Case {
    int width, bits;
    size_t row;
  } cases[] = {{1, 1, 4},  {33, 1, 8},  {9, 4, 8},  {3, 8, 4},  {5, 8, 8},
               {3, 16, 8}, {3, 24, 12}, {1, 24, 4}, {3, 32, 12}};
  for (const Case& c : cases) {
    EXPECT_EQ(dibRowBytes(dibInfo(c.width, 2, c.bits).header), c.row) << c.width << "x" << c.bits;
    // A height of -3 still yields three rows of image bytes.
    EXPECT_EQ(dibImageBytes(dibInfo(c.width, -3, c.bits).header), c.row * 3);
  }
  // Unusable descriptions.
  EXPECT_EQ(dibRowBytes(dibInfo(0, 2, 8).header), 0u);
  // Zero height, depth 7, 8-bit bit fields and INT32_MIN height (whose absolute value does not fit
  // an int) are all described as unusable by a zero row size.
  EXPECT_EQ(dibRowBytes(dibInfo(2, 0, 8).header), 0u);
  EXPECT_EQ(dibRowBytes(dibInfo(2, 2, 7).header), 0u);
  EXPECT_EQ(dibRowBytes(dibInfo(2, 2, 8, BI_BITFIELDS).header), 0u);
  EXPECT_EQ(dibRowBytes(dibInfo(2, INT32_MIN, 32).header), 0u);
  EXPECT_EQ(createDibSection(nullptr, dibInfo(2, 2, 16, BI_BITFIELDS), DIB_RGB_COLORS, nullptr),
            nullptr);  // bit fields without masks
}

TEST_F(GdiTest, BottomUpAndTopDownDibsCopyTheSamePicture) {
  for (bool bottomUp : {true, false}) {
    SCOPED_TRACE(bottomUp);
    BitmapInfo info = dibInfo(3, bottomUp ? 2 : -2, 8);
    // Colour table entries are stored blue, green, red, so this entry reads back as 0x102030.
    info.colors[1] = {0x30, 0x20, 0x10, 0};  // blue, green, red
    info.colors[2] = {0xFF, 0, 0, 0};
    Dib src(info);
    ASSERT_NE(src.bitmap, nullptr);
    src.row(0, bottomUp)[2] = 1;  // top right
    src.row(1, bottomUp)[0] = 2;  // bottom left
    // Padding bytes after each 3-byte row are not part of the picture.
    src.row(0, bottomUp)[3] = 1;
    // One pixel wider than the source, to show the copy stops at the source's right edge.
    Dib dst(dibInfo(4, -2, 32));
    ASSERT_TRUE(bitBlt(dst.dc, 0, 0, 4, 2, src.dc, 0, 0));
    EXPECT_EQ(dst.pixel32(2, 0), 0x102030u);
    EXPECT_EQ(dst.pixel32(0, 1), 0x0000FFu);
    EXPECT_EQ(dst.pixel32(0, 0), 0u);
    EXPECT_EQ(dst.pixel32(3, 0), 0u);  // clipped to the 3-pixel source
  }
}

// Plain 16-bit DIBs are read as 5-5-5, where 0x7C00 fills the red field. With BI_BITFIELDS the
// masks apply, and 0x07E0 is full green in 5-6-5. The low byte comes first in memory.
TEST_F(GdiTest, SixteenBitDibsAreFiveFiveFiveUnlessMasked) {
  Dib plain(dibInfo(1, -1, 16));
  BitmapInfo masked = dibInfo(1, -1, 16, BI_BITFIELDS);
  masked.masks[0] = 0xF800;
  masked.masks[1] = 0x07E0;
  masked.masks[2] = 0x001F;
  Dib five(masked);
  plain.bits[0] = 0x00;
  plain.bits[1] = 0x7C;  // red in 5-5-5
  five.bits[0] = 0xE0;
  five.bits[1] = 0x07;  // green in 5-6-5
  Dib dst(dibInfo(2, -1, 32));
  ASSERT_TRUE(bitBlt(dst.dc, 0, 0, 1, 1, plain.dc, 0, 0));
  ASSERT_TRUE(bitBlt(dst.dc, 1, 0, 1, 1, five.dc, 0, 0));
  EXPECT_EQ(dst.pixel32(0, 0), 0xFF0000u);
  EXPECT_EQ(dst.pixel32(1, 0), 0x00FF00u);
}

// Fills a top-down 32-bit DIB with x + 16 * y.
void fillCoordinates(const Dib& d, int w, int h) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t v = uint32_t(x + 16 * y);
      std::memcpy(d.bits + d.pitch * size_t(y) + 4 * size_t(x), &v, 4);
    }
}

TEST_F(GdiTest, BitBltClipsToBothSurfaces) {
  Dib src(dibInfo(4, -4, 32));
  fillCoordinates(src, 4, 4);
  struct Case {
    int x, y, w, h, sx, sy;
    // Case two, for example, starts the source at (-1, -2), so only destination row 2, columns 1
    // and 2, receive source (0, 0) and (1, 0).
    std::vector<uint32_t> expect;  // 3x3 destination, 0xEE = untouched
  } cases[] = {
      {0, 0, 3, 3, 1, 1, {0x11, 0x12, 0x13, 0x21, 0x22, 0x23, 0x31, 0x32, 0x33}},
      // Source starts left of and above its surface.
      {0, 0, 3, 3, -1, -2, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0x00, 0x01}},
      // Destination starts outside and runs past the far edge.
      {-1, 1, 9, 9, 0, 0, {0xEE, 0xEE, 0xEE, 0x01, 0x02, 0x03, 0x11, 0x12, 0x13}},
      // Source runs out before the destination does.
      {0, 0, 3, 3, 2, 3, {0x32, 0x33, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
      // Zero and negative sizes copy nothing.
      {0, 0, 0, 3, 0, 0, std::vector<uint32_t>(9, 0xEE)},
      {0, 0, 3, -3, 0, 0, std::vector<uint32_t>(9, 0xEE)},
      {5, 5, 3, 3, 0, 0, std::vector<uint32_t>(9, 0xEE)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.sx << "," << c.sy);
    Dib dst(dibInfo(3, -3, 32));
    // The marker lets untouched pixels be told apart from copied zeros such as source (0, 0).
    for (int i = 0; i < 9; ++i) std::memcpy(dst.bits + 4 * i, "\xEE\0\0\0", 4);
    ASSERT_TRUE(bitBlt(dst.dc, c.x, c.y, c.w, c.h, src.dc, c.sx, c.sy));
    std::vector<uint32_t> got;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x) got.push_back(dst.pixel32(x, y));
    EXPECT_EQ(got, c.expect);
  }
}

TEST_F(GdiTest, OverlappingBlitWithinOneSurface) {
  Dib d(dibInfo(4, -1, 32));
  fillCoordinates(d, 4, 1);
  // Reading 0, 1, 2 into columns 1 to 3 means the source is taken as it was before any write; a
  // plain left-to-right copy would smear 0 across the row.
  ASSERT_TRUE(bitBlt(d.dc, 1, 0, 3, 1, d.dc, 0, 0));
  EXPECT_EQ(d.pixel32(1, 0), 0u);
  EXPECT_EQ(d.pixel32(2, 0), 1u);
  EXPECT_EQ(d.pixel32(3, 0), 2u);
}

TEST_F(GdiTest, StretchKeepsTheColumnsUnderEachCentre) {
  Dib src(dibInfo(4, -4, 32));
  fillCoordinates(src, 4, 4);
  Dib dst(dibInfo(5, -2, 32));
  // Stretching is refused until a mode is chosen. The mode reported before the change is
  // BLACKONWHITE.
  EXPECT_FALSE(stretchBlt(dst.dc, 0, 0, 5, 2, src.dc, 0, 0, 2, 4));  // mode not chosen
  EXPECT_EQ(setStretchBltMode(dst.dc, COLORONCOLOR), BLACKONWHITE);
  // Two columns widened to five, four rows narrowed to two.
  ASSERT_TRUE(stretchBlt(dst.dc, 0, 0, 5, 2, src.dc, 0, 0, 2, 4));
  // Each destination column takes source (2i + 1) * 2 / 10, giving 0, 0, 1, 1, 1. Rows take (2j +
  // 1) * 4 / 4, giving 1 and 3, hence 0x1_ and 0x3_.
  const uint32_t top[] = {0x10, 0x10, 0x11, 0x11, 0x11};
  const uint32_t bottom[] = {0x30, 0x30, 0x31, 0x31, 0x31};
  for (int x = 0; x < 5; ++x) {
    EXPECT_EQ(dst.pixel32(x, 0), top[x]) << x;
    EXPECT_EQ(dst.pixel32(x, 1), bottom[x]) << x;
  }
  // Clipped on both sides: columns past the source are left alone, the
  // destination stops at its edge.
  Dib small(dibInfo(3, -1, 32));
  setStretchBltMode(small.dc, COLORONCOLOR);
  ASSERT_TRUE(stretchBlt(small.dc, -2, 0, 8, 1, src.dc, 2, 0, 4, 1));
  // Destination i takes source 2 + (2i+1)*4/16: i = 2, 3, 4 -> 3, 3, 4.
  EXPECT_EQ(small.pixel32(0, 0), 3u);
  EXPECT_EQ(small.pixel32(1, 0), 3u);
  EXPECT_EQ(small.pixel32(2, 0), 0u);  // source column 4 does not exist
  // A zero source width succeeds but writes nothing, so the pixels keep their earlier values.
  EXPECT_TRUE(stretchBlt(small.dc, 0, 0, 3, 1, src.dc, 0, 0, 0, 1));  // nothing
}

TEST_F(GdiTest, WindowBlitsReachTheScreen) {
  Window w = makeWindow(8, 6);
  ASSERT_NE(w, nullptr);
  Dc screen = getDc(w);
  Dib src(dibInfo(4, -4, 32));
  fillCoordinates(src, 4, 4);
  // The 8 x 6 client clips this 4 x 4 blit at (6, 4) to 2 x 2, so (7, 5) receives source (1, 1),
  // which is 0x11.
  ASSERT_TRUE(bitBlt(screen, 6, 4, 4, 4, src.dc, 0, 0));
  const PresentedFrame f = presentedFrame();
  ASSERT_EQ(f.width, 8);
  ASSERT_EQ(f.height, 6);
  EXPECT_EQ(f.at(6, 4), 0x00u);
  EXPECT_EQ(f.at(7, 5), 0x11u);
  EXPECT_EQ(displayWindow(), w);
  EXPECT_TRUE(releaseDc(w, screen));
  // The second release of the same context is refused.
  EXPECT_FALSE(releaseDc(w, screen));
}

TEST_F(GdiTest, DeviceCapsAndMasksFollowTheDesktop) {
  struct Case {
    int depth;
    int bitsPixel;
    uint32_t red, green, blue;
  } cases[] = {{15, 16, 0x7C00, 0x03E0, 0x001F},
               {16, 16, 0xF800, 0x07E0, 0x001F},
               {32, 32, 0xFF0000, 0x00FF00, 0x0000FF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    // A 15-bit desktop reports 16 bits a pixel but keeps 5-5-5 masks, which getDIBits returns as
    // BI_BITFIELDS masks.
    setDesktop({800, 600, formatForDepth(c.depth)});
    Dc screen = getDc(nullptr);
    EXPECT_EQ(getDeviceCaps(screen, BITSPIXEL), c.bitsPixel);
    EXPECT_EQ(getDeviceCaps(screen, HORZRES), 800);
    EXPECT_EQ(getDeviceCaps(screen, SIZEPALETTE), 0);
    Bitmap one = createCompatibleBitmap(screen, 1, 1);
    BitmapInfo info;
    // With a null buffer, only the description is filled in, and the call reports one line.
    ASSERT_EQ(getDIBits(screen, one, 0, 1, nullptr, info, DIB_RGB_COLORS), 1);
    EXPECT_EQ(info.header.bitCount, c.bitsPixel);
    EXPECT_EQ(info.header.compression, BI_BITFIELDS);
    EXPECT_EQ(info.masks[0], c.red);
    EXPECT_EQ(info.masks[1], c.green);
    EXPECT_EQ(info.masks[2], c.blue);
    deleteBitmap(one);
    releaseDc(nullptr, screen);
  }
  // 24 bits with red lowest.
  setDesktop({640, 480, {24, 0x0000FF, 0x00FF00, 0xFF0000}});
  Dc screen = getDc(nullptr);
  EXPECT_EQ(getDeviceCaps(screen, BITSPIXEL), 24);
  // The screen context fetched before this change already reports the 8-bit palette capabilities.
  setDesktop({640, 480, formatForDepth(8)});
  EXPECT_EQ(getDeviceCaps(screen, RASTERCAPS) & RC_PALETTE, RC_PALETTE);
  EXPECT_EQ(getDeviceCaps(screen, NUMRESERVED), 20);
}

TEST_F(GdiTest, GetDIBitsCountsScanLinesFromTheBottom) {
  Dib src(dibInfo(2, -3, 32));
  fillCoordinates(src, 2, 3);
  BitmapInfo want = dibInfo(2, 3, 24);  // bottom-up, 8 bytes a row
  uint8_t out[16] = {};
  ASSERT_EQ(getDIBits(src.dc, src.bitmap, 1, 5, out, want, DIB_RGB_COLORS), 2);
  // Scan line 1 is the middle row (y = 1), scan line 2 the top one.
  EXPECT_EQ(out[0], 0x10);
  EXPECT_EQ(out[3], 0x11);
  EXPECT_EQ(out[8], 0x00);
  EXPECT_EQ(out[11], 0x01);
  // A start line equal to the height leaves nothing to copy.
  EXPECT_EQ(getDIBits(src.dc, src.bitmap, 3, 1, out, want, DIB_RGB_COLORS), 0);
}

TEST_F(GdiTest, SystemPaletteKeepsTheStaticColours) {
  Dc screen = getDc(nullptr);
  PaletteEntry sys[256];
  // A desktop that is not 8-bit reports no system palette.
  EXPECT_EQ(getSystemPaletteEntries(screen, 0, 256, sys), 0);  // not palettized
  setDesktop({640, 480, formatForDepth(8)});
  ASSERT_EQ(getSystemPaletteEntries(screen, 0, 256, sys), 256);
  const auto statics = staticSystemColors();
  ASSERT_EQ(statics.size(), 20u);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(sys[i], statics[size_t(i)]);
    EXPECT_EQ(sys[246 + i], statics[size_t(10 + i)]);
  }
  EXPECT_EQ(sys[7], (PaletteEntry{192, 192, 192, 0}));
  EXPECT_EQ(sys[249], (PaletteEntry{255, 0, 0, 0}));
  // Only entries 250 to 255 exist past the start.
  EXPECT_EQ(getSystemPaletteEntries(screen, 250, 100, sys), 6);  // clamped to 256

  Window w = makeWindow(4, 4);
  Dc dc = getDc(w);
  std::vector<PaletteEntry> logical(256);
  // Marking every entry PC_RESERVED allows animation below. Storing i and 255 - i shows which
  // logical index landed where.
  for (int i = 0; i < 256; ++i) logical[size_t(i)] = {uint8_t(i), uint8_t(255 - i), 7, PC_RESERVED};
  Palette pal = createPalette(logical);
  ASSERT_NE(pal, nullptr);
  selectPalette(dc, pal, false);
  // 256 minus the 20 static entries. The logical entries keep their own indexes, and the display
  // palette follows them.
  EXPECT_EQ(realizePalette(dc), 236);  // entries 10..245
  getSystemPaletteEntries(screen, 0, 256, sys);
  EXPECT_EQ(sys[9], statics[9]);
  EXPECT_EQ(sys[10], (PaletteEntry{10, 245, 7, 0}));
  EXPECT_EQ(sys[245], (PaletteEntry{245, 10, 7, 0}));
  EXPECT_EQ(sys[246], statics[10]);
  EXPECT_EQ(displayPaletteEntry(100), (PaletteColor{100, 155, 7}));

  // Without the static colours only black and white stay.
  EXPECT_EQ(setSystemPaletteUse(screen, SYSPAL_NOSTATIC), SYSPAL_STATIC);
  // With static colours off, the realization fills 18 further entries; only 0 and 255 keep static
  // colours.
  EXPECT_EQ(realizePalette(dc), 20 - 2);
  getSystemPaletteEntries(screen, 0, 256, sys);
  EXPECT_EQ(sys[0], statics[0]);
  EXPECT_EQ(sys[1], (PaletteEntry{1, 254, 7, 0}));
  EXPECT_EQ(sys[255], statics[19]);
  // Switching back restores the static entries in the system palette without another realization.
  EXPECT_EQ(setSystemPaletteUse(screen, SYSPAL_STATIC), SYSPAL_NOSTATIC);
  getSystemPaletteEntries(screen, 0, 256, sys);
  EXPECT_EQ(sys[1], statics[1]);

  // Animation changes reserved entries only, and the screen with them.
  realizePalette(dc);
  logical[20] = {1, 2, 3, 0};
  logical[21] = {4, 5, 6, 0};
  ASSERT_TRUE(animatePalette(pal, 20, 2, &logical[20]));
  getSystemPaletteEntries(screen, 20, 1, sys);
  EXPECT_EQ(sys[0], (PaletteEntry{1, 2, 3, 0}));
  PaletteEntry now[2];
  ASSERT_EQ(getPaletteEntries(pal, 20, 2, now), 2);
  EXPECT_EQ(now[1], (PaletteEntry{4, 5, 6, 0}));
  ASSERT_TRUE(animatePalette(pal, 20, 2, &logical[20]));  // no longer reserved
  EXPECT_EQ(getPaletteEntries(pal, 21, 1, now), 1);
  EXPECT_EQ(now[0], (PaletteEntry{4, 5, 6, 0}));
  // A range running past 255 is clamped and accepted; a start of 256 is refused.
  ASSERT_TRUE(animatePalette(pal, 250, 100, logical.data()));  // clamped
  EXPECT_FALSE(animatePalette(pal, 256, 1, logical.data()));

  // A window that is not active realizes nothing.
  Window other = makeWindow(4, 4);
  ASSERT_EQ(activeWindow(), other);
  EXPECT_EQ(realizePalette(dc), 0);
  // A palette selected into a live context cannot be deleted; once the context is gone, it can.
  EXPECT_FALSE(deletePalette(pal));  // still selected
  deleteDc(dc);
  EXPECT_TRUE(deletePalette(pal));
}

TEST_F(GdiTest, EightBitDesktopShowsIndexesThroughTheSystemPalette) {
  setDesktop({640, 480, formatForDepth(8)});
  Window w = makeWindow(2, 1);
  Dc dc = getDc(w);
  BitmapInfo info = dibInfo(2, -1, 8);
  // Entry 0 is pure red, which exactly matches system entry 249. Entry 1 matches no system entry,
  // and the nearest is black. The 8-bit frame stores system indexes.
  info.colors[0] = {0, 0, 0xFF, 0};        // red: system entry 249
  info.colors[1] = {0x10, 0x20, 0x31, 0};  // nowhere: nearest
  Dib src(info);
  src.bits[0] = 0;
  src.bits[1] = 1;
  ASSERT_TRUE(bitBlt(dc, 0, 0, 2, 1, src.dc, 0, 0));
  EXPECT_EQ(displayFrame()[0], 249);
  EXPECT_EQ(presentedFrame().at(0, 0), 0xFF0000u);
  EXPECT_EQ(presentedFrame().at(1, 0), 0x000000u);  // black is nearest
}

TEST_F(GdiTest, DibDriverContextFollowsItsEscapes) {
  std::vector<uint8_t> first(4 * 4, 0), second(4 * 4, 0);
  BitmapInfo info = dibInfo(4, -4, 8);
  // Only the "ZVGDIB" driver name with a description yields a context. Blits write straight into
  // the caller's buffer.
  Dc dib = createDc("ZVGDIB", &info, first.data());
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(createDc("DISPLAY", &info, first.data()), nullptr);
  EXPECT_EQ(createDc("ZVGDIB", nullptr, first.data()), nullptr);

  Dib src(dibInfo(1, -1, 8));
  src.bits[0] = 5;
  ASSERT_TRUE(bitBlt(dib, 1, 2, 1, 1, src.dc, 0, 0));
  EXPECT_EQ(first[2 * 4 + 1], 5);

  uint8_t* where = second.data();
  // The escape needs a size equal to a pointer's; 4 is refused here with -1. After it succeeds,
  // blits go to the second buffer only.
  EXPECT_EQ(escape(dib, kEscapeSetSurface, 4, &where), -1);
  ASSERT_EQ(escape(dib, kEscapeSetSurface, sizeof where, &where), 1);
  ASSERT_TRUE(bitBlt(dib, 3, 3, 1, 1, src.dc, 0, 0));
  EXPECT_EQ(second[3 * 4 + 3], 5);
  EXPECT_EQ(first[3 * 4 + 3], 0);

  // New colours: what is read from the frame buffer takes them.
  uint8_t colors[1024] = {};
  colors[4 * 5 + 0] = 0x33;  // blue
  colors[4 * 5 + 2] = 0x11;  // red
  // New colours need a full 1024-byte table of 256 four-byte entries; index 5 becomes red 0x11,
  // blue 0x33, read back as 0x110033.
  EXPECT_EQ(escape(dib, kEscapeSetColors, 1000, colors), -1);
  ASSERT_EQ(escape(dib, kEscapeSetColors, sizeof colors, colors), 1);
  Dib out(dibInfo(1, -1, 32));
  ASSERT_TRUE(bitBlt(out.dc, 0, 0, 1, 1, dib, 3, 3));
  EXPECT_EQ(out.pixel32(0, 0), 0x110033u);

  // An unknown escape, or an escape sent to an ordinary memory context, returns 0.
  EXPECT_EQ(escape(dib, 7, 0, nullptr), 0);
  EXPECT_EQ(escape(out.dc, kEscapeSetColors, sizeof colors, colors), 0);
  EXPECT_TRUE(deleteDc(dib));
}

TEST_F(GdiTest, DisplaySettingsComeFromTheModeList) {
  std::vector<DisplaySettings> modes;
  for (int i = 0; i < 100; ++i) modes.push_back({640 + 8 * i, 480, 16, 0});
  setDisplayModeList(modes);
  DisplaySettings m;
  int count = 0;
  while (enumDisplaySettings(count, m)) ++count;
  EXPECT_EQ(count, 100);
  EXPECT_FALSE(enumDisplaySettings(-2, m));
  ASSERT_TRUE(enumDisplaySettings(99, m));
  EXPECT_EQ(m.width, 640 + 8 * 99);
  EXPECT_EQ(m.fields, DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT);

  const DesktopDescription before = currentDesktop();
  DisplaySettings want{648, 480, 16, DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT};
  // CDS_TEST accepts the mode without changing the desktop.
  EXPECT_EQ(changeDisplaySettings(&want, CDS_TEST | CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(currentDesktop().width, before.width);
  DisplaySettings bad{648, 480, 32, want.fields};
  // Depth 32 at 648 x 480 is not in the list.
  EXPECT_EQ(changeDisplaySettings(&bad, CDS_FULLSCREEN), DISP_CHANGE_BADMODE);
  ASSERT_EQ(changeDisplaySettings(&want, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(currentDesktop().width, 648);
  EXPECT_EQ(currentDesktop().format, formatForDepth(16));
  EXPECT_TRUE(displayFullScreen());
  Dc screen = getDc(nullptr);
  EXPECT_EQ(getDeviceCaps(screen, HORZRES), 648);
  ASSERT_TRUE(enumDisplaySettings(ENUM_CURRENT_SETTINGS, m));
  EXPECT_EQ(m.width, 648);
  // A null mode restores the earlier desktop and leaves full screen.
  EXPECT_EQ(changeDisplaySettings(nullptr, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(currentDesktop().width, before.width);
  EXPECT_FALSE(displayFullScreen());
}

TEST_F(GdiTest, StaleHandlesAreRefused) {
  Dc dc = createCompatibleDc(nullptr);
  Bitmap b = createDibSection(dc, dibInfo(2, 2, 32), DIB_RGB_COLORS, nullptr);
  // Once selected, the bitmap cannot be selected into a second context or deleted. Deleting its
  // context frees it for deletion.
  ASSERT_NE(selectBitmap(dc, b), nullptr);
  Dc other = createCompatibleDc(nullptr);
  EXPECT_EQ(selectBitmap(other, b), nullptr);  // in another context
  EXPECT_FALSE(deleteBitmap(b));
  EXPECT_TRUE(deleteDc(dc));
  EXPECT_FALSE(deleteDc(dc));
  // A deleted context is refused as a blit source and reports 0 for its caps.
  EXPECT_FALSE(bitBlt(other, 0, 0, 1, 1, dc, 0, 0));
  EXPECT_TRUE(deleteBitmap(b));
  EXPECT_EQ(selectBitmap(other, b), nullptr);
  EXPECT_EQ(getDeviceCaps(dc, BITSPIXEL), 0);
}

// The full-screen DIB path: the desktop changes to an 8-bit mode, a
// desktop-sized window shows a stretched 8-bit picture through a realized
// palette, and the restore brings the desktop back.
TEST_F(GdiTest, FullScreenEightBitModeShowsAStretchedPicture) {
  // The mode has to be listed before changeDisplaySettings accepts it.
  setDisplayModeList({{320, 200, 8, 0}, {640, 400, 8, 0}});
  DisplaySettings mode{640, 400, 8, DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT};
  ASSERT_EQ(changeDisplaySettings(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
  Window w = makeWindow(640, 400);
  Dc dc = getDc(w);
  std::vector<PaletteEntry> logical(256);
  logical[100] = {0x12, 0x34, 0x56, PC_RESERVED};
  Palette pal = createPalette(logical);
  selectPalette(dc, pal, false);
  EXPECT_GT(realizePalette(dc), 0);

  BitmapInfo info = dibInfo(320, 200, 8);
  // The DIB's entry 100, stored blue first, is the same colour as logical entry 100. Because the
  // realized palette keeps indexes, the frame holds index 100 unchanged.
  info.colors[100] = {0x56, 0x34, 0x12, 0};
  Dib picture(info);
  // The 320-pixel rows need no padding, so this fills every row with index 100.
  std::memset(picture.bits, 100, picture.pitch * 200);
  setStretchBltMode(dc, COLORONCOLOR);
  ASSERT_TRUE(stretchBlt(dc, 0, 0, 640, 400, picture.dc, 0, 0, 320, 200));
  EXPECT_EQ(displayMode().format.bits, 8);
  EXPECT_EQ(displayFrame()[0], 100);  // the identity palette keeps the index
  const PresentedFrame f = presentedFrame();
  ASSERT_EQ(f.width, 640);
  EXPECT_EQ(f.at(639, 399), 0x123456u);
  EXPECT_TRUE(displayFullScreen());

  EXPECT_EQ(changeDisplaySettings(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
  // After the restore, the window's context reports the 32-bit desktop that was in place before
  // the change.
  EXPECT_EQ(getDeviceCaps(dc, BITSPIXEL), 32);
  EXPECT_FALSE(displayFullScreen());
  releaseDc(w, dc);
}

}  // namespace
