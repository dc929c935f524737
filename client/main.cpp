// The 3D client `direct`. Until the Direct3D framework stands, the program
// opens one plain window and runs the game's frame between its messages.
#include <string>

#include "client/core/app_frame.h"
#include "client/core/game.h"
#include "client/core/sim_least.h"
#include "client/core/system_services.h"
#include "client/sim/world.h"
#include "platform/os/system.h"
#include "platform/window/window.h"

namespace {

constexpr const char* kClassName = "VorantisDirect";

intptr_t windowProc(platform::Window window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (WindowKeyMessage(message, wParam, lParam)) return 0;
  switch (message) {
    case platform::WM_DESTROY:
      platform::postQuitMessage(0);
      return 0;
    default:
      return platform::defWindowProc(window, message, wParam, lParam);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  SetKeptCommandLine(commandLine.c_str());
  static const WorldEntryPoints kWorld = {&World::Init,
                                          &World::Shutdown,
                                          &World::UpdateAll,
                                          &World::DrawAll,
                                          &World::SetEnvironmentTexture,
                                          &World::DumpUnitAi};
  InstallWorld(&kWorld);
  GameLoadData(commandLine.c_str());

  platform::registerWindowClass(kClassName, 0, windowProc);
  platform::Window window =
      platform::createWindow(0, kClassName, "Vorantis", platform::WS_OVERLAPPEDWINDOW,
                             platform::CW_USEDEFAULT, platform::CW_USEDEFAULT, 640, 480);
  gGame.window = window;
  if (window) {
    platform::showWindow(window, platform::SW_SHOW);
    const platform::Rect client = platform::clientRect(window);
    AppInitView(client.width(), client.height());
  }
  GameStart(commandLine.c_str());

  bool running = window != nullptr;
  while (running) {
    platform::Message message;
    if (platform::peekMessage(message, nullptr, true)) {
      if (message.message == platform::WM_QUIT) break;
      platform::translateMessage(message);
      platform::dispatchMessage(message);
    } else if (AppFrame() != 0) {
      running = false;
    }
  }
  GameShutdown();
  platform::exitProcess(0);
}
