/*
 * Runs the front end's application. Command-line options are parsed first. The framework is then
 * opened, and its event callbacks go through file-scope adapters to the one GameApp that gApp
 * points at. A main loop polls events, ticks every gadget, repaints and presents. Repainting works
 * on regions: invalidations gather in dirty, RepaintDirty paints dirty together with the previous
 * frame's dirty area and adds it to updated, and Flip presents updated together with what the last
 * frame presented. When the application goes inactive, the loop releases its regions, idles, and
 * restarts the display once it is active again.
 */
#include "frontend/ui/game_app.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "client/util/random.h"
#include "frontend/gfx/dc.h"
#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/primitives.h"
#include "frontend/gfx/region.h"
#include "frontend/gfx/startup.h"
#include "frontend/ui/command_line.h"
#include "frontend/ui/gfx_facade.h"
#include "platform/os/path.h"
#include "platform/os/system.h"
#include "platform/window/input_pending.h"
#include "platform/window/keys.h"

namespace {

// The one live application, set by the constructor and cleared by its destructor. Every adapter
// checks it for null, so events that arrive while there is no application are dropped.
GameApp* gApp = nullptr;

// The debug trace of the front end keeps nothing.
void traceText(const char*) {}
// Counts Update calls and AdvanceFrame calls; FrameCounter reads it.
uint32_t gFrameCounter = 0;
// Milliseconds gathered since the sound service last ran; Update resets it after each service.
uint32_t gSoundTimer = 0;
// Flipped once per repaint, so the optional repaint outlines change colour from one frame to the
// next.
int32_t gOutlineToggle = 0;

// The shortest pass of an idle main loop (about 100 frames a second).
constexpr uint32_t kPassMs = 10;
// Button bits handed to gadgets, built from the library's message bits by buttonsOf.
constexpr int32_t kButtonLeft = 1;
constexpr int32_t kButtonRight = 2;

// The scan code sits in bits 8..15 of the message word and the character in bits 0..7; for
// example, the message 0x1C0D gives scan code 0x1C and character 0x0D.
KeyEvent keyOf(const ZVGEvent& e) {
  KeyEvent k;
  k.virtualKey = VirtualKeyOfScanCode(int((e.message >> 8) & 0xFF));
  k.character = e.message & 0xFF;
  k.modifiers = e.modifiers;
  return k;
}

}  // namespace

// Maps a scan code to a virtual key, then folds the keypad range 0x60..0x6E onto kCursorBlock. A
// table entry of 0 leaves the key as the platform gave it: 0x6A (index 10) passes through
// unchanged, while 0x60 becomes 0x2D.
uint32_t VirtualKeyOfScanCode(int scanCode) {
  // Keypad keys 0 .. 9 and the decimal point, as the editing keys they share a code with.
  static constexpr uint32_t kCursorBlock[] = {0x2D, 0x23, 0x28, 0x22, 0x25, 0x0C, 0x27, 0x24,
                                              0x26, 0x21, 0,    0,    0,    0,    0x2E};
  const uint32_t vk = uint32_t(platform::virtualKeyOfScanCode(scanCode, false));
  // The range check keeps the index within the table's 15 entries, since 0x6E - 0x60 = 14.
  if (vk >= 0x60 && vk <= 0x6E && kCursorBlock[vk - 0x60]) return kCursorBlock[vk - 0x60];
  return vk;
}

namespace {

// The button that changed travels in the message word.
int32_t buttonsOf(const ZVGEvent& e) {
  int32_t b = 0;
  if (e.message & ZVG_LEFT_BUTTON) b |= kButtonLeft;
  if (e.message & ZVG_RIGHT_BUTTON) b |= kButtonRight;
  return b;
}

void keyDownAdapter(const ZVGEvent& e) {
  if (gApp) gApp->OnKeyDown(keyOf(e));
}
void keyRepeatAdapter(const ZVGEvent& e) {
  if (gApp) gApp->OnKeyRepeat(keyOf(e));
}
void keyUpAdapter(const ZVGEvent& e) {
  if (gApp) gApp->OnKeyUp(keyOf(e));
}
void mouseDownAdapter(const ZVGEvent& e) {
  const int32_t b = buttonsOf(e);
  // An event whose message carries neither button bit is not passed on.
  if (gApp && b) gApp->OnMouseDown(e.where_x, e.where_y, b);
}
void mouseUpAdapter(const ZVGEvent& e) {
  const int32_t b = buttonsOf(e);
  if (gApp && b) gApp->OnMouseUp(e.where_x, e.where_y, b);
}
// The position is stored before dispatch, so Update's hover refresh and DrawCursor use it even
// when a derived OnMouseMove ignores it.
void mouseMoveAdapter(const ZVGEvent& e) {
  if (!gApp) return;
  gApp->lastMouseX = e.where_x;
  gApp->lastMouseY = e.where_y;
  gApp->OnMouseMove(e.where_x, e.where_y);
}
void activateAdapter(bool active) {
  if (gApp) gApp->OnActivate(active);
}
// With no application, the adapter returns ZVG_NO_SUSPEND_BLOCK, the same value OnModeSwitch
// always returns.
int32_t suspendAdapter(ZVGDC* dc, int32_t code) {
  return gApp ? gApp->OnModeSwitch(dc, code) : ZVG_NO_SUSPEND_BLOCK;
}
// Messages go to the application's WindowProc, or straight to the default procedure when there is
// no application.
intptr_t windowHookAdapter(platform::Window w, uint32_t message, uintptr_t wParam,
                           intptr_t lParam) {
  if (gApp) return gApp->WindowProc(w, message, wParam, lParam);
  return platform::defWindowProc(w, message, wParam, lParam);
}

// Stops the program when the library could not allocate a region.
ZVGRegion* checked(ZVGRegion* region) {
  if (!region) FatalError("Out of memory");
  return region;
}

// Merges region into into, copying it when into is still null, so the caller keeps ownership of
// the region it passed.
void addRegion(ZVGRegion*& into, const ZVGRegion* region) {
  if (!into) {
    into = checked(ZVG_copyRegion(region));
  } else if (ZVG_unionRegion(into, region) < 0) {
    FatalError("Out of memory");
  }
}

// The new rectangle region becomes into itself when into is null; otherwise it is freed once it
// has been merged.
void addRect(ZVGRegion*& into, const ZVGRect& r) {
  ZVGRegion* region = checked(ZVG_newRectRegion(r.left, r.top, r.right, r.bottom));
  if (!into) {
    into = region;
    return;
  }
  ZVG_unionRegion(into, region);
  ZVG_freeRegion(region);
}

// Nulls the pointer after freeing it, so a second call on the same pointer does nothing.
void freeRegion(ZVGRegion*& region) {
  if (region) ZVG_freeRegion(region);
  region = nullptr;
}

// Carries the application through the library's void* traversal callback.
struct PaintContext {
  GameApp* app;
};

// Called once per rectangle of the repaint region. With outlineRepaints set, it draws each painted
// rectangle's outline and both diagonals over the whole-screen viewport, in green and magenta on
// alternate frames.
void paintOne(void* context, const ZVGRect* r) {
  GameApp* app = static_cast<PaintContext*>(context)->app;
  if (r->left >= r->right || r->top >= r->bottom) return;
  app->PaintRegion(*r);
  if (app->outlineRepaints) {
    ZVG_setViewport(0, 0, app->width, app->height);
    ZVG_setClipRect(0, 0, app->width, app->height);
    if (gOutlineToggle == 0) {
      ZVG_setColorRGB(0, 255, 0);
    } else {
      ZVG_setColorRGB(255, 0, 255);
    }
    // Right and bottom edges are exclusive, hence the -1.
    ZVG_rectOutline(r->left, r->top, r->right - 1, r->bottom - 1);
    ZVG_line(r->left, r->top, r->right - 1, r->bottom - 1);
    ZVG_line(r->left, r->bottom - 1, r->right - 1, r->top);
  }
}

// The gadgets in paint order whose whole chain is shown.
template <typename Fn>
void forEachShown(Gadget* top, Fn&& fn) {
  Gadget* g = top;
  while (g) {
    // A hidden or dying gadget hides its whole subtree, so none of its children are visited.
    if (!(g->flags & GF_SHOWN) || (g->flags & GF_DYING)) {
      // Skip the subtree: step to the next sibling towards the front, or up.
      Gadget* s = g;
      g = nullptr;
      // The climb never passes top: once it reaches top with no earlier sibling, g stays null and
      // the walk ends.
      while (s && s != top) {
        if (s->prev) {
          g = s->prev;
          break;
        }
        s = s->parent;
      }
      continue;
    }
    fn(g);
    g = Gadget::NextInPaintOrder(g, top);
  }
}

}  // namespace

GameApp* GameApp::Instance() {
  return gApp;
}

uint32_t GameApp::FrameCounter() {
  return gFrameCounter;
}

void GameApp::AdvanceFrame() {
  gFrameCounter++;
}

// Seeds the shared random generator from the clock, so random track choice differs between runs.
GameApp::GameApp(const char* t) : title(CopyText(t)) {
  randomSeed(static_cast<uint32_t>(std::time(nullptr)));
  lastTick = platform::tickCountMs();
  // Placing the last sample a second back makes the first UpdateFrameTiming take a sample at once,
  // since now - lastSampleTick > 999.
  lastSampleTick = lastTick - 1000;
  lastFrameTick = lastTick;
  // Driver options handed to the framework in Init; word 10 becomes the framework's mode mask.
  static constexpr int32_t kOptions[11] = {0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 15};
  for (int i = 0; i < 11; i++) frameworkOptions.words[i] = kOptions[i];
  // A newer application replaces any earlier one as gApp.
  gApp = this;
}

GameApp::~GameApp() {
  appFlags &= ~APP_ACTIVE;
  delete[] title;
  title = nullptr;
  if (root) {
    Gadget* r = root;
    // The root is destroyed, then forgotten and its root pointer nulled, before destroyed gadgets
    // are flushed. This way capture, hover and the modal stack hold none of them when they are
    // freed.
    r->Destroy();
    ForgetGadget(r);
    FlushDestroyedGadgets();
  }
  // Regions live in the library's pools, which close with the library.
  if (ZVG_state.coreStarted) {
    freeRegion(previousDirty);
    freeRegion(dirty);
    freeRegion(presentPending);
    freeRegion(updated);
  }
  // Cached pictures are DCs of the library; they go before it closes.
  if (ZVG_state.coreStarted) Gfx::FlushBitmapCache();
  // Clears gApp only while it still names this object, so destroying an older application leaves a
  // newer one in place.
  if (gApp == this) gApp = nullptr;
}

bool GameApp::ParseCommandLine(int argc, char** argv) {
  // Every argument is processed even after an error, so all bad arguments are counted; any error
  // makes Main return 1.
  for (int i = 1; i < argc; i++) ProcessArgument(argv[i]);
  return errorCount == 0;
}

void GameApp::ProcessArgument(const char* argument) {
  ArgumentSink sink;
  // Options and plain file names go to the virtual handlers, so a derived class can accept more of
  // them.
  sink.option = [this](const char* name, const char* value) { HandleOption(name, value); };
  sink.fileName = [this](const char* text) { HandleFileName(text); };
  ProcessArgumentText(argument, sink);
}

void GameApp::HandleOption(const char* name, const char* value) {
  // Names are compared without regard to case. /F and /W choose the display kind that Init opens,
  // and /Q makes Esc quit; any other option counts as an error.
  if (platform::equalsIgnoreCase(name, "/F") || platform::equalsIgnoreCase(name, "/FULLSCREEN")) {
    windowed = 0;
  } else if (platform::equalsIgnoreCase(name, "/W") ||
             platform::equalsIgnoreCase(name, "/WINDOW")) {
    windowed = 1;
  } else if (platform::equalsIgnoreCase(name, "/Q")) {
    escQuits = 1;
  } else {
    char text[600];
    // A null value prints as empty, and snprintf truncates an overlong value to the buffer.
    std::snprintf(text, sizeof text, " (value '%s')", value ? value : "");
    traceText(text);
    errorCount++;
  }
}

// Every non-option argument is an error here; a derived class overrides this to accept file names.
void GameApp::HandleFileName(const char* text) {
  char line[600];
  std::snprintf(line, sizeof line, "Unhandled filename (or other non-option arg type) '%s'\n",
                text ? text : "");
  traceText(line);
  errorCount++;
}

int GameApp::Main(GameApp& app, int argc, char** argv) {
  // The run goes in order: parse, open the display, run until quit, restore the pointer. A parse
  // failure returns 1 before anything is opened.
  if (!app.ParseCommandLine(argc, argv)) return 1;
  app.Init();
  app.Run();
  app.ShowCursorOnExit();
  return app.exitCode;
}

void GameApp::Init() {
  // The framework and its callbacks are set up only once; a later Init goes straight to the mode
  // lookup.
  if (!framework) {
    GF_setDriverOptions(frameworkOptions);
    framework = GF_init(title ? title : "Generic Game App");
    if (!framework) FatalError(nullptr);
    GF_setCallback(GF_CB_KEYDOWN, keyDownAdapter);
    GF_setCallback(GF_CB_KEYREPEAT, keyRepeatAdapter);
    GF_setCallback(GF_CB_KEYUP, keyUpAdapter);
    GF_setCallback(GF_CB_MOUSEDOWN, mouseDownAdapter);
    GF_setCallback(GF_CB_MOUSEUP, mouseUpAdapter);
    GF_setCallback(GF_CB_MOUSEMOVE, mouseMoveAdapter);
    GF_setActivateCallback(activateAdapter);
    GF_setSuspendCallback(suspendAdapter);
    GF_setWindowHook(windowHookAdapter);
  }
  const int32_t w = width, h = height;
  // A 15-bit request falls back to 16 bits and a 16-bit request to 15, and bitsPerPixel changes to
  // the depth found. Any other depth must exist exactly, or the program stops.
  if (bitsPerPixel == 16) {
    if (!GF_findModeEntry(&mode, w, h, 16)) {
      bitsPerPixel = 15;
      if (!GF_findModeEntry(&mode, w, h, 15)) {
        FatalError("Unable to find %dx%dx15/16 graphics mode", w, h);
      }
    }
  } else if (bitsPerPixel == 15) {
    if (!GF_findModeEntry(&mode, w, h, 15)) {
      bitsPerPixel = 16;
      if (!GF_findModeEntry(&mode, w, h, 16)) {
        FatalError("Unable to find %dx%dx16/15 graphics mode", w, h);
      }
    }
  } else if (!GF_findModeEntry(&mode, w, h, bitsPerPixel)) {
    FatalError("Unable to find %dx%dx%d graphics mode", w, h, bitsPerPixel);
  }
  RestartDisplay();
  // In a window the system pointer is hidden, because DrawCursor draws its own.
  if (windowed) platform::showCursor(false);
}

void GameApp::RestartDisplay() {
  // The mode is set from the entry in mode, and the real size is then read back from the display
  // DC as maximum coordinate + 1 (639 gives 640).
  if (!GF_setMode(mode, windowed, 1, 1)) FatalError(nullptr);
  framework->window = platform::activeWindow();
  appFlags |= APP_ACTIVE;
  width = ZVG_getMaxX(framework->displayDC) + 1;
  height = ZVG_getMaxY(framework->displayDC) + 1;
  if (paletteFile) {
    LoadPalette(paletteFile);
  } else {
    SetColorCubePalette();
  }
  // The root gadget survives display restarts and is created only the first time.
  if (!root) {
    root = CreateRootGadget();
    if (!root) FatalError("Failed to create root gadget");
  }
  // Drawing goes to the framework's draw DC, which is either a back buffer or the display itself.
  ZVG_makeCurrentDC(framework->drawDC);
  ZVG_clearDevice();
}

void GameApp::ShowCursorOnExit() {
  if (windowed) platform::showCursor(true);
}

void GameApp::Run() {
  // When PumpLoop returns while the application is still active, the application quits. Only a
  // pump that ended through SetActive(false) leads to releasing the display, idling until the
  // application is active again, and restarting the display.
  while (!(appFlags & APP_QUIT)) {
    if (appFlags & APP_ACTIVE) PumpLoop();
    if (!(appFlags & APP_QUIT) && (appFlags & APP_ACTIVE)) appFlags |= APP_QUIT;
    if (!(appFlags & (APP_QUIT | APP_ACTIVE))) {
      ReleaseDisplay();
      IdleWait();
    }
    if (!(appFlags & APP_QUIT) && (appFlags & APP_ACTIVE)) RestartDisplay();
  }
}

void GameApp::OnFatalError() {}

void GameApp::ReleaseDisplay() {
  // The library has closed and taken its region pools with it.
  previousDirty = dirty = presentPending = updated = nullptr;
}

void GameApp::PumpLoop() {
  // The quit flag is cleared first, so a quit left from an earlier run does not end this pump at
  // once.
  GF_clearQuit();
  uint32_t passStart = platform::tickCountMs();
  do {
    GF_pollEvents();
    OnTick();
    OnDraw();
    // Nothing here waits for the screen, so an unpaced loop would take a
    // whole processor to repaint nothing. At most one pass every 10 ms,
    // unless scripted input is driving the pump.
    if (!platform::scriptedInputPending()) {
      const uint32_t spent = platform::tickCountMs() - passStart;
      if (spent < kPassMs) platform::sleepMs(kPassMs - spent);
    }
    // Each pass is timed from after the sleep; a pass that took 4 ms sleeps 6.
    passStart = platform::tickCountMs();
  } while (!GF_quitRequested());
  // Shutting the framework down closes the library, which is why ReleaseDisplay only drops its
  // region pointers.
  GF_shutdown();
}

void GameApp::OnTick() {
  const uint32_t now = platform::tickCountMs();
  // Skips when no millisecond has passed, so Update never gets 0. The unsigned subtraction stays
  // right across tick wraparound.
  if (now == lastTick) return;
  Update(now - lastTick);
  lastTick = now;
}

void GameApp::Update(uint32_t elapsedMs) {
  gFrameCounter++;
  gSoundTimer += elapsedMs;
  // The sound service runs once more than 333 ms have gathered, for example after 34 passes of 10
  // ms. The timer keeps gathering while sound is not started.
  if (soundStarted && gSoundTimer > 333) {
    ServiceSound();
    gSoundTimer = 0;
  }
  if (!root) return;
  // A pending hover refresh, set by ForgetGadget or RequestRedraw, replays the last pointer
  // position so that hover moves to whatever is now under it.
  if (hoverRefresh) {
    OnMouseMove(lastMouseX, lastMouseY);
    hoverRefresh = 0;
  }
  // The order is collected before any Tick runs, so a gadget added during a tick first ticks in
  // the next Update.
  std::vector<Gadget*> order;
  for (Gadget* g = root; g; g = Gadget::NextInPaintOrder(g, root)) order.push_back(g);
  for (Gadget* g : order) {
    if (!(g->flags & (GF_NO_TICK | GF_DYING))) g->Tick(elapsedMs);
  }
}

void GameApp::OnDraw() {
  // Nothing is drawn once the framework has been asked to leave.
  if (GF_quitRequested()) return;
  if (root) {
    forEachShown(root, [](Gadget* g) {
      // A gadget shown for the first time invalidates itself once; GF_FIRST_SHOWN keeps this from
      // happening again.
      if (!(g->flags & GF_FIRST_SHOWN)) {
        g->InvalidateOnce(true);
        g->flags |= GF_FIRST_SHOWN;
      }
    });
  }
  RepaintDirty();
  UpdateFrameTiming();
  TrackCursor();
  // In a window, the drawn pointer is skipped while the system pointer is showing outside the
  // client area.
  const bool pointer =
      (appFlags & APP_POINTER_VISIBLE) && (!windowed || !(appFlags & APP_SYSTEM_POINTER));
  if (pointer) DrawCursor();
  Flip();
}

void GameApp::RepaintDirty() {
  // Paints this frame's dirty area together with last frame's, so that on a paged display the
  // other page also gets last frame's changes. With both present, previousDirty grows to the
  // union, is painted and then freed, and the old dirty is kept as previousDirty. With only dirty,
  // it is painted and kept, not freed.
  if (dirty || previousDirty) {
    ZVGRegion* region;
    ZVGRegion* spent;
    if (dirty && previousDirty) {
      ZVG_unionRegion(previousDirty, dirty);
      region = spent = previousDirty;
    } else if (dirty) {
      region = dirty;
      spent = nullptr;
    } else {
      region = spent = previousDirty;
    }
    previousDirty = dirty;
    dirty = nullptr;
    gOutlineToggle ^= 1;
    if (framework && framework->drawDC) ZVG_makeCurrentDC(framework->drawDC);
    PaintContext c{this};
    ZVG_traverseRegionContext(region, &c, paintOne);
    MarkUpdatedRegion(region);
    if (spent) ZVG_freeRegion(spent);
  }
  // With no display, or a display with a single page, there is no other page to bring up to date,
  // so the kept region is dropped.
  if (!framework || !framework->displayDC || ZVG_getMaxPage(framework->displayDC) < 1) {
    freeRegion(previousDirty);
  }
}

// Every shown gadget overlapping rect is drawn, clipped to itself and then to each ancestor. The
// viewport is set to the gadget, so Draw gets local coordinates: a gadget at (100,50) and a clip
// of (120,60,140,80) give a local rectangle of (20,10,40,30).
void GameApp::PaintRegion(const ZVGRect& rect) {
  if (!root) return;
  forEachShown(root, [&](Gadget* g) {
    if (!(g->absLeft < rect.right && rect.left < g->absRight && g->absTop < rect.bottom &&
          rect.top < g->absBottom)) {
      return;
    }
    ZVGRect clip = g->ClipToRect(rect);
    // Clipping up the chain stops as soon as the rectangle is empty.
    for (Gadget* a = g->parent; a && clip.left < clip.right && clip.top < clip.bottom;
         a = a->parent) {
      clip = a->ClipToRect(clip);
    }
    if (clip.left >= clip.right || clip.top >= clip.bottom) return;
    ZVG_setViewport(g->absLeft, g->absTop, g->absRight, g->absBottom);
    const ZVGRect local{clip.left - g->absLeft, clip.top - g->absTop, clip.right - g->absLeft,
                        clip.bottom - g->absTop};
    ZVG_setClipRect(local.left, local.top, local.right, local.bottom);
    g->Draw(local);
  });
  // Leaves the whole screen as viewport and clip for the outlines and the pointer drawn
  // afterwards.
  ZVG_setViewport(0, 0, width, height);
  ZVG_setClipRect(0, 0, width, height);
}

void GameApp::Flip() {
  // Presents this frame's updated area together with the area presented last frame, so the page
  // that becomes visible gets both.
  ZVGRegion* region;
  if (presentPending && updated) {
    ZVG_unionRegion(presentPending, updated);
    region = presentPending;
  } else {
    region = presentPending ? presentPending : updated;
  }
  if (!region) return;
  GF_swapBuffers(region, 2);
  if (region == presentPending) {
    ZVG_freeRegion(presentPending);
    presentPending = nullptr;
  }
  // With two or more pages, updated is kept as presentPending for the next flip; with one page it
  // is dropped.
  if (!framework || !framework->displayDC || ZVG_getMaxPage(framework->displayDC) < 1) {
    freeRegion(updated);
    presentPending = nullptr;
  } else {
    presentPending = updated;
    updated = nullptr;
  }
}

void GameApp::UpdateFrameTiming() {
  const uint32_t now = platform::tickCountMs();
  // frameMs is never below 1. The smoothed value weights the new frame by a quarter, so a smoothed
  // value of 1 followed by a 13 ms frame gives (13 + 3) / 4 = 4.
  frameMs = now - lastFrameTick;
  if (frameMs < 1) frameMs = 1;
  lastFrameTick = now;
  smoothedFrameMs = (frameMs + 3.0 * smoothedFrameMs) / 4.0;
  // sampledFrameMs copies the smoothed value about once a second, and also whenever lastSampleTick
  // is 0.
  if (now - lastSampleTick > 999 || lastSampleTick == 0) {
    sampledFrameMs = smoothedFrameMs;
    lastSampleTick = now;
  }
}

void GameApp::TrackCursor() {
  // Only in a window with tracking on. APP_SYSTEM_POINTER records which pointer is showing, so
  // showCursor is called only when the cursor crosses the client edge.
  if (!windowed || (appFlags & APP_NO_TRACKING)) return;
  const platform::Point p = platform::screenToClient(WindowHandle(), platform::cursorPos());
  const bool outside = p.x < 0 || p.y < 0 || p.x >= width || p.y >= height;
  if (outside && !(appFlags & APP_SYSTEM_POINTER)) {
    appFlags |= APP_SYSTEM_POINTER;
    platform::showCursor(true);
  } else if (!outside && (appFlags & APP_SYSTEM_POINTER)) {
    appFlags &= ~APP_SYSTEM_POINTER;
    platform::showCursor(false);
  }
}

void GameApp::OnKeyDown(const KeyEvent& key) {
  // Esc (character 27) quits only when /Q was given. One fixed key and modifier combination
  // toggles debugToggle, and every other key goes to the root gadget.
  if (escQuits && key.character == 27) {
    Quit();
  } else if (key.virtualKey == 0x71 && (key.modifiers & 0xA0)) {
    debugToggle ^= 1;
  } else if (root) {
    root->OnKeyDown(key);
  }
}

void GameApp::OnKeyRepeat(const KeyEvent& key) {
  if (root) root->OnKeyRepeat(key);
}

void GameApp::OnKeyUp(const KeyEvent& key) {
  if (root) root->OnKeyUp(key);
}

void GameApp::OnMouseDown(int32_t x, int32_t y, int32_t buttons) {
  Gadget* target = GadgetAt(x, y);
  if (!target) return;
  // Coordinates passed to the target are relative to its top-left corner. A GF_TAKES_CAPTURE
  // gadget takes the capture only when none is held, and from then on GadgetAt returns it for
  // every position.
  if ((target->flags & GF_TAKES_CAPTURE) && !capture) capture = target;
  target->OnMouseDown(x - target->absLeft, y - target->absTop, buttons);
}

void GameApp::OnMouseUp(int32_t x, int32_t y, int32_t buttons) {
  Gadget* target = GadgetAt(x, y);
  if (!target) return;
  // The target was found while the capture was still held, so the release reaches the capturing
  // gadget. The move that follows then finds the gadget actually under the pointer.
  capture = nullptr;
  target->OnMouseUp(x - target->absLeft, y - target->absTop, buttons);
  OnMouseMove(x, y);
}

void GameApp::OnMouseMove(int32_t x, int32_t y) {
  Gadget* target = GadgetAt(x, y);
  // Leave on the old gadget and enter on the new one happen before the move, and only when the
  // gadget under the pointer changes.
  if (target != hover) {
    if (hover) hover->OnMouseLeave();
    hover = target;
    if (hover) hover->OnMouseEnter();
  }
  if (target) target->OnMouseMove(x - target->absLeft, y - target->absTop);
}

Gadget* GameApp::GadgetAt(int32_t x, int32_t y) {
  // The capture wins, then the top modal gadget, which gets HitTest with no bounds or disabled
  // check here, then the root if it is enabled and contains the point.
  if (capture) return capture;
  if (!modalStack.empty()) return modalStack.back()->HitTest(x, y);
  if (root && !(root->flags & GF_DISABLED) && x >= root->absLeft && x < root->absRight &&
      y >= root->absTop && y < root->absBottom) {
    return root->HitTest(x, y);
  }
  return nullptr;
}

void GameApp::DrawCursor() {
  if (framework && framework->drawDC) ZVG_makeCurrentDC(framework->drawDC);
  ZVG_setViewport(0, 0, width, height);
  ZVG_setClipRect(0, 0, width, height);
  // kArrow holds four x,y offsets from the pointer: the shape is filled grey and outlined black
  // edge by edge, with j wrapping from 3 back to 0. A white three-point shape from kInner is drawn
  // inside.
  const int32_t x = lastMouseX, y = lastMouseY;
  static constexpr int32_t kArrow[8] = {0, 0, 6, 14, 8, 8, 14, 6};
  static constexpr int32_t kInner[6] = {2, 2, 10, 7, 5, 5};
  ZVG_setColorRGB(160, 160, 160);
  ZVG_fillPolygon(4, kArrow, x, y);
  ZVG_setColorRGB(0, 0, 0);
  for (int i = 0; i < 4; i++) {
    const int j = (i + 1) % 4;
    ZVG_line(x + kArrow[2 * i], y + kArrow[2 * i + 1], x + kArrow[2 * j], y + kArrow[2 * j + 1]);
  }
  ZVG_setColorRGB(255, 255, 255);
  ZVG_fillPolygon(3, kInner, x, y);
  const ZVGRect box{x, y, x + 16, y + 16};
  // The 16x16 box is invalidated, so the next frame paints over the arrow, and marked updated, so
  // this frame presents it.
  InvalidateRect(box);
  MarkUpdated(box);
}

Gadget* GameApp::CreateRootGadget() {
  return new RootGadget("root");
}

// Drops every reference the application holds to a gadget leaving the tree. Losing the capture or
// hover gadget asks the next Update to refresh hover.
void GameApp::ForgetGadget(Gadget* g) {
  if (!g) return;
  if (capture == g) {
    capture = nullptr;
    hoverRefresh = 1;
  }
  if (hover == g) {
    g->OnMouseLeave();
    hover = nullptr;
    hoverRefresh = 1;
  }
  if (root == g) root = nullptr;
  // A modal gadget that leaves the tree leaves the stack too.
  std::erase(modalStack, g);
}

void GameApp::SetColorCubePalette() {
  ZVGPaletteEntry entries[256] = {};
  int i = 0;
  // Fills the first 216 entries as a 6x6x6 cube, where entry i = 36r + 6g + b and each component
  // is a multiple of 51. Entry 215 therefore has all three at 255, and entries 216..255 stay zero.
  for (int r = 0; r < 6; r++) {
    for (int g = 0; g < 6; g++) {
      for (int b = 0; b < 6; b++, i++) {
        entries[i] = {uint8_t(b * 51), uint8_t(g * 51), uint8_t(r * 51), 0};
      }
    }
  }
  GF_setPalette(entries, 256, 0);
  GF_realizePalette(256, 0, 1);
}

void GameApp::LoadPalette(const char* file) {
  if (!Gfx::LoadPaletteImage(file)) FatalError(nullptr);
}

void GameApp::IdleWait() {
  // Ticks every 40 ms, about 25 times a second, until the application is active again or quits.
  while (!(appFlags & (APP_QUIT | APP_ACTIVE))) {
    // No messages are read while the display is given away; a quit from
    // the system must still end the program.
    if (platform::systemQuitRequested()) {
      appFlags |= APP_QUIT;
      break;
    }
    platform::sleepMs(40);
    OnTick();
  }
}

void GameApp::SetActive(bool active) {
  // The first deactivation flushes cached pictures and asks the pump to end; further calls do
  // nothing. Activation only sets the flag, and Run then restarts the display.
  if (!active) {
    if (appFlags & APP_ACTIVE) {
      appFlags &= ~APP_ACTIVE;
      Gfx::FlushBitmapCache();
      GF_requestQuit();
    }
  } else {
    appFlags |= APP_ACTIVE;
  }
}

void GameApp::Quit() {
  // SetActive(false) ends the pump before APP_QUIT is set, so Run leaves its loop without idling.
  if (appFlags & APP_QUIT) return;
  SetActive(false);
  appFlags |= APP_QUIT;
}

void GameApp::PushModal(Gadget* g) {
  // Duplicates are pushed as given; GadgetAt only uses the last entry.
  modalStack.push_back(g);
}

void GameApp::PopModal() {
  if (!modalStack.empty()) modalStack.pop_back();
}

void GameApp::RemoveModal(Gadget* g) {
  // Removes only the first occurrence; ForgetGadget removes every occurrence.
  auto it = std::find(modalStack.begin(), modalStack.end(), g);
  if (it != modalStack.end()) modalStack.erase(it);
}

void GameApp::InvalidateRect(const ZVGRect& rect) {
  // Invalid areas gather in dirty for the next RepaintDirty.
  addRect(dirty, rect);
}

void GameApp::InvalidateRegion(const ZVGRegion* region) {
  addRegion(dirty, region);
}

void GameApp::MarkUpdated(const ZVGRect& rect) {
  // Areas to present gather in updated for the next Flip.
  addRect(updated, rect);
}

void GameApp::MarkUpdatedRegion(const ZVGRegion* region) {
  addRegion(updated, region);
}

void GameApp::SetCursorVisible(bool visible) {
  if (visible) {
    appFlags |= APP_POINTER_VISIBLE;
  } else {
    appFlags &= ~APP_POINTER_VISIBLE;
  }
}

platform::Window GameApp::WindowHandle() const {
  // In a window this is the framework's main window; full screen, it is the library's full-screen
  // window.
  if (windowed && framework) return framework->mainWindow;
  return reinterpret_cast<platform::Window>(ZVG_getFullScreenWindow());
}

platform::Window GameApp::FrameworkWindow() const {
  return framework ? framework->mainWindow : nullptr;
}

void GameApp::OnActivate(bool active) {
  // Activation repaints the whole screen in the next frame.
  if (active) InvalidateRect({0, 0, width, height});
}

int32_t GameApp::OnModeSwitch(ZVGDC*, int32_t code) {
  // On reactivation the whole screen is invalidated and painted at once; the switch is never
  // blocked.
  if (code == ZVG_REACTIVATE) {
    InvalidateRect({0, 0, width, height});
    PaintRegion({0, 0, width, height});
  }
  return ZVG_NO_SUSPEND_BLOCK;
}

intptr_t GameApp::WindowProc(platform::Window w, uint32_t message, uintptr_t wParam,
                             intptr_t lParam) {
  // A disc put in while the program runs starts nothing.
  static const uint32_t queryCancelAutoPlay =
      platform::registerWindowMessage("QueryCancelAutoPlay");
  if (queryCancelAutoPlay && message == queryCancelAutoPlay) return 1;
  // WM_PAINT only invalidates here; the default procedure that follows validates the window.
  if (message == platform::WM_PAINT) InvalidateRect({0, 0, width, height});
  return platform::defWindowProc(w, message, wParam, lParam);
}
