/*
 * Checks ParsePpm against a table of header forms, then the separator rule at the start of the
 * pixel data. It then checks PpmPackPixel, which scales each channel into the field set by a mask,
 * and PpmPalettize, which assigns palette indices in the order colours first appear.
 */
#include "client/render/ppm_image.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Returns the header's bytes followed by pixelBytes copies of fill.
std::vector<uint8_t> bytesOf(const std::string& header, size_t pixelBytes, uint8_t fill = 7) {
  std::vector<uint8_t> b(header.begin(), header.end());
  b.insert(b.end(), pixelBytes, fill);
  return b;
}

TEST(PpmImageTest, HeaderForms) {
  // Each case lists the header text, how many pixel bytes follow it, the expected result and the
  // expected size. Every failing case expects a width and height of 0.
  const struct {
    std::string header;
    size_t pixels;
    PpmResult result;
    int32_t width, height;
  } cases[] = {
      {"P6 2 1 255\n", 6, PpmResult::Ok, 2, 1},
      {"P6\n# made by hand\n2 1\n255\n", 6, PpmResult::Ok, 2, 1},
      {"P6 2 1\n# a comment before the maximum\n255\n", 6, PpmResult::Ok, 2, 1},
      {"P6 2#x\n 1 255 ", 6, PpmResult::Ok, 2, 1},
      {"P6 2 1 255\n", 5, PpmResult::ShortData, 0, 0},
      {"P5 2 1 255\n", 6, PpmResult::BadHeader, 0, 0},
      {"P6 2 x 255\n", 6, PpmResult::BadHeader, 0, 0},
      {"P6 0 1 255\n", 6, PpmResult::BadHeader, 0, 0},
      {"P6 5000 1 255\n", 15000, PpmResult::BadHeader, 0, 0},
      {"P6 99999999999 1 255\n", 6, PpmResult::BadHeader, 0, 0},
      {"P6 2 1", 0, PpmResult::BadHeader, 0, 0},
      {"P", 0, PpmResult::BadHeader, 0, 0},
  };
  // The cases show a comment ending a number directly ("2#x"). They also show a width of 5000
  // rejected even when all 15000 bytes are present.
  for (const auto& c : cases) {
    PpmImage image;
    EXPECT_EQ(ParsePpm(bytesOf(c.header, c.pixels), image), c.result) << c.header;
    EXPECT_EQ(image.width, c.width) << c.header;
    EXPECT_EQ(image.height, c.height) << c.header;
    if (c.result == PpmResult::Ok) {
      // A 2 by 1 picture holds 2 * 1 * 3 = 6 bytes.
      EXPECT_EQ(image.rgb.size(), 6u);
    }
  }
}

TEST(PpmImageTest, BlankPixelBytesAfterTheHeaderAreSeparator) {
  // The first pixel byte is a blank (32): it is read as part of the
  // separator, so the picture comes out one byte short.
  std::vector<uint8_t> b = bytesOf("P6 1 1 255\n", 0);
  b.push_back(' ');
  b.push_back(1);
  b.push_back(2);
  PpmImage image;
  // After the blank only the bytes 1 and 2 remain, which is short of the three the pixel needs.
  EXPECT_EQ(ParsePpm(b, image), PpmResult::ShortData);
  b.push_back(3);
  ASSERT_EQ(ParsePpm(b, image), PpmResult::Ok);
  EXPECT_EQ(image.rgb, (std::vector<uint8_t>{1, 2, 3}));
}

TEST(PpmImageTest, PixelPackingByMasks) {
  // 5-6-5: 255 / 31 = 8, 255 / 63 = 4.
  EXPECT_EQ(PpmPackPixel(255, 255, 255, 0xF800, 0x07E0, 0x001F), 0xFFFFu);
  // 16 / 8 = 2 goes to red at bit 11, 8 / 4 = 2 goes to green at bit 5, and 8 / 8 = 1 goes to
  // blue.
  EXPECT_EQ(PpmPackPixel(16, 8, 8, 0xF800, 0x07E0, 0x001F), (2u << 11) | (2u << 5) | 1u);
  // 8-8-8 and a channel left out.
  EXPECT_EQ(PpmPackPixel(1, 2, 3, 0xFF0000, 0xFF00, 0xFF), 0x010203u);
  // A zero mask drops its channel.
  EXPECT_EQ(PpmPackPixel(1, 2, 3, 0, 0xFF00, 0xFF), 0x000203u);
  EXPECT_EQ(PpmPackPixel(9, 9, 9, 0, 0, 0), 0u);
}

TEST(PpmImageTest, PalettizeFillsInOrderAndReusesTheLastEntryWhenFull) {
  PpmImage image;
  image.width = 300;
  image.height = 1;
  for (int i = 0; i < 300; ++i) {
    // Pixel i is coloured (i >> 8, i & 0xFF, 9), so all 300 colours differ.
    image.rgb.push_back(static_cast<uint8_t>(i >> 8));
    image.rgb.push_back(static_cast<uint8_t>(i));
    image.rgb.push_back(9);
  }
  std::vector<uint32_t> colours;
  const std::vector<uint8_t> indices = PpmPalettize(image, 256, colours);
  ASSERT_EQ(indices.size(), 300u);
  // The palette stops at the given maximum of 256.
  EXPECT_EQ(colours.size(), 256u);
  EXPECT_EQ(indices[0], 0);
  EXPECT_EQ(indices[254], 254);
  // Once the palette is full, every new colour takes the last index.
  for (int i = 255; i < 300; ++i) EXPECT_EQ(indices[static_cast<size_t>(i)], 255) << i;
  EXPECT_EQ(colours[255], 0x012B09u);  // colour 299 holds the last entry
  // Pixel 1 is (0, 1, 9).
  EXPECT_EQ(colours[1], 0x000109u);
}

}  // namespace
