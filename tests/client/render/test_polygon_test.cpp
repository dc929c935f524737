/*
 * Tests the test-picture loader and the screen-centred textured square. Parsing must round-trip
 * the sample-world encoder's bytes and reject any byte string that is not exactly one picture.
 * Drawing goes through a recording renderer. It is silent when the picture is missing, creates the
 * texture on the first draw only, and creates it again after Forget.
 */
#include "client/render/test_polygon.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/render/renderer.h"
#include "tests/support/temp_dir.h"
#include "tools/sample_world/test_picture.h"
#include "tools/slb/slb_writer.h"

namespace {

using Calls = std::vector<std::string>;

std::vector<uint8_t> sampleBytes() {
  return sample_world::encodeTestPicture(sample_world::testPicture());
}

TEST(TestPolygon, ReadsWhatTheSampleWorldWrites) {
  const sample_world::TestPicture written = sample_world::testPicture();
  const auto read = TestPolygon::ParsePicture(sampleBytes());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->width, written.width);
  EXPECT_EQ(read->height, written.height);
  EXPECT_EQ(read->palette, written.palette);
  EXPECT_EQ(read->pixels, written.pixels);
}

TEST(TestPolygon, RejectsBytesThatAreNotAWholePicture) {
  const std::vector<uint8_t> good = sampleBytes();
  // Copies the good bytes and overwrites a single byte, so each bad case differs from a valid
  // picture in one place.
  auto with = [&](size_t at, uint8_t value) {
    std::vector<uint8_t> b = good;
    b[at] = value;
    return b;
  };
  // Each entry is invalid for its own reason. An empty input, a truncation, an extra trailing byte
  // and single corrupted header bytes must all fail.
  const std::vector<std::vector<uint8_t>> bad = {
      {},
      {good.begin(), good.begin() + 8},  // no palette
      {good.begin(), good.end() - 1},    // a pixel short
      [&] {
        auto b = good;
        b.push_back(0);
        return b;
      }(),           // a byte over
      with(0, 'X'),  // not the signature
      with(4, 0),    // width 0 (64 -> 0)
      with(7, 2),    // height 64 + 512
  };
  // The index in the failure message identifies which bad input was accepted.
  for (size_t i = 0; i < bad.size(); ++i) EXPECT_FALSE(TestPolygon::ParsePicture(bad[i])) << i;
}

TEST(TestPolygon, SquareIsCentredAtHalfTheShorterSide) {
  // The side is half the shorter side, 400 / 2 = 200. Left is (640 - 200) / 2 = 220 and top is
  // (400 - 200) / 2 = 100.
  const TestPolygon::Square s = TestPolygon::SquareOn(640, 400);
  EXPECT_EQ(s.size, 200);
  EXPECT_EQ(s.left, 220);
  EXPECT_EQ(s.top, 100);
  // A zero-sized screen gives a zero-sized square rather than a negative one.
  EXPECT_EQ(TestPolygon::SquareOn(0, 0).size, 0);
}

TEST(TestPolygon, DrawsThroughTheRendererAndMakesTheTextureOnce) {
  RecordingRenderer fake;
  // Routes every renderer call into the fake's call log so the test can compare exact sequences.
  SetRendererForTest(&fake);
  // Clears any texture cached by an earlier draw, so this test sees the first creation.
  TestPolygon::Forget();
  test_support::TempDir dir;
  {
    // No picture: nothing is drawn.
    slb_writer::ScopedResources resources(dir.str());
    // The resource directory is still empty here, so Draw finds no picture and issues no renderer
    // calls.
    TestPolygon::Draw(640, 400);
    EXPECT_EQ(fake.calls, Calls{});
  }
  TestPolygon::Forget();
  const auto bytes = sampleBytes();
  // The picture is stored under the name the loader looks up, inside the directory the resources
  // scope serves.
  dir.write(TestPolygon::kPictureName, std::string(bytes.begin(), bytes.end()));
  slb_writer::ScopedResources resources(dir.str());
  // One frame: state is switched off, texture 0 is selected, a four-vertex polygon is drawn, then
  // depth mode and filtering are switched back on.
  const Calls frame = {"SetAlphaState 0", "SetFogActive 0", "SetDepthMode 0", "SetFilter 0",
                       "SelectTexture 0", "DrawPolygon 4",  "SetDepthMode 1", "SetFilter 1"};
  TestPolygon::Draw(640, 400);
  // Only the first draw creates the 64x64 texture, ahead of the frame calls.
  Calls expected = {"CreateTexture 64x64 0 0 1"};
  expected.insert(expected.end(), frame.begin(), frame.end());
  EXPECT_EQ(fake.calls, expected);
  fake.calls.clear();
  // The second draw reuses the cached texture, so only the frame calls appear.
  TestPolygon::Draw(640, 400);
  EXPECT_EQ(fake.calls, frame);
  // A new device needs the texture made again.
  TestPolygon::Forget();
  fake.calls.clear();
  TestPolygon::Draw(640, 400);
  EXPECT_EQ(fake.calls.front(), "CreateTexture 64x64 0 0 1");
  // Index 5 follows Create, Alpha, Fog, Depth and Filter. The fake numbers textures, so the
  // recreated texture is 1, not 0.
  EXPECT_EQ(fake.calls[5], "SelectTexture 1");
  // Restores the real renderer and drops the cached texture so later tests start clean.
  SetRendererForTest(nullptr);
  TestPolygon::Forget();
}

}  // namespace
