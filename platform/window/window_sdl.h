// The SDL window behind a window, for the screen's presentation; null for
// child windows, windows without a display and windows that are gone.
#pragma once

#include "platform/window/window.h"

struct SDL_Window;

namespace platform {

SDL_Window* sdlWindowOf(Window window);

}  // namespace platform
