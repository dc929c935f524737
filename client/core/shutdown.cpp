#include "client/core/shutdown.h"

#include <string>

#include "client/core/game.h"
#include "client/core/render_services.h"
#include "client/core/seams/render_seam.h"
#include "client/core/system_services.h"
#include "client/render/d3dapp.h"
#include "client/util/debug_log.h"
#include "platform/os/file.h"
#include "platform/os/system.h"

namespace {
bool gShutdownEntered = false;
}

void ShutdownGame(const char* shortText, const char* detail, const char* sourceFile, int line) {
  if (gShutdownEntered) return;
  gShutdownEntered = true;
  const std::string detailText = detail ? detail : "unknown";
  const std::string shortMessage = shortText ? shortText : detailText;

  // Built as strings: the detail may carry a command line of any length.
  const std::string reason = "Shutdown reason " + detailText + ", in file " +
                             (sourceFile ? sourceFile : "") + " at line " + std::to_string(line) +
                             "\n";
  DebugPrint("%s\n", reason.c_str());

  const std::string results = "USERMSG=" + shortMessage + "\n" + "SHUTDOWN=" + reason + "\n" +
                              "SHUTDOWN=Command Line Passed: '" + KeptCommandLine() + "'\n";
  // The front end reads whatever is there: a half-written file is worse than
  // none, and a failure to write is no reason to stop shutting down.
  (void)platform::writeFileAtomic("gamesout.cfg", results);

  SystemKeysOn();
  D3DAppQuit();
  if (gGlideActive) GlideLink::Shutdown();
  GameShutdown();
  platform::exitProcess(0);
}

void resetShutdownGame() {
  gShutdownEntered = false;
}
