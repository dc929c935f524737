/*
 * Tests the DirectDraw layer of the D3DApp framework against the platform layer's adapter
 * profiles. SetUp and TearDown clear both the platform objects and the framework's globals, so
 * every test starts on the "default" profile with nothing created. Most tests then call
 * startFramework to build the mode and driver lists. After that they drive one area: mode
 * filtering, driver and mode choice, window and full-screen buffers, palettes, Z-buffers, dirty
 * rectangles or error texts. Results are read from the shared d3dappi and d3dapp globals or from
 * the recorded DirectDraw calls.
 */
#include "client/render/d3dapp_ddraw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/render/d3dapp_error_text.h"
#include "platform/display/display.h"
#include "platform/gdi/gdi.h"
#include "platform/window/messages.h"

namespace {

using namespace platform;

class D3DAppDDrawTest : public ::testing::Test {
 protected:
  // Platform layers are cleared before the framework state, so D3DAppResetState never sees objects
  // left over from an earlier test.
  void SetUp() override {
    resetAll();
    D3DAppResetState();
  }
  // Mirrors SetUp in reverse order, leaving the globals empty for whatever test runs next.
  void TearDown() override {
    D3DAppResetState();
    resetAll();
  }
  // Selecting "default" last matters: tests that never pick a profile rely on it, and a profile
  // chosen by a previous test would otherwise persist.
  static void resetAll() {
    resetDirectDraw();
    resetGdi();
    resetDisplay();
    resetWindows();
    selectAdapterProfile("default");
  }

  // Only the pixel format is set; the other desktop fields keep their defaults. Verification cases
  // call this before startFramework so that enumeration sees the new depth.
  static void setDesktopDepth(int depth) {
    DesktopDescription desk;
    desk.format = formatForDepth(depth);
    setDesktop(desk);
  }

  // DirectDraw, modes and the driver list as the device layer builds it
  // (the first Direct3D device of the driver is passed over).
  static void startFramework(uint32_t flags = 0) {
    ASSERT_TRUE(D3DAppCreateDirectDraw(flags)) << D3DAppLastErrorText();
    ASSERT_TRUE(D3DAppEnumDisplayModes()) << D3DAppLastErrorText();
    // Copying starts at index 1 and stops at D3DAPP_MAXD3DDRIVERS. On the default profile the two
    // devices after the first become drivers 0 ("RGB Emulation") and 1 ("Direct3D HAL").
    const auto devices = ddDirect3DDevices(d3dappi.lpDD);
    // Counting restarts at zero so that a second startFramework in the same test rebuilds the list
    // instead of appending to it.
    d3dappi.NumDrivers = 0;
    for (size_t i = 1; i < devices.size() && d3dappi.NumDrivers < D3DAPP_MAXD3DDRIVERS; ++i) {
      const D3dDeviceProfile& p = devices[i];
      D3DAppD3DDriver& d = d3dappi.Driver[d3dappi.NumDrivers++];
      d.Name = p.name;
      d.Desc = {p.colorModel, p.renderBitDepths, p.zBufferBitDepths, p.textureCaps};
      d.bIsHardware = p.hardware;
      // A driver counts as Z-buffer capable when any Z-buffer depth bit is set.
      d.bDoesZBuffer = p.zBufferBitDepths != 0;
    }
  }

  // Linear search over the enumerated modes that returns the first exact width, height and depth
  // match, or -1 when there is none.
  static int modeIndex(int w, int h, int bpp) {
    for (int i = 0; i < d3dappi.NumModes; ++i)
      if (d3dappi.Mode[i].w == w && d3dappi.Mode[i].h == h && d3dappi.Mode[i].bpp == bpp) return i;
    return -1;
  }

  // Registers the class on every call and shows the window in front, because some framework calls
  // look at the foreground window.
  Window makeWindow(int clientWidth, int clientHeight) {
    registerWindowClass("D3DAppTest", 0, defWindowProc);
    Window w = createWindow(0, "D3DAppTest", "d3dapp", WS_POPUP, 10, 10, clientWidth, clientHeight);
    showWindow(w, SW_SHOW);
    setForegroundWindow(w);
    return w;
  }

  // Packs the size the way a size message carries it: width in the low 16 bits, height in the high
  // bits. For example, 400x300 becomes 300 * 65536 + 400 = 19661200. A width above 65535 would
  // spill into the height.
  static intptr_t packSize(int w, int h) { return intptr_t(uint32_t(w) | uint32_t(h) << 16); }
};

TEST_F(D3DAppDDrawTest, ModesAreFilteredSortedAndCappedAtFifty) {
  startFramework();
  // The default display offers sizes up to 1600x1200: none above 1024x768
  // is kept, and the list is ordered by depth, width, height.
  for (int i = 0; i < d3dappi.NumModes; ++i) {
    EXPECT_LE(d3dappi.Mode[i].w, 1024);
    EXPECT_LE(d3dappi.Mode[i].h, 768);
    // Enumeration alone marks no mode as usable by a driver; that is left to D3DAppMarkModes.
    EXPECT_EQ(d3dappi.Mode[i].bThisDriverCanDo, 0);
    if (i > 0) {
      const D3DAppMode& a = d3dappi.Mode[i - 1];
      const D3DAppMode& b = d3dappi.Mode[i];
      // std::tie compares lexicographically, so this checks the order depth, then width, then
      // height.
      EXPECT_TRUE(std::tie(a.bpp, a.w, a.h) <= std::tie(b.bpp, b.w, b.h)) << i;
    }
  }
  EXPECT_EQ(modeIndex(1280, 1024, 16), -1);
  // The starting mode is 640x480x16 when that mode is in the list.
  EXPECT_EQ(d3dappi.CurrMode, modeIndex(640, 480, 16));
  EXPECT_EQ(d3dappi.ThisMode.w, 640);
  D3DAppResetState();
  resetDirectDraw();

  // 60 acceptable modes, reported from the largest down: the first 50
  // reported are kept, then sorted; 640x480x16 is among them.
  AdapterProfile many = adapterProfile();
  many.name = "many";
  many.drivers[0].modes.clear();
  for (int i = 0; i < 59; ++i) many.drivers[0].modes.push_back({1000 - i, 700, 16, false});
  // 60 modes in report order: widths 1000 to 991, then 640x480, then 990 down to 942. The first 50
  // keep 640 plus widths 952 to 1000. Sorted, they are 640, then 952 (1000 - 48), up to 1000.
  many.drivers[0].modes.insert(many.drivers[0].modes.begin() + 10, {640, 480, 16, false});
  installAdapterProfile(many);
  startFramework();
  ASSERT_EQ(d3dappi.NumModes, 50);
  EXPECT_EQ(d3dappi.Mode[0].w, 640);
  EXPECT_EQ(d3dappi.Mode[1].w, 1000 - 48);  // the 50th reported
  EXPECT_EQ(d3dappi.Mode[49].w, 1000);
  // 640x480x16 sorts first here, so the current mode is index 0 because it is that mode.
  EXPECT_EQ(d3dappi.CurrMode, 0);

  // Without 640x480x16 the current mode is the first.
  D3DAppResetState();
  resetDirectDraw();
  many.drivers[0].modes.erase(many.drivers[0].modes.begin() + 10);
  installAdapterProfile(many);
  startFramework();
  // With 640x480x16 gone, the 50 kept widths are 951 to 1000. The current mode falls back to index
  // 0, which holds width 951.
  EXPECT_EQ(d3dappi.CurrMode, 0);
}

TEST_F(D3DAppDDrawTest, DriverAndModeVerificationOverProfiles) {
  struct Case {
    const char* profile;
    int desktopDepth;
    int driver;
    int mode;  // >= 0: width * 10000 + height * 10 + depth / 8 looked up below
    bool ok;
    int wantDriver;  // index in the framework's list
    int wantMode;    // D3DAPP_USEWINDOW or a packed mode as above
    const char* error;
  };
  // Worked example: pack(640, 480, 16) = 6400000 + 4800 + 2 = 6404802.
  auto pack = [](int w, int h, int bpp) { return w * 10000 + h * 10 + bpp / 8; };
  const int fs640 = pack(640, 480, 16);
  // Framework drivers on every profile: 0 RGB emulation (software), 1 the
  // hardware device when the driver has one.
  const Case cases[] = {
      {"default", 32, D3DAPP_YOUDECIDE, D3DAPP_YOUDECIDE, true, 1, D3DAPP_USEWINDOW, ""},
      {"default", 32, D3DAPP_YOUDECIDE, D3DAPP_USEWINDOW, true, 1, D3DAPP_USEWINDOW, ""},
      {"default", 8, D3DAPP_YOUDECIDE, D3DAPP_YOUDECIDE, true, 1, fs640, ""},
      {"default", 8, D3DAPP_YOUDECIDE, D3DAPP_USEWINDOW, false, 0, 0,
       "Cannot find a D3D device driver which is compatible with the current display depth.\n"},
      {"default", 32, D3DAPP_YOUDECIDE, pack(640, 480, 8), false, 0, 0,
       "Cannot find a D3D device driver which is compatible with the specified fullscreen "
       "mode.\n"},
      {"default", 32, D3DAPP_YOUDECIDE, pack(800, 600, 16), true, 1, pack(800, 600, 16), ""},
      // A window the driver cannot render at the desktop depth: full screen.
      {"default", 8, 0, D3DAPP_USEWINDOW, true, 0, fs640, ""},
      // A mode of a depth the driver lacks: its default mode instead.
      {"default", 8, 1, pack(640, 480, 8), true, 1, fs640, ""},
      // ... or a window, when it renders at the desktop's depth.
      {"default", 32, 1, pack(640, 480, 8), true, 1, D3DAPP_USEWINDOW, ""},
      // Out-of-range numbers leave the choice to the framework.
      {"default", 32, 7, 99, true, 1, D3DAPP_USEWINDOW, ""},
      {"no3d", 8, D3DAPP_YOUDECIDE, D3DAPP_YOUDECIDE, true, 0, fs640, ""},
      {"no3d", 16, D3DAPP_YOUDECIDE, D3DAPP_YOUDECIDE, true, 0, D3DAPP_USEWINDOW, ""},
      // The 3D add-on card is not the primary display.
      {"twodrivers", 32, D3DAPP_YOUDECIDE, D3DAPP_USEWINDOW, false, 0, 0,
       "Cannot render to a window when the DirectDraw device is not the primary.\n"},
      {"twodrivers", 16, D3DAPP_YOUDECIDE, D3DAPP_YOUDECIDE, true, 1, fs640, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.profile) + " desktop " + std::to_string(c.desktopDepth) +
                 " driver " + std::to_string(c.driver) + " mode " + std::to_string(c.mode));
    // Each case selects its own profile and desktop, so the framework, DirectDraw and GDI are all
    // reset first.
    D3DAppResetState();
    resetDirectDraw();
    resetGdi();
    ASSERT_TRUE(selectAdapterProfile(c.profile));
    setDesktopDepth(c.desktopDepth);
    startFramework();
    auto index = [&](int packed) {
      // Reverses pack. For 6404802: 6404802 / 10000 = 640; 6404802 / 10 % 1000 = 480; 2 * 8 = 16.
      // Negative values pass through unchanged.
      return packed < 0 ? packed : modeIndex(packed / 10000, packed / 10 % 1000, packed % 10 * 8);
    };
    int driver = c.driver;
    // Anything above 1000 is a packed mode and is turned into a mode index. Smaller numbers, such
    // as 99 or the framework's own constants, are passed as they are.
    int mode = c.mode > 1000 ? index(c.mode) : c.mode;
    // driver and mode are passed by reference; on success they hold the framework's choice, and
    // that choice is what gets checked.
    ASSERT_EQ(D3DAppVerifyDriverAndMode(driver, mode), c.ok) << D3DAppLastErrorText();
    if (!c.ok) {
      // The error store appends "\r\n" to every message, so the expected text gets the same
      // suffix.
      EXPECT_EQ(D3DAppLastErrorText(), std::string(c.error) + "\r\n");
      continue;
    }
    EXPECT_EQ(driver, c.wantDriver);
    // Comparing against index() means a wanted mode missing from the list gives -1 and the check
    // fails.
    EXPECT_EQ(mode, index(c.wantMode));
  }
}

// After marking, every 8-bit mode must be unmarked and every other mode marked.
TEST_F(D3DAppDDrawTest, MarkingModesFollowsTheDriversDepths) {
  startFramework();
  D3DAppMarkModes(1);  // 16 and 32 bits
  for (int i = 0; i < d3dappi.NumModes; ++i)
    EXPECT_EQ(d3dappi.Mode[i].bThisDriverCanDo, d3dappi.Mode[i].bpp != 8) << i;
}

// Each listed depth maps to a single bit, one position lower for each larger depth. Depths not in
// the list, such as 0, 15 and -8, give -100.
TEST_F(D3DAppDDrawTest, DepthToFlag) {
  const std::pair<int, int32_t> cases[] = {{1, 0x4000}, {2, 0x2000}, {4, 0x1000}, {8, 0x800},
                                           {16, 0x400}, {24, 0x200}, {32, 0x100}, {0, -100},
                                           {15, -100},  {-8, -100}};
  for (const auto& [bpp, flag] : cases) EXPECT_EQ(D3DAppDepthToFlag(bpp), flag) << bpp;
}

TEST_F(D3DAppDDrawTest, WindowBuffersAndTheResizeRule) {
  Window w = makeWindow(640, 480);
  d3dappi.hwnd = w;
  startFramework();
  ASSERT_TRUE(D3DAppGetDisplayMode());
  // Driver 1 is the hardware device, so the back buffer is expected in video memory.
  d3dappi.CurrDriver = 1;
  ASSERT_TRUE(D3DAppSetCoopLevel(w, false));
  // A request for 30x20 produces a 50x50 surface, so each side has a floor of 50.
  ASSERT_TRUE(D3DAppCreateBuffers(w, 30, 20, 32, false, true)) << D3DAppLastErrorText();
  DdSurfaceDesc d;
  ASSERT_EQ(D3DAppGetSurfaceDesc(d, d3dappi.lpBackBuffer), DD_OK);
  EXPECT_EQ(d.width, 50);
  EXPECT_EQ(d.height, 50);
  EXPECT_TRUE(d3dappi.bBackBufferInVideo);
  ASSERT_TRUE(D3DAppCreateBuffers(w, 640, 480, 32, false, true));
  ASSERT_TRUE(D3DAppSetPalette());
  EXPECT_EQ(d3dappi.lpPalette, DdPalette::none) << "no palette on a 32-bit desktop";
  // The third argument selects the driver. With hardware driver 1, the Z-buffer goes into video
  // memory and is attached to the back buffer.
  ASSERT_TRUE(D3DAppCreateZBuffer(640, 480, 1));
  EXPECT_TRUE(d3dappi.bZBufferInVideo);
  EXPECT_EQ(surfaceAttachedZBuffer(d3dappi.lpBackBuffer), d3dappi.lpZBuffer);

  // Static, so the captureless lambdas below can reach it while still converting to plain callback
  // pointers.
  static std::vector<std::string> calls;
  calls.clear();
  d3dapp.DeviceDestroyedCallback = [](void*) {
    calls.push_back("destroyed");
    return true;
  };
  d3dapp.DeviceCreatedCallback = [](int cw, int ch, void*) {
    calls.push_back("created " + std::to_string(cw) + "x" + std::to_string(ch));
    return true;
  };
  const DdSurface before = d3dappi.lpBackBuffer;
  // 400 lies between half of 640 (320) and 640, so the surfaces are kept. The device callbacks
  // still run, as the list at the end shows.
  ASSERT_TRUE(D3DAppOnResize(w, SIZE_RESTORED, packSize(400, 300)));
  EXPECT_EQ(d3dappi.lpBackBuffer, before) << "within half and whole size: buffers kept";
  EXPECT_EQ(d3dappi.szClient.cx, 400);
  // 300 is below 320, half of 640, so the buffers are rebuilt at 300x200 and the Z-buffer is
  // attached again.
  ASSERT_TRUE(D3DAppOnResize(w, SIZE_RESTORED, packSize(300, 200)));
  EXPECT_NE(d3dappi.lpBackBuffer, before);
  ASSERT_EQ(D3DAppGetSurfaceDesc(d, d3dappi.lpBackBuffer), DD_OK);
  EXPECT_EQ(d.width, 300);
  EXPECT_EQ(surfaceAttachedZBuffer(d3dappi.lpBackBuffer), d3dappi.lpZBuffer);
  EXPECT_NE(d3dappi.lpZBuffer, DdSurface::none);
  // 20x10 is raised to 50x50. Since 50 is under 150, half of 300, the surfaces are rebuilt again.
  ASSERT_TRUE(D3DAppOnResize(w, SIZE_RESTORED, packSize(20, 10)));
  EXPECT_EQ(d3dappi.szClient.cx, 50);
  EXPECT_EQ(d3dappi.szClient.cy, 50);
  ASSERT_EQ(D3DAppGetSurfaceDesc(d, d3dappi.lpBackBuffer), DD_OK);
  EXPECT_EQ(d.width, 50) << "less than half of 300: rebuilt";
  // Minimizing only sets the flag; it adds no destroyed or created calls to the list.
  ASSERT_TRUE(D3DAppOnResize(w, SIZE_MINIMIZED, 0));
  EXPECT_TRUE(d3dappi.bMinimized);
  EXPECT_EQ(calls, (std::vector<std::string>{"destroyed", "created 400x300", "destroyed",
                                             "created 300x200", "destroyed", "created 50x50"}));
  // After the last rebuild, the dirty list is one rectangle covering the whole 50x50 client area.
  EXPECT_EQ(d3dapp.CurrDirtyList.count, 1);
  EXPECT_EQ(d3dapp.CurrDirtyList.rects[0], (Rect{0, 0, 50, 50}));

  // A view that cannot be made again leaves no surfaces behind, kept
  // buffers included.
  d3dapp.DeviceCreatedCallback = [](int, int, void*) { return false; };
  // 50x50 matches the current size, so the surfaces are kept, but the failing created callback
  // still makes every surface get released.
  EXPECT_FALSE(D3DAppOnResize(w, SIZE_RESTORED, packSize(50, 50)));
  EXPECT_EQ(d3dappi.lpBackBuffer, DdSurface::none);
  EXPECT_EQ(d3dappi.lpFrontBuffer, DdSurface::none);
  EXPECT_EQ(d3dappi.lpZBuffer, DdSurface::none);
}

TEST_F(D3DAppDDrawTest, FullscreenChainPaletteAndZBuffer) {
  Window w = makeWindow(320, 200);
  startFramework();
  ASSERT_TRUE(D3DAppSetCoopLevel(w, true));
  EXPECT_TRUE(d3dappi.bFullscreen);
  // 640x481 is not an offered mode. The error text joins the formatted prefix with the DirectDraw
  // description of the failure.
  EXPECT_FALSE(D3DAppSetDisplayMode(640, 481, 8));
  EXPECT_STREQ(D3DAppLastErrorText(),
               "SetDisplayMode to 640x481x8 failed\nDirectDraw does not support the requested "
               "mode.\r\n");
  ASSERT_TRUE(D3DAppSetDisplayMode(640, 480, 8));
  // The 8-bit mode has no Direct3D device here, but the buffers and the
  // palette are made all the same.
  ASSERT_TRUE(D3DAppCreateBuffers(w, 640, 480, 8, true, false)) << D3DAppLastErrorText();
  ASSERT_TRUE(D3DAppSetPalette()) << D3DAppLastErrorText();
  ASSERT_NE(d3dappi.lpPalette, DdPalette::none);
  // In an 8-bit palette, entries 0 and 255 are expected read-only and entries 1 and 254 reserved.
  EXPECT_EQ(d3dapp.ppe[0].flags, D3DAPP_PALREADONLY);
  EXPECT_EQ(d3dapp.ppe[1].flags, D3DAPP_PALRESERVED);
  EXPECT_EQ(d3dapp.ppe[254].flags, D3DAPP_PALRESERVED);
  EXPECT_EQ(d3dapp.ppe[255].flags, D3DAPP_PALREADONLY);
  DdPalette attached{};
  ASSERT_EQ(surfaceGetPalette(d3dappi.lpFrontBuffer, attached), DD_OK);
  EXPECT_EQ(attached, d3dappi.lpPalette);
  // The palette handle received from the front buffer is released once the comparison is done.
  paletteRelease(attached);
  // Driver 0 is the software RGB emulation.
  ASSERT_TRUE(D3DAppCreateZBuffer(640, 480, 0));
  EXPECT_FALSE(d3dappi.bZBufferInVideo) << "a software driver's Z-buffer is in system memory";
  ASSERT_TRUE(D3DAppRestoreDisplayMode());
}

TEST_F(D3DAppDDrawTest, WindowBuffersAreMadeInOrder) {
  Window w = makeWindow(320, 200);
  startFramework();
  ASSERT_TRUE(D3DAppSetCoopLevel(w, false));
  ddSetRecording(true);
  ASSERT_TRUE(D3DAppCreateBuffers(w, 320, 200, 32, false, false));
  ASSERT_TRUE(D3DAppCreateZBuffer(320, 200, 0));
  ddSetRecording(false);
  std::vector<std::string> calls;
  for (const std::string& line : ddRecordedCalls())
    calls.push_back(line.substr(0, line.find(" -> ")));
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "CreateSurface caps=0x200 0x0",
                       "CreateSurface caps=0x2840 320x200",  // off-screen, 3D, system memory
                       "GetSurfaceDesc",
                       "CreateClipper",
                       "SetHWnd",
                       "SetClipper",
                       "GetSurfaceDesc",
                       "Blt flags=0x1000400",  // front, then back cleared to 0
                       "GetSurfaceDesc",
                       "Blt flags=0x1000400",
                       "CreateSurface caps=0x20800 320x200",  // Z-buffer in system memory
                       "AddAttachedSurface",
                       "GetSurfaceDesc",
                   }));
}

TEST_F(D3DAppDDrawTest, TooLittleVideoMemoryGivesTheLongTexts) {
  selectAdapterProfile("lowvram");
  Window w = makeWindow(320, 200);
  startFramework();
  ASSERT_TRUE(D3DAppSetCoopLevel(w, true));
  ASSERT_TRUE(D3DAppSetDisplayMode(800, 600, 16));
  // 800x600x16 does not fit in this profile's video memory. The failed create must leave no
  // surfaces and no video memory in use.
  EXPECT_FALSE(D3DAppCreateBuffers(w, 800, 600, 16, true, true));
  EXPECT_EQ(D3DAppLastErrorText(),
            std::string("There was not enough video memory to create the rendering surface.\n"
                        "Please restart the program and try another fullscreen mode with less "
                        "resolution or lower bit depth.\r\n"));
  EXPECT_EQ(d3dappi.lpFrontBuffer, DdSurface::none);
  EXPECT_EQ(d3dappi.lpBackBuffer, DdSurface::none);
  EXPECT_EQ(ddVideoMemoryUsed(ddDriverProfile(d3dappi.lpDD)), 0u);

  // 640x400 fits twice in 1 MB but leaves no room for a Z-buffer.
  ASSERT_TRUE(D3DAppSetDisplayMode(640, 400, 16));
  ASSERT_TRUE(D3DAppCreateBuffers(w, 640, 400, 16, true, true)) << D3DAppLastErrorText();
  EXPECT_FALSE(D3DAppCreateZBuffer(640, 400, 1));
  // Only the first 66 characters, the first line with its newline, are compared, because the
  // message continues past that point.
  EXPECT_EQ(std::string(D3DAppLastErrorText()).substr(0, 66),
            "There was not enough video memory to create the Z-buffer surface.\n");
  EXPECT_EQ(d3dappi.lpZBuffer, DdSurface::none);
  EXPECT_GT(D3DAppTotalVideoMemory(), 0u);
}

TEST_F(D3DAppDDrawTest, CreateDirectDrawPrefersANonPrimaryDriver) {
  selectAdapterProfile("twodrivers");
  // With two drivers and no flags, the non-primary 3D card is the one chosen.
  ASSERT_TRUE(D3DAppCreateDirectDraw(0));
  EXPECT_FALSE(d3dappi.bIsPrimary);
  EXPECT_EQ(ddDriverProfile(d3dappi.lpDD)->name, "3dcard");
  // Each create overwrites d3dappi.lpDD, so the previous object is released first.
  ddRelease(d3dappi.lpDD);
  ASSERT_TRUE(D3DAppCreateDirectDraw(D3DAPP_ONLYDDPRIMARY));
  EXPECT_TRUE(d3dappi.bIsPrimary);
  selectAdapterProfile("default");
  ddRelease(d3dappi.lpDD);
  ASSERT_TRUE(D3DAppCreateDirectDraw(0));
  EXPECT_TRUE(d3dappi.bIsPrimary);
}

TEST_F(D3DAppDDrawTest, DirtyRectangleMerging) {
  struct Case {
    std::vector<Rect> in;
    std::vector<Rect> out;
  };
  std::vector<Rect> thirty, thirtyOne;
  // 31 rectangles, each 5 wide and spaced 10 apart, none overlapping. Thirty pass through
  // unchanged, while thirty-one collapse into a single bound from 0 to 305.
  for (int i = 0; i < 31; ++i) {
    const Rect r{i * 10, 0, i * 10 + 5, 5};
    if (i < 30) thirty.push_back(r);
    thirtyOne.push_back(r);
  }
  const Case cases[] = {
      {{{0, 0, 0, 5}, {5, 5, 1, 9}, {1, 1, 2, 2}}, {{1, 1, 2, 2}}},            // empty, inverted
      {{{0, 0, 10, 10}, {20, 0, 30, 10}, {5, 5, 25, 6}}, {{0, 0, 30, 10}}},    // chained overlap
      {{{0, 0, 10, 10}, {10, 0, 20, 10}}, {{0, 0, 10, 10}, {10, 0, 20, 10}}},  // touching only
      {thirty, thirty},
      {thirtyOne, {{0, 0, 305, 5}}},
  };
  for (const Case& c : cases) {
    D3DAppRectList list;
    list.count = int32_t(c.in.size());
    std::copy(c.in.begin(), c.in.end(), list.rects);
    D3DAppValidateRectList(list);
    ASSERT_EQ(list.count, int32_t(c.out.size()));
    for (size_t i = 0; i < c.out.size(); ++i) EXPECT_EQ(list.rects[i], c.out[i]) << i;
  }

  // Two lists of thirty disjoint rectangles merge into one bound; a bogus
  // count reads no further than the list.
  D3DAppRectList a, b, dst;
  a.count = 30;
  b.count = 30;
  for (int i = 0; i < 30; ++i) {
    a.rects[i] = {i * 10, 0, i * 10 + 5, 5};
    b.rects[i] = {i * 10, 20, i * 10 + 5, 25};
  }
  // Together the lists hold 60 disjoint rectangles, more than either list alone. The result is
  // their bound, running from x 0 to 295 and y 0 to 25.
  D3DAppMergeRectLists(dst, a, b);
  ASSERT_EQ(dst.count, 1);
  EXPECT_EQ(dst.rects[0], (Rect{0, 0, 295, 25}));
  a.count = 1000000;
  D3DAppCopyRectList(dst, a);
  // A count of 1000000 is clamped to D3DAPP_MAXLISTRECTS, so copying reads no further than the
  // array.
  EXPECT_EQ(dst.count, D3DAPP_MAXLISTRECTS);

  d3dappi.szClient = {64, 48};
  // The reset uses szClient, which is why the client size is set just before it.
  D3DAppResetDirtyRects();
  d3dapp.CurrDirtyList.count = 1;
  d3dapp.CurrDirtyList.rects[0] = {1, 1, 2, 2};
  // Rolling moves the current list aside; the frame list then holds both the rolled and the new
  // rectangles, kept apart because they are disjoint.
  D3DAppRollDirtyRects();
  d3dapp.CurrDirtyList.count = 1;
  d3dapp.CurrDirtyList.rects[0] = {5, 5, 6, 6};
  const D3DAppRectList& frame = D3DAppFrameDirtyRects();
  ASSERT_EQ(frame.count, 2);
  EXPECT_EQ(frame.rects[0], (Rect{1, 1, 2, 2}));
  EXPECT_EQ(frame.rects[1], (Rect{5, 5, 6, 6}));
}

TEST_F(D3DAppDDrawTest, ErrorTextsAndTheErrorStore) {
  EXPECT_STREQ(D3DAppErrorText(0), "No error.");
  EXPECT_STREQ(D3DAppErrorText(0x887600FF), "Requested item was not found.");
  // Two different codes share a single message.
  EXPECT_STREQ(D3DAppErrorText(0x8876017C), D3DAppErrorText(0x8007000E));
  EXPECT_STREQ(D3DAppErrorText(0x887602D7), "D3DERR_TEXTURELOCKED");
  EXPECT_STREQ(D3DAppErrorText(0x887602EA), "Unrecognized error value.")
      << "not one of the framework's Direct3D codes";
  EXPECT_STREQ(D3DAppErrorText(0x12345678), "Unrecognized error value.");
  // printf-style formatting, with "\r\n" appended to the result.
  D3DAppSetError("SetDisplayMode to %dx%dx%d failed\n%s", 1, 2, 3, "x");
  EXPECT_STREQ(D3DAppLastErrorText(), "SetDisplayMode to 1x2x3 failed\nx\r\n");
  const std::string longText(5000, 'a');
  D3DAppSetError("%s", longText.c_str());
  // 5000 characters plus "\r\n" give 5002, so long messages are stored without truncation.
  EXPECT_EQ(std::string(D3DAppLastErrorText()).size(), 5002u);
}

TEST_F(D3DAppDDrawTest, ResetStateSetsTheRenderDefaults) {
  // A nonzero LastError beforehand shows that the reset clears it.
  d3dapp.LastError = 5;
  D3DAppResetState();
  const D3DAppRenderState& r = d3dapp.rstate;
  EXPECT_EQ(r.bZBufferOn, 1);
  EXPECT_EQ(r.ShadeMode, 2);
  EXPECT_EQ(r.FillMode, 3);
  EXPECT_EQ(r.bSpecular, 1);
  EXPECT_EQ(r.FogMode, 3);
  EXPECT_EQ(r.FogStart, 6.0f);
  EXPECT_EQ(r.FogEnd, 11.0f);
  EXPECT_EQ(d3dapp.LastError, 0u);
  EXPECT_TRUE(d3dapp.bFirstInit);
}

}  // namespace
