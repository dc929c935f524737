#include "client/core/win_main.h"

#include "client/core/app_frame.h"
#include "client/core/command_line.h"
#include "client/core/direct_scene.h"
#include "client/core/game.h"
#include "client/core/glide_least.h"
#include "client/core/glide_renderer_least.h"
#include "client/core/render_least.h"
#include "client/core/settings.h"
#include "client/core/system_services.h"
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
  // The renderer's operations go to the back end of the chosen path.
  SetGlideRenderer(&GlideRendererLeast());
  SelectRenderer(glide ? 1 : 0);
  const ScreenSize size = ScreenSizeForMode(gMode);
  gAppState.screenWidth = size.width;
  gAppState.screenHeight = size.height;
  if (glide) {
    GlideSetResolution(gDevice, size.width, size.height);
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

int WinMainGlide(void*, void*, const char* commandLine, int) {
  registerWindowClass("WinGlideClass", CS_HREDRAW | CS_VREDRAW,
                      [](Window w, uint32_t m, uintptr_t wp, intptr_t lp) -> intptr_t {
                        if (WindowKeyMessage(m, wp, lp)) return 0;
                        return defWindowProc(w, m, wp, lp);
                      });
  Window window = createWindow(WS_EX_APPWINDOW, "WinGlideClass", kD3DAppTitle, WS_POPUP, 0, 0,
                               gAppState.screenWidth, gAppState.screenHeight);
  if (!window) return 0;
  gGame.window = window;
  showWindow(window, SW_SHOWNORMAL);
  OpenGraphics(commandLine);
  DebugPrint("Exiting winMain()\n");
  destroyWindow(window);
  return 0;
}

void OpenGraphics(const char* commandLine) {
  int32_t windowed = 0;
  GetCommandLineValue(kCmdWindow, &windowed);
  GlideUseVersion2(0);
  if (!GlideInit(windowed, gAppState.screenWidth, gAppState.screenHeight)) {
    GlideUseVersion2(1);
    if (!GlideInit(windowed, gAppState.screenWidth, gAppState.screenHeight)) return;
  }
  gGlideActive = true;
  GameStart(commandLine);
  for (;;) {
    if (!gSkyDome) GlideClear(GlideClearColor());
    const int32_t result = AppFrame();
    GlideSwap();
    if (result != 0) break;
  }
  GlideShutdown();
  GameShutdown();
}
