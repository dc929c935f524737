/*
 * Starts a private Xvfb server and separate child programs for end-to-end tests. XServer spawns
 * Xvfb with its display-number output wired to a pipe, reads the number, then connects through
 * Xlib. Window lookup, geometry, moves, close requests and pixel grabs all use that one connection
 * and return 0, false or empty results when it failed. Child spawns a program with stderr going to
 * a temporary file. Its running() reaps the process once and caches the exit code, and waitExit,
 * waitFor and close build on that. pollUntil is the shared wait loop, and endProcess, used by both
 * destructors, relies on it too.
 */
#include "tests/support/x_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "tests/support/temp_dir.h"

extern char** environ;

namespace test_support {

namespace {

// Ends a child: a polite signal first, then the hard one.
void endProcess(pid_t pid) {
  // A pid of 0 or -1 would make kill reach the whole process group or every permitted process, so
  // unstarted children are skipped.
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  int status = 0;
  // waitpid with WNOHANG returns the pid only once the child has exited, and reaps it; SIGTERM
  // gets up to 3 s.
  const bool gone = pollUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 3000);
  if (!gone) {
    ::kill(pid, SIGKILL);
    // After SIGKILL the wait blocks, retrying on EINTR, so the child is always reaped and leaves
    // no zombie.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

// The returned pointers point into `strings`, which must outlive them unchanged; the trailing null
// ends the list as exec-style calls require.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Errors of requests on windows that went away meanwhile are expected.
int ignoreErrors(Display*, XErrorEvent*) {
  // Installing any handler replaces Xlib's default one, which would end the test process on such
  // an error.
  return 0;
}

// The window's title, from the modern UTF-8 property or the old one.
std::string titleOf(Display* display, ::Window window) {
  std::string out;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Reads up to 1024 32-bit units of _NET_WM_NAME as UTF8_STRING; a missing property or a
  // non-8-bit format falls back to WM_NAME via XFetchName.
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024,
                         False, XInternAtom(display, "UTF8_STRING", False), &type, &format, &count,
                         &after, &data) == Success &&
      data && format == 8) {
    out.assign(reinterpret_cast<const char*>(data), count);
  } else {
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) out = name;
    if (name) XFree(name);
  }
  // Freed after either branch, because the first call can fill data even when the format check
  // sends it to the fallback.
  if (data) XFree(data);
  return out;
}

}  // namespace

bool pollUntil(const std::function<bool()>& ready, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // ready is tested before the deadline, so a timeout of 0 still checks once.
    if (ready()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

XServer::XServer(int width, int height) {
  // Xvfb picks a free display number itself and writes it to the pipe.
  int fds[2];
  // Close-on-exec keeps both pipe ends out of Xvfb; only the dup2 copy on fd 3 survives exec.
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    error_ = "no pipe";
    return;
  }
  // -displayfd 3 makes Xvfb write its chosen number and a newline to fd 3; -noreset keeps the
  // server from resetting when its last client disconnects.
  std::vector<std::string> args{
      "Xvfb",      "-displayfd", "3",
      "-screen",   "0",          std::to_string(width) + "x" + std::to_string(height) + "x24",
      "-nolisten", "tcp",        "-noreset"};
  auto argv = pointers(args);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const int rc = ::posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (rc != 0) {
    pid_ = -1;
    ::close(fds[0]);
    error_ = "Xvfb is not installed (scripts/install-deps.sh installs it)";
    return;
  }
  std::string number;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Reads until a newline or 30 s; the 100 ms poll lets the deadline be rechecked. Example: "99\n"
  // gives name_ ":99".
  while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
    pollfd p{fds[0], POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char buf[32];
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    number.append(buf, size_t(n));
  }
  ::close(fds[0]);
  if (number.find('\n') == std::string::npos) {
    error_ = "Xvfb did not start";
    endProcess(pid_);
    pid_ = -1;
    return;
  }
  name_ = ":" + number.substr(0, number.find('\n'));
  // The server may not accept connections the moment it reports its number, so connecting is
  // retried for up to 10 s.
  pollUntil([&] { return (display_ = XOpenDisplay(name_.c_str())) != nullptr; }, 10000);
  if (!display_) {
    error_ = "cannot connect to Xvfb on " + name_;
    return;
  }
  // The handler is process-wide, so it covers every request made on display_.
  XSetErrorHandler(ignoreErrors);
}

XServer::~XServer() {
  if (display_) XCloseDisplay(display_);
  endProcess(pid_);
}

unsigned long XServer::findWindow(std::string_view title) {
  if (!display_) return 0;
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  unsigned long found = 0;
  if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count))
    return 0;
  // Without a window manager, top-level windows are direct children of the root. XQueryTree lists
  // them bottom-to-top, and the first viewable match wins.
  for (unsigned int i = 0; i < count && !found; ++i) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display_, children[i], &a) || a.map_state != IsViewable) continue;
    if (titleOf(display_, children[i]) == title) found = children[i];
  }
  if (children) XFree(children);
  return found;
}

unsigned long XServer::waitForWindow(std::string_view title, int timeoutMs) {
  unsigned long w = 0;
  // w is reset on each attempt, so a timeout returns 0.
  pollUntil([&] { return (w = findWindow(title)) != 0; }, timeoutMs);
  return w;
}

XServer::Geometry XServer::geometry(unsigned long window) {
  Geometry g;
  XWindowAttributes a;
  if (!display_ || !XGetWindowAttributes(display_, window, &a)) return g;
  ::Window child = 0;
  // Maps the window's inside corner (0,0) to root coordinates, which gives its place on the
  // screen.
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &g.x, &g.y, &child);
  g.width = a.width;
  g.height = a.height;
  return g;
}

bool XServer::moveWindow(unsigned long window, int x, int y, int timeoutMs) {
  if (!display_) return false;
  XMoveWindow(display_, window, x, y);
  // XSync makes the server handle the move before polling starts.
  XSync(display_, False);
  return pollUntil(
      [&] {
        const Geometry g = geometry(window);
        return g.x == x && g.y == y;
      },
      timeoutMs);
}

void XServer::requestClose(unsigned long window) {
  if (!display_) return;
  XEvent e{};
  // A WM_PROTOCOLS ClientMessage with WM_DELETE_WINDOW in l[0]. With an empty event mask,
  // XSendEvent delivers it to the client that created the window.
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, window, False, NoEventMask, &e);
  XSync(display_, False);
}

RgbImage XServer::grab(unsigned long window) {
  // A gone window gives zero size, and grabArea then returns an empty image.
  const Geometry g = geometry(window);
  return grabArea(window, g.width, g.height);
}

RgbImage XServer::grabScreen() {
  if (!display_) return {};
  const int screen = DefaultScreen(display_);
  return grabArea(DefaultRootWindow(display_), DisplayWidth(display_, screen),
                  DisplayHeight(display_, screen));
}

RgbImage XServer::grabArea(unsigned long drawable, int width, int height) {
  RgbImage out;
  if (!display_ || width <= 0 || height <= 0) return out;
  XImage* image =
      XGetImage(display_, drawable, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
  if (!image) return out;
  out.width = width;
  out.height = height;
  out.bytes.resize(size_t(width) * size_t(height) * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      uint8_t* o = &out.bytes[(size_t(y) * size_t(width) + size_t(x)) * 3];
      // The shifts match the 24-bit depth the server was started with. Example: p = 0x336699 gives
      // bytes 0x33, 0x66, 0x99.
      o[0] = uint8_t((p & image->red_mask) >> 16);
      o[1] = uint8_t((p & image->green_mask) >> 8);
      o[2] = uint8_t(p & image->blue_mask);
    }
  XDestroyImage(image);
  return out;
}

Child::Child(const std::filesystem::path& program, const std::vector<std::string>& args,
             const std::filesystem::path& dir, const std::vector<std::string>& env) {
  // mkstemp replaces XXXXXX and opens the file; on failure pid_ stays -1 and started() is false.
  char errPath[] = "/tmp/vorantis-stderr-XXXXXX";
  const int errFd = ::mkstemp(errPath);
  if (errFd < 0) return;
  errPath_ = errPath;
  std::vector<std::string> argStore{program.string()};
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<std::string> envStore = environmentWith(env);
  auto argv = pointers(argStore);
  auto envp = pointers(envStore);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child runs in dir, and its stderr goes to the temporary file.
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawn_file_actions_adddup2(&actions, errFd, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // posix_spawn does no PATH search, so program must be a usable path.
  if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(errFd);
}

Child::~Child() {
  if (running()) endProcess(pid_);
  if (!errPath_.empty()) ::unlink(errPath_.c_str());
}

void Child::signal(int sig) {
  if (running()) ::kill(pid_, sig);
}

bool Child::running() {
  // Once exitCode_ is set, the child has been reaped, so waitpid is not called for it again.
  if (pid_ <= 0 || exitCode_ >= 0) return false;
  int status = 0;
  // Any result other than the pid, including an error, counts as still running.
  if (::waitpid(pid_, &status, WNOHANG) != pid_) return true;
  // Example: a program killed by SIGTERM (15) gets 143.
  exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return false;
}

int Child::waitExit(int timeoutMs) {
  pollUntil([&] { return !running(); }, timeoutMs);
  // Stays -1 if the program outlived timeoutMs.
  return exitCode_;
}

bool Child::waitFor(const std::function<bool()>& ready, int ceilingMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ceilingMs);
  for (;;) {
    // running is sampled before ready, so a condition met just before the program exits still
    // counts.
    const bool alive = running();
    if (ready()) return true;
    if (!alive || std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

int Child::close(int timeoutMs) {
  // signal does nothing for an ended program, and waitExit then returns the cached code at once.
  signal(SIGTERM);
  return waitExit(timeoutMs);
}

std::string Child::stderrText() const {
  return errPath_.empty() ? std::string() : readText(errPath_);
}

}  // namespace test_support
