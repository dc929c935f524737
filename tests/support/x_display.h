// A real X display for end-to-end tests: a private Xvfb on a free display
// number, the programs' windows found on it by title, moved, and their
// pixels read back from the server, and programs run beside the test so
// that it can look at them and signal them while they run.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/png_read.h"

struct _XDisplay;

namespace test_support {

// Polls `ready` every few milliseconds until it holds or `timeoutMs` has
// passed; whether it held. Waits in tests poll: a loaded machine may take
// long, a quick one should not wait at all.
bool pollUntil(const std::function<bool()>& ready, int timeoutMs);

class XServer {
 public:
  // Starts Xvfb with one screen of the size; see ok() and error().
  XServer(int width, int height);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool ok() const { return display_ != nullptr; }
  // Why the server is not there (no Xvfb, it would not start ...).
  const std::string& error() const { return error_; }
  // ":N", for DISPLAY.
  const std::string& name() const { return name_; }

  struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Geometry&) const = default;
  };
  // The mapped top-level window with this title, 0 until there is one.
  unsigned long findWindow(std::string_view title);
  unsigned long waitForWindow(std::string_view title, int timeoutMs);
  // Position on the screen and size of the window's inside (there is no
  // window manager, so that is all of it); zero size for a gone window.
  Geometry geometry(unsigned long window);
  // Moves the window as a window manager would; true once the server has it
  // at the place.
  bool moveWindow(unsigned long window, int x, int y, int timeoutMs);
  // Sends the window manager's close request, as a title bar's close
  // button does.
  void requestClose(unsigned long window);
  // The window's pixels (or the whole screen's) as the server has them.
  RgbImage grab(unsigned long window);
  RgbImage grabScreen();

 private:
  RgbImage grabArea(unsigned long drawable, int width, int height);

  pid_t pid_ = -1;
  std::string name_;
  std::string error_;
  ::_XDisplay* display_ = nullptr;
};

// A program started beside the test, with its standard error kept in a file.
class Child {
 public:
  Child(const std::filesystem::path& program, const std::vector<std::string>& args,
        const std::filesystem::path& dir, const std::vector<std::string>& env);
  ~Child();  // kills the program if it still runs
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  void signal(int sig);
  // The exit code (128 + signal for a killed program) once the program
  // ended within timeoutMs, else -1 and it keeps running.
  int waitExit(int timeoutMs);
  // Polls `ready` every 50 ms while the program runs: true once it holds,
  // false when the program ended without it or ceilingMs passed. A test
  // waits for the event it needs this way, with a ceiling generous enough
  // for a loaded machine, instead of for a fixed time.
  bool waitFor(const std::function<bool()>& ready, int ceilingMs);
  // Ends the program as the system does (SIGTERM, which the programs take
  // for a quit through their normal close path); the exit code as waitExit
  // gives it.
  int close(int timeoutMs);
  bool running();
  std::string stderrText() const;

 private:
  pid_t pid_ = -1;
  int exitCode_ = -1;
  std::string errPath_;
};

}  // namespace test_support
