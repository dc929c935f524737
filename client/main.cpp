// The 3D client `direct`.
#include <cstdio>
#include <string>

#include "client/ai/ai_exports.h"
#include "client/core/seams/seams.h"
#include "client/core/win_main.h"
#include "client/hud_link/hud_exports.h"
#include "client/net/net_exports.h"
#include "client/script/script_exports.h"
#include "client/sim/sim_exports.h"
#include "platform/glide/glide.h"
#include "platform/os/process.h"
#include "platform/os/system.h"

int main(int argc, char** argv) {
  // Arguments with blanks come back quoted, as the front end passed them.
  const std::string commandLine = platform::commandLineTail(argc, argv);
  // One table per library above the core; the simulation first, since the
  // AI, the network and the HUD fill in seams of its own.
  InstallRender(RenderLibraryExports());
  InstallSim(SimLibrary::Exports());
  InstallAi(AiLibrary::Exports());
  InstallNet(NetLibrary::Exports());
  InstallHud(HudLibrary::Exports());
  InstallScript(&ScriptLibrary::Exports());
  if (const char* missing = MissingSeam()) {
    std::fprintf(stderr, "direct: the %s seam is not installed\n", missing);
    platform::exitProcess(1);
  }
  // The Glide libraries the Glide path may find.
  platform::glide::registerGlideLibraries();
  const int result = WinMain(nullptr, nullptr, commandLine.c_str(), 1);
  platform::exitProcess(result);
}
