#include "platform/os/screen_saver.h"

#include <SDL.h>

namespace platform {

namespace {
bool gActive = true;
bool gRunning = false;
}  // namespace

bool screenSaverActive() {
  return gActive;
}

void setScreenSaverActive(bool on) {
  gActive = on;
  // Harmless before SDL's video is up: SDL ignores it then.
  if (on)
    SDL_EnableScreenSaver();
  else
    SDL_DisableScreenSaver();
}

bool setScreenSaverRunning(bool on) {
  const bool old = gRunning;
  gRunning = on;
  return old;
}

bool screenSaverRunning() {
  return gRunning;
}

void resetScreenSaver() {
  gActive = true;
  gRunning = false;
}

}  // namespace platform
