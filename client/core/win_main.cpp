#include "client/core/win_main.h"

#include <cstdio>
#include "client/core/app_frame.h"
#include "client/core/command_line.h"
#include "client/core/direct_scene.h"
#include "client/core/game.h"
#include "client/core/render_services.h"
#include "client/core/seams/render_seam.h"
#include "client/core/settings.h"
#include "client/core/system_services.h"
#include "client/render/city_environment.h"
#include "client/render/d3dapp.h"
#include "client/render/renderer.h"
#include "client/util/debug_log.h"
#include "platform/os/system.h"
#include "platform/window/window.h"

using namespace platform;

ScreenSize ScreenSizeForMode(int32_t mode) {
  switch (mode) {
    case 0:
      return {512, 384};
    case 1:
      return {640, 400};
    case 3:
      return {800, 600};
    default:
      return {640, 480};
  }
}

bool GlidePathChosen() {
  int32_t glide = 0;
  GetCommandLineValue(kCmdGlide, &glide);
  return glide != 0;
}

int WinMain(void* instance, void* previous, const char* commandLine, int show) {
  if (!commandLine) commandLine = "";
  // Kept as a string of its own length: any command line fits.
  SetKeptCommandLine(commandLine);
  GameLoadData(commandLine);
  const bool glide = GlidePathChosen();
  // The renderer's operations go to the back end of the chosen path; the
  // Glide resolution chooses Glide.
  SelectRenderer(0);
  const ScreenSize size = ScreenSizeForMode(gMode);
  gAppState.screenWidth = size.width;
  gAppState.screenHeight = size.height;
  if (glide) {
    GlideLink::SetResolution(gDevice, size.width, size.height);
    WinMainGlide(instance, previous, commandLine, show);
  } else {
    D3DAppSetRequestedMode(gDevice, size.width, size.height);
    DirectInstallSceneHooks();
    D3DAppMessageLoop(instance, previous, commandLine, show);
  }
  return 0;
}

bool GameInitHook(const char* commandLine) {
  GameStart(commandLine);
  return true;
}

uintptr_t D3DAppMessageLoop(void*, void*, const char* commandLine, int) {
  if (!D3DAppCreateWindow(commandLine)) return 0;
  gGame.window = gD3DApp.hwnd;
  if (!GameInitHook(commandLine)) return 0;
  gD3DApp.keyHook = WindowKeyMessage;

  Message message;
  uintptr_t lastWParam = 0;
  for (;;) {
    if (gD3DApp.bQuit) break;
    if (peekMessage(message, nullptr, true)) {
      lastWParam = message.wParam;
      if (message.message == WM_QUIT) {
        D3DAppQuit();
        break;
      }
      translateMessage(message);
      dispatchMessage(message);
      continue;
    }
    if (!D3DAppFrameAllowed()) {
      // Nothing to draw and nothing to read: give the core back rather
      // than spin on the queue.
      sleepMs(1);
      continue;
    }
    if (!D3DAppRenderFrame()) {
      D3DAppQuit();
      break;
    }
  }
  if (gD3DApp.hwnd) destroyWindow(gD3DApp.hwnd);
  GameShutdown();
  return lastWParam;
}

int WinMainGlide(void* instance, void*, const char* commandLine, int) {
  if (!CreateMainWindow(instance)) return 0;
  OpenGraphics(commandLine);
  std::fputs("Exiting winMain()\n", stdout);
  std::fflush(stdout);
  destroyWindow(gGame.window);
  gGame.window = nullptr;
  return 0;
}

intptr_t MainWndProc(Window window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // Glide draws the whole client area itself: an empty paint.
  if (message == WM_PAINT) return 0;
  // Without its window the game cannot go on: it ends as a finished game
  // does, at the end of the frame.
  if (message == WM_DESTROY) gAppState.endGameResult = 1;
  if (WindowKeyMessage(message, wParam, lParam)) return 0;
  return defWindowProc(window, message, wParam, lParam);
}

bool CreateMainWindow(void*) {
  // Registering again (a second run in one process) keeps the class.
  registerWindowClass(kGlideWindowClass, CS_DBLCLKS, MainWndProc);
  constexpr uint32_t style = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX |
                             WS_MAXIMIZEBOX | WS_VISIBLE;
  // The frame the system puts around the client area: 6 and 26 pixels
  // where the game was made, whatever this desktop's frame is here, so that
  // the inside is the screen size.
  const Rect frame = nonClientInsets(style);
  Window window = createWindow(0, kGlideWindowClass, kD3DAppTitle, style, CW_USEDEFAULT,
                               CW_USEDEFAULT, gAppState.screenWidth + frame.left + frame.right,
                               gAppState.screenHeight + frame.top + frame.bottom);
  if (!window) return false;
  gGame.window = window;
  CenterWindow(window, nullptr);
  showCursor(false);
  showWindow(window, SW_SHOWNORMAL);
  updateWindow(window);
  return true;
}

void OpenGraphics(const char* commandLine) {
  int32_t windowed = 0;
  GetCommandLineValue(kCmdWindow, &windowed);
  GlideLink::SetWindow(gGame.window);
  GlideLink::UseVersion2(0);
  if (!GlideLink::Init(windowed, gAppState.screenWidth, gAppState.screenHeight)) {
    GlideLink::UseVersion2(1);
    if (!GlideLink::Init(windowed, gAppState.screenWidth, gAppState.screenHeight)) return;
  }
  gGlideActive = true;
  GameStart(commandLine);
  for (;;) {
    if (!CityEnvironment::SkyCoversView()) GlideLink::Clear(GlideLink::ClearColor());
    const int32_t result = AppFrame();
    GlideLink::Swap();
    if (result != 0) break;
  }
  GlideLink::Shutdown();
  GameShutdown();
}
