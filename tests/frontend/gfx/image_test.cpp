/*
 * Tests BMP and JPEG loading into ZVGBitmap objects or straight into a DC, from a pack file at an
 * offset or from in-memory files. ImageTest writes filler bytes before and after each picture, so
 * loaders must honour the offset and, for JPEG, the given length. Bitmaps passed through keep()
 * are freed at teardown. Allocation hooks record the largest request, or count every request. They
 * show that malformed headers are refused before any large allocation, and that every block the
 * JPEG decoder takes comes back, whether it succeeds or fails.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "frontend/gfx/image.h"
#include "frontend/gfx/memory.h"
#include "platform/os/file.h"
#include "tests/frontend/gfx/canvas_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/gfx_fixtures/gfx_fixtures.h"
#include "tools/gfx_fixtures/memory_file.h"

namespace {

using gfxfix::Bytes;
// An odd offset: a loader that ignores it reads the 'p' filler as the header.
constexpr long kOffset = 21;

class ImageTest : public gfxtest::CanvasTest {
 protected:
  // The file closes first, then kept bitmaps are freed through the library's free, then the canvas
  // fixture tears down.
  void TearDown() override {
    closeFile();
    for (ZVGBitmap* b : bitmaps_) ZVG_free(b);
    bitmaps_.clear();
    CanvasTest::TearDown();
  }

  // Opens a pack file holding the picture at kOffset with other bytes after it.
  void* pack(const Bytes& picture) {
    // Only one file handle is held, and the same path is rewritten, so the previous file is closed
    // before the new one is written.
    closeFile();
    std::string data(size_t(kOffset), 'p');
    data.append(picture.begin(), picture.end());
    // Trailing bytes mean a loader that reads past the picture finds data rather than end of file.
    data.append(200, 'q');
    std::string path = (dir_.path() / "PICS.PAK").string();
    EXPECT_TRUE(platform::writeFileAtomic(path, data));
    file_ = ZVG_fileHooks().open(path.c_str(), "rb");
    EXPECT_NE(file_, nullptr);
    return file_;
  }
  void closeFile() {
    if (file_) ZVG_fileHooks().close(file_);
    file_ = nullptr;
  }
  // Records a non-null bitmap so TearDown frees it; null passes through, so results can still be
  // compared against nullptr.
  ZVGBitmap* keep(ZVGBitmap* b) {
    if (b) bitmaps_.push_back(b);
    return b;
  }

  test_support::TempDir dir_;
  void* file_ = nullptr;
  std::vector<ZVGBitmap*> bitmaps_;
};

// Gives distinct colours per index, with wraparound through uint8_t. For example, index 7 gives
// red 259 mod 256 = 3, green 178 and blue 21.
std::vector<gfxfix::Rgb> palette(size_t n) {
  std::vector<gfxfix::Rgb> p;
  for (size_t i = 0; i < n; i++)
    p.push_back({uint8_t(i * 37), uint8_t(255 - i * 11), uint8_t(i * 3)});
  return p;
}

// Pseudo-random pixel values from a multiplicative hash. The modulo bounds them to the depth: 2
// for 1 bit, 256 for 8 bits.
std::vector<uint32_t> pixels(int w, int h, uint64_t modulo) {
  std::vector<uint32_t> px(size_t(w) * h);
  for (size_t i = 0; i < px.size(); i++) px[i] = uint32_t((i * 2654435761ull >> 5) % modulo);
  return px;
}

// The largest request the allocation hook saw (0: nothing was allocated).
size_t gLargestAlloc = 0;
// Tracks only the largest request and counts nothing freed; it is paired with std::free.
void* countingAlloc(size_t size) {
  gLargestAlloc = std::max(gLargestAlloc, size);
  return std::malloc(size);
}

// Reads the stored value of pixel (x, y) by depth, with multi-byte pixels little-endian. Depths
// above 24 are read as 32 bits.
uint32_t bitmapPixel(const ZVGBitmap* b, int x, int y) {
  const auto* row = static_cast<const uint8_t*>(b->surface) + size_t(y) * b->bytesPerLine;
  switch (b->bitsPerPixel) {
    case 1:
      return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4:  // as in a 4-bit DC: the even pixel in the low nibble
      return (row[x / 2] >> (x % 2 ? 4 : 0)) & 15;
    case 8:
      return row[x];
    case 15:
    case 16:
      return row[2 * x] | row[2 * x + 1] << 8;
    case 24:
      return row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16;
    default: {
      uint32_t v;
      std::memcpy(&v, row + 4 * x, 4);
      return v;
    }
  }
}

// Each row of the table holds the file depth, the height (negative means stored top-down), the
// compression (3 means bitfield masks), the red and green masks, then the expected loaded depth
// and the red, green and blue positions. Uncompressed 16-bit loads report 15 bits at 10/5/0;
// 0xF800/0x07E0 masks report 16 bits.
TEST_F(ImageTest, BmpOfEveryDepthLoadsPixelForPixel) {
  struct Case {
    int bits, height;
    uint32_t compression, redMask, greenMask;
    int loadedBits, redPos, greenPos, bluePos;
  } cases[] = {
      {1, 3, 0, 0, 0, 1, 0, 0, 0},
      {4, -3, 0, 0, 0, 4, 0, 0, 0},
      {8, 3, 0, 0, 0, 8, 0, 0, 0},
      {16, 3, 0, 0, 0, 15, 10, 5, 0},
      {16, -3, 3, 0xF800, 0x07E0, 16, 11, 5, 0},
      {24, 3, 0, 0, 0, 24, 16, 8, 0},
      {24, 3, 3, 0xFF, 0xFF00, 24, 0, 8, 16},
      {32, 3, 0, 0, 0, 32, 16, 8, 0},
      {32, 3, 3, 0xFF, 0xFF00, 32, 0, 8, 16},
      {32, 3, 3, 0xFF00, 0xFF0000, 32, 8, 16, 24},
      {32, 3, 3, 0xFF000000, 0xFF0000, 32, 24, 16, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.bits << " bits, height " << c.height << ", red mask " << c.redMask);
    gfxfix::BmpSpec s;
    s.width = 13;
    s.height = c.height;
    s.bits = c.bits;
    s.compression = c.compression;
    s.masks[0] = c.redMask;
    s.masks[1] = c.greenMask;
    // Blue's mask is the same in every case; only red and green vary.
    s.masks[2] = 0x1F;
    if (c.bits <= 8) s.palette = palette(size_t(1) << c.bits);
    // At 32 bits the modulo 2^32 keeps the full 32-bit value.
    s.pixels = pixels(13, 3, c.bits >= 32 ? 0x100000000ull : 1ull << c.bits);
    void* f = pack(gfxfix::bmpFile(s));
    int32_t w = 0, h = 0, bits = 0;
    ZVGPixelFormat pf{};
    // Success is 1. The reported depth is the loaded one, not the file's.
    ASSERT_EQ(ZVG_getBitmapFileInfo(f, kOffset, 0, &w, &h, &bits, &pf), 1);
    EXPECT_EQ(w, 13);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(bits, c.loadedBits);
    // Length 0 here, and 1 keeps the palette; the loaded value of every pixel must equal the
    // file's.
    ZVGBitmap* b = keep(ZVG_loadBitmapFile(f, kOffset, 0, 1));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->bitsPerPixel, c.loadedBits);
    EXPECT_EQ(b->height, 3);
    for (int y = 0; y < 3; y++) {
      for (int x = 0; x < 13; x++) {
        ASSERT_EQ(bitmapPixel(b, x, y), s.pixels[size_t(y) * 13 + x]) << x << "," << y;
      }
    }
    // A palette picture carries pal and no pixel format; a deeper one carries only the format.
    if (c.bits <= 8) {
      ASSERT_NE(b->pal, nullptr);
      EXPECT_EQ(b->pf, nullptr);
      EXPECT_EQ(b->pal[1].red, s.palette[1].r);
      EXPECT_EQ(b->pal[1].green, s.palette[1].g);
      EXPECT_EQ(b->pal[1].blue, s.palette[1].b);
    } else {
      ASSERT_NE(b->pf, nullptr);
      EXPECT_EQ(b->pal, nullptr);
      EXPECT_EQ(b->pf->redPos, c.redPos);
      EXPECT_EQ(b->pf->greenPos, c.greenPos);
      EXPECT_EQ(b->pf->bluePos, c.bluePos);
      EXPECT_EQ(pf.redPos, c.redPos);
    }
    // Without its palette a palette picture has neither; a deeper one keeps its format.
    ZVGBitmap* bare = keep(ZVG_loadBitmapFile(f, kOffset, 0, 0));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->pal, nullptr);
    EXPECT_EQ(bare->pf != nullptr, c.bits > 8);
    EXPECT_EQ(bitmapPixel(bare, 5, 2), s.pixels[2 * 13 + 5]);
  }
}

// An 8-bit palette picture drawn at (3, 7) into a 32-bit DC becomes the palette's RGB. Pixels
// outside the 5 by 4 box stay 0.
TEST_F(ImageTest, BmpDrawsIntoADCAtItsPosition) {
  gfxfix::BmpSpec s;
  s.width = 5;
  s.height = 4;
  s.bits = 8;
  s.palette = palette(6);
  s.pixels = pixels(5, 4, 6);
  void* f = pack(gfxfix::bmpFile(s));
  ZVGDC* dc = canvas(20, 20, 32);
  ASSERT_EQ(ZVG_loadBitmapIntoDC(dc, f, kOffset, 0, 3, 7, 1), 1);
  for (int y = 0; y < 20; y++) {
    for (int x = 0; x < 20; x++) {
      uint32_t want = 0;
      if (x >= 3 && x < 8 && y >= 7 && y < 11) {
        const gfxfix::Rgb& p = s.palette[s.pixels[size_t(y - 7) * 5 + (x - 3)]];
        want = uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
      }
      // The byte above 24 bits is masked off, so only RGB is compared.
      ASSERT_EQ(at(x, y) & 0xFFFFFF, want) << x << "," << y;
    }
  }
  // A true-colour picture into an 8-bit DC takes the default palette.
  gfxfix::BmpSpec t;
  t.width = 2;
  t.height = -1;
  t.bits = 24;
  t.pixels = {0x0000FF, 0xFF0000};
  f = pack(gfxfix::bmpFile(t));
  dc = canvas(4, 4, 8);
  // The first pixel 0x0000FF is pure blue, so its index in the DC's palette must have blue 255.
  // The red pixel must equal what ZVG_rgbColor picks for red.
  ASSERT_EQ(ZVG_loadBitmapIntoDC(dc, f, kOffset, 0, 0, 0, 1), 1);
  ZVGPaletteEntry pal[256];
  ZVG_getPalette(dc, pal, 256, 0);
  EXPECT_EQ(pal[at(0, 0)].blue, 255);
  EXPECT_EQ(at(1, 0), ZVG_rgbColor(dc, 255, 0, 0));
  EXPECT_NE(at(1, 0), at(0, 0));
}

uint32_t rgbOf(const gfxfix::Rgb& p) {
  return uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
}

TEST_F(ImageTest, BmpWithoutItsPaletteGoesInAsRawIndices) {
  gfxfix::BmpSpec s;
  s.width = 7;
  s.height = 3;
  s.bits = 8;
  s.palette = palette(200);
  s.pixels = pixels(7, 3, 200);
  void* f = pack(gfxfix::bmpFile(s));
  ZVGDC* dc = canvas(10, 5, 8);
  ZVGPaletteEntry mine[256];
  ZVG_getDefaultPalette(mine);
  ZVG_setPalette(dc, mine, 256, 0);
  ZVGPaletteEntry before[256];
  ZVG_getPalette(dc, before, 256, 0);
  // Last argument 0: the file's indices go in unchanged, and the DC palette set just before must
  // come out identical.
  ASSERT_EQ(ZVG_loadBitmapIntoDC(dc, f, kOffset, 0, 2, 1, 0), 1);
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 7; x++)
      ASSERT_EQ(at(x + 2, y + 1), s.pixels[size_t(y) * 7 + x]) << x << "," << y;
  // The pixel left of the picture's column 2 is untouched.
  EXPECT_EQ(at(1, 1), 0u);
  ZVGPaletteEntry after[256];
  ZVG_getPalette(dc, after, 256, 0);
  EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);

  // Into a DC of another depth the picture still takes its own colours.
  dc = canvas(10, 5, 32);
  // Even with 0, a 32-bit DC has no indices to keep, so the picture's palette colours are drawn.
  ASSERT_EQ(ZVG_loadBitmapIntoDC(dc, f, kOffset, 0, 0, 0, 0), 1);
  EXPECT_EQ(at(4, 2) & 0xFFFFFF, rgbOf(s.palette[s.pixels[2 * 7 + 4]]));

  // No blit takes a 1-bit source: refused, nothing drawn.
  s.bits = 1;
  s.palette = palette(2);
  s.pixels = pixels(7, 3, 2);
  f = pack(gfxfix::bmpFile(s));
  dc = canvas(10, 5, 8);
  EXPECT_EQ(ZVG_loadBitmapIntoDC(dc, f, kOffset, 0, 0, 0, 1), 0);
  EXPECT_EQ(ZVG_result(), ZVG_RESULT_INVALID_DEVICE);
  EXPECT_TRUE(setPixels().empty());
}

TEST_F(ImageTest, FourBitBmpsDrawInTheirFileOrder) {
  gfxfix::BmpSpec s;
  // With 7 pixels at 4 bits, each row takes 4 bytes, and the last byte holds a single pixel in its
  // high nibble.
  s.width = 7;  // odd: the last byte of a row holds one pixel
  s.height = 3;
  s.bits = 4;
  s.palette = palette(16);
  s.pixels = pixels(7, 3, 16);
  void* f = pack(gfxfix::bmpFile(s));
  auto want = [&](int x, int y) { return rgbOf(s.palette[s.pixels[size_t(y) * 7 + x]]); };

  ZVGDC* dc = canvas(10, 5, 32);
  ASSERT_EQ(ZVG_loadBitmapIntoDC(dc, f, kOffset, 0, 1, 1, 1), 1);
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 7; x++) ASSERT_EQ(at(x + 1, y + 1) & 0xFFFFFF, want(x, y)) << x << "," << y;

  ZVGBitmap* b = keep(ZVG_loadBitmapFile(f, kOffset, 0, 1));
  ASSERT_NE(b, nullptr);
  dc = canvas(10, 5, 32);
  // Draws a loaded 4-bit bitmap at (2, 0), which must match the direct load.
  ZVG_putBitmap(dc, 2, 0, b, 0);
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 7; x++) ASSERT_EQ(at(x + 2, y) & 0xFFFFFF, want(x, y)) << x << "," << y;

  // A 4-bit DC takes the indices as they are, at even and odd columns.
  ZVGDC* four = ZVG_createMemoryDC(10, 4, 4, nullptr);
  ASSERT_NE(four, nullptr);
  // Starting at column 3 puts the picture's even pixels on odd DC columns, so nibbles must be
  // moved across bytes.
  for (int32_t left : {0, 3}) {
    SCOPED_TRACE(left);
    ASSERT_EQ(ZVG_loadBitmapIntoDC(four, f, kOffset, 0, left, 0, 0), 1);
    // getPixel reads the current DC, so the 4-bit DC is made current, and dc_ is restored before
    // four is destroyed.
    ZVG_makeCurrentDC(four);
    for (int y = 0; y < 3; y++)
      for (int x = 0; x < 7; x++)
        ASSERT_EQ(ZVG_dc.r.getPixel(x + left, y), s.pixels[size_t(y) * 7 + x]) << x << "," << y;
  }
  ZVG_makeCurrentDC(dc_);
  ZVG_destroyDC(four);
}

TEST_F(ImageTest, MalformedBmpsFailCleanly) {
  gfxfix::BmpSpec s;
  s.width = 4;
  s.height = 2;
  s.bits = 8;
  s.palette = palette(4);
  s.pixels = pixels(4, 2, 4);
  const Bytes good = gfxfix::bmpFile(s);
  // Write little-endian fields at the standard header offsets: 14 info size, 18 width, 22 height,
  // 26 planes, 28 bits, 30 compression, 46 colours used.
  auto with32 = [](Bytes b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) b[at + i] = uint8_t(v >> (8 * i));
    return b;
  };
  auto with16 = [](Bytes b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
    return b;
  };
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"not BM", with16(good, 0, 0x4142)},
      {"info size 12", with32(good, 14, 12)},
      {"two planes", with16(good, 26, 2)},
      {"12 bits", with16(good, 28, 12)},
      {"run-length 8 bits", with32(good, 30, 1)},
      {"bitfields at 8 bits", with32(good, 30, 3)},
      {"zero width", with32(good, 18, 0)},
      {"negative width", with32(good, 18, uint32_t(-4))},
      {"zero height", with32(good, 22, 0)},
      {"most negative height", with32(good, 22, 0x80000000u)},
      {"huge picture", with32(with32(good, 18, 0x7FFFFFFF), 22, 0x7FFFFFFF)},
      {"rows missing", Bytes(good.begin(), good.end() - 5)},
      {"palette past the end", with32(good, 46, 0x40000000)},
      // Found by fuzzing: a skipped palette beyond the end left the row
      // check unable to tell what was left, and 2 GB were allocated.
      {"huge rows after a skipped palette",
       with32(with32(with32(good, 18, 0x00FB0007), 22, 0xFFFFFF9C), 46, 0x00190000)},
      {"header only", Bytes(good.begin(), good.begin() + 30)},
  };
  // One 32-bit DC serves every direct-load attempt; none may succeed.
  ZVGDC* dc = canvas(8, 8, 32);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The pack's trailing bytes are not part of a short picture.
    std::string data(size_t(kOffset), 'p');
    data.append(c.bytes.begin(), c.bytes.end());
    std::string path = (dir_.path() / "BAD.BMP").string();
    ASSERT_TRUE(platform::writeFileAtomic(path, data));
    // Drops the previous handle before reopening the rewritten BAD.BMP.
    closeFile();
    file_ = ZVG_fileHooks().open(path.c_str(), "rb");
    // Both the bitmap path and the direct-to-DC path must refuse with the same result.
    EXPECT_EQ(ZVG_loadBitmapFile(file_, kOffset, 0, 1), nullptr);
    EXPECT_EQ(ZVG_result(), ZVG_RESULT_INVALID_BITMAP);
    EXPECT_EQ(ZVG_loadBitmapIntoDC(dc, file_, kOffset, 0, 0, 0, 1), 0);
    EXPECT_EQ(ZVG_result(), ZVG_RESULT_INVALID_BITMAP);
  }
  // More palette entries than the depth holds are read no further than the
  // palette area; the rows that follow still load.
  gfxfix::BmpSpec wide = s;
  wide.bits = 1;
  // Six entries against the 2 a 1-bit picture holds.
  wide.palette = palette(6);
  wide.pixels = pixels(4, 2, 2);
  ZVGBitmap* b = keep(ZVG_loadBitmapFile(pack(gfxfix::bmpFile(wide)), kOffset, 0, 1));
  ASSERT_NE(b, nullptr);
  // Index 7 is (3, 1) because the width is 4: 1 * 4 + 3.
  EXPECT_EQ(bitmapPixel(b, 3, 1), wide.pixels[7]);
  EXPECT_EQ(b->pal[1].red, wide.palette[1].r);
}

// The rows a header promises are checked against what the file still holds
// before the bitmap (or the row DC of a direct load) is allocated.
TEST_F(ImageTest, BmpPromisingMoreRowsThanTheFileHoldsFailsBeforeAllocating) {
  ZVGDC* dc = canvas(8, 8, 32);
  gfxfix::ScopedMemoryFileHooks hooks;
  // Each depth is tried twice: once with the file one byte short, and once with the height field
  // claiming 1000 rows.
  for (int bits : {1, 4, 8, 16, 24, 32}) {
    gfxfix::BmpSpec s;
    s.width = 9;
    s.height = 3;
    s.bits = bits;
    if (bits <= 8) s.palette = palette(size_t(1) << bits);
    // Values are bounded by the depth, and 24 and 32 bits both use 24-bit values.
    s.pixels = pixels(9, 3, bits >= 24 ? 1u << 24 : 1u << std::min(bits, 16));
    const Bytes good = gfxfix::bmpFile(s);
    Bytes tall = good;
    // Height bytes 0xE8 0x03 are little-endian 0x03E8, which is 1000.
    tall[22] = 0xE8;  // 1000 rows
    tall[23] = 0x03;
    struct Case {
      const char* what;
      Bytes bytes;
    } cases[] = {{"last byte missing", Bytes(good.begin(), good.end() - 1)},
                 {"1000 rows promised", tall}};
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << bits << " bits, " << c.what);
      // A memory file made of the data, its size and a read position, read through the installed
      // file hooks.
      gfxfix::MemoryFile mf{c.bytes.data(), long(c.bytes.size()), 0};
      gLargestAlloc = 0;
      // The counting hook is installed only around the two loads. A largest request of 0 proves
      // neither path allocated anything.
      ZVG_setMemoryHooks(countingAlloc, std::free);
      EXPECT_EQ(ZVG_loadBitmapFile(&mf, 0, long(c.bytes.size()), 1), nullptr);
      EXPECT_EQ(ZVG_result(), ZVG_RESULT_INVALID_BITMAP);
      // Rewinds, because the failed bitmap load moved the read position.
      mf.pos = 0;
      EXPECT_EQ(ZVG_loadBitmapIntoDC(dc, &mf, 0, long(c.bytes.size()), 0, 0, 0), 0);
      EXPECT_EQ(ZVG_result(), ZVG_RESULT_INVALID_BITMAP);
      ZVG_resetMemoryHooks();
      EXPECT_EQ(gLargestAlloc, 0u);
    }
    // The whole file loads.
    gfxfix::MemoryFile mf{good.data(), long(good.size()), 0};
    ZVGBitmap* b = keep(ZVG_loadBitmapFile(&mf, 0, long(good.size()), 1));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->height, 3);
  }
}

// The loader's output must equal the test's reference decode of the same bytes, pixel for pixel.
TEST_F(ImageTest, JpegLoadsAsTheJpegLibraryDecodesIt) {
  const int w = 37, h = 21;
  const Bytes colour = gfxfix::jpegFile(w, h, 3, gfxfix::testPictureRGB(w, h));
  int dw, dh, comps;
  const auto ref = gfxfix::decodeJpeg(colour, &dw, &dh, &comps);
  void* f = pack(colour);
  int32_t iw = 0, ih = 0, bits = 0;
  ZVGPixelFormat pf{};
  ASSERT_EQ(ZVG_getJPEGInfo(f, kOffset, long(colour.size()), &iw, &ih, &bits, &pf), 1);
  EXPECT_EQ(iw, w);
  EXPECT_EQ(ih, h);
  EXPECT_EQ(bits, 24);
  EXPECT_EQ(pf.redPos, 16);
  ZVGBitmap* b = keep(ZVG_loadJPEG(f, kOffset, long(colour.size()), 0));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->bitsPerPixel, 24);
  // Three bytes per pixel, rows unpadded: 3 * 37 = 111.
  EXPECT_EQ(b->bytesPerLine, 3 * w);
  ASSERT_NE(b->pf, nullptr);
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      const uint8_t* p = &ref[(size_t(y) * w + x) * 3];
      // Stored as red << 16 | green << 8 | blue, matching redPos 16.
      ASSERT_EQ(bitmapPixel(b, x, y), uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
    }
  }

  // Quantised to 16 colours: every pixel names one of them, close to the source.
  ZVGBitmap* q = keep(ZVG_loadJPEG(f, kOffset, long(colour.size()), 16));
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->bitsPerPixel, 8);
  ASSERT_NE(q->pal, nullptr);
  long error = 0;
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      uint32_t i = bitmapPixel(q, x, y);
      ASSERT_LT(i, 16u);
      const uint8_t* p = &ref[(size_t(y) * w + x) * 3];
      error += std::abs(q->pal[i].red - p[0]) + std::abs(q->pal[i].green - p[1]) +
               std::abs(q->pal[i].blue - p[2]);
    }
  }
  // Average absolute error per pixel, summed over the three channels, must stay under 90.
  EXPECT_LT(error / (w * h), 90);

  // Grey pictures load with a grey ramp.
  std::vector<uint8_t> greySamples(size_t(w) * h);
  // Samples wrap at 256 over the 777 pixels.
  for (size_t i = 0; i < greySamples.size(); i++) greySamples[i] = uint8_t(i);
  const Bytes grey = gfxfix::jpegFile(w, h, 1, greySamples);
  const auto greyRef = gfxfix::decodeJpeg(grey, &dw, &dh, &comps);
  ZVGBitmap* g = keep(ZVG_loadJPEG(pack(grey), kOffset, long(grey.size()), 0));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->bitsPerPixel, 8);
  // In the grey ramp, entry i has every channel equal to i.
  EXPECT_EQ(g->pal[200].red, 200);
  EXPECT_EQ(g->pal[200].blue, 200);
  for (int i = 0; i < w * h; i++) ASSERT_EQ(bitmapPixel(g, i % w, i / w), greyRef[size_t(i)]);
}

// Allocator hooks that count, and can refuse the nth request.
struct CountingHooks {
  // Static so the plain function pointers given to ZVG_setMemoryHooks can reach them. requests
  // counts every call, including refusals; allocs counts only successes. failAt 0 never matches,
  // because requests starts at 1.
  static inline int allocs = 0, frees = 0, failAt = 0;
  static inline int requests = 0;
  static void* alloc(size_t n) {
    if (++requests == failAt) return nullptr;
    void* p = std::malloc(n);
    if (p) allocs++;
    return p;
  }
  static void release(void* p) {
    if (p) frees++;
    std::free(p);
  }
  // Zeroes the counters and installs the hooks; the destructor restores the default hooks.
  explicit CountingHooks(int fail = 0) {
    requests = allocs = frees = 0;
    failAt = fail;
    ZVG_setMemoryHooks(alloc, release);
  }
  ~CountingHooks() { ZVG_resetMemoryHooks(); }
};

// The decoder's memory comes from the allocator hooks and goes back to them,
// whether the decode succeeds or an allocation fails at any point.
TEST_F(ImageTest, JpegMemoryGoesThroughTheAllocatorHooks) {
  const int w = 40, h = 24;
  const Bytes colour = gfxfix::jpegFile(w, h, 3, gfxfix::testPictureRGB(w, h));
  gfxfix::ScopedMemoryFileHooks files;
  gfxfix::MemoryFile mf{colour.data(), long(colour.size()), 0};
  int decodeAllocs = 0;
  for (int32_t colours : {0, 16}) {
    CountingHooks hooks;
    mf.pos = 0;
    ZVGBitmap* b = ZVG_loadJPEG(&mf, 0, long(colour.size()), colours);
    ASSERT_NE(b, nullptr) << colours;
    // The bitmap and the decoder's pools, and the pools are all given back.
    EXPECT_GT(CountingHooks::allocs, 3) << colours;
    // After a decode, exactly one block is still held: the bitmap itself.
    EXPECT_EQ(CountingHooks::allocs - CountingHooks::frees, 1) << colours;
    ZVG_free(b);
    EXPECT_EQ(CountingHooks::allocs, CountingHooks::frees) << colours;
    // The request count of the plain decode bounds the refusal loop below.
    if (colours == 0) decodeAllocs = CountingHooks::requests;
  }
  // A refused request either fails the decode or is one the decoder's
  // memory manager retries smaller; either way nothing is left allocated.
  int failures = 0;
  // Refuses each request in turn, from the first to the last the plain decode made.
  for (int fail = 1; fail <= decodeAllocs; fail++) {
    CountingHooks hooks(fail);
    mf.pos = 0;
    ZVGBitmap* b = ZVG_loadJPEG(&mf, 0, long(colour.size()), 0);
    if (b) {
      ZVG_free(b);
    } else {
      failures++;
      const int32_t result = ZVG_result();
      EXPECT_TRUE(result == ZVG_RESULT_INVALID_BITMAP || result == ZVG_RESULT_NO_MEMORY)
          << "allocation " << fail << ": " << result;
    }
    EXPECT_EQ(CountingHooks::allocs, CountingHooks::frees) << "allocation " << fail;
  }
  // More than half of the single refusals must fail the decode outright.
  EXPECT_GT(failures, decodeAllocs / 2);
}

TEST_F(ImageTest, JpegSourceStopsAtTheGivenLength) {
  const int w = 64, h = 48;
  const Bytes colour = gfxfix::jpegFile(w, h, 3, gfxfix::testPictureRGB(w, h));
  // Another file of the pack follows the picture; reading into it would
  // corrupt the decode, so the source must stop at the length.
  Bytes data(size_t(kOffset), 0xAA);
  data.insert(data.end(), colour.begin(), colour.end());
  // Two copies back to back, so a source that ignores the length runs straight into the second
  // picture.
  data.insert(data.end(), colour.begin(), colour.end());
  gfxfix::ScopedMemoryFileHooks hooks;
  gfxfix::MemoryFile mf{data.data(), long(data.size()), 0};
  const long half = long(colour.size() / 2);
  ZVGBitmap* b = keep(ZVG_loadJPEG(&mf, kOffset, half, 0));
  // A picture cut short decodes to its end with what the decoder fills in.
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->width, w);
  // The read position may not pass the end of the given half.
  EXPECT_LE(mf.pos, kOffset + half);
  mf.pos = 0;
  EXPECT_NE(keep(ZVG_loadJPEG(&mf, kOffset, long(colour.size()), 0)), nullptr);
  // With the full length, the source consumes exactly the picture and nothing after it.
  EXPECT_EQ(mf.pos, kOffset + long(colour.size()));
}

TEST_F(ImageTest, MalformedJpegsFailCleanly) {
  const Bytes colour = gfxfix::jpegFile(16, 16, 3, gfxfix::testPictureRGB(16, 16));
  Bytes notJpeg(100, 0x42);
  const Bytes cmyk = gfxfix::jpegFile(8, 8, 4, std::vector<uint8_t>(8 * 8 * 4, 77));
  Bytes badFrame = colour;
  // Start of frame with a precision the decoder does not know.
  for (size_t i = 0; i + 4 < badFrame.size(); i++) {
    // In a baseline start-of-frame marker (FF C0), the byte after the two-byte length is the
    // sample precision.
    if (badFrame[i] == 0xFF && badFrame[i + 1] == 0xC0) {
      badFrame[i + 4] = 3;
      break;
    }
  }
  struct Case {
    const char* what;
    Bytes bytes;
    long length;
  } cases[] = {
      {"not a JPEG", notJpeg, 100},
      {"no bytes", colour, 0},
      {"header cut", colour, 10},
      {"four components", cmyk, long(cmyk.size())},
      {"bad frame", badFrame, long(badFrame.size())},
  };
  gfxfix::ScopedMemoryFileHooks hooks;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gfxfix::MemoryFile mf{c.bytes.data(), long(c.bytes.size()), 0};
    // Captures the decoder's messages on stderr so they stay out of the test output.
    testing::internal::CaptureStderr();
    EXPECT_EQ(keep(ZVG_loadJPEG(&mf, 0, c.length, 0)), nullptr);
    EXPECT_EQ(ZVG_result(), ZVG_RESULT_INVALID_BITMAP);
    int32_t w = 0, h = 0, bits = 0;
    mf.pos = 0;
    // The size query must refuse the same inputs, and it accepts a null pixel format.
    EXPECT_EQ(ZVG_getJPEGInfo(&mf, 0, c.length, &w, &h, &bits, nullptr), 0);
    EXPECT_EQ(ZVG_result(), ZVG_RESULT_INVALID_BITMAP);
    testing::internal::GetCapturedStderr();
  }
}

}  // namespace

namespace {

TEST_F(ImageTest, JpegFrameLargerThanTheFileCanDescribeIsRefusedBeforeAllocating) {
  const Bytes small = gfxfix::jpegFile(16, 16, 3, gfxfix::testPictureRGB(16, 16));
  const long n = long(small.size());
  // A file describes at most 512 pixels per byte (one bit per 8x8 block).
  const int plausibleRows = int(n * 512 / 1024);
  struct Case {
    const char* what;
    int width, height;
    bool loads;
  } cases[] = {
      {"widest side", 4096, 1, true},
      {"one column wider", 4097, 1, false},
      {"tallest side", 1, 4096, true},
      {"one row taller", 1, 4097, false},
      {"as many pixels as the bytes allow", 1024, plausibleRows, true},
      {"one row more", 1024, plausibleRows + 1, false},
      {"26000 x 26000", 26000, 26000, false},
  };
  gfxfix::ScopedMemoryFileHooks hooks;
  // What reading a header takes: the decoder's own first pools.
  size_t headerAllocs = 0;
  {
    gfxfix::MemoryFile mf{small.data(), n, 0};
    gLargestAlloc = 0;
    ZVG_setMemoryHooks(countingAlloc, std::free);
    int32_t w = 0, h = 0, bits = 0;
    EXPECT_EQ(ZVG_getJPEGInfo(&mf, 0, n, &w, &h, &bits, nullptr), 1);
    ZVG_resetMemoryHooks();
    headerAllocs = gLargestAlloc;
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes bytes = gfxfix::withJpegFrame(small, c.width, c.height);
    // The patched file is read with the small picture's length n.
    gfxfix::MemoryFile mf{bytes.data(), n, 0};
    gLargestAlloc = 0;
    ZVG_setMemoryHooks(countingAlloc, std::free);
    testing::internal::CaptureStderr();
    ZVGBitmap* b = keep(ZVG_loadJPEG(&mf, 0, n, 0));
    testing::internal::GetCapturedStderr();
    ZVG_resetMemoryHooks();
    // Saved because the following size query overwrites the result.
    const int32_t loadResult = ZVG_result();
    // The size query refuses what the loader refuses.
    mf.pos = 0;
    int32_t w = 0, h = 0, bits = 0;
    const int32_t known = ZVG_getJPEGInfo(&mf, 0, n, &w, &h, &bits, nullptr);
    if (c.loads) {
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->width, c.width);
      EXPECT_EQ(b->height, c.height);
      EXPECT_EQ(known, 1);
      EXPECT_EQ(w, c.width);
      EXPECT_EQ(h, c.height);
    } else {
      EXPECT_EQ(b, nullptr);
      EXPECT_EQ(loadResult, ZVG_RESULT_INVALID_BITMAP);
      EXPECT_LE(gLargestAlloc, headerAllocs);  // refused from the header alone
      EXPECT_EQ(known, 0);
      EXPECT_EQ(ZVG_result(), ZVG_RESULT_INVALID_BITMAP);
    }
  }
}

}  // namespace
