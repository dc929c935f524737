// The 3D client `direct`.
#include <string>

#include "client/core/mission_script.h"
#include "client/core/settings.h"
#include "client/core/sim_least.h"
#include "client/core/win_main.h"
#include "client/render/direct_settings.h"
#include "client/script/vrl_script.h"
#include "client/sim/world.h"
#include "platform/os/system.h"

int main(int argc, char** argv) {
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  InstallWorld(&World::EntryPoints());
  InstallMissionScript(&CreateVRLScript);
  // Applying the settings reaches the renderer's chipset and filter.
  SetSettingsRenderer(&DirectSettingsRenderer());
  const int result = WinMain(nullptr, nullptr, commandLine.c_str(), 1);
  platform::exitProcess(result);
}
