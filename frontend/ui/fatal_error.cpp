// The front end's one way of giving up, and where its data files are found.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "frontend/gfx/startup.h"
#include "frontend/ui/game_app.h"
#include "platform/os/file.h"
#include "platform/os/message_box.h"
#include "platform/os/path.h"
#include "platform/os/system.h"
#include "platform/window/window.h"

namespace {

// Formatted texts for the debug trace, which keeps nothing.
void trace(const char*) {}

// Root kept when no application exists, so SetDataRoot and FindDataFile still have a place to
// store and read it.
std::string gDataRootFallback = "\\";

// Returns a reference to the live application's data root, or to the fallback. SetDataRoot stores
// its value by assigning through this reference.
std::string& dataRoot() {
  GameApp* app = GameApp::Instance();
  return app ? app->dataRoot : gDataRootFallback;
}

}  // namespace

// Informs the application, shows the cursor and traces the text. When not windowed it calls
// ZVG_exit before the message box, then calls platform::exitProcess with 3.
void FatalError(const char* format, ...) {
  GameApp* app = GameApp::Instance();
  if (app) app->OnFatalError();
  platform::showCursor(true);
  if (!format) {
    const int32_t code = ZVG_result();
    ZVG_fatalError(code != ZVG_RESULT_OK ? ZVG_errorMsg(code) : "Unknown fatal error!");
  }
  char text[1024];
  va_list args;
  va_start(args, format);
  // Text longer than 1023 characters is cut, and vsnprintf terminates the buffer.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  trace(text);
  if (app && !app->windowed) ZVG_exit();
  platform::messageBox(text, "Error", platform::MessageBoxButtons::Ok,
                       platform::MessageBoxIcon::Error);
  platform::exitProcess(3);
}

bool FileExistsOnDisk(const char* path) {
  if (!path || !*path) return false;
  platform::File f = platform::File::open(path, "rb");
  return f.isOpen();
}

std::string FindDataFile(const char* path) {
  if (!path) return {};
  if (FileExistsOnDisk(path)) return path;
  const std::string& root = dataRoot();
  for (char letter = 'A'; letter <= 'Z'; letter++) {
    const std::string drive = std::string(1, letter) + ":\\";
    if (!(platform::driveType(drive) & 0x5)) continue;
    const std::string candidate = drive + root + path;
    if (FileExistsOnDisk(candidate.c_str())) return candidate;
  }
  return {};
}

void SetDataRoot(const char* path) {
  std::string root = path ? path : "";
  // The stored root ends in a backslash, so FindDataFile can append a path directly; null or empty
  // becomes a lone backslash.
  if (root.empty() || root.back() != '\\') root.push_back('\\');
  dataRoot() = root;
}
