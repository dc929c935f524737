#include "platform/os/message_box.h"

#include <SDL.h>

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
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) == 0 && pressed > 0) return pressed;
  }
  std::fprintf(stderr, "%s: %s\n", c.c_str(), t.c_str());
  std::fflush(stderr);
  return fallback;
}

}  // namespace platform
