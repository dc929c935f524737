// Feeds arbitrary bytes to the console as lines: the first byte picks the
// gates (privileged, cheat mode, spawn gate, multi-player, from the server),
// the rest is split into lines, each run through ConsoleCommand (or as a
// server's line).
#include <cstddef>
#include <cstdint>
#include <string>

#include "client/core/console.h"
#include "client/core/game.h"
#include "client/core/settings.h"
#include "client/util/game_values.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static bool loaded = false;
  if (!loaded) {
    LoadConfigValues(true, false);
    LoadSettings(true);
    loaded = true;
  }
  const uint8_t gates = data[0];
  resetConsole();
  ConsoleEnable();
  gConsole.cheat = gates & 2 ? 1 : 0;
  gConsole.spawnGate = gates & 4 ? 1 : 0;
  gGame.multiplayer = (gates & 8) != 0;
  const bool privileged = (gates & 1) != 0;
  const bool fromServer = (gates & 16) != 0;
  std::string line;
  for (size_t i = 1; i <= size; ++i) {
    if (i == size || data[i] == '\n') {
      if (fromServer)
        ConsoleServerLine(line.c_str());
      else
        ConsoleCommand(line.c_str(), privileged);
      line.clear();
    } else if (data[i] != 0) {
      line += static_cast<char>(data[i]);
    }
  }
  return 0;
}
