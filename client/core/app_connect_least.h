// The HUD drawing of the frame, not built yet; the rest of the game flow is
// app_connect.h. app_connect_least.cpp stands in: the call does nothing (and
// reports itself, see least_layer.h).
#pragma once

#include <cstdint>

#include "client/core/app_connect.h"

void DrawHud(bool cockpit);
