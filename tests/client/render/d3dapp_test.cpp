#include "client/render/d3dapp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "client/render/d3dapp_ddraw.h"
#include "client/render/d3dapp_device.h"
#include "client/render/direct.h"
#include "client/render/direct_textures.h"
#include "client/render/obj3d/texture_db.h"
#include "client/render/renderer.h"
#include "platform/d3d/d3d.h"
#include "platform/display/display.h"
#include "platform/gdi/gdi.h"
#include "platform/window/messages.h"
#include "tests/support/temp_dir.h"
#include "tools/asset_writers/asset_writers.h"
#include "tools/slb/slb_writer.h"

namespace {

using namespace platform;

class D3DAppTest : public ::testing::Test {
 protected:
  void SetUp() override { resetAll(); }
  void TearDown() override { resetAll(); }
  static void resetAll() {
    resetD3DApp();
    resetDirect3D();
    resetDirectDraw();
    DirectReset();
    resetGdi();
    resetDisplay();
    resetWindows();
    selectAdapterProfile("default");
  }

  // The framework window as the client opens it, for a requested size.
  static bool start(int driver = 1, int width = 640, int height = 480) {
    D3DAppSetRequestedMode(driver, width, height);
    return D3DAppCreateWindow("");
  }

  static std::vector<std::string> driverNames() {
    std::vector<std::string> names;
    for (int i = 0; i < d3dappi.NumDrivers; ++i) names.push_back(d3dappi.Driver[i].Name);
    return names;
  }

  static uint16_t pixel(DdSurface s) {
    const DdSurfaceMemory m = surfaceMemory(s);
    return m.bits ? uint16_t(m.bits[0] | m.bits[1] << 8) : 0xDEAD;
  }

  static void fill(DdSurface s, uint32_t value, bool depth) {
    DdBltFx fx;
    fx.fillColor = value;
    fx.fillDepth = value;
    ASSERT_FALSE(
        ddFailed(surfaceBlt(s, nullptr, DdSurface::none, nullptr,
                            (depth ? DDBLT_DEPTHFILL : DDBLT_COLORFILL) | DDBLT_WAIT, &fx)));
  }

  // A profile of one primary display with 3D whose devices are given.
  static void installDevices(std::vector<D3dDeviceProfile> devices) {
    AdapterProfile p = adapterProfile();
    p.name = "custom";
    p.drivers.resize(1);
    p.drivers[0].devices = std::move(devices);
    installAdapterProfile(p);
  }

  static D3dDeviceProfile device(const std::string& name, bool hardware,
                                 std::vector<DdPixelFormat> formats = {}) {
    D3dDeviceProfile d = adapterProfile().drivers[0].devices.back();
    d.name = name;
    d.hardware = hardware;
    d.guid.bytes[0] = uint8_t(name.size() * 7 + name[0]);
    d.textureFormats = std::move(formats);
    return d;
  }
};

// Counts the stand-in objects that were made and not released again, and
// the surfaces asked for in system memory (the back end's texture sources
// and copies).
int liveObjects() {
  const std::map<std::string, std::string> releaseOf = {
      {"DirectDrawCreate", "Release DirectDraw"}, {"QueryInterface Direct3D", "Release Direct3D"},
      {"CreateDevice", "Release Device"},         {"CreateViewport", "Release Viewport"},
      {"CreatePalette", "Release Palette"},       {"CreateClipper", "Release Clipper"},
      {"CreateMaterial", "Release Material"}};
  std::map<std::string, int> live;
  const auto systemMemory = [](const std::string& line, const std::string& call) {
    unsigned caps = 0;
    return line.starts_with(call + " caps=0x") &&
           std::sscanf(line.c_str() + call.size() + 8, "%x", &caps) == 1 &&
           (caps & DDSCAPS_SYSTEMMEMORY) && !(caps & (DDSCAPS_3DDEVICE | DDSCAPS_ZBUFFER));
  };
  for (const std::string& line : ddRecordedCalls()) {
    if (!line.ends_with("-> 00000000")) continue;
    for (const auto& [create, release] : releaseOf) {
      if (line.starts_with(create + " ")) ++live[create];
      if (line.starts_with(release + " ")) --live[create];
    }
    if (systemMemory(line, "CreateSurface")) ++live["system memory surface"];
    if (systemMemory(line, "Release")) --live["system memory surface"];
  }
  int n = 0;
  for (const auto& [name, count] : live) n += count;
  return n;
}

// The client's view on each new device, as the game sets it up: the back
// end attached, with one texture made. Tests steer the steps around it.
struct ViewSteps {
  std::function<void()> beforeCreated;  // ahead of the device-created callback
  std::function<void()> afterCreated;   // after it succeeded
  bool viewFails = false;               // the game's view cannot be made
};
ViewSteps gViewSteps;

bool createdForTest(int width, int height, void* context) {
  if (gViewSteps.beforeCreated) gViewSteps.beforeCreated();
  if (!D3DAppDeviceCreated(width, height, context)) return false;
  if (gViewSteps.afterCreated) gViewSteps.afterCreated();
  return true;
}

void installClientView(void (*surfacesRestored)() = nullptr) {
  D3DAppSceneHooks hooks;
  hooks.surfacesRestored = surfacesRestored;
  hooks.initView = [](int width, int height) {
    DirectSetViewHook([](int, int) {
      const std::vector<uint8_t> pixels(16, 1), palette(768, 255);
      DirectCreateTexture(pixels.data(), 4, 4, palette.data(), 0, false, false, "t", 1);
      return !gViewSteps.viewFails;
    });
    return DirectInitView(d3dappi.lpDD, d3dappd.lpD3D, d3dappd.lpD3DDevice, d3dappd.lpD3DViewport,
                          d3dappi.lpBackBuffer, d3dappi.Driver[d3dappi.CurrDriver].bIsHardware,
                          width, height);
  };
  hooks.releaseTextures = DirectDetach;
  D3DAppSetSceneHooks(hooks);
}

// Whether a display mode that was set is given back by the end.
bool displayModeRestored() {
  bool owed = false;
  for (const std::string& line : ddRecordedCalls()) {
    if (line.starts_with("SetDisplayMode ") && line.ends_with("-> 00000000")) owed = true;
    if (line.starts_with("RestoreDisplayMode") && line.ends_with("-> 00000000")) owed = false;
  }
  return !owed;
}

TEST_F(D3DAppTest, ClearPixelIn555And565) {
  struct Row {
    uint32_t rgb, p555, p565;
  };
  for (const Row& r :
       {Row{0xFFFFFF, 0x7FFF, 0xFFDF}, Row{0xFF0000, 0x7C00, 0xF800}, Row{0x00FF00, 0x03E0, 0x07C0},
        Row{0x0000FF, 0x001F, 0x001F}, Row{0x808080, 0x4210, 0x8410}, Row{0x070707, 0, 0}}) {
    EXPECT_EQ(D3DAppClearPixel(r.rgb, true), r.p555) << std::hex << r.rgb;
    EXPECT_EQ(D3DAppClearPixel(r.rgb, false), r.p565) << std::hex << r.rgb;
  }
}

TEST_F(D3DAppTest, DefaultAdapterStartsFullScreenOnTheHardwareDevice) {
  ASSERT_TRUE(start()) << D3DAppLastErrorText();
  EXPECT_TRUE(d3dappi.bIsPrimary);  // one display driver: the primary
  EXPECT_TRUE(d3dappi.bFullscreen);
  EXPECT_TRUE(d3dappi.bRenderingIsOK);
  // The first device of the enumeration is passed over.
  EXPECT_EQ(driverNames(), (std::vector<std::string>{"RGB Emulation", "Direct3D HAL"}));
  EXPECT_EQ(d3dappi.CurrDriver, 1);
  EXPECT_EQ(d3dappi.ThisMode.w, 640);
  EXPECT_EQ(d3dappi.ThisMode.h, 480);
  EXPECT_EQ(displayMode().width, 640);
  EXPECT_NE(d3dappd.lpD3DViewport, D3dViewport::none);
  EXPECT_NE(d3dappi.lpZBuffer, DdSurface::none);
  EXPECT_EQ(windowText(gD3DApp.hwnd), "Vorantis 2");
  // The render state record went to the device.
  uint32_t value = 0;
  ASSERT_FALSE(ddFailed(deviceGetRenderState(d3dappd.lpD3DDevice, D3DRENDERSTATE_ZFUNC, value)));
  EXPECT_EQ(value, D3DCMP_GREATEREQUAL);
  ASSERT_FALSE(
      ddFailed(deviceGetRenderState(d3dappd.lpD3DDevice, D3DRENDERSTATE_SHADEMODE, value)));
  EXPECT_EQ(value, uint32_t(d3dapp.rstate.ShadeMode));
}

TEST_F(D3DAppTest, SwitchesBetweenFullScreenAndWindow) {
  ddSetRecording(true);
  ASSERT_TRUE(start()) << D3DAppLastErrorText();
  const int fullMode = d3dappi.CurrMode;
  // Back to a window of the size the window had before full screen.
  ASSERT_TRUE(D3DAppWindow(D3DAPP_YOUDECIDE, D3DAPP_YOUDECIDE)) << D3DAppLastErrorText();
  EXPECT_FALSE(d3dappi.bFullscreen);
  EXPECT_TRUE(d3dappi.bRenderingIsOK);
  EXPECT_EQ(d3dappi.szClient.cx, d3dappd.szWindowSaved.cx);
  // The window was made with an inside of the requested size.
  EXPECT_EQ(d3dappi.szClient.cx, 640);
  EXPECT_EQ(d3dappi.szClient.cy, 480);
  EXPECT_EQ(clientRect(gD3DApp.hwnd), (Rect{0, 0, 640, 480}));
  EXPECT_TRUE(displayModeRestored());
  EXPECT_NE(d3dappd.lpD3DViewport, D3dViewport::none);
  EXPECT_TRUE(D3DAppRenderFrame());
  EXPECT_TRUE(D3DAppShowBackBuffer(0)) << D3DAppLastErrorText();
  // And full screen again.
  ASSERT_TRUE(D3DAppEnterFullscreen(fullMode)) << D3DAppLastErrorText();
  EXPECT_TRUE(d3dappi.bFullscreen);
  EXPECT_FALSE(displayModeRestored());
  EXPECT_TRUE(D3DAppRenderFrame());
  EXPECT_EQ(liveObjects(), 4);
  ddSetRecording(false);
}

TEST_F(D3DAppTest, DisplayDriverChoiceOverAdapterProfiles) {
  // A second display driver without 3D is released; the primary is used.
  selectAdapterProfile("second2d");
  ASSERT_TRUE(start()) << D3DAppLastErrorText();
  EXPECT_TRUE(d3dappi.bIsPrimary);
  resetAll();

  // A 3D add-on card at the requested position is kept; a window is then
  // refused with the framework's own words.
  selectAdapterProfile("twodrivers");
  ASSERT_TRUE(start()) << D3DAppLastErrorText();
  EXPECT_FALSE(d3dappi.bIsPrimary);
  EXPECT_TRUE(d3dappi.bFullscreen);
  EXPECT_FALSE(D3DAppWindow(D3DAPP_YOUDECIDE, D3DAPP_YOUDECIDE));
  EXPECT_STREQ(D3DAppLastErrorText(),
               "It is not possible to create a D3D window with a hardware DirectDraw device.  "
               "Check the bIsPrimary flag before calling D3DAppWindow.\r\n");
  EXPECT_TRUE(d3dappi.bRenderingIsOK);  // refused before anything was torn down
  resetAll();

  // Device 0 on the same machine asks from the primary on: it has no 3D.
  selectAdapterProfile("twodrivers");
  ASSERT_TRUE(start(0)) << D3DAppLastErrorText();
  EXPECT_FALSE(d3dappi.bIsPrimary);
}

TEST_F(D3DAppTest, DriverListIsCappedAtFive) {
  std::vector<D3dDeviceProfile> devices;
  for (const char* n : {"first", "a", "bb", "ccc", "dddd", "eeeee", "ffffff", "ggggggg"})
    devices.push_back(device(n, false, {ddFormatForDepth(16)}));
  installDevices(devices);
  ASSERT_TRUE(start()) << D3DAppLastErrorText();
  EXPECT_EQ(driverNames(), (std::vector<std::string>{"a", "bb", "ccc", "dddd", "eeeee"}));
}

TEST_F(D3DAppTest, TextureFormatListAndChoice) {
  const DdPixelFormat pal8{DDPF_RGB | DDPF_PALETTEINDEXED8, 8, 0, 0, 0, 0};
  const DdPixelFormat pal4{DDPF_RGB | DDPF_PALETTEINDEXED4, 4, 0, 0, 0, 0};
  const DdPixelFormat argb{DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x7C00, 0x03E0, 0x001F, 0x8000};
  installDevices(
      {device("first", false),
       device("hal", true, {ddFormatForDepth(16), pal8, argb, ddFormatForDepth(15), pal4, argb})});
  ASSERT_TRUE(start(0)) << D3DAppLastErrorText();
  ASSERT_EQ(d3dappd.NumTextureFormats, 4);  // formats with alpha are left out
  EXPECT_EQ(d3dappd.TextureFormat[0].RedBPP, 5);
  EXPECT_EQ(d3dappd.TextureFormat[0].GreenBPP, 6);
  EXPECT_EQ(d3dappd.TextureFormat[2].GreenBPP, 5);
  EXPECT_EQ(d3dappd.TextureFormat[1].IndexBPP, 8);
  // The last palettized format wins.
  EXPECT_EQ(d3dappd.CurrTextureFormat, 3);
  EXPECT_EQ(d3dappd.ThisTextureFormat.IndexBPP, 4);
  resetAll();

  selectAdapterProfile("alphatex");
  ASSERT_TRUE(start()) << D3DAppLastErrorText();
  EXPECT_EQ(d3dappd.NumTextureFormats, 0);
  EXPECT_EQ(d3dappd.CurrTextureFormat, -1);
}

TEST_F(D3DAppTest, TexturesOffOffersNoHandlesAndOnGivesThemBack) {
  d3dappd.NumTextures = 2;
  d3dappd.TextureHandle[0] = 11;
  d3dappd.TextureHandle[1] = 12;
  d3dappd.OfferedTextureHandle[0] = 11;
  d3dappd.OfferedTextureHandle[1] = 12;
  ASSERT_TRUE(D3DAppSetTexturesOff(true));
  EXPECT_EQ(d3dappd.OfferedTextureHandle[0], 0u);
  EXPECT_EQ(d3dappd.OfferedTextureHandle[1], 0u);
  EXPECT_EQ(d3dappd.TextureHandle[1], 12u);
  ASSERT_TRUE(D3DAppSetTexturesOff(true));  // already off: nothing changes
  ASSERT_TRUE(D3DAppSetTexturesOff(false));
  EXPECT_EQ(d3dappd.OfferedTextureHandle[0], 11u);
  EXPECT_EQ(d3dappd.OfferedTextureHandle[1], 12u);
  EXPECT_FALSE(d3dappd.bTexturesDisabled);
}

TEST_F(D3DAppTest, EveryFailedCreateLeavesNothingBehind) {
  struct Row {
    const char* name;
    std::function<void()> setUp;
    const char* error;  // the start of the error text
  };
  const std::vector<Row> rows = {
      {"no video memory for the buffers", [] { selectAdapterProfile("lowvram"); },
       "There was not enough video memory"},
      {"no driver after the first",
       [] { installDevices({device("first", true, {ddFormatForDepth(16)})}); },
       "Cannot find a D3D device driver"},
      {"no driver for any depth",
       [] {
         D3dDeviceProfile d = device("only8", false);
         d.renderBitDepths = DDBD_8 | DDBD_24;
         installDevices({device("first", false), d});
       },
       "Cannot find a D3D device driver"},
      {"a Z-buffer the device cannot use",
       [] {
         D3dDeviceProfile d = device("z32", false);
         d.zBufferBitDepths = DDBD_32;
         installDevices({device("first", false), d, d});
       },
       "Create D3D device failed."},
      // Failures once the device exists, around the client's view on it.
      {"the viewport cannot be set",
       [] { gViewSteps.beforeCreated = [] { ddMakeSurfaceLost(d3dappi.lpBackBuffer); }; },
       "SetViewport failed."},
      {"the game's view cannot be made", [] { gViewSteps.viewFails = true; }, ""},
      {"the render state cannot be set",
       [] {
         // A scene left open makes the render state's own scene fail.
         gViewSteps.afterCreated = [] { deviceBeginScene(d3dappd.lpD3DDevice); };
       },
       "BeginScene failed in SetRenderState."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    resetAll();
    gViewSteps = ViewSteps{};
    row.setUp();
    installClientView();
    ddSetRecording(true);
    D3DAppSetRequestedMode(1, 640, 480);
    registerWindowClass("Example", 0, D3DAppWindowProc);
    Window w = createWindow(0, "Example", "x", WS_POPUP, 0, 0, 648, 526);
    D3DAppInfo* info = nullptr;
    EXPECT_FALSE(
        D3DAppCreate(0, w, createdForTest, nullptr, D3DAppDeviceDestroyed, nullptr, &info));
    EXPECT_EQ(info, nullptr);
    EXPECT_EQ(std::string(D3DAppLastErrorText()).rfind(row.error, 0), 0u) << D3DAppLastErrorText();
    EXPECT_EQ(liveObjects(), 0);
    EXPECT_FALSE(DirectState().attached);
    EXPECT_EQ(DirectTextureSlotAt(0)->source, DdSurface::none);
    for (const DriverProfile& d : adapterProfile().drivers) EXPECT_EQ(ddVideoMemoryUsed(&d), 0u);
    EXPECT_TRUE(displayModeRestored());
    EXPECT_EQ(d3dappi.lpDD, DirectDraw::none);
    EXPECT_EQ(d3dappd.lpD3D, Direct3D::none);
    EXPECT_FALSE(d3dappi.bRenderingIsOK);
    // Release and quit stay safe after the failure, and twice over.
    EXPECT_TRUE(D3DAppReleaseAll());
    EXPECT_TRUE(D3DAppReleaseAll());
    D3DAppQuit();
    D3DAppQuit();
    EXPECT_EQ(gD3DApp.bQuit, 1);
    ddSetRecording(false);
  }
}

TEST_F(D3DAppTest, RequestedModeIsTheScreenSize) {
  D3DAppSetRequestedMode(0, 800, 600);
  EXPECT_EQ(ScreenWidth, 800);
  EXPECT_EQ(ScreenHeight, 600);
  int32_t w = 0, h = 0;
  D3DAppGetRequestedSize(&w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
}

TEST_F(D3DAppTest, ReleaseAndQuitAfterASuccessfulStart) {
  ddSetRecording(true);
  ASSERT_TRUE(start()) << D3DAppLastErrorText();
  EXPECT_FALSE(displayModeRestored());
  EXPECT_EQ(liveObjects(), 4);  // DirectDraw, Direct3D, device and viewport
  int released = 0;
  D3DAppSceneHooks hooks;
  static int* counter = nullptr;
  counter = &released;
  hooks.releaseScene = [] { ++*counter; };
  D3DAppSetSceneHooks(hooks);
  D3DAppQuit();
  D3DAppQuit();
  EXPECT_EQ(released, 1);
  EXPECT_EQ(liveObjects(), 0);
  EXPECT_TRUE(displayModeRestored());
  Message m;
  ASSERT_TRUE(peekMessage(m, nullptr, true));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_FALSE(peekMessage(m, nullptr, true) && m.message == WM_QUIT);
  ddSetRecording(false);
}

// The back buffer lost and restored again and again, as the client's
// texture database hears of it: each restore gives the database's textures
// back before it makes its pool and images anew, so the slots in use stay
// as many as after the first and the world's textures still get one.
TEST_F(D3DAppTest, RestoredSurfacesLeaveTheTextureDatabaseItsSlots) {
  test_support::TempDir dir;
  asset_writers::Tx3Texture wall;
  wall.name = "WALL";
  wall.picture = asset_writers::patternPicture(8, 8, 1);
  const std::vector<uint8_t> tx3 = asset_writers::writeTx3({wall}, 103);
  dir.write("GAME.TX3", std::string(tx3.begin(), tx3.end()));
  slb_writer::ScopedResources resources(dir.str());
  installClientView(TextureDb::ResetSurfaces);
  ASSERT_TRUE(start()) << D3DAppLastErrorText();
  TextureDb::SetHost({});
  TextureDb::Init();
  ASSERT_TRUE(TextureDb::Load("game", 1, 1));
  const auto slotsInUse = [] {
    int n = 0;
    for (int32_t i = 0; i < kDirectTextureSlots; ++i)
      n += DirectTextureSlotAt(i)->source != DdSurface::none;
    return n;
  };
  ASSERT_GE(TextureDb::SelectD3D(0), 0);
  const int inUse = slotsInUse();
  ASSERT_GT(inUse, 100);  // the pool holds many
  ASSERT_LT(inUse, kDirectTextureSlots / 2);
  for (int restore = 0; restore < 4; ++restore) {
    SCOPED_TRACE(restore);
    ddMakeSurfaceLost(d3dappi.lpBackBuffer);
    ASSERT_TRUE(D3DAppRestoreLost()) << D3DAppLastErrorText();
    EXPECT_GE(TextureDb::SelectD3D(0), 0);
    EXPECT_EQ(slotsInUse(), inUse);
  }
  TextureDb::FreeAll();
  D3DAppQuit();
}

TEST_F(D3DAppTest, SkyDomeSkipsTheClearUnlessTheChipsetDrawsUnderIt) {
  ASSERT_TRUE(start()) << D3DAppLastErrorText();
  static int32_t chipset = 0;
  D3DAppSceneHooks hooks;
  hooks.chipset = [] { return chipset; };
  hooks.skyDomeActive = [] { return true; };
  D3DAppSetSceneHooks(hooks);
  D3DAppSetClearColor(0xFF0000);
  for (int32_t c : {0, 5, 6, 8, 9, 14}) {
    chipset = c;
    fill(d3dappi.lpBackBuffer, 0x1234, false);
    fill(d3dappi.lpZBuffer, 0x4321, true);
    ASSERT_TRUE(D3DAppClearBackBuffer());
    const bool cleared = c == 6 || c == 8 || c == 9;
    EXPECT_EQ(pixel(d3dappi.lpBackBuffer), cleared ? 0xF800 : 0x1234) << c;
    EXPECT_EQ(pixel(d3dappi.lpZBuffer), cleared ? 0 : 0x4321) << c;
  }
  // Without the dome every chipset clears.
  hooks.skyDomeActive = [] { return false; };
  D3DAppSetSceneHooks(hooks);
  chipset = 0;
  fill(d3dappi.lpBackBuffer, 0x1234, false);
  ASSERT_TRUE(D3DAppClearBackBuffer());
  EXPECT_EQ(pixel(d3dappi.lpBackBuffer), 0xF800);
}

TEST_F(D3DAppTest, ClearColourFollowsTheBackBufferNotTheTextureFormat) {
  // alphatex: the textures are 1555, the back buffer of the 16-bit mode 565.
  selectAdapterProfile("alphatex");
  ASSERT_TRUE(start()) << D3DAppLastErrorText();
  ASSERT_TRUE(DirectAttachDevice(d3dappi.lpDD, d3dappd.lpD3D, d3dappd.lpD3DDevice,
                                 d3dappd.lpD3DViewport, true));
  ASSERT_EQ(DirectTextureFormatInfo().clearPacking, 2u);
  D3DAppSetClearColor(0xFF0000);
  EXPECT_EQ(gD3DApp.clearColor, 0xF800u);
  fill(d3dappi.lpBackBuffer, 0x1234, false);
  ASSERT_TRUE(D3DAppClearBackBuffer());
  EXPECT_EQ(pixel(d3dappi.lpBackBuffer), 0xF800);

  // A 5-5-5 back buffer gets a 5-5-5 pixel whatever the textures are.
  DdSurfaceDesc d;
  d.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  d.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
  d.width = d.height = 8;
  d.pixelFormat = ddFormatForDepth(15);
  DdSurface back555;
  ASSERT_EQ(ddCreateSurface(d3dappi.lpDD, d, back555), DD_OK);
  const DdSurface kept = d3dappi.lpBackBuffer;
  d3dappi.lpBackBuffer = back555;
  D3DAppSetClearColor(0xFF0000);
  EXPECT_EQ(gD3DApp.clearColor, 0x7C00u);
  d3dappi.lpBackBuffer = kept;
  surfaceRelease(back555);
  DirectDetach();
}

TEST_F(D3DAppTest, SystemKeysNeverReachTheDefaultProcedure) {
  ASSERT_TRUE(start()) << D3DAppLastErrorText();
  static std::vector<uint32_t> hooked;
  hooked.clear();
  gD3DApp.keyHook = [](uint32_t message, uintptr_t wParam, intptr_t) {
    if (wParam == VK_F1 + 3) hooked.push_back(message);
    return false;
  };
  ScriptedInput alt;
  alt.kind = ScriptedInput::Kind::KeyDown;
  alt.vk = VK_MENU;
  injectInput(alt);
  // Alt+F4 would close the window in the default procedure.
  EXPECT_EQ(sendMessage(gD3DApp.hwnd, WM_SYSKEYDOWN, VK_F1 + 3, 0), 1);
  EXPECT_EQ(sendMessage(gD3DApp.hwnd, WM_SYSKEYUP, VK_F1 + 3, 0), 1);
  EXPECT_EQ(sendMessage(gD3DApp.hwnd, WM_SYSCHAR, 's', 0), 1);
  Message m;
  while (peekMessage(m, nullptr, true)) dispatchMessage(m);
  EXPECT_TRUE(isWindow(gD3DApp.hwnd));
  EXPECT_EQ(gD3DApp.bQuit, 0);
  EXPECT_EQ(hooked, (std::vector<uint32_t>{WM_SYSKEYDOWN, WM_SYSKEYUP}));
}

TEST_F(D3DAppTest, PausesNestAndOnlyTheOutermostPairActs) {
  ASSERT_TRUE(start()) << D3DAppLastErrorText();
  EXPECT_FALSE(d3dappi.bPaused);
  EXPECT_TRUE(D3DAppSetPaused(true));
  EXPECT_TRUE(D3DAppSetPaused(true));
  EXPECT_TRUE(d3dappi.bPaused);
  EXPECT_FALSE(D3DAppFrameAllowed());
  EXPECT_TRUE(D3DAppSetPaused(false));
  EXPECT_TRUE(d3dappi.bPaused);
  EXPECT_TRUE(D3DAppSetPaused(false));
  EXPECT_FALSE(d3dappi.bPaused);
  EXPECT_TRUE(D3DAppFrameAllowed());
  // A resume without a pause changes nothing; the next pause still acts.
  EXPECT_TRUE(D3DAppSetPaused(false));
  EXPECT_TRUE(D3DAppSetPaused(true));
  EXPECT_TRUE(d3dappi.bPaused);
  // The message box pauses around itself and leaves the count as it was.
  D3DAppMessageBox("%s", "hello");
  EXPECT_TRUE(d3dappi.bPaused);
  EXPECT_TRUE(D3DAppSetPaused(false));
  EXPECT_FALSE(d3dappi.bPaused);
}

}  // namespace
