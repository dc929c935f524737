/*
 * Checks that ImageFile loads PCX, GIF and LBM pictures written by image_writers, and that it
 * refuses bad, cut-short and oversized input with pixels left null and fault() naming the cause;
 * it also checks RemapTexturePalette. Each test writes its files into a TempDir and then opens
 * ScopedResources over that directory before any Load, so the files must exist before the scope
 * opens. Loaded pixels are compared with the Picture the writer was given. Embedded images travel
 * through MemoryImageStream as an 8-byte header followed by the file bytes.
 */
#include "client/render/kit/image_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>

#include "client/render/kit/texture_remap.h"
#include "tests/support/temp_dir.h"
#include "tools/image_writers/image_writers.h"
#include "tools/slb/slb_writer.h"

namespace {

// Sizes are multiplied as size_t so that w * h cannot overflow int32_t. The palette is always 768
// bytes, which is 256 RGB triples.
image_writers::Picture picture(int32_t w, int32_t h) {
  image_writers::Picture p{w, h, std::vector<uint8_t>(size_t(w) * size_t(h)),
                           std::vector<uint8_t>(768)};
  // Pixel i holds i * 3 mod 251; for example, pixel 100 holds 49. Neighbouring pixels differ, so a
  // shifted or flipped row fails the comparisons.
  for (size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = uint8_t(i * 3 % 251);
  // Palette byte i holds i cut to a byte, so bytes 8 and 255 hold 8 and 255, the values the PCX
  // load is checked against.
  for (int i = 0; i < 768; ++i) p.palette[size_t(i)] = uint8_t(i);
  return p;
}

std::string bytesOf(const std::vector<uint8_t>& b) {
  return std::string(b.begin(), b.end());
}

TEST(ImageFile, TypeByExtensionAndProbeOrder) {
  test_support::TempDir dir;
  const auto p = picture(5, 3);
  // The file is stored with an upper-case extension; the lower-case Load below must still find it
  // and detect PCX.
  dir.write("radar.PCX", bytesOf(image_writers::writePcx(p)));
  dir.write("both.gif", bytesOf(image_writers::writeGif(p)));
  dir.write("both.lbm", bytesOf(image_writers::writeLbm(p)));
  dir.write("photo.jpg", "not decoded");
  slb_writer::ScopedResources resources(dir.str());
  ImageFile f;
  EXPECT_TRUE(f.Load("radar.pcx", false));
  EXPECT_EQ(f.type, kImagePcx);
  EXPECT_EQ(f.width, 5);
  EXPECT_EQ(std::vector<uint8_t>(f.pixels.get(), f.pixels.get() + 15), p.pixels);
  // Components widened once: file 8 -> 2 -> 8; file 255 -> 63 -> 255.
  EXPECT_EQ(f.palette[8], 8);
  EXPECT_EQ(f.palette[255], 255);
  // With the second argument true, the name has no extension and the loader probes for one; name
  // then reports the file actually found.
  EXPECT_TRUE(f.Load("radar", true));
  EXPECT_EQ(f.type, kImagePcx);
  EXPECT_EQ(f.name, "radar.PCX");
  EXPECT_TRUE(f.Load("both", true));
  EXPECT_EQ(f.type, kImageLbm);  // .LBM is tried before .GIF
  // A .JPG is recognised, so type is set, but it is not decoded: Load fails and no pixels are
  // kept.
  EXPECT_FALSE(f.Load("photo.JPG", false));
  EXPECT_EQ(f.type, kImageJpg);
  EXPECT_EQ(f.pixels, nullptr);
  // An unknown extension leaves type at kImageNone.
  EXPECT_FALSE(f.Load("radar.bmp", false));
  EXPECT_EQ(f.type, kImageNone);
  EXPECT_FALSE(f.Load("", false));
  EXPECT_FALSE(f.Load("missing.gif", false));
  EXPECT_EQ(f.pixels, nullptr);
}

// The picture goes out through WriteToStream and back in through LoadFromStream; the headers built
// by hand below must all be refused.
TEST(ImageFile, EmbeddedRoundTripAndRefusals) {
  test_support::TempDir dir;
  const auto p = picture(6, 4);
  dir.write("map1.gif", bytesOf(image_writers::writeGif(p)));
  slb_writer::ScopedResources resources(dir.str());
  ImageFile f;
  ASSERT_TRUE(f.Load("map1.gif", false));
  MemoryImageStream out;
  ASSERT_TRUE(f.WriteToStream(out));
  MemoryImageStream in(out.bytes());
  ImageFile g;
  ASSERT_TRUE(g.LoadFromStream(in));
  EXPECT_EQ(g.type, kImageGif);
  EXPECT_EQ(std::vector<uint8_t>(g.pixels.get(), g.pixels.get() + 24), p.pixels);
  // In a 6 x 4 picture the last row starts at 3 * 6 = 18, so after the flip pixel 0 holds the old
  // pixel 18.
  g.FlipVertical();
  EXPECT_EQ(g.pixels[0], p.pixels[18]);
  // The header is a type byte, three zero bytes, then a 32-bit little-endian byte count, followed
  // by body zero bytes.
  auto embedded = [](uint32_t type, uint32_t count, size_t body) {
    std::vector<uint8_t> b = {uint8_t(type), 0, 0, 0, uint8_t(count), uint8_t(count >> 8),
                              uint8_t(count >> 16), uint8_t(count >> 24)};
    b.resize(b.size() + body, 0);
    return MemoryImageStream(b);
  };
  // Type values 5 and 0, a zero count with no body, and a count near 4 GiB over a 20-byte body.
  for (auto [type, count, body] : {std::tuple{5u, 10u, size_t{10}}, std::tuple{0u, 10u, size_t{10}},
                                   std::tuple{1u, 0u, size_t{0}},
                                   std::tuple{2u, 0xFFFFFFF0u, size_t{20}}}) {
    MemoryImageStream s = embedded(type, count, body);
    ImageFile h;
    EXPECT_FALSE(h.LoadFromStream(s)) << type << " " << count;
    EXPECT_EQ(h.pixels, nullptr);
    EXPECT_FALSE(h.fault().empty());
  }
}

TEST(ImageFile, RefusesPicturesTooLargeToAllocate) {
  // A GIF claiming 4864 x 65535 pixels in a few bytes.
  auto gif = image_writers::writeGif(picture(2, 2));
  // A GIF has a 13-byte header and screen descriptor, then here a 768-byte colour table. Bytes 5-8
  // of the image descriptor that follows hold the width and height, little-endian.
  const size_t descriptor = 13 + 768;
  gif[descriptor + 5] = 0x00, gif[descriptor + 6] = 0x13;
  gif[descriptor + 7] = 0xFF, gif[descriptor + 8] = 0xFF;
  MemoryImageStream s;
  // Only the low two bytes of the count are filled in, which is enough because a 2 x 2 GIF is far
  // under 65536 bytes.
  const uint8_t head[8] = {1, 0, 0, 0, uint8_t(gif.size()), uint8_t(gif.size() >> 8), 0, 0};
  s.Write(head, 8);
  s.Write(gif.data(), gif.size());
  MemoryImageStream in(s.bytes());
  ImageFile f;
  EXPECT_FALSE(f.LoadFromStream(in));
  // 4864 x 65535 is 318,762,240 pixels; the loader refuses before reading any pixel data.
  EXPECT_EQ(f.fault(), "picture is too large");
}

// A picture whose data ends early is not loaded: no pixels, and the fault
// named; the same picture whole loads.
TEST(ImageFile, APictureCutShortIsNotLoaded) {
  const auto p = picture(40, 30);
  const std::tuple<const char*, std::vector<uint8_t>, const char*> cases[] = {
      {"cut.pcx", image_writers::writePcx(p), "PCX image data ends early"},
      {"cut.gif", image_writers::writeGif(p), "GIF image data ends early"},
      {"cut.lbm", image_writers::writeLbm(p), "LBM BODY ends early"},
  };
  for (const auto& [name, whole, fault] : cases) {
    SCOPED_TRACE(name);
    test_support::TempDir dir;
    std::vector<uint8_t> cut = whole;
    // The file keeps three fifths of its bytes; for example, 1000 bytes become 600.
    cut.resize(whole.size() * 3 / 5);
    dir.write(name, bytesOf(cut));
    // name + 3 skips "cut", so "cut.gif" gives "whole.gif".
    dir.write(std::string("whole") + (name + 3), bytesOf(whole));
    slb_writer::ScopedResources resources(dir.str());
    ImageFile f;
    EXPECT_FALSE(f.Load(name, false));
    EXPECT_EQ(f.pixels, nullptr);
    EXPECT_EQ(f.width, 0);
    EXPECT_EQ(f.fault(), fault);
    MemoryImageStream embedded;
    const uint32_t n = uint32_t(cut.size());
    // This relies on the failed Load having still set type from the extension.
    const uint8_t head[8] = {uint8_t(f.type), 0, 0, 0, uint8_t(n), uint8_t(n >> 8), 0, 0};
    embedded.Write(head, 8);
    embedded.Write(cut.data(), cut.size());
    ImageFile g;
    EXPECT_FALSE(g.LoadFromStream(embedded));
    EXPECT_EQ(g.pixels, nullptr);
    // Reusing the same ImageFile after a failure clears the earlier fault.
    EXPECT_TRUE(f.Load((std::string("whole") + (name + 3)).c_str(), false));
    EXPECT_NE(f.pixels, nullptr);
    EXPECT_TRUE(f.fault().empty()) << f.fault();
  }
}

TEST(TexturePalette, RemapsDarkAndReservedEntries) {
  uint8_t pal[768] = {};
  auto set = [&](int i, int r, int g, int b) {
    pal[3 * i] = uint8_t(r), pal[3 * i + 1] = uint8_t(g), pal[3 * i + 2] = uint8_t(b);
  };
  // Entries 20, 120 and 220 all become (120, 50, 50).
  for (int i = 1; i < 256; ++i) set(i, 100 + i % 100, 50, 50);
  set(5, 7, 7, 7);
  set(6, 8, 0, 0);
  set(0, 200, 10, 10);
  set(40, 199, 11, 10);  // nearest to entry 0
  set(254, 3, 3, 3);     // dark, still mapped to its nearest
  set(7, 0, 0, 1);
  set(255, 120, 50, 50);
  // Pixel 5 at (7, 7, 7) goes to 0, but pixel 6 at (8, 0, 0) keeps its index. Reserved entries 0
  // and 255 move to their nearest colour: 0 goes to entry 40, and 255 goes to entry 20, the lowest
  // of the tied entries.
  uint8_t px[6] = {5, 6, 0, 254, 255, 7};
  RemapTexturePalette(px, 3, 2, pal);
  EXPECT_EQ(px[0], 0);
  EXPECT_EQ(px[1], 6);
  EXPECT_EQ(px[2], 40);
  EXPECT_EQ(px[3], 7);  // (0, 0, 1) is the nearest of 1..253 to (3, 3, 3)
  EXPECT_EQ(px[4], 20);
  EXPECT_EQ(px[5], 0);
  // Entry 0 of the palette itself is cleared to black.
  EXPECT_EQ(pal[0] | pal[1] | pal[2], 0);
  uint8_t dark[768] = {};
  dark[0] = dark[1] = dark[2] = 3;
  uint8_t one = 0;
  RemapTexturePalette(&one, 1, 1, dark);
  EXPECT_EQ(one, 0);
  // A call with no pixels still rewrites entry 0 and leaves the other 765 palette bytes untouched.
  uint8_t before[768];
  std::memcpy(before, pal, 768);
  pal[0] = 9;
  RemapTexturePalette(nullptr, 0, 0, pal);
  EXPECT_EQ(pal[0], 0);
  EXPECT_EQ(std::memcmp(pal + 3, before + 3, 765), 0);
  // After remapping, black's nearest colour is entry 0.
  EXPECT_EQ(NearestPaletteColour(pal, 0, 0, 0), 0);
}

}  // namespace
