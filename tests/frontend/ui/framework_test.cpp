/*
 * Tests for the graphics framework: its mode list, back-buffer depths, windowed sizing, the mode
 * search in GameApp::Init, giving the display away and taking it back in the main loop, and the
 * window procedure's handling of close, paint and palette messages. A scripted driver, registered
 * through GF_setDriverRegistrationHook, reports the modes listed in gOffers and refuses every
 * full-screen start, so each test chooses what the hardware seems to offer by setting gOffers
 * first. FrameworkTest shuts the framework down, clears the scripted offers, and on teardown also
 * clears the driver registry and mode table, so no state passes from one test to the next.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frontend/gfx/dc.h"
#include "frontend/gfx/driver.h"
#include "frontend/gfx/startup.h"
#include "frontend/ui/game_app.h"
#include "frontend/ui/game_framework.h"
#include "platform/gdi/gdi.h"
#include "platform/os/system.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"

namespace {

// A scripted driver table: the modes one fake driver offers.
struct Offer {
  // Index into the mode table that scriptedDetect fills; the same row also takes this offer's page
  // count and flags.
  int32_t mode;
  int32_t pages;
  uint32_t flags;
};
// Global because the driver's detect callback is a plain function with no context argument.
std::vector<Offer> gOffers;

// Writes this driver's id, pages and flags into the row of each offered mode and reports the
// FULLDIB class. It returns 1 when anything is offered and 0 otherwise.
int32_t scriptedDetect(int32_t id, int32_t, int32_t* cls, int32_t*, ZVGModeRow* modes) {
  for (const Offer& o : gOffers) {
    modes[o.mode] = {static_cast<uint8_t>(id), static_cast<uint8_t>(o.pages), o.flags};
  }
  if (cls) *cls = ZVG_CLASS_FULLDIB;
  return gOffers.empty() ? 0 : 1;
}

// Always sets MODE_NOT_SUPPORTED and returns 0, so every full-screen mode set through this driver
// fails.
int32_t scriptedInit(ZVGDC*, int32_t, int32_t, ZVGHandle, int32_t, int32_t, int32_t, int32_t,
                     int32_t) {
  ZVG_setResult(ZVG_RESULT_MODE_NOT_SUPPORTED);
  return 0;
}

const ZVGDriverHeader kScripted =
    ZVG_makeDriverHeader("FDIB8.DRV", ZVG_CLASS_FULLDIB, scriptedDetect, scriptedInit);

void registerScripted() {
  ZVG_registerDriver("FDIB8.DRV", &kScripted);
}

// Scans mode numbers 11 to 85 for one with exactly this resolution and depth, and returns -1 when
// none matches.
int32_t modeOf(int32_t x, int32_t y, int32_t bits) {
  for (int32_t m = 11; m <= 85; m++) {
    int32_t mx, my, mb;
    if (ZVG_modeResolution(m, &mx, &my, &mb) && mx == x && my == y && mb == bits) return m;
  }
  return -1;
}

class FrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Shut down first as well, in case an earlier test left the framework running.
    GF_shutdown();
    gOffers.clear();
    GF_setDriverRegistrationHook(registerScripted);
  }
  void TearDown() override {
    GF_shutdown();
    GF_setDriverRegistrationHook(nullptr);
    ZVG_unregisterAllDrivers();
    ZVG_resetModeTable();
    gOffers.clear();
  }

  // Builds the list under a mode mask, DirectDraw off so only the script
  // offers modes.
  void build(int32_t mask) {
    GFOptions o;
    o.words[7] = 0;  // the script stands in for the DIB drivers
    o.words[10] = mask;
    // words[10] holds the mode mask. Setting driversRegistered to false makes GF_buildModeList
    // register drivers again through the hook, on a 1024 x 768 desktop at 32 bits.
    GF_state().options = o;
    GF_state().driversRegistered = false;
    GF_state().screenWidth = 1024;
    GF_state().screenHeight = 768;
    GF_state().desktopBits = 32;
    GF_buildModeList();
  }

  const GFModeEntry* find(int32_t x, int32_t y, int32_t bits) {
    // Static so the returned pointer stays valid, though each later find overwrites it.
    static GFModeEntry e;
    return GF_findModeEntry(&e, x, y, bits) ? &e : nullptr;
  }
};

TEST_F(FrameworkTest, ModeListStretchesAndRetries) {
  gOffers = {{modeOf(320, 400, 8), 2, 0}, {modeOf(800, 600, 8), 1, 0}, {6, 1, 0}};
  // Only 15/16 bits asked for, only 8 offered: the list is built again with
  // every depth allowed, and the mask is put back.
  build(GF_ALLOW_15_16);
  EXPECT_EQ(GF_state().options.words[10], GF_ALLOW_15_16);
  ASSERT_GT(GF_state().fullScreenCount, 0);
  // 320 x 200 comes from mode 6 zoomed by 2. 320 x 400 is used directly with its two pages. 400 x
  // 300 is 800 x 600 with stretch 2. No offer yields 640 x 480.
  const GFModeEntry* e = find(320, 200, 8);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->mode, 6) << "standard VGA serves 320x200";
  EXPECT_EQ(e->zoom, 2);
  e = find(320, 400, 8);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->stretch, 0);
  EXPECT_EQ(e->pages, 2);
  e = find(400, 300, 8);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->mode, modeOf(800, 600, 8));
  EXPECT_EQ(e->stretch, 2);
  EXPECT_EQ(find(640, 480, 8), nullptr);

  // With only 320 x 400 offered under the 8-bit mask, 320 x 200 uses that mode with stretch 1.
  gOffers = {{modeOf(320, 400, 8), 1, 0}};
  build(GF_ALLOW_8);
  e = find(320, 200, 8);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->mode, modeOf(320, 400, 8));
  EXPECT_EQ(e->stretch, 1);
}

TEST_F(FrameworkTest, WindowedEntriesOnlyWithTheirMaskBit) {
  gOffers = {{modeOf(640, 480, 16), 1, 0}};
  build(GF_ALLOW_15_16);
  // Without GF_WINDOWED_ENTRIES, no entry uses mode -1, so no windowed 800 x 600 exists.
  for (int i = 0; i < GF_state().modeCount; i++) EXPECT_NE(GF_state().modeList[i].mode, -1);
  EXPECT_EQ(find(800, 600, -1), nullptr);

  build(GF_ALLOW_15_16 | GF_WINDOWED_ENTRIES);
  const GFModeEntry* e = find(800, 600, -1);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->mode, -1);
  EXPECT_EQ(e->bits, 32) << "a window has the desktop's depth";
  EXPECT_STREQ(e->name, "windowed");
  // Larger than the screen, or at a depth other than the first mode's: none.
  EXPECT_EQ(find(1024, 768, -1), nullptr);
  // 320 x 240 at 16 bits is the offered 640 x 480 at 16 bits with stretch 2.
  e = find(320, 240, 16);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->stretch, 2);
}

TEST_F(FrameworkTest, BackBufferDepths) {
  struct Case {
    int32_t display, mask;
    bool windowed, old;
    int32_t want;
  } cases[] = {
      {16, 0xF, false, false, 16}, {32, 0xF, false, false, 32}, {24, 0xB, false, false, 15},
      {32, 0x7, false, false, 24}, {32, 0x3, false, false, 15}, {32, 0xB, false, false, 15},
      {16, 0x1, false, false, 8},  {32, 0xD, false, false, 8},  {8, 0xF, false, false, 8},
      {32, 0xF, true, true, 8},    {32, 0xF, false, true, 32},
  };
  // For example, in the table a 24-bit display with mask 0xB gets 15 bits. A 32-bit display with
  // 0x7 gets 24. An 8-bit display gets 8, and the old flag gives 8 when windowed but keeps 32 full
  // screen.
  for (const Case& c : cases) {
    EXPECT_EQ(GF_backBufferBits(c.display, c.mask, c.windowed, c.old), c.want)
        << c.display << " mask " << c.mask;
  }
}

TEST_F(FrameworkTest, WindowedSizeRules) {
  gOffers = {{modeOf(320, 200, 8), 1, 0}, {modeOf(640, 400, 16), 1, 0}};
  GFOptions o;
  o.words[7] = 0;
  o.words[10] = 0xF;
  GF_setDriverOptions(o);
  ASSERT_NE(GF_init("test"), nullptr);
  GFModeEntry e;
  ASSERT_TRUE(GF_findModeEntry(&e, 320, 200, 8));
  // Windowed 320 x 200 opens a 320 x 240 back buffer. Doubled to 640 x 480 it fits the 1024-wide
  // screen, so the client area is zoomed.
  ASSERT_TRUE(GF_setMode(e, true, 1, 1));
  EXPECT_EQ(GF_state().backWidth, 320);
  EXPECT_EQ(GF_state().backHeight, 240);
  EXPECT_EQ(GF_state().clientWidth, 640) << "zoomed when it fits";
  EXPECT_EQ(GF_state().clientHeight, 480);
  EXPECT_NE(GF_state().backDC, nullptr);
  EXPECT_FALSE(GF_state().fullScreen);
  GF_shutdown();

  GF_init("test");
  // At 600 wide, 640 no longer fits, and the client stays at the back buffer's 320 x 240.
  GF_state().screenWidth = 600;
  ASSERT_TRUE(GF_setMode(e, true, 1, 1));
  EXPECT_EQ(GF_state().clientWidth, 320) << "too big doubled: no zoom";
  EXPECT_EQ(GF_state().clientHeight, 240);
  GF_shutdown();

  GF_init("test");
  ASSERT_TRUE(GF_findModeEntry(&e, 640, 400, 16));
  ASSERT_TRUE(GF_setMode(e, true, 1, 1));
  EXPECT_EQ(GF_state().backHeight, 480) << "any 640-wide size opens 640x480";
  GF_shutdown();

  // Full screen on a windowed entry fails; on a mode the driver refuses too.
  GF_init("test");
  GFModeEntry windowedEntry;
  windowedEntry.mode = -1;
  // A windowed entry cannot go full screen. The real mode fails too, because scriptedInit refuses
  // every start.
  EXPECT_FALSE(GF_setMode(windowedEntry, false, 1, 1));
  EXPECT_FALSE(GF_setMode(e, false, 1, 1));
}

class SearchApp : public GameApp {
 public:
  SearchApp() : GameApp("search") {}
};

TEST_F(FrameworkTest, SixteenAndFifteenBitsStandInForEachOther) {
  // Only 640 x 480 at 15 bits is offered, yet the app asks for 16 in a window. Init settles on 15
  // and builds its root.
  gOffers = {{modeOf(640, 480, 15), 1, 0}};
  {
    SearchApp app;
    app.frameworkOptions.words[1] = 0;
    app.frameworkOptions.words[7] = 0;
    app.bitsPerPixel = 16;
    app.windowed = 1;
    app.Init();
    EXPECT_EQ(app.bitsPerPixel, 15);
    EXPECT_EQ(app.width, 640);
    EXPECT_NE(app.root, nullptr);
    GF_shutdown();
  }
  struct Case {
    int32_t bits;
    const char* text;
  } cases[] = {
      {16, "Error: Unable to find 800x600x15/16 graphics mode\n"},
      {15, "Error: Unable to find 800x600x16/15 graphics mode\n"},
      {8, "Error: Unable to find 800x600x8 graphics mode\n"},
  };
  for (const Case& c : cases) {
    SearchApp app;
    app.frameworkOptions.words[1] = 0;
    app.frameworkOptions.words[7] = 0;
    app.width = 800;
    app.height = 600;
    app.bitsPerPixel = c.bits;
    app.windowed = 1;
    platform::ScopedExitThrows throws;
    testing::internal::CaptureStderr();
    try {
      app.Init();
      ADD_FAILURE() << "no fatal error";
    } catch (const platform::ProcessExit& e) {
      EXPECT_EQ(e.code, 3);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.text);
    GF_shutdown();
  }
}

}  // namespace

namespace {

// Gives the display away on its first tick, takes it back after two idle
// ticks and quits a little later.
class Cycler : public Gadget {
 public:
  Cycler() : Gadget("cycler") {}
  // Ticks keep arriving while the app is inactive, and idleTicks depends on that. Phase 0 gives
  // the display away; phase 1 takes it back on the second idle tick; phase 2 quits once more than
  // 10 ticks have passed in all.
  void Tick(uint32_t) override {
    GameApp* app = GetFrontEndApp();
    ticks++;
    const bool active = app->appFlags & APP_ACTIVE;
    if (active && phase == 0) {
      phase = 1;
      app->SetActive(false);
    } else if (!active && phase == 1 && ++idleTicks == 2) {
      phase = 2;
      app->SetActive(true);
    } else if (active && phase == 2 && ticks > 10) {
      app->Quit();
    }
  }
  int phase = 0;
  int ticks = 0;
  int idleTicks = 0;
};

class CyclingApp : public GameApp {
 public:
  CyclingApp() : GameApp("cycle") {}
  void ReleaseDisplay() override {
    released++;
    GameApp::ReleaseDisplay();
  }
  void RestartDisplay() override {
    // RestartDisplay also runs when the app starts, which is why restarted ends at 2. The cycler
    // is added only on the first call, so coming back does not add a second one.
    restarted++;
    GameApp::RestartDisplay();
    if (!cycler) {
      cycler = new Cycler;
      root->AddChild(cycler);
      cycler->Show(true);
    }
  }
  int released = 0;
  int restarted = 0;
  Cycler* cycler = nullptr;
};

// Runs the app in a 640 x 480 window at 16 bits until it quits.
void runWindowed(GameApp& app) {
  // The only offer is 640 x 480 at 16 bits, matching the depth and window the app asks for.
  gOffers = {{modeOf(640, 480, 16), 1, 0}};
  app.frameworkOptions.words[1] = 0;
  app.frameworkOptions.words[7] = 0;
  app.bitsPerPixel = 16;
  app.windowed = 1;
  app.Init();
  app.Run();
}

TEST_F(FrameworkTest, DisplayIsGivenAwayAndTakenBackWhileTicksGoOn) {
  CyclingApp app;
  runWindowed(app);
  EXPECT_EQ(app.released, 1);
  EXPECT_EQ(app.restarted, 2) << "once at start, once on coming back";
  EXPECT_EQ(app.cycler->idleTicks, 2);
  EXPECT_TRUE(app.appFlags & APP_QUIT);
  // Run returns after the quit, with the framework already shut down.
  EXPECT_FALSE(GF_state().initialised) << "the loop's end closed the framework";
}

// Stays given away until the system asks the program to end.
class Waiter : public Gadget {
 public:
  Waiter() : Gadget("waiter") {}
  // Gives the display away, then asks for a system quit on the second idle tick. The test expects
  // idleTicks to stop at 2, so that request ends the run before the fallback at 50 is reached.
  void Tick(uint32_t) override {
    GameApp* app = GetFrontEndApp();
    if (app->appFlags & APP_ACTIVE) {
      app->SetActive(false);
    } else if (++idleTicks == 2) {
      platform::setSystemQuitRequested(true);
    } else if (idleTicks > 50) {
      app->Quit();  // the test's own way out
    }
  }
  int idleTicks = 0;
};

class WaitingApp : public GameApp {
 public:
  WaitingApp() : GameApp("wait") {}
  void RestartDisplay() override {
    GameApp::RestartDisplay();
    if (!waiter) {
      waiter = new Waiter;
      root->AddChild(waiter);
      waiter->Show(true);
    }
  }
  Waiter* waiter = nullptr;
};

TEST_F(FrameworkTest, SystemQuitEndsTheWaitWhileTheDisplayIsGivenAway) {
  WaitingApp app;
  runWindowed(app);
  // The request is a global flag, reset here so later tests start without it.
  platform::setSystemQuitRequested(false);
  EXPECT_EQ(app.waiter->idleTicks, 2);
  EXPECT_TRUE(app.appFlags & APP_QUIT);
}

// The window's close button asks before closing, full screen too (where
// the main loop ends and the window stays for the shutdown); a quit from
// the system never asks.
TEST_F(FrameworkTest, CloseAsksUnlessTheSystemQuits) {
  ASSERT_TRUE(platform::registerWindowClass("GFCloseTest", 0, GF_windowProc));
  struct Case {
    bool fullScreen, systemQuit, asks;
  };
  for (const Case c : {Case{false, false, true}, Case{false, true, false}, Case{true, true, false},
                       Case{true, false, true}}) {
    // Each case clears the quit, sets the mode and the system-quit flag, then sends WM_CLOSE.
    // "Confirm Exit" on stderr shows that the question was asked. A quit is requested every time,
    // and the window survives only in full screen.
    GF_clearQuit();
    GF_state().fullScreen = c.fullScreen;
    platform::setSystemQuitRequested(c.systemQuit);
    platform::Window w = platform::createWindow(0, "GFCloseTest", "close", 0, 0, 0, 64, 64);
    ASSERT_NE(w, nullptr);
    testing::internal::CaptureStderr();
    platform::sendMessage(w, platform::WM_CLOSE, 0, 0);
    const std::string said = testing::internal::GetCapturedStderr();
    platform::setSystemQuitRequested(false);
    EXPECT_EQ(said.find("Confirm Exit") != std::string::npos, c.asks) << said;
    EXPECT_TRUE(GF_quitRequested()) << c.fullScreen << c.systemQuit;
    EXPECT_EQ(platform::isWindow(w), c.fullScreen);
    if (platform::isWindow(w)) platform::destroyWindow(w);
  }
  GF_state().fullScreen = false;
  GF_clearQuit();
  platform::unregisterWindowClass("GFCloseTest");
}

// A repaint request from the system reaches the application's hook.
TEST_F(FrameworkTest, PaintReachesTheApplicationsHook) {
  ASSERT_TRUE(platform::registerWindowClass("GFPaintTest", 0, GF_windowProc));
  // Static because the captureless lambda given to GF_setWindowHook can reach only statics. It is
  // reset again after creating the window, so the count covers only the WM_PAINT sent below.
  static int paints;
  paints = 0;
  GF_setWindowHook([](platform::Window w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == platform::WM_PAINT) paints++;
    return platform::defWindowProc(w, message, wParam, lParam);
  });
  platform::Window w = platform::createWindow(0, "GFPaintTest", "paint", 0, 0, 0, 64, 64);
  ASSERT_NE(w, nullptr);
  paints = 0;
  platform::sendMessage(w, platform::WM_PAINT, 0, 0);
  EXPECT_EQ(paints, 1);
  GF_setWindowHook(nullptr);
  platform::destroyWindow(w);
  platform::unregisterWindowClass("GFPaintTest");
}

// On a palette desktop, a window that gets its colours back after another
// program took them paints itself again; one whose colours stayed does not.
TEST_F(FrameworkTest, ARealizedPaletteThatChangedColoursRepaintsTheWindow) {
  platform::DesktopDescription desk;
  // An 8-bit desktop, so the window's colours come from a palette that another program can take.
  desk.format = platform::formatForDepth(8);
  platform::setDesktop(desk);
  gOffers = {{modeOf(320, 200, 8), 1, 0}};
  GFOptions o;
  o.words[7] = 0;
  o.words[10] = 0xF;
  GF_setDriverOptions(o);
  ASSERT_NE(GF_init("test"), nullptr);
  GFModeEntry e;
  ASSERT_TRUE(GF_findModeEntry(&e, 320, 200, 8));
  ASSERT_TRUE(GF_setMode(e, true, 1, 1));
  ASSERT_NE(GF_state().displayDC, nullptr);
  platform::Window w = GF_state().mainWindow;
  static int paints;
  GF_setWindowHook([](platform::Window window, uint32_t message, uintptr_t wParam,
                      intptr_t lParam) {
    if (message == platform::WM_PAINT) paints++;
    return platform::defWindowProc(window, message, wParam, lParam);
  });
  // Dispatches every queued message, so repaints queued by the palette handling are counted.
  auto pump = [] {
    platform::Message m;
    while (platform::peekMessage(m, nullptr, true)) platform::dispatchMessage(m);
  };
  // Startup paints are drained and then forgotten.
  pump();
  paints = 0;

  // Another program's palette takes the screen's colours.
  std::vector<platform::PaletteEntry> grey(256);
  // A 256-entry grey ramp is realized on the screen DC, changing at least one colour. The old
  // palette is selected back before the DC is released.
  for (int i = 0; i < 256; i++) grey[size_t(i)] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
  platform::Palette other = platform::createPalette(grey);
  platform::Dc screen = platform::getDc(nullptr);
  platform::Palette old = platform::selectPalette(screen, other, false);
  ASSERT_GT(platform::realizePalette(screen), 0);
  platform::selectPalette(screen, old, false);
  platform::releaseDc(nullptr, screen);

  for (const uint32_t message : {platform::WM_PALETTECHANGED, platform::WM_QUERYNEWPALETTE}) {
    SCOPED_TRACE(message);
    // The first message restores the colours and returns 1, and one paint follows. A second one
    // finds nothing changed, returns 0 and paints nothing. The grey palette is then realized again
    // so the next message starts from taken colours.
    EXPECT_EQ(platform::sendMessage(w, message, 0, 0), 1);
    pump();
    EXPECT_EQ(paints, 1) << "the colours came back";
    paints = 0;
    EXPECT_EQ(platform::sendMessage(w, message, 0, 0), 0);
    pump();
    EXPECT_EQ(paints, 0) << "nothing changed";
    screen = platform::getDc(nullptr);
    old = platform::selectPalette(screen, other, false);
    platform::realizePalette(screen);
    platform::selectPalette(screen, old, false);
    platform::releaseDc(nullptr, screen);
  }

  // A burst of palette messages, each bringing the colours back, paints once.
  paints = 0;
  EXPECT_EQ(platform::sendMessage(w, platform::WM_PALETTECHANGED, 0, 0), 1);
  screen = platform::getDc(nullptr);
  old = platform::selectPalette(screen, other, false);
  platform::realizePalette(screen);
  platform::selectPalette(screen, old, false);
  platform::releaseDc(nullptr, screen);
  // Both messages return 1, because the grey palette was realized between them, yet only one paint
  // arrives after the pump.
  EXPECT_EQ(platform::sendMessage(w, platform::WM_QUERYNEWPALETTE, 0, 0), 1);
  pump();
  EXPECT_EQ(paints, 1);
  GF_setWindowHook(nullptr);
  GF_shutdown();
  platform::deletePalette(other);
  // The default desktop is restored after the framework shuts down and the grey palette is
  // deleted.
  platform::setDesktop(platform::DesktopDescription{});
}

}  // namespace
