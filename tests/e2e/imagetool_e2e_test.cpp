/*
 * Writes one small indexed picture in each format the image writers support, asks imagetool to
 * decode each file to a PNG, and checks the result's size and one pixel. The fourth input,
 * "probed", is passed without the extension its file "probed.PCX" has on disk. A GIF with its last
 * 12 bytes cut off must instead end with exit code 1 and one exact error line.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/png_read.h"
#include "tests/support/temp_dir.h"
#include "tools/image_writers/image_writers.h"

namespace {

// A 13 x 7 picture whose pixel i holds index i % 5, so row 0 reads 0, 1, 2, 3, 4, 0 and so on.
// Only the first five of the 256 palette entries are set, entry i being (60i, 255, 4i).
image_writers::Picture picture() {
  image_writers::Picture p{13, 7, std::vector<uint8_t>(13 * 7), std::vector<uint8_t>(768)};
  for (size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = uint8_t(i % 5);
  for (int i = 0; i < 5; ++i) {
    p.palette[size_t(3 * i)] = uint8_t(i * 60);
    p.palette[size_t(3 * i + 1)] = 255;
    p.palette[size_t(3 * i + 2)] = uint8_t(4 * i);
  }
  return p;
}

std::string text(const std::vector<uint8_t>& b) {
  return std::string(b.begin(), b.end());
}

TEST(ImagetoolE2e, DecodesEachFormatToAPngAndRefusesBrokenOnes) {
  test_support::TempDir dir;
  const auto p = picture();
  image_writers::LbmOptions planar;
  planar.planar = true;
  dir.write("a.gif", text(image_writers::writeGif(p)));
  dir.write("b.pcx", text(image_writers::writePcx(p)));
  dir.write("c.lbm", text(image_writers::writeLbm(p, planar)));
  dir.write("probed.PCX", text(image_writers::writePcx(p)));
  for (const char* in : {"a.gif", "b.pcx", "c.lbm", "probed"}) {
    const auto run = test_support::runProgram(test_support::binDir() / "imagetool",
                                              {"decode", in, "out.png"}, dir.path(), {});
    ASSERT_EQ(run.exitCode, 0) << in << ": " << run.stderrText;
    const auto png = test_support::readPngRgb(dir / "out.png");
    ASSERT_EQ(png.width, 13);
    ASSERT_EQ(png.height, 7);
    // Pixel 3 of row 0 is index 3: (180, 255, 12) through the palette's
    // 6-bit round trip (45 widens to 182).
    EXPECT_EQ(png.rgb(3, 0), 0xB6FF0Cu) << in;
  }
  auto broken = image_writers::writeGif(p);
  broken.resize(broken.size() - 12);
  dir.write("broken.gif", text(broken));
  const auto run = test_support::runProgram(test_support::binDir() / "imagetool",
                                            {"decode", "broken.gif", "x.png"}, dir.path(), {});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.stderrText, "imagetool: broken.gif: GIF image data ends early\n");
}

}  // namespace
