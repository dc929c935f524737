// The framework's two overlay panels: frame and triangle rates in the top
// right corner, the display mode and colour model in the bottom right, each
// an off-screen surface of yellow text on black copied over the back buffer
// with a black source colour key.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ddraw/ddraw.h"

struct D3DAppStats {
  platform::DdSurface frameRateSurface = platform::DdSurface::none;
  int32_t frameRateWidth = 0, frameRateHeight = 0;
  platform::DdSurface infoSurface = platform::DdSurface::none;
  int32_t infoWidth = 0, infoHeight = 0;
  // 2 when the client is wider than 600 pixels (the larger font).
  int32_t fontScale = 1;
  uint32_t lastTime = 0;
  int32_t framesSinceMeasure = 0;
  int32_t framesCounted = 0;
  uint32_t lastTriangles = 0;
  float framesPerSecond = 0.0f;
  int32_t trianglesPerSecond = 0;
  // The framework's two display switches.
  bool showFrameRate = false;
  bool showInfo = false;
};
extern D3DAppStats gD3DAppStats;

// "%d.%02d fps   " (when above 0) and "%ld tps   " (when at least 1).
std::string StatsFrameRateText(float framesPerSecond, int32_t trianglesPerSecond);
// "WxHxD (RGB)" in full screen, "WxH (RGB)" in a window; "MONO" for the
// mono colour model.
std::string StatsInfoText();

bool StatsInitBuffers();
void StatsReleaseBuffers();
bool StatsDrawFrameRate(float framesPerSecond, int32_t trianglesPerSecond);
bool StatsDrawInfo();
void StatsResetTiming();
// Once per frame; every 100th frame measures. `now` in milliseconds and the
// device's running triangle count.
bool StatsCountFrame(uint32_t now, uint32_t triangles);
bool StatsBlitOverlays(int32_t* rectangleCount, platform::Rect* rectangles);
// Restores and redraws the panels after their surfaces were lost.
bool StatsRestoreSurfaces();
