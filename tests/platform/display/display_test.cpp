#include "platform/display/display.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <vector>

#include "tests/support/png_read.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::DisplayMode;
using platform::PaletteColor;
using platform::Rect;

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::resetDisplay(); }
  void TearDown() override { platform::resetDisplay(); }
};

// Writes one raw pixel word at (x, y) of the frame.
void putRaw(int x, int y, uint32_t raw) {
  const int bits = platform::displayMode().format.bits;
  uint8_t* row = platform::displayFrame() + size_t(y) * size_t(platform::displayPitch());
  platform::writeRawPixel(row, x, bits, raw);
}

TEST_F(DisplayTest, PresentsEveryDepthAsRgb) {
  struct Case {
    int depth;
    uint32_t raw;
    uint32_t rgb;
  } cases[] = {
      {15, 0x7C00, 0xFF0000},     {15, 0x0210, 0x008484}, {16, 0xF800, 0xFF0000},
      {16, 0x07E0, 0x00FF00},     {16, 0x0821, 0x080408}, {24, 0x123456, 0x123456},
      {32, 0xAA123456, 0x123456},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    platform::resetDisplay();
    ASSERT_TRUE(platform::setDisplayMode({5, 3, platform::formatForDepth(c.depth)}));
    putRaw(4, 2, c.raw);
    platform::presentDisplay();
    const auto frame = platform::presentedFrame();
    ASSERT_EQ(frame.width, 5);
    ASSERT_EQ(frame.height, 3);
    EXPECT_EQ(frame.at(4, 2), c.rgb);
    EXPECT_EQ(frame.at(0, 0), 0u);
  }
}

TEST_F(DisplayTest, EightBitFramesGoThroughThePalette) {
  ASSERT_TRUE(platform::setDisplayMode({4, 2, platform::formatForDepth(8)}));
  const PaletteColor colors[] = {{10, 20, 30}, {200, 100, 50}};
  platform::setDisplayPalette(7, colors);
  putRaw(1, 1, 7);
  putRaw(2, 1, 8);
  platform::presentDisplay();
  EXPECT_EQ(platform::presentedFrame().at(1, 1), 0x0A141Eu);
  EXPECT_EQ(platform::presentedFrame().at(2, 1), 0xC86432u);

  // A palette change redoes the whole picture even when only a rectangle is
  // presented; entries past 255 are dropped.
  const PaletteColor three[] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  platform::setDisplayPalette(254, three);
  platform::setDisplayPalette(7, std::span(three, 1));
  EXPECT_EQ(platform::displayPaletteEntry(255), (PaletteColor{4, 5, 6}));
  const Rect corner{0, 0, 1, 1};
  platform::presentDisplayRects(std::span(&corner, 1));
  EXPECT_EQ(platform::presentedFrame().at(1, 1), 0x010203u);
}

TEST_F(DisplayTest, OtherChannelOrders) {
  platform::PixelFormat rgba{32, 0xFF000000, 0x00FF0000, 0x0000FF00};
  ASSERT_TRUE(platform::setDisplayMode({2, 1, rgba}));
  putRaw(0, 0, 0x11223344);
  platform::PixelFormat bgr{24, 0x0000FF, 0x00FF00, 0xFF0000};
  platform::presentDisplay();
  EXPECT_EQ(platform::presentedFrame().at(0, 0), 0x112233u);
  ASSERT_TRUE(platform::setDisplayMode({2, 1, bgr}));
  putRaw(1, 0, 0x112233);
  platform::presentDisplay();
  EXPECT_EQ(platform::presentedFrame().at(1, 0), 0x332211u);
}

TEST_F(DisplayTest, RefusesUnusableModes) {
  for (const DisplayMode& m : {DisplayMode{0, 10, platform::formatForDepth(32)},
                               DisplayMode{10, -1, platform::formatForDepth(32)},
                               DisplayMode{5000, 10, platform::formatForDepth(32)},
                               DisplayMode{10, 10, platform::formatForDepth(4)},
                               DisplayMode{10, 10, platform::PixelFormat{16, 0, 0, 0}}})
    EXPECT_FALSE(platform::setDisplayMode(m));
  EXPECT_EQ(platform::displayFrame(), nullptr);
  platform::presentDisplay();  // nothing to show, nothing happens
  EXPECT_EQ(platform::presentCount(), 0u);
}

TEST_F(DisplayTest, DirtyRectanglesTouchOnlyThemselves) {
  ASSERT_TRUE(platform::setDisplayMode({8, 6, platform::formatForDepth(32)}));
  platform::presentDisplay();
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) putRaw(x, y, 0x00FFFFFF);
  const Rect rects[] = {{1, 1, 3, 2}, {6, 4, 20, 20}, {-5, 5, 1, 9}, {4, 4, 4, 5}};
  platform::presentDisplayRects(rects);
  const auto frame = platform::presentedFrame();
  int lit = 0;
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool inside = (y == 1 && x >= 1 && x < 3) || (y >= 4 && x >= 6) || (y == 5 && x == 0);
      EXPECT_EQ(frame.at(x, y), inside ? 0xFFFFFFu : 0u) << x << "," << y;
      lit += frame.at(x, y) != 0;
    }
  EXPECT_EQ(lit, 2 + 4 + 1);
}

TEST_F(DisplayTest, PresentingFromAPictureShowsOnlyWhatChanged) {
  // Captured frames are seen at once, so what changed is worked out then.
  test_support::TempDir dir;
  test_support::ScopedEnv capture("VORANTIS_CAPTURE", dir.str());
  platform::resetDisplay();
  ASSERT_TRUE(platform::setDisplayMode({8, 6, platform::formatForDepth(16)}));
  platform::presentDisplay();
  // A picture of 10 x 8 pixels placed at (-1, -1): its border is outside.
  std::vector<uint16_t> picture(10 * 8, 0);
  auto show = [&] {
    platform::presentDisplayFrom(reinterpret_cast<const uint8_t*>(picture.data()), 20,
                                 {-1, -1, 9, 7});
  };
  show();
  EXPECT_EQ(platform::presentCount(), 2u);
  EXPECT_EQ(platform::presentedFrame().at(0, 0), 0u);
  picture[size_t(2 * 10 + 3)] = 0xF800;  // frame (2, 1)
  picture[size_t(3 * 10 + 8)] = 0x001F;  // frame (7, 2)
  picture[size_t(6 * 10 + 1)] = 0x07E0;  // frame (0, 5)
  // Only differences from the frame count: a pixel the frame already holds
  // (written there and never presented) is not shown again.
  putRaw(5, 4, 0xFFFF);
  picture[size_t(5 * 10 + 6)] = 0xFFFF;
  show();
  const auto frame = platform::presentedFrame();
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      const uint32_t want = x == 2 && y == 1   ? 0xFF0000u
                            : x == 7 && y == 2 ? 0x0000FFu
                            : x == 0 && y == 5 ? 0x00FF00u
                                               : 0u;
      EXPECT_EQ(frame.at(x, y), want) << x << "," << y;
    }
  // The frame now holds the picture.
  uint16_t v;
  std::memcpy(&v, platform::displayFrame() + 2 * platform::displayPitch() + 14, 2);
  EXPECT_EQ(v, 0x001F);
  // After a palette or mode change everything is redone, changed or not.
  ASSERT_TRUE(platform::setDisplayMode({8, 6, platform::formatForDepth(32)}));
  ASSERT_TRUE(platform::setDisplayMode({8, 6, platform::formatForDepth(16)}));
  show();
  EXPECT_EQ(platform::presentedFrame().at(5, 4), 0xFFFFFFu);
}

TEST_F(DisplayTest, UnseenPresentationsAreConvertedWhenRead) {
  // Headless without capture: a picture is copied now, converted later, in
  // the colours it was presented in.
  ASSERT_TRUE(platform::setDisplayMode({4, 3, platform::formatForDepth(8)}));
  const PaletteColor red{255, 0, 0}, blue{0, 0, 255};
  platform::setDisplayPalette(1, std::span(&red, 1));
  platform::presentDisplay();
  const uint8_t picture[3][4] = {{1, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}};
  platform::presentDisplayFrom(&picture[0][0], 4, {0, 0, 4, 3});
  EXPECT_EQ(platform::presentCount(), 2u);
  EXPECT_EQ(platform::displayFrame()[2 * platform::displayPitch() + 3], 1);
  platform::setDisplayPalette(1, std::span(&blue, 1));
  auto frame = platform::presentedFrame();
  EXPECT_EQ(frame.at(0, 0), 0xFF0000u);
  EXPECT_EQ(frame.at(3, 2), 0xFF0000u);
  EXPECT_EQ(frame.at(2, 0), 0u);
  // A later presentation of another area converts the waiting one first.
  platform::presentDisplayFrom(&picture[0][0], 4, {0, 0, 4, 3});
  putRaw(1, 1, 1);
  const Rect one{1, 1, 2, 2};
  platform::presentDisplayRects(std::span(&one, 1));
  frame = platform::presentedFrame();
  EXPECT_EQ(frame.at(0, 0), 0x0000FFu);  // the palette change redid it all
  EXPECT_EQ(frame.at(1, 1), 0x0000FFu);
  EXPECT_EQ(frame.at(2, 2), 0u);
  EXPECT_EQ(platform::presentCount(), 4u);
}

TEST_F(DisplayTest, CaptureWritesNamedPngFrames) {
  test_support::TempDir dir;
  test_support::ScopedEnv capture("VORANTIS_CAPTURE", dir.str());
  test_support::ScopedEnv every("VORANTIS_CAPTURE_EVERY", "2");
  platform::resetDisplay();  // picks the variables up again
  ASSERT_TRUE(platform::setDisplayMode({3, 2, platform::formatForDepth(16)}));
  putRaw(0, 0, 0xF800);
  putRaw(2, 1, 0x001F);
  const std::string program = std::filesystem::read_symlink("/proc/self/exe").filename().string();
  char name[32];
  std::snprintf(name, sizeof name, "-%06u.png", platform::pumpPass());

  platform::presentDisplay();  // frame 1: kept
  const auto file = dir / (program + name);
  ASSERT_TRUE(std::filesystem::exists(file)) << file;
  const test_support::RgbImage image = test_support::readPngRgb(file);
  ASSERT_EQ(image.width, 3);
  ASSERT_EQ(image.height, 2);
  const std::vector<uint8_t> expected = {255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255};
  EXPECT_EQ(image.bytes, expected);

  std::filesystem::remove(file);
  platform::presentDisplay();  // frame 2: skipped
  EXPECT_FALSE(std::filesystem::exists(file));
  platform::presentDisplay();  // frame 3: kept
  EXPECT_TRUE(std::filesystem::exists(file));

  // Later runs of the program into the same folder find the names taken
  // and number themselves 2, 3, ...
  for (const char* run : {"-2", "-3"}) {
    platform::resetDisplay();
    ASSERT_TRUE(platform::setDisplayMode({3, 2, platform::formatForDepth(16)}));
    platform::presentDisplay();
    EXPECT_TRUE(std::filesystem::exists(dir / (program + run + name))) << run;
  }
}

TEST_F(DisplayTest, CaptureMakesAFolderThatIsNotThereYet) {
  test_support::TempDir dir;
  const auto folder = dir / "new" / "frames";
  test_support::ScopedEnv capture("VORANTIS_CAPTURE", folder.string());
  platform::resetDisplay();
  ASSERT_TRUE(platform::setDisplayMode({2, 2, platform::formatForDepth(16)}));
  platform::presentDisplay();
  const std::string program = std::filesystem::read_symlink("/proc/self/exe").filename().string();
  char name[32];
  std::snprintf(name, sizeof name, "-%06u.png", platform::pumpPass());
  EXPECT_TRUE(std::filesystem::exists(folder / (program + name)));
}

// VORANTIS_FRAME_TIMES: a line per presentation, shown at once or left
// for later (headless without capture), timed from the first.
TEST_F(DisplayTest, FrameTimesListEveryPresentation) {
  test_support::TempDir dir;
  const auto file = dir / "times.txt";
  test_support::ScopedEnv times("VORANTIS_FRAME_TIMES", file.string());
  platform::resetDisplay();
  ASSERT_TRUE(platform::setDisplayMode({4, 2, platform::formatForDepth(16)}));
  const std::vector<uint16_t> picture(8, 0x07E0);
  platform::presentDisplay();
  platform::presentDisplayFrom(reinterpret_cast<const uint8_t*>(picture.data()), 8,
                               {0, 0, 4, 2});
  platform::presentDisplay();
  platform::resetDisplay();  // closes the list
  std::istringstream in(test_support::readText(file));
  std::vector<long long> at;
  for (long long us; in >> us;) at.push_back(us);
  ASSERT_EQ(at.size(), 3u);
  EXPECT_EQ(at[0], 0);
  EXPECT_LE(at[0], at[1]);
  EXPECT_LE(at[1], at[2]);
}

}  // namespace

namespace {

// Where a frame lands in a window or on the desktop: whole-pixel scales
// while one fits, centred; a frame larger than the area shrinks with its
// aspect kept.
TEST(FramePlacement, WholeScalesCentredElseAspectKept) {
  struct Row {
    int fw, fh, aw, ah;
    Rect want;
  };
  const Row rows[] = {
      {640, 400, 640, 400, {0, 0, 640, 400}},         // the window's inside
      {640, 400, 1024, 768, {192, 184, 832, 584}},    // scale 1 with bars
      {640, 400, 1280, 1024, {0, 112, 1280, 912}},    // scale 2
      {640, 480, 1920, 1080, {320, 60, 1600, 1020}},  // scale 2, bars all round
      {640, 480, 1920, 1440, {0, 0, 1920, 1440}},     // scale 3, no bars
      {800, 600, 640, 480, {0, 0, 640, 480}},         // shrinks
      {800, 600, 1000, 500, {167, 0, 833, 500}},      // shrinks to the height
      {1000, 100, 500, 300, {0, 125, 500, 175}},      // shrinks to the width
      {0, 400, 640, 400, {}},
      {640, 400, 0, 0, {}},
  };
  for (const Row& r : rows)
    EXPECT_EQ(platform::framePlacement(r.fw, r.fh, r.aw, r.ah), r.want)
        << r.fw << "x" << r.fh << " in " << r.aw << "x" << r.ah;
}

// The drawing path as on a desktop, over SDL's dummy video driver: the
// picture is uploaded and drawn, the window can go away under it, and a
// new window takes over.
TEST_F(DisplayTest, PresentsThroughARendererAndSurvivesItsWindow) {
  test_support::ScopedEnv shown("VORANTIS_HEADLESS", "0");
  platform::resetWindows();
  ASSERT_TRUE(platform::registerWindowClass("DisplayTest", 0, platform::defWindowProc));
  for (int round = 0; round < 2; ++round) {
    platform::Window w =
        platform::createWindow(0, "DisplayTest", "display", platform::WS_POPUP, 0, 0, 64, 48);
    ASSERT_NE(w, nullptr);
    platform::showWindow(w, platform::SW_SHOW);
    platform::setDisplayWindow(w);
    platform::setDisplayFullScreen(round == 1);
    ASSERT_TRUE(platform::setDisplayMode({32, 24, platform::formatForDepth(32)}));
    putRaw(3, 4, 0x00ABCDEF);
    platform::presentDisplay();
    const Rect r{0, 0, 8, 8};
    platform::presentDisplayRects(std::span(&r, 1));
    EXPECT_EQ(platform::presentedFrame().at(3, 4), 0xABCDEFu);
    platform::destroyWindow(w);
    platform::presentDisplay();  // no window: converted only
  }
  platform::resetWindows();
}

}  // namespace
