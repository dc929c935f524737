#include "platform/os/message_box.h"

#include <SDL.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/os/system.h"

namespace platform {
namespace {

std::vector<std::pair<int, const char*>> buttonSet(MessageBoxButtons b) {
  switch (b) {
    case MessageBoxButtons::Ok:
      return {{kIdOk, "OK"}};
    case MessageBoxButtons::OkCancel:
      return {{kIdOk, "OK"}, {kIdCancel, "Cancel"}};
    case MessageBoxButtons::YesNo:
      return {{kIdYes, "Yes"}, {kIdNo, "No"}};
    case MessageBoxButtons::YesNoCancel:
      return {{kIdYes, "Yes"}, {kIdNo, "No"}, {kIdCancel, "Cancel"}};
    case MessageBoxButtons::RetryCancel:
      return {{kIdRetry, "Retry"}, {kIdCancel, "Cancel"}};
    case MessageBoxButtons::AbortRetryIgnore:
      return {{kIdAbort, "Abort"}, {kIdRetry, "Retry"}, {kIdIgnore, "Ignore"}};
  }
  return {{kIdOk, "OK"}};
}

bool haveDisplay() {
  if (isHeadless()) return false;
  const auto x = getEnv("DISPLAY"), w = getEnv("WAYLAND_DISPLAY");
  return (x && !x->empty()) || (w && !w->empty());
}

// SDL shows a box on X11 from a child process that it waits for. A system
// quit that comes while the box is up ends that child, so that the program
// is not stuck on a question nobody will answer; the box then answers with
// its default button. What the signal handler reads is filled in before.
constexpr int kMaxChildren = 256;
char gChildrenFile[64];
pid_t gChildrenBefore[kMaxChildren];
int gChildrenBeforeCount = 0;

// The children the showing thread has started; only calls that are safe in
// a signal handler.
int readChildren(pid_t* out) {
  const int fd = ::open(gChildrenFile, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[4096];
  ssize_t size = 0;
  for (ssize_t n;
       size < ssize_t(sizeof text) && (n = ::read(fd, text + size, sizeof text - size)) > 0;)
    size += n;
  ::close(fd);
  int count = 0;
  pid_t pid = 0;
  bool inNumber = false;
  for (ssize_t i = 0; i <= size && count < kMaxChildren; ++i) {
    if (i < size && text[i] >= '0' && text[i] <= '9') {
      pid = pid * 10 + (text[i] - '0');
      inNumber = true;
    } else if (inNumber) {
      out[count++] = pid;
      pid = 0;
      inNumber = false;
    }
  }
  return count;
}

void endBoxChildren() {
  pid_t now[kMaxChildren];
  const int n = readChildren(now);
  for (int i = 0; i < n; ++i) {
    bool old = false;
    for (int j = 0; j < gChildrenBeforeCount && !old; ++j) old = gChildrenBefore[j] == now[i];
    if (!old) ::kill(now[i], SIGKILL);
  }
}

}  // namespace

int messageBox(std::string_view text, std::string_view caption, MessageBoxButtons buttons,
               MessageBoxIcon icon, int defaultIndex) {
  const auto set = buttonSet(buttons);
  if (defaultIndex < 0 || defaultIndex >= static_cast<int>(set.size())) defaultIndex = 0;
  const int fallback = set[static_cast<size_t>(defaultIndex)].first;
  const std::string t(text), c(caption);

  // Once the system asked the program to end there is nobody to answer.
  if (haveDisplay() && !systemQuitRequested()) {
    std::vector<SDL_MessageBoxButtonData> data;
    for (size_t i = 0; i < set.size(); ++i) {
      Uint32 flags = 0;
      if (static_cast<int>(i) == defaultIndex) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
      data.push_back({flags, set[i].first, set[i].second});
    }
    Uint32 flags = icon == MessageBoxIcon::Error     ? SDL_MESSAGEBOX_ERROR
                   : icon == MessageBoxIcon::Warning ? SDL_MESSAGEBOX_WARNING
                                                     : SDL_MESSAGEBOX_INFORMATION;
    SDL_MessageBoxData box{
        flags, nullptr, c.c_str(), t.c_str(), static_cast<int>(data.size()), data.data(), nullptr};
    std::snprintf(gChildrenFile, sizeof gChildrenFile, "/proc/self/task/%d/children",
                  int(::gettid()));
    gChildrenBeforeCount = readChildren(gChildrenBefore);
    setQuitSignalHook(endBoxChildren);
    int pressed = -1;
    const bool shown = !systemQuitRequested() && SDL_ShowMessageBox(&box, &pressed) == 0;
    setQuitSignalHook(nullptr);
    if (shown && pressed > 0 && !systemQuitRequested()) return pressed;
  }
  std::fprintf(stderr, "%s: %s\n", c.c_str(), t.c_str());
  std::fflush(stderr);
  return fallback;
}

}  // namespace platform
