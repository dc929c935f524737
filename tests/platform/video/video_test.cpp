// The video stand-in over the writer's clips: exact pixels, pacing, the
// sound track, the limits and damaged files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/video/video.h"
#include "tools/video_writer/video_writer.h"

namespace {

using platform::VideoFile;
using video_writer::ClipShape;

// Writes the clip, fails the test with the writer's reason if no bytes came back, and opens it,
// passing error through to VideoFile::open.
std::unique_ptr<VideoFile> openClip(const ClipShape& shape, std::string* error = nullptr) {
  std::string why;
  std::vector<uint8_t> bytes = video_writer::writeClip(shape, &why);
  EXPECT_FALSE(bytes.empty()) << why;
  return VideoFile::open(std::move(bytes), error);
}

TEST(Video, FramesDecodeExactlyInTrueColourAndThroughThePalette) {
  for (bool paletted : {false, true}) {
    SCOPED_TRACE(paletted ? "paletted" : "true colour");
    ClipShape shape;
    shape.width = 64;
    shape.height = 40;
    shape.frames = 4;
    shape.framesPerSecond = 10;
    shape.paletted = paletted;
    // Only true-colour clips get a tone, so soundWav() is empty exactly for the paletted run.
    shape.toneHz = paletted ? 0 : 300;
    auto video = openClip(shape);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->info().width, 64);
    EXPECT_EQ(video->info().height, 40);
    EXPECT_EQ(video->info().frameCount, 4);
    EXPECT_EQ(video->info().framePeriodMs, 100);
    EXPECT_EQ(video->soundWav().empty(), paletted);
    // Rows are 70 pixels apart while frames are 64 wide, so decodeNext must honour the stride it
    // is given.
    std::vector<uint32_t> px(70 * 40);
    for (int32_t k = 0; k < 4; ++k) {
      EXPECT_FALSE(video->isLastFrame());
      ASSERT_TRUE(video->decodeNext(px.data(), 70)) << k;
      EXPECT_EQ(video->frameNumber(), k);
      const std::vector<uint32_t> want = video_writer::clipFrame(shape, k);
      int32_t wrong = 0;
      // The top byte is forced to 0xFF before comparing, so only the colour bits must match the
      // writer's frame.
      for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 64; ++x)
          wrong += (px[size_t(y * 70 + x)] | 0xFF000000u) != want[size_t(y * 64 + x)];
      EXPECT_EQ(wrong, 0) << k;
    }
    EXPECT_TRUE(video->isLastFrame());
    EXPECT_FALSE(video->decodeNext(px.data(), 70));
  }
}

TEST(Video, FramesComeDueOnePeriodApart) {
  ClipShape shape;
  shape.width = 16;
  shape.height = 16;
  shape.frames = 3;
  shape.framesPerSecond = 20;
  shape.toneHz = 0;
  auto video = openClip(shape);
  ASSERT_NE(video, nullptr);
  std::vector<uint32_t> px(256);
  EXPECT_TRUE(video->frameDue(1000));
  video->decodeNext(px.data(), 16);
  // At 20 frames per second the period is 50 ms: with the first frame taken at 1000, the next is
  // due at 1050 (not 1049) and the one after at 1100.
  EXPECT_FALSE(video->frameDue(1049));
  EXPECT_TRUE(video->frameDue(1050));
  video->decodeNext(px.data(), 16);
  EXPECT_FALSE(video->frameDue(1099));
  EXPECT_TRUE(video->frameDue(1100));
}

TEST(Video, BadAndOutOfLimitFilesDoNotOpen) {
  std::string error;
  EXPECT_EQ(VideoFile::open({}, &error), nullptr);
  // A kilobyte of one repeated byte does not open and leaves a message in error.
  EXPECT_EQ(VideoFile::open(std::vector<uint8_t>(1000, 0x42), &error), nullptr);
  EXPECT_FALSE(error.empty());
  ClipShape big;
  big.width = 1100;
  big.height = 20;
  big.frames = 1;
  big.toneHz = 0;
  EXPECT_EQ(openClip(big, &error), nullptr);
  // Width 1100 is past the limit, and the message names that limit.
  EXPECT_NE(error.find("1024x768"), std::string::npos);
  ClipShape slow;
  slow.width = 16;
  slow.height = 16;
  slow.frames = 2;
  slow.framesPerSecond = 1;  // 1000 ms: the longest allowed
  slow.toneHz = 0;
  EXPECT_NE(openClip(slow), nullptr);
  // Every cut of a good file either fails to open or plays without
  // reading past its end.
  ClipShape shape;
  shape.width = 32;
  shape.height = 20;
  shape.frames = 3;
  const std::vector<uint8_t> whole = video_writer::writeClip(shape);
  std::vector<uint32_t> px(32 * 20);
  // Steps by a fortieth of the file, at least one byte, so about forty prefixes are tried. Five
  // decodes outnumber the three frames, so every prefix that opens is played to its end.
  for (size_t cut = 0; cut < whole.size(); cut += std::max<size_t>(whole.size() / 40, 1)) {
    auto video = VideoFile::open(std::vector<uint8_t>(whole.begin(), whole.begin() + cut), nullptr);
    if (!video) continue;
    for (int i = 0; i < 5 && video->decodeNext(px.data(), 32); ++i) {
    }
  }
  // Damaged payload bytes end the video early at worst.
  std::vector<uint8_t> damaged = whole;
  // Every seventh byte of the second half is flipped, leaving the start intact. Opening may still
  // fail, so decoding runs only when it succeeds.
  for (size_t i = whole.size() / 2; i < whole.size(); i += 7) damaged[i] ^= 0x5A;
  if (auto video = VideoFile::open(damaged, nullptr)) {
    for (int i = 0; i < 5 && video->decodeNext(px.data(), 32); ++i) {
    }
  }
}

}  // namespace
