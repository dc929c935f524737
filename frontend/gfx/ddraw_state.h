// The DirectDraw state of the full-screen display: the object bound at
// start-up with its capabilities, the surfaces of the running display and
// the display modes DirectDraw lists. One set per process.
#pragma once
#include <cstdint>

#include "platform/ddraw/ddraw.h"

inline constexpr int32_t ZVG_DD_MAX_MODES = 70;
inline constexpr int32_t ZVG_DD_MAX_SURFACES = 8;

// A display mode as DirectDraw lists it.
struct ZVGDDMode {
  uint32_t width;
  uint32_t height;
  uint32_t bytesPerLine;
  uint8_t bits;         // 8, 15, 16, 24 or 32
  uint8_t formatClass;  // row of ZVG_ddPixelFormats
};

struct ZVGDDState {
  platform::DirectDraw dd;  // none: DirectDraw absent
  platform::DdCaps caps;
  platform::DdSurface primary;
  platform::DdSurface offscreen;
  // Index = place in the flipping chain at start (0 = primary).
  platform::DdSurface surfaces[ZVG_DD_MAX_SURFACES];
  uint8_t* addresses[ZVG_DD_MAX_SURFACES];  // memory of each place, recorded at start
  int32_t surfaceCount;
  int32_t bufferCount;  // asked for at the last start
  platform::DdSurface drawing;
  platform::DdPalette palette;
  bool modeOnlyStart;  // the last start set the mode without surfaces
  bool modesListed;
  int32_t modeCount;
  ZVGDDMode modes[ZVG_DD_MAX_MODES];
  // Re-reads the surfaces after a restore (set by the display support).
  void (*rebuildSurfaces)();
};
extern ZVGDDState ZVG_dd;
