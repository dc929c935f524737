/*
 * Round-trip tests for the GIF, PCX and LBM decoders against the project's image writers, plus
 * RasterPutRow clipping. Each case writes a Picture with chosen options and decodes it into a
 * Canvas pre-filled with 0xEE, so unwritten pixels stay visible. The checks compare the pixels,
 * the packed size (width << 16 | height), the palette and ImageDecodeFault. The palette is the
 * writer's 8-bit value shifted right by 2. ImageDecodeFault is null after a clean decode and
 * otherwise holds an error message.
 */
#include "client/render/kit/image_decoders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "tests/client/render/kit/kit_canvas.h"
#include "tools/image_writers/image_writers.h"

namespace {

using image_writers::Picture;

// The linear congruential seed feeds random values into every third block of 7 pixels. The other
// blocks use i / 13, which changes slowly. Taking the value modulo colours keeps each pixel in the
// table, and the palette i * 7 + 3 makes neighbouring entries differ.
Picture pattern(int32_t w, int32_t h, int colours, uint32_t seed = 1) {
  Picture p{w, h, std::vector<uint8_t>(size_t(w) * size_t(h)), std::vector<uint8_t>(768)};
  for (size_t i = 0; i < p.pixels.size(); ++i) {
    seed = seed * 1103515245u + 12345u;
    // Runs and noise, so that both run and literal encodings appear.
    p.pixels[i] = uint8_t(((i / 7) % 3 == 0 ? (seed >> 16) : (i / 13)) % uint32_t(colours));
  }
  for (int i = 0; i < 768; ++i) p.palette[size_t(i)] = uint8_t(i * 7 + 3);
  return p;
}


// The target pixels are returned even when decoding stops with a fault.
std::vector<uint8_t> gifDecode(const std::vector<uint8_t>& file, int32_t w, int32_t h) {
  Canvas t(w, h, 0xEE);
  auto state = std::make_unique<GifState>();
  GifDecode(t.view, file, state.get());
  return t.pixels;
}

TEST(GifDecoder, RoundTripsOurEncoderAcrossCodeSizesAndTableStrategies) {
  struct Case {
    int colours, m;
    bool clearWhenFull, interlaced, extension;
  } cases[] = {
      {2, 2, true, false, false},   // 3-bit codes, clear 4, end 5
      {4, 2, true, false, false},   {16, 4, true, true, false},
      {256, 8, true, false, true},  // an extension before the image
      {256, 8, false, false, false},  // 12-bit codes kept until a late clear
      {200, 8, false, true, false},
  };
  for (const Case& c : cases) {
    const Picture p = pattern(97, 61, c.colours);
    image_writers::GifOptions o;
    o.minCodeSize = c.m;
    o.clearWhenFull = c.clearWhenFull;
    o.interlaced = c.interlaced;
    o.graphicControlExtension = c.extension;
    o.codesBeforeLateClear = 300;
    const auto file = image_writers::writeGif(p, o);
    // 97 << 16 | 61 packs the width into the high half and the height into the low half.
    EXPECT_EQ(GifGetSize(file), uint32_t(97 << 16 | 61));
    EXPECT_EQ(gifDecode(file, 97, 61), p.pixels) << c.colours << " colours, m " << c.m;
    EXPECT_EQ(ImageDecodeFault(), nullptr);
  }
}

TEST(GifDecoder, TwoColourStreamStartsWithThreeBitCodes) {
  Picture p{4, 1, {1, 1, 1, 1}, std::vector<uint8_t>(6, 0)};
  image_writers::GifOptions o;
  o.minCodeSize = 2;
  o.globalEntries = 2;
  const auto file = image_writers::writeGif(p, o);
  // Header 13, table 6, descriptor 10, then m and the first sub-block.
  ASSERT_EQ(file[29], 2);
  const uint8_t first = file[31];
  // Codes are packed from the least significant bit, so the low 3 bits hold the first code.
  EXPECT_EQ(first & 7, 4);  // the clear code, 3 bits
  EXPECT_EQ(gifDecode(file, 4, 1), p.pixels);
}

TEST(GifDecoder, InterlacedRowsLandOnTheirPassRows) {
  Picture p{3, 16, std::vector<uint8_t>(48), std::vector<uint8_t>(768)};
  // Every pixel of a row holds that row's number, so a misplaced row shows up at once.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 3; ++x) p.pixels[size_t(y * 3 + x)] = uint8_t(y);
  image_writers::GifOptions o;
  o.interlaced = true;
  const auto file = image_writers::writeGif(p, o);
  const auto out = gifDecode(file, 3, 16);
  EXPECT_EQ(out, p.pixels);
  // The second row of the file is bitmap row 8, the first of pass 2 row 4.
  EXPECT_EQ(out[8 * 3], 8);
  EXPECT_EQ(out[4 * 3], 4);
}

TEST(GifDecoder, LocalTableSmallerThanGlobalOverlaysItsStart) {
  Picture p = pattern(8, 8, 4);
  image_writers::GifOptions o;
  o.globalEntries = 16;
  o.localEntries = 4;
  const auto file = image_writers::writeGif(p, o, 8);
  uint8_t pal[768];
  std::memset(pal, 0x55, sizeof pal);
  GifGetPalette(file, pal);
  // The first four entries come from the local table, which here carries the picture's palette
  // from byte 24. Entries 4 to 15 come from the global table.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(pal[i], p.palette[size_t(24 + i)] >> 2);
  for (int i = 12; i < 48; ++i) EXPECT_EQ(pal[i], p.palette[size_t(i)] >> 2);
  EXPECT_EQ(pal[48], 0x55);  // not supplied: left alone
  // Every supplied value is an 8-bit value shifted right by 2, so at most 63, and the 0x55 fill is
  // the largest value possible.
  for (uint8_t c : pal) EXPECT_LE(c, 0x55);
}

TEST(GifDecoder, BrokenStreamsStopWithAFaultAndKeepEarlierRows) {
  const Picture p = pattern(40, 30, 256);
  const auto good = image_writers::writeGif(p);
  // Cut short: rows already decoded stay, the rest keep the target's fill.
  auto cut = good;
  cut.resize(cut.size() / 2);
  const auto half = gifDecode(cut, 40, 30);
  EXPECT_STREQ(ImageDecodeFault(), "GIF image data ends early");
  // The first row decoded before the cut matches, while the last pixel keeps the fill.
  EXPECT_TRUE(std::equal(half.begin(), half.begin() + 40, p.pixels.begin()));
  EXPECT_EQ(half.back(), 0xEE);
  // A code above the next free code.
  std::vector<uint8_t> bad(good.begin(), good.begin() + 13 + 768 + 10 + 1);
  // With 9-bit codes from the low bit, 00 FD 03 read as 0x03FD00. The first code is 0x03FD00 &
  // 0x1FF = 0x100, the clear. The second is 0x03FD00 >> 9 = 0x1FE, far above 0x102, the next free
  // code.
  bad.insert(bad.end(), {3, 0x00, 0xFD, 0x03, 0, 0x3B});  // clear, then 0x1FE
  gifDecode(bad, 40, 30);
  EXPECT_STREQ(ImageDecodeFault(), "GIF code stream is corrupt");
  // An undefined code with no previous code (first code after the clear).
  bad.resize(13 + 768 + 10 + 1);
  // 00 05 02 read as 0x020500, giving clear 0x100 and then 0x020500 >> 9 = 0x102.
  bad.insert(bad.end(), {3, 0x00, 0x05, 0x02, 0, 0x3B});  // clear, then 0x102
  gifDecode(bad, 40, 30);
  EXPECT_STREQ(ImageDecodeFault(), "GIF code stream is corrupt");
  // A colour table that passes the end.
  std::vector<uint8_t> shortTable(good.begin(), good.begin() + 100);
  // 100 bytes cannot hold the 13-byte header and the 768-byte table.
  EXPECT_EQ(GifGetSize(shortTable), 0u);
  EXPECT_STREQ(ImageDecodeFault(), "GIF colour table passes the end of the file");
}

TEST(PcxDecoder, OddWidthRunsAndRowEnds) {
  const Picture p = pattern(37, 9, 256);
  // The decoder must handle runs that stop at each row end and runs that carry over into the next
  // row.
  for (bool across : {false, true}) {
    image_writers::PcxOptions o;
    o.runsAcrossRows = across;
    const auto file = image_writers::writePcx(p, o);
    EXPECT_EQ(PcxGetSize(file), uint32_t(37 << 16 | 9));
    Canvas t(37, 9, 0xEE);
    PcxDecode(t.view, file);
    EXPECT_EQ(t.pixels, p.pixels);  // the padding byte of each row is not written
    uint8_t pal[768];
    PcxGetPalette(file, pal);
    EXPECT_EQ(pal[5], p.palette[5] >> 2);
  }
}

TEST(PcxDecoder, ZeroCountRunConsumesItsByte) {
  Picture p{2, 1, {7, 9}, std::vector<uint8_t>(768)};
  auto file = image_writers::writePcx(p);
  // Data: 7 9; put a 0xC0 run (count 0) of 0x55 in front.
  file.insert(file.begin() + 128, {0xC0, 0x55});
  Canvas t(2, 1, 0xEE);
  PcxDecode(t.view, file);
  EXPECT_EQ(t.pixels, (std::vector<uint8_t>{7, 9}));
}

TEST(PcxDecoder, RefusesBadHeaders) {
  const auto good = image_writers::writePcx(pattern(8, 4, 16));
  auto check = [](std::vector<uint8_t> f, const char* fault) {
    Canvas t(8, 4, 0xEE);
    PcxDecode(t.view, f);
    EXPECT_STREQ(ImageDecodeFault(), fault);
    // A refused file must leave the target untouched.
    EXPECT_EQ(t.pixels, std::vector<uint8_t>(32, 0xEE));
  };
  // 828 bytes is less than the 128-byte header plus the 769 bytes the palette needs at the end.
  check(std::vector<uint8_t>(good.begin(), good.begin() + 128 + 700),
        "PCX file is shorter than its header and palette");
  auto f = good;
  // Bytes 4-5 and 8-9 are the little-endian Xmin and Xmax, here 5 and 0.
  f[8] = 0, f[9] = 0, f[4] = 5;  // Xmax < Xmin
  check(f, "PCX window is empty");
  f = good;
  // Bytes 66-67 are the little-endian bytes per line.
  f[66] = 0, f[67] = 0;
  check(f, "PCX bytes per line out of range");
  f = good;
  f[66] = 0x01, f[67] = 0x13;  // 4865
  check(f, "PCX bytes per line out of range");
}

TEST(LbmDecoder, ChunkyAndPlanarAgree) {
  const Picture p = pattern(45, 7, 256);
  for (bool planar : {false, true}) {
    for (bool compress : {false, true}) {
      image_writers::LbmOptions o;
      o.planar = planar;
      o.compress = compress;
      // Compressed streams also get control byte 128, which the decoder must skip.
      o.noOps = compress;  // control byte 128 does nothing
      o.transparent = 0x1234;
      const auto file = image_writers::writeLbm(p, o);
      EXPECT_EQ(LbmGetSize(file), uint32_t(45 << 16 | 7));
      Canvas t(45, 7, 0xEE);
      // The transparent colour is returned as its low byte, 0x1234 giving 0x34.
      EXPECT_EQ(LbmDecode(t.view, file), 0x34);
      EXPECT_EQ(t.pixels, p.pixels) << planar << compress;
      EXPECT_EQ(ImageDecodeFault(), nullptr);
    }
  }
}

TEST(LbmDecoder, TallerHeaderDecodesOnlyTheViewAndMaskPlaneNothing) {
  const Picture p = pattern(16, 6, 256);
  image_writers::LbmOptions o;
  o.headerHeight = 6;
  Canvas small(16, 4, 0xEE);
  // The header claims 6 rows, but only the 4 rows the view holds are written.
  LbmDecode(small.view, image_writers::writeLbm(p, o));
  EXPECT_TRUE(std::equal(small.pixels.begin(), small.pixels.end(), p.pixels.begin()));
  o.masking = 1;
  o.planar = true;
  Canvas masked(16, 6, 0xEE);
  LbmDecode(masked.view, image_writers::writeLbm(p, o));
  // With a mask plane in planar form, nothing reaches the canvas.
  EXPECT_EQ(masked.pixels, std::vector<uint8_t>(96, 0xEE));
}

TEST(LbmDecoder, RefusesOversizedRowsAndStopsAtTheEnd) {
  Picture wide{1537, 1, std::vector<uint8_t>(1537), std::vector<uint8_t>(768)};
  Canvas t(8, 1, 0xEE);
  // 1537 pixels per row is refused, whatever the width of the view.
  LbmDecode(t.view, image_writers::writeLbm(wide));
  EXPECT_STREQ(ImageDecodeFault(), "LBM rows are too wide");
  const auto good = image_writers::writeLbm(pattern(8, 8, 256));
  // Dropping the last 20 bytes cuts the BODY chunk short.
  const std::vector<uint8_t> cut(good.begin(), good.end() - 20);
  Canvas t2(8, 8, 0xEE);
  LbmDecode(t2.view, cut);
  EXPECT_STREQ(ImageDecodeFault(), "LBM BODY ends early");
  // A chunk whose length runs past the end ends the search.
  std::vector<uint8_t> f = {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'I', 'L', 'B', 'M',
                            'X', 'X', 'X', 'X', 0x7F, 0, 0, 0, 1, 2};
  EXPECT_EQ(IffFindChunk("BMHD", f), nullptr);
  EXPECT_EQ(LbmGetSize(f), 0u);
}

TEST(RasterPutRow, ClipsToTheViewAndReportsErrors) {
  Canvas t(6, 2, 0);
  // Source texel i lands at column i - 2 of row 1, so texels 1 and 2 are cut and 3 to 6 fill
  // columns 0 to 3.
  RasterView v{&t.bitmap, -2, 1, 3, 1};
  const uint8_t row[6] = {1, 2, 3, 4, 5, 6};
  RasterPutRow(v, 0, row, 6);
  EXPECT_EQ(t.pixels, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 3, 4, 5, 6, 0, 0}));
  RasterBitmap empty;
  RasterView bad{&empty, 0, 0, 3, 3};
  // A view over a bitmap with no pixels is refused before any clipping.
  EXPECT_EQ(RasterPutRow(bad, 0, row, 6), kRasterBadBitmap);
  RasterView none{&t.bitmap, 3, 0, 2, 1};
  // This view's starting column, 3, lies past its right limit, so nothing is left to write.
  EXPECT_EQ(RasterPutRow(none, 0, row, 6), kRasterEmptyClip);
}

}  // namespace
