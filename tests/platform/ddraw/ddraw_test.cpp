/*
 * Exercises the emulated DirectDraw layer end to end: driver enumeration from adapter profiles,
 * surface creation checks, video memory accounting, locking, loss and restore, fills, color keys
 * and stretching, Z-buffer attachment, flipping, windowed presentation through a clipper,
 * palettes, a random-call soak and call recording. The fixture resets the DirectDraw, GDI, display
 * and window state and reselects the "default" profile both before and after each test, so no
 * surface, mode or profile carries over between tests. The helpers build a visible popup window, a
 * DirectDraw object at a chosen cooperative level and surface descriptions. They also read and
 * fill pixels directly through the surface memory so results can be checked byte for byte.
 */
#include "platform/ddraw/ddraw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "platform/gdi/gdi.h"
#include "platform/window/messages.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace platform;

class DdrawTest : public ::testing::Test {
 protected:
  void SetUp() override { resetAll(); }
  void TearDown() override { resetAll(); }
  // resetDirectDraw picks a profile from the environment (see TheEnvironmentChoosesTheProfile), so
  // selecting "default" last pins the profile regardless of what the environment holds.
  static void resetAll() {
    resetDirectDraw();
    resetGdi();
    resetDisplay();
    resetWindows();
    selectAdapterProfile("default");
  }

  // The window is shown and brought to the foreground before use, since the full-screen and
  // clipper tests rely on a visible top-level window.
  Window makeWindow(int x, int y, int clientWidth, int clientHeight) {
    registerWindowClass("DdrawTest", 0, defWindowProc);
    Window w = createWindow(0, "DdrawTest", "ddraw", WS_POPUP, x, y, clientWidth, clientHeight);
    showWindow(w, SW_SHOW);
    setForegroundWindow(w);
    return w;
  }

  // Uses EXPECT rather than ASSERT because gtest's fatal assertions only work in void functions;
  // on failure the test continues with whatever handle dd holds.
  DirectDraw createPrimary(uint32_t level = DDSCL_NORMAL, Window w = nullptr) {
    DirectDraw dd{};
    EXPECT_EQ(directDrawCreate(nullptr, dd), DD_OK);
    EXPECT_EQ(ddSetCooperativeLevel(dd, w, level), DD_OK);
    return dd;
  }

  // Sets all four flags so caps, width, height and pixel format are all taken from the
  // description; the format comes from ddFormatForDepth, giving 16-bit offscreen surfaces by
  // default.
  static DdSurfaceDesc plain(int w, int h, uint32_t caps = DDSCAPS_OFFSCREENPLAIN, int depth = 16) {
    DdSurfaceDesc d;
    d.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    d.caps = caps;
    d.width = w;
    d.height = h;
    d.pixelFormat = ddFormatForDepth(depth);
    return d;
  }

  // Reads at y * pitch + x * 2 rather than using the width, since rows may be padded; memcpy
  // avoids an unaligned 16-bit load. For example, (3, 2) with a pitch of 32 reads bytes 70 and 71.
  // Coordinates are not range checked and the surface must be 16-bit.
  static uint16_t pixel16(DdSurface s, int x, int y) {
    const DdSurfaceMemory m = surfaceMemory(s);
    uint16_t v;
    std::memcpy(&v, m.bits + size_t(y) * size_t(m.pitch) + size_t(x) * 2, 2);
    return v;
  }
  // A null rectangle fills the whole surface; no source surface is involved. The ASSERT only
  // leaves this helper, not the calling test.
  static void fill(DdSurface s, uint32_t color, const Rect* r = nullptr) {
    DdBltFx fx;
    fx.fillColor = color;
    ASSERT_EQ(surfaceBlt(s, r, DdSurface::none, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
  }
};

TEST_F(DdrawTest, DriversComeFromTheAdapterProfile) {
  struct Seen {
    bool hasGuid;
    std::string name;
  };
  for (const char* profile : {"default", "twodrivers"}) {
    ASSERT_TRUE(selectAdapterProfile(profile));
    std::vector<Seen> seen;
    std::vector<DdGuid> guids;
    // Returning true keeps the enumeration going, so every driver of the profile is reported.
    ASSERT_EQ(directDrawEnumerate([&](const DdGuid* g, std::string_view, std::string_view name) {
                seen.push_back({g != nullptr, std::string(name)});
                if (g) guids.push_back(*g);
                return true;
              }),
              DD_OK);
    ASSERT_EQ(seen.size(), adapterProfile().drivers.size());
    // Indexing seen[0] relies on the size check above and a profile with at least one driver.
    EXPECT_FALSE(seen[0].hasGuid) << "the primary display has a null id";
    for (const DdGuid& g : guids) {
      DirectDraw dd{};
      ASSERT_EQ(directDrawCreate(&g, dd), DD_OK);
      DdCaps hw, hel;
      ASSERT_EQ(ddGetCaps(dd, &hw, &hel), DD_OK);
      // Every driver with a GUID reports 3D in its hardware caps, while the emulation layer's caps
      // report no video memory.
      EXPECT_TRUE(hw.caps & DDCAPS_3D);
      EXPECT_EQ(hel.totalVideoMemory, 0u);
      EXPECT_EQ(ddRelease(dd), DD_OK);
      // A second release of the same handle is refused rather than freeing twice.
      EXPECT_EQ(ddRelease(dd), DDERR_INVALIDOBJECT);
    }
  }
  // A GUID of repeated 0xEE bytes names no driver in the profile, so creation must fail.
  DdGuid unknown;
  unknown.bytes.fill(0xEE);
  DirectDraw dd{};
  EXPECT_EQ(directDrawCreate(&unknown, dd), DDERR_INVALIDDIRECTDRAWGUID);
  EXPECT_FALSE(selectAdapterProfile("nonesuch"));
  // A failed profile selection leaves the previous profile in place.
  EXPECT_EQ(adapterProfile().name, "default");
}

TEST_F(DdrawTest, TheEnvironmentChoosesTheProfile) {
  {
    // ScopedEnv sets the variable only for its scope; resetDirectDraw is what rereads it.
    test_support::ScopedEnv env("VORANTIS_ADAPTER", "twodrivers");
    resetDirectDraw();
    EXPECT_EQ(adapterProfile().name, "twodrivers");
  }
  // An unknown profile name in the environment falls back to "default" instead of failing.
  test_support::ScopedEnv env("VORANTIS_ADAPTER", "nonesuch");
  resetDirectDraw();
  EXPECT_EQ(adapterProfile().name, "default");
}

TEST_F(DdrawTest, AbsurdSurfaceRequestsFail) {
  DirectDraw dd{};
  ASSERT_EQ(directDrawCreate(nullptr, dd), DD_OK);
  DdSurface s{};
  // Surface creation is refused until a cooperative level has been set.
  EXPECT_EQ(ddCreateSurface(dd, plain(8, 8), s), DDERR_NOCOOPERATIVELEVELSET);
  ASSERT_EQ(ddSetCooperativeLevel(dd, nullptr, DDSCL_NORMAL), DD_OK);
  // Exclusive full-screen mode needs a window, so a null window is rejected and the earlier normal
  // level stays in effect.
  EXPECT_EQ(ddSetCooperativeLevel(dd, nullptr, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN),
            DDERR_INVALIDPARAMS);
  struct Case {
    DdSurfaceDesc desc;
    DdResult want;
  };
  DdSurfaceDesc badFormat = plain(8, 8);
  // A 16-bit RGB format whose remaining fields are all zero is rejected as an invalid pixel
  // format.
  badFormat.pixelFormat = {DDPF_RGB, 16, 0, 0, 0, 0};
  DdSurfaceDesc zNoDepth = plain(8, 8, DDSCAPS_ZBUFFER);
  // A Z-buffer with neither a pixel format nor a depth flag has no depth to use.
  zNoDepth.flags &= ~DDSD_PIXELFORMAT;
  DdSurfaceDesc bothMemories = plain(8, 8, DDSCAPS_VIDEOMEMORY | DDSCAPS_SYSTEMMEMORY);
  // A flip chain with no back buffer count is rejected as invalid parameters.
  DdSurfaceDesc flipNoBack = plain(0, 0, DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX);
  // Zero or negative sizes are invalid parameters, while 5000 exceeds the size limit and gets the
  // width- or height-specific error.
  const Case cases[] = {{plain(0, 8), DDERR_INVALIDPARAMS},    {plain(8, -1), DDERR_INVALIDPARAMS},
                        {plain(5000, 8), DDERR_TOOBIGWIDTH},   {plain(8, 5000), DDERR_TOOBIGHEIGHT},
                        {badFormat, DDERR_INVALIDPIXELFORMAT}, {zNoDepth, DDERR_INVALIDPIXELFORMAT},
                        {bothMemories, DDERR_INVALIDCAPS},     {flipNoBack, DDERR_INVALIDPARAMS}};
  for (const Case& c : cases) {
    EXPECT_EQ(ddCreateSurface(dd, c.desc, s), c.want) << c.desc.width << "x" << c.desc.height;
    // Every failed creation leaves the output handle as none.
    EXPECT_EQ(s, DdSurface::none);
  }
  // Handles of released objects are refused, never followed.
  ASSERT_EQ(ddCreateSurface(dd, plain(8, 8), s), DD_OK);
  ASSERT_EQ(surfaceRelease(s), DD_OK);
  DdSurfaceDesc d;
  EXPECT_EQ(surfaceLock(s, nullptr, d, 0), DDERR_INVALIDOBJECT);
  // A refused lock also leaves the description's surface pointer null.
  EXPECT_EQ(d.surface, nullptr);
  EXPECT_EQ(surfaceRelease(s), DDERR_INVALIDOBJECT);
  EXPECT_EQ(surfaceBlt(s, nullptr, s, nullptr, 0, nullptr), DDERR_INVALIDOBJECT);
  EXPECT_EQ(surfaceMemory(s).bits, nullptr);
}

TEST_F(DdrawTest, VideoMemoryIsABudget) {
  selectAdapterProfile("lowvram");  // 1 MB
  DirectDraw dd = createPrimary();
  const DriverProfile* driver = ddDriverProfile(dd);
  DdSurface a{}, b{}, c{};
  const uint32_t video = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY;
  ASSERT_EQ(ddCreateSurface(dd, plain(640, 480, video), a), DD_OK);
  // A 640 x 480 surface at 2 bytes per pixel charges 614400 bytes; a second one would need
  // 1228800, more than the 1 MB budget.
  EXPECT_EQ(ddVideoMemoryUsed(driver), 640u * 480u * 2u);
  EXPECT_EQ(ddCreateSurface(dd, plain(640, 480, video), b), DDERR_OUTOFVIDEOMEMORY);
  // Without a placement the surface falls back to system memory.
  ASSERT_EQ(ddCreateSurface(dd, plain(640, 480), c), DD_OK);
  DdSurfaceDesc d;
  ASSERT_EQ(surfaceGetDesc(c, d), DD_OK);
  EXPECT_TRUE(d.caps & DDSCAPS_SYSTEMMEMORY);
  DdCaps hw;
  ASSERT_EQ(ddGetCaps(dd, &hw, nullptr), DD_OK);
  // Total minus free reports the same usage as ddVideoMemoryUsed.
  EXPECT_EQ(hw.totalVideoMemory - hw.freeVideoMemory, 640u * 480u * 2u);
  ASSERT_EQ(surfaceRelease(a), DD_OK);
  EXPECT_EQ(ddVideoMemoryUsed(driver), 0u);
  // Releasing a returns its bytes, so the same request that failed now succeeds.
  EXPECT_EQ(ddCreateSurface(dd, plain(640, 480, video), b), DD_OK);
  // b is never released on its own; ddRelease frees it, bringing the driver's usage back to zero.
  ddRelease(dd);
  EXPECT_EQ(ddVideoMemoryUsed(driver), 0u);
}

TEST_F(DdrawTest, LockLostRestoreAndStillDrawing) {
  DirectDraw dd = createPrimary();
  DdSurface s{};
  ASSERT_EQ(ddCreateSurface(dd, plain(16, 8), s), DD_OK);
  DdSurfaceDesc d;
  const Rect r{2, 3, 6, 5};
  ASSERT_EQ(surfaceLock(s, &r, d, DDLOCK_WAIT), DD_OK);
  // The pointer for rectangle {2, 3, 6, 5} starts at row 3 and column 2 of 2-byte pixels: bits + 3
  // * pitch + 4.
  EXPECT_EQ(d.surface, surfaceMemory(s).bits + 3 * d.pitch + 2 * 2);
  // While locked, both a second lock and a blit report busy.
  EXPECT_EQ(surfaceLock(s, nullptr, d, 0), DDERR_SURFACEBUSY);
  EXPECT_EQ(surfaceBlt(s, nullptr, s, nullptr, 0, nullptr), DDERR_SURFACEBUSY);
  EXPECT_EQ(surfaceUnlock(s), DD_OK);
  EXPECT_EQ(surfaceUnlock(s), DDERR_NOTLOCKED);
  const Rect outside{10, 0, 17, 8};
  // A right edge of 17 runs past the 16-pixel width, so the lock is refused.
  EXPECT_EQ(surfaceLock(s, &outside, d, 0), DDERR_INVALIDRECT);

  fill(s, 0x1234);
  // ddMakeSurfaceLost simulates a loss; lock and fill both fail until the surface is restored.
  ddMakeSurfaceLost(s);
  EXPECT_EQ(surfaceIsLost(s), DDERR_SURFACELOST);
  EXPECT_EQ(surfaceLock(s, nullptr, d, 0), DDERR_SURFACELOST);
  DdBltFx fx;
  EXPECT_EQ(surfaceBlt(s, nullptr, DdSurface::none, nullptr, DDBLT_COLORFILL, &fx),
            DDERR_SURFACELOST);
  EXPECT_EQ(surfaceRestore(s), DD_OK);
  EXPECT_EQ(surfaceIsLost(s), DD_OK);
  // Restore clears the contents, so the 0x1234 fill is gone.
  EXPECT_EQ(pixel16(s, 0, 0), 0) << "restored memory starts cleared";

  // ddSetStillDrawing(2) makes the next two locks report still drawing; the third succeeds. These
  // locks pass no wait flag.
  ddSetStillDrawing(2);
  EXPECT_EQ(surfaceLock(s, nullptr, d, 0), DDERR_WASSTILLDRAWING);
  EXPECT_EQ(surfaceLock(s, nullptr, d, 0), DDERR_WASSTILLDRAWING);
  EXPECT_EQ(surfaceLock(s, nullptr, d, 0), DD_OK);
  EXPECT_EQ(surfaceUnlock(s), DD_OK);
}

TEST_F(DdrawTest, BlitsFillCopyKeyAndStretch) {
  DirectDraw dd = createPrimary();
  DdSurface a{}, b{};
  ASSERT_EQ(ddCreateSurface(dd, plain(8, 8), a), DD_OK);
  ASSERT_EQ(ddCreateSurface(dd, plain(8, 8), b), DD_OK);
  fill(a, 0);
  const Rect box{2, 2, 4, 4};
  // Right and bottom are exclusive: box {2, 2, 4, 4} covers pixels 2 and 3 only, so (4, 4) stays
  // 0.
  fill(a, 0xF800, &box);
  EXPECT_EQ(pixel16(a, 2, 2), 0xF800);
  EXPECT_EQ(pixel16(a, 4, 4), 0);

  // Keyed copy: black source pixels leave the destination alone.
  fill(b, 0x001F);
  // A key with equal low and high values matches only that one color, here 0.
  DdColorKey black{0, 0};
  ASSERT_EQ(surfaceSetColorKey(a, DDCKEY_SRCBLT, &black), DD_OK);
  ASSERT_EQ(surfaceBlt(b, nullptr, a, nullptr, DDBLT_KEYSRC | DDBLT_WAIT, nullptr), DD_OK);
  // Pixel (0, 0) of a is black and keyed out, so b keeps its fill; (3, 3) lies in the box and is
  // copied.
  EXPECT_EQ(pixel16(b, 0, 0), 0x001F);
  EXPECT_EQ(pixel16(b, 3, 3), 0xF800);

  // Destination key: only the blue pixels of b take the copy.
  fill(b, 0);
  const Rect blueBox{0, 0, 2, 8};
  fill(b, 0x001F, &blueBox);
  DdBltFx keys;
  // The destination key comes from fx through the override flag, not from a key set on b.
  keys.destColorKey = {0x001F, 0x001F};
  fill(a, 0x07E0);
  ASSERT_EQ(surfaceBlt(b, nullptr, a, nullptr, DDBLT_KEYDESTOVERRIDE, &keys), DD_OK);
  // (1, 1) lies in blueBox and matches the key, so it takes a's fill; (2, 1) does not match and
  // stays 0.
  EXPECT_EQ(pixel16(b, 1, 1), 0x07E0);
  EXPECT_EQ(pixel16(b, 2, 1), 0);
  // b has no destination key of its own, so the plain KEYDEST flag fails.
  EXPECT_EQ(surfaceBlt(b, nullptr, a, nullptr, DDBLT_KEYDEST, nullptr), DDERR_NOCOLORKEY);
  fill(a, 0);
  fill(a, 0xF800, &box);

  // 2x stretch of the 2x2 box.
  const Rect big{0, 0, 4, 4};
  // The 2 x 2 box drawn into a 4 x 4 rectangle repeats each source pixel over a 2 x 2 block.
  ASSERT_EQ(surfaceBlt(b, &big, a, &box, DDBLT_WAIT, nullptr), DD_OK);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(pixel16(b, x, y), 0xF800);

  // Overlapping copy within one surface reads the old pixels.
  fill(a, 0);
  const Rect one{0, 0, 1, 1};
  fill(a, 7, &one);
  // The rectangles overlap by three pixels. A front-to-back copy would spread the 7 to pixels 2 to
  // 4; the expectations require pixel 2 to get the old 0 from pixel 1.
  const Rect from{0, 0, 4, 1}, to{1, 0, 5, 1};
  ASSERT_EQ(surfaceBlt(a, &to, a, &from, 0, nullptr), DD_OK);
  EXPECT_EQ(pixel16(a, 1, 0), 7);
  EXPECT_EQ(pixel16(a, 2, 0), 0);

  // inverted has left beyond right; past reaches 9 on an 8-pixel surface. Both are checked as
  // destination and source.
  const Rect inverted{4, 4, 2, 2}, past{0, 0, 9, 8};
  EXPECT_EQ(surfaceBlt(b, &inverted, a, nullptr, 0, nullptr), DDERR_INVALIDRECT);
  EXPECT_EQ(surfaceBlt(b, &past, a, nullptr, 0, nullptr), DDERR_INVALIDRECT);
  EXPECT_EQ(surfaceBlt(b, nullptr, a, &past, 0, nullptr), DDERR_INVALIDRECT);
  // A color fill without fx has no color to use.
  EXPECT_EQ(surfaceBlt(b, nullptr, DdSurface::none, nullptr, DDBLT_COLORFILL, nullptr),
            DDERR_INVALIDPARAMS);
  DdSurface c32{};
  ASSERT_EQ(ddCreateSurface(dd, plain(8, 8, DDSCAPS_OFFSCREENPLAIN, 32), c32), DD_OK);
  // Blits do not convert between 32-bit and 16-bit surfaces.
  EXPECT_EQ(surfaceBlt(b, nullptr, c32, nullptr, 0, nullptr), DDERR_INVALIDPIXELFORMAT);
  // A null key clears the source key, so the keyed blit that follows has no key.
  ASSERT_EQ(surfaceSetColorKey(a, DDCKEY_SRCBLT, nullptr), DD_OK);
  EXPECT_EQ(surfaceBlt(b, nullptr, a, nullptr, DDBLT_KEYSRC, nullptr), DDERR_NOCOLORKEY);
}

// Fills, copies and keyed copies of 16- and 32-bit surfaces over every
// start and width of a row (vector words, unaligned starts, tails) against
// the same operations done pixel by pixel here.
TEST_F(DdrawTest, RowOperationsMatchAPixelModel) {
  DirectDraw dd = createPrimary();
  // A fixed seed makes any failing round reproducible.
  std::mt19937 rng(7);
  for (int depth : {16, 32}) {
    SCOPED_TRACE(depth);
    constexpr int kW = 72, kH = 3;
    const int bytes = depth / 8;
    // The mask limits random pixels and fill colors to the pixel size, so the model and the
    // surface agree on the stored bits.
    const uint32_t mask = depth == 16 ? 0xFFFF : 0xFFFFFFFF;
    DdSurface src{}, dst{};
    ASSERT_EQ(ddCreateSurface(dd, plain(kW, kH, DDSCAPS_OFFSCREENPLAIN, depth), src), DD_OK);
    ASSERT_EQ(ddCreateSurface(dd, plain(kW, kH, DDSCAPS_OFFSCREENPLAIN, depth), dst), DD_OK);
    auto at = [&](DdSurface s, int x, int y) {
      const DdSurfaceMemory m = surfaceMemory(s);
      uint32_t v = 0;
      std::memcpy(&v, m.bits + size_t(y) * size_t(m.pitch) + size_t(x * bytes), size_t(bytes));
      return v;
    };
    auto put = [&](DdSurface s, int x, int y, uint32_t v) {
      const DdSurfaceMemory m = surfaceMemory(s);
      std::memcpy(m.bits + size_t(y) * size_t(m.pitch) + size_t(x * bytes), &v, size_t(bytes));
    };
    // Source pixels from a few values, so that keys hit runs and singles.
    const uint32_t values[] = {0, 5, 6, 7, 0x8000, 0xFFFF, mask, 0x80000001u & mask, 0x1234};
    std::vector<uint32_t> model(size_t(kW) * kH);
    for (int round = 0; round < 300; ++round) {
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          put(src, x, y, values[rng() % 9]);
          const uint32_t d = rng() & mask;
          put(dst, x, y, d);
          model[size_t(y * kW + x)] = d;
        }
      // left is 0 to 71 and width 1 to 72 - left, so the rectangle never leaves the row; left 70
      // allows widths 1 or 2.
      const int left = int(rng() % kW), width = 1 + int(rng() % uint32_t(kW - left));
      const Rect r{left, 0, left + width, kH};
      // op 0 fills, op 1 copies, op 2 is a keyed copy with a round-dependent key, and op 3 a keyed
      // copy with {5, 7} unless the overrides below apply.
      const int op = round % 4;
      DdBltFx fx;
      DdColorKey key{5, 7};
      if (op == 0) {
        // Fills, equal-byte pixels among them.
        fx.fillColor = round % 8 == 0 ? 0 : (round % 8 == 4 ? mask : rng() & mask);
        ASSERT_EQ(surfaceBlt(dst, &r, DdSurface::none, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
      } else if (op == 1) {
        ASSERT_EQ(surfaceBlt(dst, &r, src, &r, 0, nullptr), DD_OK);
      } else {
        // A single key, a range, and (for 16 bits) keys beyond the pixel.
        if (op == 2) key = round % 3 == 0 ? DdColorKey{0x8000, 0xFFFF} : DdColorKey{0, 0};
        // 0x10000 lies beyond any 16-bit pixel, so {6, 0x10000} keys out every value of 6 or more,
        // and {0x10000, 0x10005} keys out none. When both apply the later one wins; round 35 is op
        // 3 and ends with {0x10000, 0x10005}.
        if (depth == 16 && round % 5 == 0) key = DdColorKey{6, 0x10000};
        if (depth == 16 && round % 7 == 0) key = DdColorKey{0x10000, 0x10005};
        ASSERT_EQ(surfaceSetColorKey(src, DDCKEY_SRCBLT, &key), DD_OK);
        ASSERT_EQ(surfaceBlt(dst, &r, src, &r, DDBLT_KEYSRC, nullptr), DD_OK);
      }
      for (int y = 0; y < kH; ++y)
        for (int x = r.left; x < r.right; ++x) {
          const uint32_t v = at(src, x, y);
          uint32_t& m = model[size_t(y * kW + x)];
          if (op == 0) m = fx.fillColor & mask;
          // A pixel is copied when it lies outside the inclusive range low..high, matching how the
          // blit treats the key.
          if (op == 1 || (op >= 2 && (v < key.low || v > key.high))) m = v;
        }
      // The whole surface is compared, so any pixel written outside r also fails the test.
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
          ASSERT_EQ(at(dst, x, y), model[size_t(y * kW + x)])
              << "round " << round << " op " << op << " at " << x << "," << y << " rect " << r.left
              << ".." << r.right;
    }
  }
}

TEST_F(DdrawTest, ZBufferAttachesAndTakesDepthFills) {
  DirectDraw dd = createPrimary();
  DdSurface back{}, z{}, z2{};
  ASSERT_EQ(ddCreateSurface(dd, plain(32, 16, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE), back),
            DD_OK);
  DdSurfaceDesc zd;
  // The depth comes from zBufferBitDepth rather than a pixel format.
  zd.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_ZBUFFERBITDEPTH;
  zd.caps = DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY;
  zd.width = 32;
  zd.height = 16;
  zd.zBufferBitDepth = 16;
  ASSERT_EQ(ddCreateSurface(dd, zd, z), DD_OK);
  zd.width = 16;
  ASSERT_EQ(ddCreateSurface(dd, zd, z2), DD_OK);
  // z2 is 16 wide against a 32-wide surface, so it cannot be attached.
  EXPECT_EQ(surfaceAddAttached(back, z2), DDERR_CANNOTATTACHSURFACE) << "sizes differ";
  ASSERT_EQ(surfaceAddAttached(back, z), DD_OK);
  EXPECT_EQ(surfaceAddAttached(back, z), DDERR_SURFACEALREADYATTACHED);
  EXPECT_EQ(surfaceAttachedZBuffer(back), z);
  DdBltFx fx;
  fx.fillDepth = 0xABCD;
  ASSERT_EQ(surfaceBlt(z, nullptr, DdSurface::none, nullptr, DDBLT_DEPTHFILL | DDBLT_WAIT, &fx),
            DD_OK);
  // (31, 15) is the last pixel, showing the depth fill reached the whole buffer.
  EXPECT_EQ(pixel16(z, 31, 15), 0xABCD);
  // Depth fills are refused on a surface that is not a Z-buffer.
  EXPECT_EQ(surfaceBlt(back, nullptr, DdSurface::none, nullptr, DDBLT_DEPTHFILL, &fx),
            DDERR_INVALIDPARAMS);
  // The attachment keeps the Z-buffer alive after its creator lets go, and
  // the surface takes it along when it goes.
  ASSERT_EQ(surfaceRelease(z), DD_OK);
  // The attachment holds its own reference, so z keeps its memory after its own release; releasing
  // back drops that reference.
  EXPECT_NE(surfaceMemory(z).bits, nullptr);
  ASSERT_EQ(surfaceRelease(back), DD_OK);
  EXPECT_EQ(surfaceMemory(z).bits, nullptr);
}

TEST_F(DdrawTest, FlipShowsTheBackBufferFullScreen) {
  Window w = makeWindow(0, 0, 320, 200);
  DirectDraw dd = createPrimary(DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN, w);
  // 641 x 480 is not a mode the display offers.
  EXPECT_EQ(ddSetDisplayMode(dd, 641, 480, 16), DDERR_INVALIDMODE);
  ASSERT_EQ(ddSetDisplayMode(dd, 640, 480, 16), DD_OK);
  EXPECT_TRUE(displayFullScreen());
  DdSurfaceDesc mode;
  ASSERT_EQ(ddGetDisplayMode(dd, mode), DD_OK);
  EXPECT_EQ(mode.width, 640);
  EXPECT_EQ(mode.pixelFormat, ddFormatForDepth(16));

  DdSurfaceDesc d;
  // Only caps and the back buffer count are given; the size comes from the display mode, as the
  // 640 width of the back buffer shows.
  d.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  d.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE |
           DDSCAPS_VIDEOMEMORY;
  d.backBufferCount = 1;
  DdSurface front{}, back{}, again{};
  ASSERT_EQ(ddCreateSurface(dd, d, front), DD_OK);
  EXPECT_EQ(ddCreateSurface(dd, d, again), DDERR_PRIMARYSURFACEALREADYEXISTS);
  ASSERT_EQ(surfaceGetAttached(front, DDSCAPS_BACKBUFFER, back), DD_OK);
  ASSERT_EQ(surfaceGetDesc(back, d), DD_OK);
  EXPECT_EQ(d.width, 640);
  EXPECT_TRUE(d.caps & DDSCAPS_VIDEOMEMORY);
  // Front and back each take 640 * 480 * 2 = 614400 bytes, 1228800 together.
  EXPECT_EQ(ddVideoMemoryUsed(ddDriverProfile(dd)), 2u * 640u * 480u * 2u);

  fill(back, 0xF800);  // red in 5-6-5
  const uint32_t before = presentCount();
  // One flip presents exactly one frame, showing the back buffer converted to 24-bit color.
  ASSERT_EQ(surfaceFlip(front, DdSurface::none, DDFLIP_WAIT), DD_OK);
  EXPECT_EQ(presentCount(), before + 1);
  EXPECT_EQ(presentedFrame().width, 640);
  EXPECT_EQ(presentedFrame().at(100, 100), 0xFF0000u);
  // The buffers swap, so the back now holds the old front, which was never drawn.
  EXPECT_EQ(pixel16(back, 0, 0), 0) << "the old front is the new back buffer";
  // Only the front of a chain can be flipped.
  EXPECT_EQ(surfaceFlip(back, DdSurface::none, 0), DDERR_NOTFLIPPABLE);
  // Losing one buffer marks the whole chain lost, and restoring the front restores the back as
  // well.
  ddMakeSurfaceLost(back);
  EXPECT_EQ(surfaceIsLost(front), DDERR_SURFACELOST) << "the chain is lost together";
  EXPECT_EQ(surfaceFlip(front, DdSurface::none, 0), DDERR_SURFACELOST);
  ASSERT_EQ(surfaceRestore(front), DD_OK);
  EXPECT_EQ(surfaceIsLost(back), DD_OK);

  // The back buffer lives as long as the chain.
  ASSERT_EQ(surfaceRelease(back), DD_OK);
  // The chain holds the back buffer until the front goes, and then returns all video memory.
  EXPECT_NE(surfaceMemory(back).bits, nullptr);
  ASSERT_EQ(surfaceRelease(front), DD_OK);
  EXPECT_EQ(surfaceMemory(back).bits, nullptr);
  EXPECT_EQ(ddVideoMemoryUsed(ddDriverProfile(dd)), 0u);
  ASSERT_EQ(ddRestoreDisplayMode(dd), DD_OK);
  EXPECT_FALSE(displayFullScreen());
}

TEST_F(DdrawTest, FlippingNeedsTheExclusiveLevel) {
  DirectDraw dd = createPrimary();
  DdSurfaceDesc d;
  d.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  d.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
  d.backBufferCount = 1;
  DdSurface s{};
  // Both a flip chain and a mode change need the exclusive level that createPrimary's normal level
  // lacks.
  EXPECT_EQ(ddCreateSurface(dd, d, s), DDERR_NOEXCLUSIVEMODE);
  EXPECT_EQ(ddSetDisplayMode(dd, 640, 480, 16), DDERR_NOEXCLUSIVEMODE);
}

TEST_F(DdrawTest, WindowBlitGoesToTheClientArea) {
  Window w = makeWindow(100, 50, 64, 32);
  DirectDraw dd = createPrimary(DDSCL_NORMAL, w);
  DdSurfaceDesc d;
  d.flags = DDSD_CAPS;
  d.caps = DDSCAPS_PRIMARYSURFACE;
  DdSurface front{}, back{};
  ASSERT_EQ(ddCreateSurface(dd, d, front), DD_OK);
  ASSERT_EQ(surfaceGetDesc(front, d), DD_OK);
  // In normal mode the primary spans the whole desktop, not the window.
  EXPECT_EQ(d.width, currentDesktop().width);
  DdClipper clip{};
  ASSERT_EQ(ddCreateClipper(dd, clip), DD_OK);
  ASSERT_EQ(clipperSetWindow(clip, w), DD_OK);
  ASSERT_EQ(surfaceSetClipper(front, clip), DD_OK);
  // Releasing the clipper here is allowed because the surface holds its own reference.
  ASSERT_EQ(clipperRelease(clip), DD_OK);  // the surface keeps it
  ASSERT_EQ(ddCreateSurface(dd, plain(64, 40, DDSCAPS_OFFSCREENPLAIN, 32), back), DD_OK);
  fill(back, 0x00FF00);
  const Rect corner{0, 0, 8, 8};
  fill(back, 0x0000FF, &corner);
  // Taller than the window: the clipper trims it.
  const Point o = clientToScreen(w, {0, 0});
  // The 64 x 40 rectangle starts at the client origin, but the client area is only 64 x 32, so the
  // clipper trims the bottom 8 rows and the presented frame is 64 x 32.
  const Rect dst{o.x, o.y, o.x + 64, o.y + 40};
  ASSERT_EQ(surfaceBlt(front, &dst, back, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  const PresentedFrame f = presentedFrame();
  ASSERT_EQ(f.width, 64);
  ASSERT_EQ(f.height, 32);
  EXPECT_EQ(f.at(0, 0), 0x0000FFu);
  EXPECT_EQ(f.at(63, 31), 0x00FF00u);
}

TEST_F(DdrawTest, PaletteOfAnEightBitScreen) {
  Window w = makeWindow(0, 0, 320, 200);
  DirectDraw dd = createPrimary(DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN, w);
  ASSERT_EQ(ddSetDisplayMode(dd, 640, 480, 8), DD_OK);
  DdSurfaceDesc d;
  d.flags = DDSD_CAPS;
  d.caps = DDSCAPS_PRIMARYSURFACE;
  DdSurface front{}, plain16{};
  ASSERT_EQ(ddCreateSurface(dd, d, front), DD_OK);
  std::vector<DdPaletteEntry> entries(256);
  entries[5] = {10, 20, 30, 0};
  DdPalette pal{};
  // Ten entries are too few for an 8-bit palette, so creation fails.
  EXPECT_EQ(ddCreatePalette(dd, DDPCAPS_8BIT, std::span(entries).first(10), pal),
            DDERR_INVALIDPARAMS);
  ASSERT_EQ(ddCreatePalette(dd, DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, pal), DD_OK);
  ASSERT_EQ(surfaceSetPalette(front, pal), DD_OK);
  // Attaching the palette to the primary pushes its entries to the display, and later changes show
  // up there at once.
  EXPECT_EQ(displayPaletteEntry(5), (PaletteColor{10, 20, 30}));
  const DdPaletteEntry later{40, 50, 60, 0};
  ASSERT_EQ(paletteSetEntries(pal, 5, std::span(&later, 1)), DD_OK);
  EXPECT_EQ(displayPaletteEntry(5), (PaletteColor{40, 50, 60}));
  // Two entries starting at 255 would run past entry 255, so the call is refused.
  EXPECT_EQ(paletteSetEntries(pal, 255, std::span(entries).first(2)), DDERR_INVALIDPARAMS);
  ASSERT_EQ(ddCreateSurface(dd, plain(4, 4), plain16), DD_OK);
  // A 16-bit surface takes no palette.
  EXPECT_EQ(surfaceSetPalette(plain16, pal), DDERR_NOTPALETTIZED);
  ASSERT_EQ(ddRelease(dd), DD_OK);
  // ddRelease also invalidates the palettes the object created.
  EXPECT_EQ(paletteSetEntries(pal, 0, std::span(&later, 1)), DDERR_INVALIDOBJECT);
}

// Random calls on live, released and made-up handles with wild rectangles:
// each fails cleanly or works, and the sanitizers see no stray access.
TEST_F(DdrawTest, RandomCallsNeverMisbehave) {
  Window w = makeWindow(0, 0, 64, 48);
  DirectDraw dd = createPrimary(DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN, w);
  ASSERT_EQ(ddSetDisplayMode(dd, 320, 200, 16), DD_OK);
  std::mt19937 rng(1234);
  auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
  // wild gives -20 to 59, so rectangles can be inverted, negative or past the surfaces.
  auto wild = [&] { return pick(80) - 20; };
  // 999999 is never handed out by creation, and released handles stay in the list, so calls keep
  // hitting stale and made-up handles.
  std::vector<DdSurface> handles{DdSurface(999999)};
  for (int step = 0; step < 3000; ++step) {
    // s and t may be the same handle.
    const DdSurface s = handles[size_t(pick(int(handles.size())))];
    const DdSurface t = handles[size_t(pick(int(handles.size())))];
    Rect r{wild(), wild(), wild(), wild()};
    Rect r2{wild(), wild(), wild(), wild()};
    DdSurfaceDesc d;
    DdBltFx fx;
    fx.fillColor = rng();
    switch (pick(10)) {
      case 0: {
        // Sizes range from -2 to 37, so some requests fail; the depth flag is set even for
        // offscreen surfaces.
        DdSurfaceDesc c =
            plain(pick(40) - 2, pick(40) - 2, pick(2) ? DDSCAPS_OFFSCREENPLAIN : DDSCAPS_ZBUFFER,
                  pick(2) ? 16 : 32);
        c.zBufferBitDepth = 16;
        c.flags |= DDSD_ZBUFFERBITDEPTH;
        DdSurface n{};
        if (ddCreateSurface(dd, c, n) == DD_OK) handles.push_back(n);
        break;
      }
      case 1:
        surfaceRelease(s);
        break;
      case 2:
        if (surfaceLock(s, pick(2) ? &r : nullptr, d, 0) == DD_OK) {
          ASSERT_NE(d.surface, nullptr);
          // Writing the first byte touches the locked memory, so a bad pointer shows up under the
          // sanitizers.
          d.surface[0] = 0x5A;
          surfaceUnlock(s);
        }
        break;
      case 3:
        surfaceBlt(s, pick(2) ? &r : nullptr, t, pick(2) ? &r2 : nullptr,
                   pick(2) ? DDBLT_KEYSRCOVERRIDE : 0u, &fx);
        break;
      case 4:
        surfaceBlt(s, &r, DdSurface::none, nullptr, pick(2) ? DDBLT_COLORFILL : DDBLT_DEPTHFILL,
                   &fx);
        break;
      case 5:
        surfaceAddAttached(s, t);
        break;
      case 6:
        surfaceFlip(s, t, 0);
        break;
      case 7:
        ddMakeSurfaceLost(s);
        break;
      case 8:
        surfaceRestore(s);
        break;
      default: {
        DdSurface a{};
        // Each Z-buffer found through an attachment is released as well, mixing attachment lookups
        // with releases.
        if (surfaceGetAttached(s, DDSCAPS_ZBUFFER, a) == DD_OK) surfaceRelease(a);
        break;
      }
    }
  }
  // Releasing the object must still succeed after the random sequence.
  EXPECT_EQ(ddRelease(dd), DD_OK);
}

TEST_F(DdrawTest, RecordingLogsCallsInOrder) {
  // Recording starts before createPrimary, so the log holds exactly the create, cooperative level
  // and surface calls.
  ddSetRecording(true);
  DirectDraw dd = createPrimary();
  DdSurface s{};
  // A 0 x 0 request fails, and the log records that call together with its result code.
  ddCreateSurface(dd, plain(0, 0), s);
  const auto& calls = ddRecordedCalls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0], "DirectDrawCreate display -> 00000000");
  EXPECT_EQ(calls[1], "SetCooperativeLevel 0x8 -> 00000000");
  EXPECT_EQ(calls[2], "CreateSurface caps=0x40 0x0 -> 80070057");
  ddClearRecording();
  EXPECT_TRUE(ddRecordedCalls().empty());
}

}  // namespace
