/*
 * Holds every device context, bitmap and palette in lazily built shared state and hands out raw
 * pointers to them as handles. Each call first checks a handle against the lists that own the
 * objects. Contexts come in four kinds. surfaceOf turns any of them except the screen's into a
 * Surface view of bits, size, pitch, row order, layout and colours; for a window it first switches
 * the display to the client area's size at the desktop's layout. DIB headers are checked by
 * dibRowBytes, which the size, layout and colour helpers build on. A bitmap sits in at most one
 * memory context, recorded in selectedIn.
 */
#include "platform/gdi/gdi.h"

#include <algorithm>
#include <cstring>

#include "platform/display/display.h"
#include "platform/gdi/gdi_state.h"

namespace platform {

namespace {

constexpr int kMaxBitmapSide = 32767;
// Caps the pixel storage of one image at 512 MiB. Sizes are checked against it by division, so the
// row-times-height product cannot overflow.
constexpr size_t kMaxBitmapBytes = size_t{512} << 20;

// Uses a linear search by address. A freed or foreign pointer is rejected without being
// dereferenced, because only pointers still owned by the list match.
template <class T>
bool liveIn(const std::vector<std::unique_ptr<T>>& list, const T* p) {
  if (!p) return false;
  for (const auto& o : list)
    if (o.get() == p) return true;
  return false;
}

template <class T>
void eraseFrom(std::vector<std::unique_ptr<T>>& list, const T* p) {
  // Destroys the object through its unique_ptr. A pointer that is not in the list leaves the list
  // unchanged.
  std::erase_if(list, [p](const std::unique_ptr<T>& o) { return o.get() == p; });
}

// Builds twelve modes: the three sizes at 8 bits, then at 16, 24 and 32 bits, in that enumeration
// order.
std::vector<DisplaySettings> defaultModes() {
  std::vector<DisplaySettings> modes;
  for (int bits : {8, 16, 24, 32})
    for (auto [w, h] : {std::pair{640, 480}, {800, 600}, {1024, 768}})
      modes.push_back({w, h, bits, DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT});
  return modes;
}

DesktopDescription normalized(DesktopDescription d) {
  // A palettized desktop keeps no channel masks, so they are zeroed before the description is
  // checked and stored.
  if (d.format.bits == 8) d.format.redMask = d.format.greenMask = d.format.blueMask = 0;
  return d;
}

bool usableDesktop(const DesktopDescription& d) {
  // Accepts only sizes from 1 to kMaxDisplaySide and the four depths 8, 16, 24 and 32.
  return d.width >= 1 && d.height >= 1 && d.width <= kMaxDisplaySide &&
         d.height <= kMaxDisplaySide &&
         (d.format.bits == 8 || d.format.bits == 16 || d.format.bits == 24 ||
          d.format.bits == 32) &&
         validFormat(d.format);
}

// Packs blue-green-red quads into 0x00RRGGBB, the form the colour tables hold. For example, red
// 0x12, green 0x34 and blue 0x56 give 0x00123456.
void copyColors(uint32_t* out, const RgbQuad* in, int count) {
  for (int i = 0; i < count; ++i)
    out[i] = uint32_t(in[i].red) << 16 | uint32_t(in[i].green) << 8 | in[i].blue;
}

// The state owns the context. The returned pointer stays valid until the context is erased from
// dcs.
Dc addDc(std::unique_ptr<DcObject> dc) {
  Dc p = dc.get();
  gdi().dcs.push_back(std::move(dc));
  return p;
}

void initialise() {
  GdiState& g = gdi();
  // The stock bitmap is a 1x1 1-bit image with a 4-byte row. Its two-entry table is 0 (left by the
  // reset) and 0xFFFFFF.
  g.stockBitmap = BitmapObject{};
  g.stockBitmap.storage.assign(4, 0);
  g.stockBitmap.width = g.stockBitmap.height = 1;
  g.stockBitmap.pitch = 4;
  g.stockBitmap.format = {1, 0, 0, 0};
  g.stockBitmap.colors[1] = 0xFFFFFF;
  g.stockBitmap.colorCount = 2;
  g.stockBitmap.stock = true;
  g.modes = defaultModes();
  DesktopDescription d;
  // The screen size is clamped to kMaxDisplaySide, with 1024x768 used when the screen reports no
  // size. The format stays at the default formatForDepth(32).
  d.width = screenWidth() > 0 ? std::min(screenWidth(), kMaxDisplaySide) : 1024;
  d.height = screenHeight() > 0 ? std::min(screenHeight(), kMaxDisplaySide) : 768;
  g.desktop = g.restoreDesktop = d;
  resetSystemPalette();
}

}  // namespace

GdiState& gdi() {
  static GdiState s;
  static bool ready = false;
  if (!ready) {
    // ready is set before initialise runs, because initialise and resetSystemPalette call gdi()
    // themselves. Setting it afterwards would recurse without end.
    ready = true;
    initialise();
  }
  return s;
}

bool liveDc(Dc dc) {
  return liveIn(gdi().dcs, dc);
}
bool liveBitmap(Bitmap b) {
  // The stock bitmap lives inside the state, not in the bitmaps list, so it is checked separately.
  return b == &gdi().stockBitmap || liveIn(gdi().bitmaps, b);
}
bool livePalette(Palette p) {
  return liveIn(gdi().palettes, p);
}

bool desktopPalettized() {
  return gdi().desktop.format.bits == 8;
}

int dibColorCount(const BitmapInfoHeader& h) {
  // Only indexed DIBs have a table. A clrUsed of 0 means the full table, and larger values are
  // clamped. For 4 bits, clrUsed 0 gives 16, clrUsed 20 gives 16 and clrUsed 5 gives 5.
  if (h.bitCount > 8) return 0;
  const int full = 1 << h.bitCount;
  return h.clrUsed ? int(std::min<uint32_t>(h.clrUsed, uint32_t(full))) : full;
}

size_t dibRowBytes(const BitmapInfoHeader& h) {
  // A negative height means rows are stored top first. Only its magnitude is limited, and height 0
  // is refused.
  if (h.width < 1 || h.width > kMaxBitmapSide || h.height == 0 || h.height < -kMaxBitmapSide ||
      h.height > kMaxBitmapSide)
    return 0;
  switch (h.bitCount) {
    case 1:
    case 4:
    case 8:
      // Indexed depths must be BI_RGB, while 16 to 32 bits may also use BI_BITFIELDS masks.
      if (h.compression != BI_RGB) return 0;
      break;
    case 16:
    case 24:
    case 32:
      if (h.compression != BI_RGB && h.compression != BI_BITFIELDS) return 0;
      break;
    default:
      return 0;
  }
  return paddedRowBytes(h.width, h.bitCount);
}

size_t dibImageBytes(const BitmapInfoHeader& h) {
  const size_t row = dibRowBytes(h);
  const size_t rows = size_t(h.height < 0 ? -int64_t(h.height) : int64_t(h.height));
  // dibRowBytes gives 0 for height 0, so the !row test also keeps rows from being 0 when used as a
  // divisor.
  if (!row || row > kMaxBitmapBytes / rows) return 0;
  return row * rows;
}

PixelFormat dibFormat(const BitmapInfo& info) {
  const BitmapInfoHeader& h = info.header;
  if (!dibRowBytes(h)) return {0, 0, 0, 0};
  // Indexed layouts carry only their depth, with no masks.
  if (h.bitCount <= 8) return {h.bitCount, 0, 0, 0};
  PixelFormat f;
  if (h.compression == BI_BITFIELDS) {
    f = {h.bitCount, info.masks[0], info.masks[1], info.masks[2]};
  } else {
    // A plain 16-bit DIB takes the layout formatForDepth gives for 15. Other depths take their
    // own.
    f = formatForDepth(h.bitCount == 16 ? 15 : h.bitCount);
  }
  // Masks given through BI_BITFIELDS are only checked here. A rejected layout comes back as bits
  // 0, which callers treat as unusable.
  return validFormat(f) ? f : PixelFormat{0, 0, 0, 0};
}

bool dcExtent(Dc dc, int& width, int& height, bool& window) {
  if (!liveDc(dc)) return false;
  // window is set before the kind is checked, so it is filled in even when a live context then
  // fails.
  window = dc->kind == DcKind::Window;
  switch (dc->kind) {
    case DcKind::Screen:
      return false;
    case DcKind::Window: {
      const Rect client = clientRect(dc->window);
      width = client.width();
      height = client.height();
      break;
    }
    case DcKind::Memory:
      if (!dc->bitmap) return false;
      width = dc->bitmap->width;
      height = dc->bitmap->height;
      break;
    case DcKind::DibDriver:
      if (!dc->surface) return false;
      width = dc->width;
      height = dc->height;
      break;
  }
  // An empty client area or bitmap counts as having no extent.
  return width > 0 && height > 0;
}

bool dcPixels(Dc dc, DcPixels& out) {
  // Window contexts are excluded so that this query never switches the display mode, which
  // surfaceOf does for windows.
  if (!liveDc(dc) || (dc->kind != DcKind::Memory && dc->kind != DcKind::DibDriver)) return false;
  Surface s;
  if (!surfaceOf(dc, s)) return false;
  out = {s.bits, s.width, s.height, s.pitch, s.bottomUp, s.format};
  return true;
}

bool surfaceOf(Dc dc, Surface& out) {
  if (!liveDc(dc)) return false;
  GdiState& g = gdi();
  switch (dc->kind) {
    case DcKind::Screen:
      return false;
    case DcKind::Window: {
      const Rect client = clientRect(dc->window);
      if (client.width() < 1 || client.height() < 1) return false;
      const DisplayMode mode{client.width(), client.height(), g.desktop.format};
      // The display mode is set only when it differs from the current one. A failed switch yields
      // no surface.
      if (!(displayMode() == mode) && !setDisplayMode(mode)) return false;
      setDisplayWindow(dc->window);
      if (mode.format.bits == 8) {
        // The screen's palette may have been set by another path since.
        PaletteColor colors[256];
        for (int i = 0; i < 256; ++i)
          colors[i] = {g.system[i].red, g.system[i].green, g.system[i].blue};
        setDisplayPalette(0, colors);
      }
      // A window's pixels are the display frame, rows top first. In 8-bit mode its colours are the
      // system32 mirror of the system palette.
      out.bits = displayFrame();
      out.width = mode.width;
      out.height = mode.height;
      out.pitch = size_t(displayPitch());
      out.bottomUp = false;
      out.format = displayMode().format;
      out.colors = g.system32;
      out.colorCount = out.format.bits == 8 ? 256 : 0;
      return out.bits != nullptr;
    }
    case DcKind::Memory: {
      const Bitmap b = dc->bitmap;
      if (!b) return false;
      // A memory context exposes its bitmap's storage directly. A fresh context exposes the 1x1
      // 1-bit stock bitmap.
      out.bits = b->storage.data();
      out.width = b->width;
      out.height = b->height;
      out.pitch = b->pitch;
      out.bottomUp = b->bottomUp;
      out.format = b->format;
      out.colors = b->colors;
      out.colorCount = b->colorCount;
      return true;
    }
    case DcKind::DibDriver:
      if (!dc->surface) return false;
      out.bits = dc->surface;
      out.width = dc->width;
      out.height = dc->height;
      out.pitch = dc->pitch;
      out.bottomUp = dc->bottomUp;
      out.format = dc->format;
      out.colors = dc->colors;
      out.colorCount = dc->colorCount;
      return true;
  }
  return false;
}

void setDesktop(const DesktopDescription& desktop) {
  const DesktopDescription d = normalized(desktop);
  // An unusable description is ignored and leaves the desktop unchanged.
  if (!usableDesktop(d)) return;
  GdiState& g = gdi();
  // Both fields are set, so a later changeDisplaySettings(nullptr) comes back to this desktop.
  g.desktop = g.restoreDesktop = d;
  resetSystemPalette();
}

DesktopDescription currentDesktop() {
  return gdi().desktop;
}

Dc getDc(Window window) {
  // A null window gives a Screen context. A non-null handle that is not a window gets no context.
  if (window && !isWindow(window)) return nullptr;
  auto dc = std::make_unique<DcObject>();
  dc->kind = window ? DcKind::Window : DcKind::Screen;
  dc->window = window;
  return addDc(std::move(dc));
}

bool releaseDc(Window window, Dc dc) {
  // Only contexts from getDc are released here, and only with the same window they were taken for.
  if (!liveDc(dc) || (dc->kind != DcKind::Window && dc->kind != DcKind::Screen) ||
      dc->window != window)
    return false;
  return deleteDc(dc);
}

Dc createCompatibleDc(Dc dc) {
  // The source context is only checked. The new memory context always starts with the stock bitmap
  // selected.
  if (dc && !liveDc(dc)) return nullptr;
  auto mem = std::make_unique<DcObject>();
  mem->kind = DcKind::Memory;
  mem->bitmap = &gdi().stockBitmap;
  return addDc(std::move(mem));
}

Dc createDc(std::string_view driver, const BitmapInfo* info, void* surface) {
  std::string name(driver);
  // ASCII upper-casing makes the driver name match regardless of letter case.
  for (char& c : name) c = char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (name != "ZVGDIB" || !info) return nullptr;
  const PixelFormat f = dibFormat(*info);
  // Formats below 8 bits are refused here, even though dibFormat accepts 1 and 4 bits.
  if (!f.bits || f.bits < 8) return nullptr;
  auto dc = std::make_unique<DcObject>();
  dc->kind = DcKind::DibDriver;
  // The surface is neither copied nor owned. It may be null and set later through
  // kEscapeSetSurface; surfaceOf refuses the context while it is null.
  dc->surface = static_cast<uint8_t*>(surface);
  dc->width = info->header.width;
  dc->height = info->header.height < 0 ? -info->header.height : info->header.height;
  dc->bottomUp = info->header.height > 0;
  dc->pitch = dibRowBytes(info->header);
  dc->format = f;
  dc->colorCount = dibColorCount(info->header);
  copyColors(dc->colors, info->colors, dc->colorCount);
  return addDc(std::move(dc));
}

bool deleteDc(Dc dc) {
  if (!liveDc(dc)) return false;
  // Deleting a context frees its bitmap for selection or deletion elsewhere. It also drops the
  // palette's selection count, so deletePalette can then accept that palette.
  if (dc->bitmap && !dc->bitmap->stock) dc->bitmap->selectedIn = nullptr;
  if (dc->palette && livePalette(dc->palette)) --dc->palette->selections;
  // dc dangles after this line.
  eraseFrom(gdi().dcs, dc);
  return true;
}

int getDeviceCaps(Dc dc, int index) {
  // Every capability describes the desktop, whichever live context is asked, and unknown indexes
  // give 0.
  if (!liveDc(dc)) return 0;
  const DesktopDescription& d = gdi().desktop;
  const bool pal = d.format.bits == 8;
  switch (index) {
    case HORZRES:
      return d.width;
    case VERTRES:
      return d.height;
    case BITSPIXEL:
      return d.format.bits;
    case PLANES:
      return 1;
    case RASTERCAPS:
      return RC_BITBLT | RC_DI_BITMAP | RC_STRETCHBLT | (pal ? RC_PALETTE : 0);
    case ASPECTX:
    case ASPECTY:
      return 36;
    case ASPECTXY:
      return 51;
    case SIZEPALETTE:
      return pal ? 256 : 0;
    case NUMRESERVED:
      return pal ? 20 : 0;
    case COLORRES:
      return pal ? 18 : 24;
    default:
      return 0;
  }
}

int escape(Dc dc, int code, size_t size, const void* data) {
  if (!liveDc(dc) || dc->kind != DcKind::DibDriver) return 0;
  switch (code) {
    case kEscapeSetSurface: {
      // The address travels at the width of a pointer.
      if (size != sizeof(void*) || !data) return -1;
      void* surface = nullptr;
      // The pointer is read byte by byte, so the data needs no pointer alignment.
      std::memcpy(&surface, data, sizeof surface);
      dc->surface = static_cast<uint8_t*>(surface);
      return 1;
    }
    case kEscapeSetColors: {
      if (size != 1024 || !data) return -1;
      const auto* bytes = static_cast<const uint8_t*>(data);
      // Entries are stored as blue, green, red, reserved. For example, the bytes 0x56, 0x34, 0x12,
      // 0 become 0x00123456.
      for (int i = 0; i < 256; ++i)
        dc->colors[i] =
            uint32_t(bytes[4 * i + 2]) << 16 | uint32_t(bytes[4 * i + 1]) << 8 | bytes[4 * i];
      // For an indexed layout, all entries of the depth's table count as used from now on.
      if (dc->format.indexed()) dc->colorCount = 1 << dc->format.bits;
      return 1;
    }
    default:
      return 0;
  }
}

Bitmap createDibSection(Dc dc, const BitmapInfo& info, uint32_t usage, void** bits) {
  // *bits is cleared first, so every failure leaves it null.
  if (bits) *bits = nullptr;
  if ((dc && !liveDc(dc)) || usage != DIB_RGB_COLORS) return nullptr;
  const PixelFormat f = dibFormat(info);
  const size_t bytes = dibImageBytes(info.header);
  if (!f.bits || !bytes) return nullptr;
  auto b = std::make_unique<BitmapObject>();
  // The storage is zero-filled and exactly pitch times the row count, as computed by
  // dibImageBytes.
  b->storage.assign(bytes, 0);
  b->width = info.header.width;
  b->height = info.header.height < 0 ? -info.header.height : info.header.height;
  b->bottomUp = info.header.height > 0;
  b->pitch = dibRowBytes(info.header);
  b->format = f;
  b->colorCount = dibColorCount(info.header);
  copyColors(b->colors, info.colors, b->colorCount);
  // While the test switch is on, the section is still created and owned, but no address is handed
  // out.
  if (bits) *bits = gdi().sectionsWithoutBits ? nullptr : b->storage.data();
  Bitmap p = b.get();
  gdi().bitmaps.push_back(std::move(b));
  return p;
}

Bitmap createCompatibleBitmap(Dc dc, int width, int height) {
  if (!liveDc(dc) || width < 1 || height < 1 || width > kMaxBitmapSide || height > kMaxBitmapSide)
    return nullptr;
  GdiState& g = gdi();
  auto b = std::make_unique<BitmapObject>();
  // A memory context passes on its bitmap's layout and colours. For a context fresh from
  // createCompatibleDc this is the stock bitmap's 1-bit layout. Other contexts get the desktop's
  // layout, plus the system colours when it is 8-bit.
  if (dc->kind == DcKind::Memory && dc->bitmap) {
    b->format = dc->bitmap->format;
    b->colorCount = dc->bitmap->colorCount;
    std::copy(std::begin(dc->bitmap->colors), std::end(dc->bitmap->colors), b->colors);
  } else {
    b->format = g.desktop.format;
    if (b->format.bits == 8) {
      b->colorCount = 256;
      std::copy(std::begin(g.system32), std::end(g.system32), b->colors);
    }
  }
  b->pitch = paddedRowBytes(width, b->format.bits);
  // A zero pitch or storage over kMaxBitmapBytes is refused before anything is allocated. The
  // division keeps the size test from overflowing.
  if (!b->pitch || b->pitch > kMaxBitmapBytes / size_t(height)) return nullptr;
  b->width = width;
  b->height = height;
  b->storage.assign(b->pitch * size_t(height), 0);
  Bitmap p = b.get();
  g.bitmaps.push_back(std::move(b));
  return p;
}

Bitmap selectBitmap(Dc dc, Bitmap bitmap) {
  if (!liveDc(dc) || dc->kind != DcKind::Memory || !liveBitmap(bitmap)) return nullptr;
  // A bitmap may be selected again into the context that already holds it, and the stock bitmap
  // into any number of contexts.
  if (!bitmap->stock && bitmap->selectedIn && bitmap->selectedIn != dc) return nullptr;
  Bitmap old = dc->bitmap;
  // The replaced bitmap is released before the new one is recorded, and is returned so the caller
  // can select it again later.
  if (old && !old->stock) old->selectedIn = nullptr;
  dc->bitmap = bitmap;
  if (!bitmap->stock) bitmap->selectedIn = dc;
  return old;
}

bool deleteBitmap(Bitmap bitmap) {
  // The stock bitmap is never deleted.
  if (!liveBitmap(bitmap) || bitmap->stock || bitmap->selectedIn) return false;
  eraseFrom(gdi().bitmaps, bitmap);
  return true;
}

int setDibColorTable(Dc dc, int first, int count, const RgbQuad* colors) {
  if (!liveDc(dc) || !colors || first < 0 || count < 1) return 0;
  uint32_t* table = nullptr;
  int size = 0;
  // Only a non-stock indexed bitmap or an indexed "ZVGDIB" context has a writable table. Its
  // colour count widens to the whole table, even when the range is then refused.
  if (dc->kind == DcKind::Memory && dc->bitmap && !dc->bitmap->stock &&
      dc->bitmap->format.indexed()) {
    table = dc->bitmap->colors;
    size = 1 << dc->bitmap->format.bits;
    dc->bitmap->colorCount = size;
  } else if (dc->kind == DcKind::DibDriver && dc->format.indexed()) {
    table = dc->colors;
    size = 256;
    dc->colorCount = size;
  }
  if (!table || first >= size) return 0;
  // The count is clamped to the table. For example, an 8-bit table written with first 250 and
  // count 10 sets and returns 6 entries.
  const int n = std::min(count, size - first);
  copyColors(table + first, colors, n);
  return n;
}

int getDibColorTable(Dc dc, int first, int count, RgbQuad* colors) {
  if (!liveDc(dc) || !colors || first < 0 || count < 1) return 0;
  const uint32_t* table = nullptr;
  int size = 0;
  // Unlike setDibColorTable, the stock bitmap can be read here: its 1-bit table gives up to 2
  // entries.
  if (dc->kind == DcKind::Memory && dc->bitmap && dc->bitmap->format.indexed()) {
    table = dc->bitmap->colors;
    size = 1 << dc->bitmap->format.bits;
  } else if (dc->kind == DcKind::DibDriver && dc->format.indexed()) {
    table = dc->colors;
    size = 256;
  }
  if (!table || first >= size) return 0;
  const int n = std::min(count, size - first);
  for (int i = 0; i < n; ++i) {
    const uint32_t c = table[first + i];
    // The packed value is split back into blue, green, red, with the reserved byte 0.
    colors[i] = {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0};
  }
  return n;
}

void resetGdi() {
  GdiState& g = gdi();
  // Clearing the lists destroys every object, and initialise then rebuilds the stock bitmap, the
  // modes, the desktop and the system palette.
  g.dcs.clear();
  g.bitmaps.clear();
  g.palettes.clear();
  g.realized = nullptr;
  g.paletteUse = SYSPAL_STATIC;
  g.sectionsWithoutBits = false;
  initialise();
  setDisplayFullScreen(false);
}

GdiObjectCounts gdiObjectCounts() {
  const GdiState& g = gdi();
  return {g.dcs.size(), g.bitmaps.size(), g.palettes.size()};
}

void setDibSectionsWithoutBits(bool on) {
  gdi().sectionsWithoutBits = on;
}

}  // namespace platform
