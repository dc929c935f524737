// The demonstration program run headless: it must show, frame by frame,
// what its back buffer holds.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

Image readPng(const std::filesystem::path& path) {
  Image img;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return img;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return Image{};
  }
  png_init_io(png, f);
  png_read_info(png, info);
  png_set_strip_alpha(png);
  png_set_expand(png);
  png_read_update_info(png, info);
  img.width = int(png_get_image_width(png, info));
  img.height = int(png_get_image_height(png, info));
  const size_t rowBytes = png_get_rowbytes(png, info);
  img.rgb.resize(rowBytes * size_t(img.height));
  for (int y = 0; y < img.height; y++)
    png_read_row(png, img.rgb.data() + rowBytes * size_t(y), nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return img;
}

TEST(ZvgDemo, CapturedFramesShowTheBackBuffer) {
  test_support::TempDir dir;
  const auto capture = dir / "frames";
  std::filesystem::create_directories(capture);
  const auto back = dir / "back.png";
  auto r = test_support::runProgram(
      test_support::binDir() / "zvgdemo", {"--back", back.string()}, dir.path(),
      {"VORANTIS_HEADLESS=1", "VORANTIS_CAPTURE=" + capture.string()});
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  std::vector<std::filesystem::path> frames;
  for (const auto& e : std::filesystem::directory_iterator(capture)) frames.push_back(e.path());
  std::sort(frames.begin(), frames.end());
  ASSERT_GE(frames.size(), 3u);  // the whole frame, then passes of dirty rectangles
  EXPECT_EQ(frames.front().filename().string(), "zvgdemo-000001.png");
  const Image shown = readPng(frames.back());
  const Image expected = readPng(back);
  ASSERT_EQ(shown.width, 640);
  ASSERT_EQ(shown.height, 480);
  ASSERT_EQ(expected.width, 640);
  EXPECT_TRUE(shown.rgb == expected.rgb);
  // The first frame already differs from the last where the box moved.
  EXPECT_FALSE(readPng(frames.front()).rgb == shown.rgb);
}

TEST(ZvgDemo, AClosedWindowEndsItAtOnce) {
  test_support::TempDir dir;
  const auto script = dir.write("input.txt", "2 close\n");
  auto r = test_support::runProgram(test_support::binDir() / "zvgdemo", {}, dir.path(),
                                    {"VORANTIS_HEADLESS=1", "VORANTIS_INPUT=" + script.string()});
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  auto bad = test_support::runProgram(test_support::binDir() / "zvgdemo", {"--bogus"}, dir.path(),
                                      {"VORANTIS_HEADLESS=1"});
  EXPECT_EQ(bad.exitCode, 2);
}

}  // namespace
