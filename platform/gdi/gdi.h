// Device contexts, device-independent bitmaps, blits, palettes and display
// settings, in the shape the graphics code calls them.
//
// A window's device context draws into the screen (platform/display): a
// blit to it lands in the frame of the window's client area, in the
// desktop's layout, and is shown at once. Memory device contexts hold
// bitmaps: DIB sections (heap memory laid out as the DIB header says) or
// bitmaps compatible with the desktop. The "ZVGDIB" device context wraps a
// frame buffer that someone else owns and moves (escape 42) and recolours
// (escape 43).
//
// The desktop (size, depth, channel masks) and the display modes on offer
// are a description that tests set; a mode change changes the screen of
// platform/display, never the real desktop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/display/pixel_format.h"
#include "platform/window/window.h"

namespace platform {

struct DcObject;
using Dc = DcObject*;
struct BitmapObject;
using Bitmap = BitmapObject*;
struct PaletteObject;
using Palette = PaletteObject*;

// Device-independent bitmap descriptions.
inline constexpr uint32_t BI_RGB = 0;
inline constexpr uint32_t BI_BITFIELDS = 3;
inline constexpr uint32_t DIB_RGB_COLORS = 0;  // the only colour usage there is

struct RgbQuad {
  uint8_t blue = 0, green = 0, red = 0, reserved = 0;
  bool operator==(const RgbQuad&) const = default;
};

struct BitmapInfoHeader {
  uint32_t size = 40;
  int32_t width = 0;
  int32_t height = 0;  // positive: rows bottom first; negative: top first
  uint16_t planes = 1;
  uint16_t bitCount = 0;
  uint32_t compression = BI_RGB;
  uint32_t sizeImage = 0;
  int32_t xPelsPerMeter = 0;
  int32_t yPelsPerMeter = 0;
  uint32_t clrUsed = 0;
  uint32_t clrImportant = 0;
};

// The header, the channel masks of BI_BITFIELDS and the colour table of
// indexed images.
struct BitmapInfo {
  BitmapInfoHeader header;
  uint32_t masks[3] = {};  // red, green, blue
  RgbQuad colors[256] = {};
};

// Bytes of one row and of the whole image of a description, 0 when the
// description is unusable (sizes, bit count, compression, masks).
size_t dibRowBytes(const BitmapInfoHeader& header);
size_t dibImageBytes(const BitmapInfoHeader& header);

// Device capabilities.
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int PLANES = 14;
inline constexpr int RASTERCAPS = 38;
inline constexpr int ASPECTX = 40;
inline constexpr int ASPECTY = 42;
inline constexpr int ASPECTXY = 44;
inline constexpr int SIZEPALETTE = 104;
inline constexpr int NUMRESERVED = 106;
inline constexpr int COLORRES = 108;
inline constexpr int RC_BITBLT = 0x0001;
inline constexpr int RC_DI_BITMAP = 0x0080;
inline constexpr int RC_PALETTE = 0x0100;
inline constexpr int RC_STRETCHBLT = 0x0800;

// The desktop.
struct DesktopDescription {
  int width = 1024;
  int height = 768;
  PixelFormat format = formatForDepth(32);  // 8 bits: palettized
};
// Sets the desktop and makes it the one a mode restore returns to; resets
// the system palette.
void setDesktop(const DesktopDescription& desktop);
DesktopDescription currentDesktop();

// Device contexts. A null window gives the screen's context (capabilities
// and the system palette; it cannot be blitted to).
// The size of the pixels a context draws into, and whether they are a
// window's client area (shown on the screen) rather than a bitmap's or a
// frame buffer's; false for the screen's context and dead handles.
bool dcExtent(Dc dc, int& width, int& height, bool& window);
// The pixels of a bitmap's or a frame buffer's context (not a window's):
// first byte of the top row as stored, bytes from row to row, the layout
// and whether rows are stored bottom first. False for other contexts.
struct DcPixels {
  uint8_t* bits = nullptr;
  int width = 0;
  int height = 0;
  size_t pitch = 0;
  bool bottomUp = false;
  PixelFormat format;
};
bool dcPixels(Dc dc, DcPixels& out);
Dc getDc(Window window);
bool releaseDc(Window window, Dc dc);
Dc createCompatibleDc(Dc dc);
// The driver "ZVGDIB" only: a context over `surface`, laid out as `info`
// says (top first when the height is negative).
Dc createDc(std::string_view driver, const BitmapInfo* info, void* surface);
bool deleteDc(Dc dc);
int getDeviceCaps(Dc dc, int index);

// Escapes of the "ZVGDIB" context: a new surface address (the pointer's
// bytes) and 256 colours (1024 bytes of blue, green, red, 0). Result 1 done,
// 0 not supported by the context or code, -1 a wrong size.
inline constexpr int kEscapeSetSurface = 42;
inline constexpr int kEscapeSetColors = 43;
int escape(Dc dc, int code, size_t size, const void* data);

// Bitmaps.
Bitmap createDibSection(Dc dc, const BitmapInfo& info, uint32_t usage, void** bits);
Bitmap createCompatibleBitmap(Dc dc, int width, int height);
// Selects a bitmap into a memory context; returns the one it replaces, or
// null when it cannot be selected (it is in another context, or the
// context is not a memory one).
Bitmap selectBitmap(Dc dc, Bitmap bitmap);
bool deleteBitmap(Bitmap bitmap);  // refused while selected
// Without bits: fills the header (bitCount 0) or the masks (BI_BITFIELDS)
// of the bitmap's layout. With bits: copies scan lines start..start+lines-1
// (counted from the bottom of a bottom-up image) into the layout `info`
// asks for. Returns the lines copied, or nonzero/0 for the queries.
int getDIBits(Dc dc, Bitmap bitmap, int start, int lines, void* bits, BitmapInfo& info,
              uint32_t usage);
// The colour table of the indexed bitmap in a memory context (or of a
// "ZVGDIB" context); the range is clamped to the table. Returns entries set.
int setDibColorTable(Dc dc, int first, int count, const RgbQuad* colors);
int getDibColorTable(Dc dc, int first, int count, RgbQuad* colors);

// Blits copy pixels, converting layouts; both rectangles are clipped to
// their surfaces, and zero or negative sizes copy nothing. A blit into a
// window's context is shown at once.
bool bitBlt(Dc dst, int x, int y, int width, int height, Dc src, int srcX, int srcY);
inline constexpr int BLACKONWHITE = 1;
inline constexpr int COLORONCOLOR = 3;
// Only COLORONCOLOR is supported (whole source rows and columns are kept
// or dropped, never combined); stretching in another mode fails.
int setStretchBltMode(Dc dc, int mode);
bool stretchBlt(Dc dst, int x, int y, int width, int height, Dc src, int srcX, int srcY,
                int srcWidth, int srcHeight);

// Palettes.
inline constexpr uint8_t PC_RESERVED = 0x01;
inline constexpr uint8_t PC_EXPLICIT = 0x02;
inline constexpr uint8_t PC_NOCOLLAPSE = 0x04;
inline constexpr int SYSPAL_ERROR = 0;
inline constexpr int SYSPAL_STATIC = 1;
inline constexpr int SYSPAL_NOSTATIC = 2;
inline constexpr int SYSPAL_NOSTATIC256 = 3;

struct PaletteEntry {
  uint8_t red = 0, green = 0, blue = 0, flags = 0;
  bool operator==(const PaletteEntry&) const = default;
};

// The 20 colours a palettized desktop keeps in entries 0-9 and 246-255.
std::span<const PaletteEntry> staticSystemColors();

Palette createPalette(std::span<const PaletteEntry> entries);  // 1..256 entries
bool deletePalette(Palette palette);                           // refused while selected
Palette selectPalette(Dc dc, Palette palette, bool forceBackground);
// Maps the context's palette into the system palette of a palettized
// desktop: a foreground palette of the active window puts each entry into
// the system entry of its own index when that entry is free (not one of
// the static ones in use), else it is matched to the nearest system colour.
// Returns the system entries that changed; 0 on desktops without palette.
int realizePalette(Dc dc);
bool unrealizePalette(Palette palette);
// Replaces the PC_RESERVED entries of the range (clamped to the palette)
// and, when the palette is the one realized, the system entries they hold.
bool animatePalette(Palette palette, int first, int count, const PaletteEntry* entries);
int getPaletteEntries(Palette palette, int first, int count, PaletteEntry* out);
int getSystemPaletteEntries(Dc dc, int first, int count, PaletteEntry* out);
int setSystemPaletteUse(Dc dc, int use);  // the previous use, SYSPAL_ERROR without palette
int getSystemPaletteUse(Dc dc);

// Display settings.
inline constexpr uint32_t DM_BITSPERPEL = 0x00040000;
inline constexpr uint32_t DM_PELSWIDTH = 0x00080000;
inline constexpr uint32_t DM_PELSHEIGHT = 0x00100000;
inline constexpr uint32_t CDS_TEST = 0x02;
inline constexpr uint32_t CDS_FULLSCREEN = 0x04;
inline constexpr int DISP_CHANGE_SUCCESSFUL = 0;
inline constexpr int DISP_CHANGE_FAILED = -1;
inline constexpr int DISP_CHANGE_BADMODE = -2;
inline constexpr int ENUM_CURRENT_SETTINGS = -1;

struct DisplaySettings {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
  uint32_t fields = 0;  // DM_ bits of the values that are given
};
// The modes on offer, in enumeration order (default: 640x480, 800x600 and
// 1024x768 at 8, 16, 24 and 32 bits).
void setDisplayModeList(std::vector<DisplaySettings> modes);
bool enumDisplaySettings(int index, DisplaySettings& out);
// Null restores the desktop. A mode (fields not given keep the current
// value) must be on offer; CDS_TEST only asks; CDS_FULLSCREEN also makes
// the screen full screen until the restore.
int changeDisplaySettings(const DisplaySettings* mode, uint32_t flags);

// Frees every object and restores the default desktop, mode list and
// system palette.
void resetGdi();

// Tests: the objects alive, so a test can see that every handle taken was
// given back.
struct GdiObjectCounts {
  size_t dcs = 0;
  size_t bitmaps = 0;
  size_t palettes = 0;
  bool operator==(const GdiObjectCounts&) const = default;
};
GdiObjectCounts gdiObjectCounts();
// Tests: while on, createDibSection makes the section but hands back no
// pixel address, as a system does whose view of the section failed to map.
// resetGdi turns it off.
void setDibSectionsWithoutBits(bool on);

}  // namespace platform
