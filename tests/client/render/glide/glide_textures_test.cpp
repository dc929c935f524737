/*
 * Tests the Glide texture cache. Creating a texture places it at the next free texture-memory
 * address. Selecting a texture that is not resident evicts the least recently used resident
 * texture of the same size. The level and aspect codes follow whichever library version is in use.
 * Each test resets both the client cache and the platform Glide layer, registers both libraries
 * and opens a 64x64 popup before GlideInit. Teardown resets everything again, and the helpers
 * create textures of texel 1 and read back their info.
 */
#include "client/render/glide/glide_textures.h"

#include <gtest/gtest.h>

#include <vector>

#include "client/render/glide/glide.h"
#include "platform/glide/glide.h"
#include "platform/os/library.h"
#include "platform/window/window.h"

namespace {

// The texture cache over the Glide stand-in, with as much texture memory
// as a test asks for.
class GlideTexturesTest : public ::testing::Test {
 protected:
  // Both the client cache and the platform layer are reset first, so textures, frame counts and
  // memory size from the previous test do not carry over.
  void SetUp() override {
    GlideReset();
    platform::glide::resetGlide();
    platform::glide::registerGlideLibraries(true, true);
    platform::registerWindowClass("GlideTexturesTest", 0, &platform::defWindowProc);
    window_ = platform::createWindow(0, "GlideTexturesTest", "t", platform::WS_POPUP, 0, 0, 64, 64);
  }
  void TearDown() override {
    GlideReset();
    platform::glide::resetGlide();
    platform::resetLibraries();
    platform::destroyWindow(window_);
  }
  // The memory size is given to the platform layer before GlideInit opens the device. version2
  // selects the older library, whose level codes count down from 256.
  void open(uint32_t memory, bool version2 = false) {
    platform::glide::setGlideTextureMemory(memory);
    GlideSetWindow(window_);
    GlideUseVersion2(version2);
    ASSERT_TRUE(GlideInit(0, 640, 480));
  }
  // The pixel buffer is sized only when both sides are positive, so the bad sizes tested later
  // create no huge vector. With noPixels a null pointer and the flag go to the cache. The result
  // is the texture index, or -1.
  int32_t make(int32_t w, int32_t h, bool noPixels = false) {
    pixels_.assign(w > 0 && h > 0 ? size_t(w) * size_t(h) : 0, 1);
    palette_.assign(768, 0x80);
    return GlideCreateTexture(noPixels ? nullptr : pixels_.data(), w, h, palette_.data(), noPixels);
  }
  // EXPECT rather than ASSERT, because ASSERT cannot return a value. On failure the index is
  // reported and the info is returned as it was default-constructed.
  GlideTextureInfo info(int32_t index) {
    GlideTextureInfo i;
    EXPECT_TRUE(GlideTextureAt(index, &i)) << index;
    return i;
  }

  // Created in SetUp and destroyed in TearDown after the libraries are reset.
  platform::Window window_ = nullptr;
  // Reassigned by every make call.
  std::vector<uint8_t> pixels_, palette_;
};

// 511 textures of 64x64 take 2093056 bytes, which is 0x1FF000, and the 32x64 adds 2048 bytes.
TEST_F(GlideTexturesTest, TexturesNeverCrossTheTwoMegabyteLine) {
  open(4u << 20);
  // 511 of 4096 bytes and one of 2048 leave the next address at 0x1FF800.
  for (int i = 0; i < 511; ++i) make(64, 64);
  make(32, 64);
  EXPECT_EQ(GlideNextFreeAddress(), 0x1FF800u);
  // 4096 bytes starting at 0x1FF800 would end at 0x200800, across the line. The texture therefore
  // starts at 0x200000 and leaves the 2048 bytes below it unused.
  const int32_t t = make(64, 64);
  EXPECT_EQ(info(t).address, 0x200000);
  EXPECT_EQ(GlideNextFreeAddress(), 0x201000u);
}

// a sits at 0, b at 16384 and small at 32768, which fills all 36864 bytes.
TEST_F(GlideTexturesTest, EvictionTakesTheOldestUseOfTheSameSizeOnly) {
  // Room for two 128x128 and one 64x64.
  open(2 * 16384 + 4096);
  const int32_t a = make(128, 128);
  const int32_t b = make(128, 128);
  const int32_t small = make(64, 64);
  const int32_t c = make(128, 128);
  const int32_t d = make(64, 64);
  // c and d were made after memory was full, so they have no address until they are selected.
  EXPECT_EQ(info(c).address, -1);
  EXPECT_EQ(info(d).address, -1);
  GlideBeginFrame();
  GlideSelectTexture(b);
  GlideBeginFrame();
  // b was last used in frame 1 and a in frame 2, so b is older.
  GlideSelectTexture(a);  // b is now the least recently used 128x128
  GlideBeginFrame();
  const int32_t bAddress = info(b).address;
  GlideSelectTexture(c);
  EXPECT_EQ(info(c).address, bAddress);
  EXPECT_EQ(info(b).address, -1);
  EXPECT_NE(info(a).address, -1);
  // The 64x64 keeps its address, because only a 128x128 may make room for c.
  EXPECT_EQ(info(small).address, 32768);
  EXPECT_EQ(info(c).lastUse, GlideFrameCounter());
  // A combine mode of 1 means textured drawing and 0 means untextured.
  EXPECT_EQ(GlideCombineMode(), 1);

  // A size with nothing resident to take draws untextured.
  const int32_t lone = make(16, 16);
  GlideSelectTexture(lone);
  EXPECT_EQ(info(lone).address, -1);
  EXPECT_EQ(GlideCombineMode(), 0);
}

TEST_F(GlideTexturesTest, AmongEquallyOldTexturesTheFirstGoes) {
  // Room for two, so first and second become resident and third does not.
  open(2 * 4096);
  GlideBeginFrame();
  const int32_t first = make(64, 64);
  const int32_t second = make(64, 64);
  const int32_t third = make(64, 64);
  // All three were last used in this frame; selecting them in reverse
  // order does not change which is taken first.
  GlideSelectTexture(second);
  // These selections hit resident textures and only refresh lastUse to the same frame number.
  GlideSelectTexture(first);
  GlideSelectTexture(third);
  EXPECT_EQ(info(first).address, -1);
  EXPECT_NE(info(second).address, -1);
}

TEST_F(GlideTexturesTest, ATextureWithoutPixelsIsTakenFirst) {
  // used is placed at 0, empty at 4096, and late gets no address.
  open(2 * 4096);
  const int32_t used = make(64, 64);
  const int32_t empty = make(64, 64, true);
  const int32_t late = make(64, 64);
  GlideBeginFrame();
  GlideSelectTexture(empty);
  GlideBeginFrame();
  // `used` was used longer ago, but the one without pixels goes.
  GlideSelectTexture(late);
  EXPECT_EQ(info(empty).address, -1);
  EXPECT_NE(info(used).address, -1);
}

TEST_F(GlideTexturesTest, LevelAndAspectCodesOfBothVersions) {
  struct Row {
    int32_t w, h, lod3, aspect3, lod2, aspect2;
  };
  // For the newer codes, lod is log2 of the longer side and aspect is log2 of width over height.
  // For the older codes they become 8 - lod and 3 - aspect. For example, 64x16 gives lod 6, aspect
  // 2, then 2 and 1. Ratios beyond 4:1, such as 256x32 and 8x64, are coded as the square of the
  // longer side.
  const Row rows[] = {{1, 1, 0, 0, 8, 3},    {256, 256, 8, 0, 0, 3}, {64, 32, 6, 1, 2, 2},
                      {64, 16, 6, 2, 2, 1},  {32, 64, 6, -1, 2, 4},  {16, 64, 6, -2, 2, 5},
                      {256, 32, 8, 0, 0, 3}, {8, 64, 6, 0, 2, 3}};
  for (bool version2 : {false, true}) {
    // Each version starts from an empty cache, so the indices begin at 0 again.
    GlideReset();
    open(4u << 20, version2);
    for (const Row& r : rows) {
      const GlideTextureInfo i = info(make(r.w, r.h));
      EXPECT_EQ(i.largeLod, version2 ? r.lod2 : r.lod3) << r.w << "x" << r.h;
      EXPECT_EQ(i.aspectRatio, version2 ? r.aspect2 : r.aspect3) << r.w << "x" << r.h;
    }
  }
  // A ratio the codes cannot say takes the memory of the square it is
  // described as.
  GlideReset();
  open(4u << 20);
  make(256, 32);
  // 256x32 is described as a 256x256 square, so it takes 256 * 256 bytes.
  EXPECT_EQ(GlideNextFreeAddress(), 65536u);
  uint8_t* p = nullptr;
  int32_t pitch = 0;
  ASSERT_TRUE(GlideLockTexture(0, &p, &pitch));
  // The locked rows are as wide as the described square.
  EXPECT_EQ(pitch, 256);
}

TEST_F(GlideTexturesTest, BadSizesAndTheTwoThousandAndFirstGetMinusOne) {
  open(4u << 20);
  // The sizes fail for different reasons: zero, not a power of two, over 256, negative, and not a
  // power of two.
  for (auto [w, h] : {std::pair{0, 4}, {3, 4}, {512, 4}, {4, -4}, {4, 100}})
    EXPECT_EQ(make(w, h), -1) << w << "x" << h;
  EXPECT_EQ(GlideTextureCount(), 0);
  // Indices are handed out from 0 in order. At 16 bytes each they all fit in memory, so only the
  // count limit refuses the next one.
  for (int i = 0; i < kGlideMaxTextures; ++i) ASSERT_EQ(make(4, 4), i);
  EXPECT_EQ(make(4, 4), -1);
}

TEST_F(GlideTexturesTest, SelectingNoneDrawsUntexturedUntilAValidSelection) {
  open(4u << 20);
  const int32_t t = make(8, 8);
  GlideSelectTexture(t);
  EXPECT_EQ(GlideCombineMode(), 1);
  // Both -1 and an index past every texture fall back to untextured drawing.
  GlideSelectTexture(-1);
  EXPECT_EQ(GlideCombineMode(), 0);
  GlideSelectTexture(5000);
  EXPECT_EQ(GlideCombineMode(), 0);
  GlideSelectTexture(t);
  EXPECT_EQ(GlideCombineMode(), 1);
  EXPECT_EQ(GlideCurrentTexture(), t);
}

TEST_F(GlideTexturesTest, LockingNeedsPixels) {
  open(4u << 20);
  const int32_t plain = make(16, 8);
  const int32_t empty = make(16, 8, true);
  uint8_t* p = nullptr;
  int32_t pitch = 0;
  // The pitch equals the width, and the buffer holds the pixels given at creation.
  ASSERT_TRUE(GlideLockTexture(plain, &p, &pitch));
  EXPECT_EQ(pitch, 16);
  EXPECT_EQ(p[0], 1);
  EXPECT_TRUE(GlideUnlockTexture(plain));
  // A texture made without pixels can be neither locked nor unlocked.
  EXPECT_FALSE(GlideLockTexture(empty, &p, &pitch));
  EXPECT_FALSE(GlideUnlockTexture(empty));
  EXPECT_FALSE(GlideLockTexture(-1, &p, &pitch));
  // Only indices 0 and 1 exist here.
  EXPECT_FALSE(GlideUnlockTexture(99));
}

}  // namespace
