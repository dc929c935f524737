// The objects behind the handles and the state they share (this module
// only).
#pragma once

#include <memory>
#include <vector>

#include "platform/gdi/gdi.h"

namespace platform {

struct BitmapObject {
  std::vector<uint8_t> storage;
  int width = 0;
  int height = 0;
  size_t pitch = 0;
  bool bottomUp = false;
  PixelFormat format;
  uint32_t colors[256] = {};  // 0x00RRGGBB, indexed layouts
  int colorCount = 0;
  Dc selectedIn = nullptr;
  bool stock = false;
};

enum class DcKind { Screen, Window, Memory, DibDriver };

struct DcObject {
  DcKind kind = DcKind::Memory;
  Window window = nullptr;
  Bitmap bitmap = nullptr;
  Palette palette = nullptr;
  bool paletteBackground = false;
  int stretchMode = BLACKONWHITE;
  // "ZVGDIB": a surface owned elsewhere.
  uint8_t* surface = nullptr;
  int width = 0;
  int height = 0;
  size_t pitch = 0;
  bool bottomUp = false;
  PixelFormat format;
  uint32_t colors[256] = {};
  int colorCount = 0;
};

struct PaletteObject {
  std::vector<PaletteEntry> entries;
  int selections = 0;
};

// A view of the pixels a context draws into.
struct Surface {
  uint8_t* bits = nullptr;
  int width = 0;
  int height = 0;
  size_t pitch = 0;
  bool bottomUp = false;
  PixelFormat format;
  const uint32_t* colors = nullptr;
  int colorCount = 0;

  uint8_t* row(int y) const { return bits + size_t(bottomUp ? height - 1 - y : y) * pitch; }
};

struct GdiState {
  std::vector<std::unique_ptr<DcObject>> dcs;
  std::vector<std::unique_ptr<BitmapObject>> bitmaps;
  std::vector<std::unique_ptr<PaletteObject>> palettes;
  BitmapObject stockBitmap;
  DesktopDescription desktop;
  DesktopDescription restoreDesktop;
  std::vector<DisplaySettings> modes;
  // System palette of a palettized desktop.
  PaletteEntry system[256];
  uint32_t system32[256] = {};
  int paletteUse = SYSPAL_STATIC;
  Palette realized = nullptr;
  int realizedSlot[256] = {};  // logical entry -> system entry it owns, -1 when shared
  bool sectionsWithoutBits = false;
};

GdiState& gdi();
bool liveDc(Dc dc);
bool liveBitmap(Bitmap bitmap);
bool livePalette(Palette palette);
bool desktopPalettized();
// Mirrors the system palette into the screen's and shows the change.
void systemPaletteChanged();
void resetSystemPalette();
// The pixels of a context; for a window this sets the screen up for its
// client area. False when it has none.
bool surfaceOf(Dc dc, Surface& out);
// Layout of a description, bits 0 when unusable.
PixelFormat dibFormat(const BitmapInfo& info);
int dibColorCount(const BitmapInfoHeader& header);

}  // namespace platform
