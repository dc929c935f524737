/*
 * Emulates DirectDraw in memory: each handle is a key into maps held in one `State`, and ids come
 * from a single counter. Surfaces own byte storage in their pixel format. Changes to a primary
 * surface reach the display module through `showPrimary`, after `Unlock`, `Blt`, `Flip` and
 * palette calls. A flip chain is a front surface listing its back buffers; the back buffers start
 * with no references and are freed only with their front. Video memory is charged per driver and
 * refunded when a surface dies. Calls that touch pixels first run the pending-draw hook, and tests
 * can inject failures, faults, lost surfaces and "still drawing" results.
 */
#include "platform/ddraw/ddraw.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/ddraw/pixel_rows.h"
#include "platform/display/display.h"
#include "platform/gdi/gdi.h"

namespace platform {

namespace {

// Non-primary surfaces wider or taller than this fail with `DDERR_TOOBIGWIDTH` or
// `DDERR_TOOBIGHEIGHT`.
constexpr int kMaxSurfaceSide = 4096;
// `DDSD_BACKBUFFERCOUNT` must lie in 1..7 for a flipping primary surface.
constexpr int kMaxBackBuffers = 7;

// `level` holds the DDSCL flags last accepted; 0 means none, and `ddCreateSurface` refuses to run
// then. `mode` is meaningful only while `modeSet` is true.
struct DdObject {
  uint32_t refs = 1;
  const DriverProfile* driver = nullptr;
  Window window = nullptr;
  uint32_t level = 0;
  bool modeSet = false;
  DdProfileMode mode;
};

// A surface, a member of a flip chain, or a Z-buffer. Back buffers start with `refs` 0 and have
// `front` set, and `dropSurface` never frees them on its own.
struct DdSurfaceObject {
  uint32_t refs = 1;
  DirectDraw owner = DirectDraw::none;
  const DriverProfile* driver = nullptr;
  // The `DDSCAPS_` bits after creation, always with exactly one of `SYSTEMMEMORY` or
  // `VIDEOMEMORY`.
  uint32_t caps = 0;
  int width = 0;
  int height = 0;
  // Bytes per row, from `paddedRowBytes` of the width at the storage bit depth.
  int pitch = 0;
  DdPixelFormat format;
  std::vector<uint8_t> storage;
  uint32_t charged = 0;  // video memory bytes
  // While `lost` is set, Lock, Blt and Flip fail with `DDERR_SURFACELOST`, and
  // `surfaceMemoryInFlight` returns nothing.
  bool lost = false;
  bool locked = false;
  // The part of the surface shown when a primary surface is unlocked.
  Rect lockRect;
  bool hasSrcKey = false;
  DdColorKey srcKey;
  bool hasDestKey = false;
  DdColorKey destKey;
  DdPalette palette = DdPalette::none;
  DdClipper clipper = DdClipper::none;
  DdSurface zBuffer = DdSurface::none;
  std::vector<DdSurface> backBuffers;  // the chain behind a front buffer
  DdSurface front = DdSurface::none;   // set on the back buffers of a chain
  uint64_t version = 0;                // stamp of the last change of the pixels
};

// `count` is 256 or 16. `entries` always has room for 256, so copies between palettes need no size
// check.
struct DdPaletteObject {
  uint32_t refs = 1;
  uint64_t version = 0;
  DirectDraw owner = DirectDraw::none;
  int count = 256;
  std::array<DdPaletteEntry, 256> entries{};
};

struct DdClipperObject {
  uint32_t refs = 1;
  DirectDraw owner = DirectDraw::none;
  Window window = nullptr;
};

// All objects live here, and `resetDirectDraw` replaces the whole thing with `State{}`. `nextId`
// starts at 1 so no object gets the id 0 of a `none` handle. `injected` uses `std::less<>` so
// lookups by `string_view` need no string copy.
struct State {
  uint32_t nextId = 1;
  std::map<uint32_t, DdObject> dds;
  std::map<uint32_t, DdSurfaceObject> surfaces;
  std::map<uint32_t, DdPaletteObject> palettes;
  std::map<uint32_t, DdClipperObject> clippers;
  std::map<const DriverProfile*, uint32_t> videoUsed;
  int stillDrawing = 0;
  bool recording = false;
  std::vector<std::string> recorded;
  uint64_t nextVersion = 1;
  std::map<std::string, DdResult, std::less<>> injected;
  DdFaults faults;
  int verticalBlankWaits = 0;
  // This is the two-entry cache of `findSurface`; an id of 0 marks an empty slot.
  uint32_t recentIds[2] = {};
  DdSurfaceObject* recentSurfaces[2] = {};
};

[[gnu::always_inline]] inline State& st() {
  static State s;
  return s;
}

// One counter serves DirectDraw objects, surfaces, palettes and clippers. Ids are therefore unique
// across kinds and never reused until `resetDirectDraw` starts the counter over.
uint32_t newId() {
  return st().nextId++;
}

// One counter for surfaces and palettes, so the newest stamp of a surface
// and its palette changes whenever either does.
uint64_t newVersion() {
  // `surfaceMemoryInFlight` reports the larger of the surface's stamp and its palette's stamp.
  return st().nextVersion++;
}

// Drawing still queued for a surface (the 3D device draws a scene on
// several threads) lands before anything reads, writes or frees pixels.
DdPendingDrawFlush& pendingDrawFlush() {
  // A null hook means nothing is queued. The hook lives outside `State`, so `resetDirectDraw`
  // keeps it.
  static DdPendingDrawFlush fn = nullptr;
  return fn;
}
void settlePendingDraws() {
  if (DdPendingDrawFlush fn = pendingDrawFlush()) fn();
}

// This returns a pointer to the map node. It stays valid across other insertions but not after
// that entry is erased.
DdObject* findDd(DirectDraw h) {
  auto it = st().dds.find(uint32_t(h));
  return it == st().dds.end() ? nullptr : &it->second;
}
DdSurfaceObject* findSurface(DdSurface h) {
  // Copies look up the same two surfaces call after call: the last two
  // found are remembered (ids are never reused; erasing forgets them).
  State& s = st();
  const uint32_t id = uint32_t(h);
  // Hits do not reorder the slots. For example, after finding A and then B, slot 0 holds B and
  // slot 1 holds A, and finding A again returns from slot 1 and leaves the order as it is.
  if (id != 0 && s.recentIds[0] == id) return s.recentSurfaces[0];
  if (id != 0 && s.recentIds[1] == id) return s.recentSurfaces[1];
  auto it = s.surfaces.find(id);
  if (it == s.surfaces.end()) return nullptr;
  // A miss moves the newest entry to slot 1 and puts the new one in slot 0.
  s.recentIds[1] = s.recentIds[0];
  s.recentSurfaces[1] = s.recentSurfaces[0];
  s.recentIds[0] = id;
  s.recentSurfaces[0] = &it->second;
  return &it->second;
}
// Only the ids are cleared, since lookups compare ids before trusting a pointer. This must run
// before any surface is erased from the map.
void forgetRecentSurfaces() {
  st().recentIds[0] = st().recentIds[1] = 0;
}
DdPaletteObject* findPalette(DdPalette h) {
  auto it = st().palettes.find(uint32_t(h));
  return it == st().palettes.end() ? nullptr : &it->second;
}
DdClipperObject* findClipper(DdClipper h) {
  auto it = st().clippers.find(uint32_t(h));
  return it == st().clippers.end() ? nullptr : &it->second;
}

// Each checking call takes one count. For example, after `ddSetStillDrawing(2)`, the next two
// Lock, Blt or Flip calls that pass their checks return `DDERR_WASSTILLDRAWING`, and the third
// proceeds.
bool consumeStillDrawing() {
  if (st().stillDrawing <= 0) return false;
  --st().stillDrawing;
  return true;
}

DdPixelFormat ddFormatOf(const PixelFormat& f) {
  // Desktop depths below 8 bits give `bitCount` 0, which `ddCreateSurface` rejects. A desktop
  // format never carries an alpha mask.
  if (f.bits == 8) return ddFormatForDepth(8);
  if (f.bits <= 8) return {};
  return {DDPF_RGB, f.bits, f.redMask, f.greenMask, f.blueMask, 0};
}

PixelFormat screenFormatOf(const DdPixelFormat& f) {
  if (f.flags & DDPF_PALETTEINDEXED8) return formatForDepth(8);
  return {f.bitCount, f.redMask, f.greenMask, f.blueMask};
}

bool exclusive(const DdObject& dd) {
  return (dd.level & DDSCL_EXCLUSIVE) != 0;
}

// The mode the primary surface of `dd` has now.
DdProfileMode currentMode(const DdObject& dd, DdPixelFormat& format) {
  // A mode entry's own format wins; otherwise the depth's usual layout is used. For example, a
  // depth-15 entry yields 16-bit 5-5-5.
  if (dd.modeSet) {
    format = dd.mode.format.bitCount ? dd.mode.format : ddFormatForDepth(dd.mode.bitsPerPixel);
    return dd.mode;
  }
  // With no mode set, the primary surface takes the desktop's size and format.
  const DesktopDescription desk = currentDesktop();
  format = ddFormatOf(desk.format);
  return {desk.width, desk.height, depthOfFormat(desk.format), false};
}

int storageBits(const DdPixelFormat& f) {
  // A 24-bit Z-buffer is stored in 32 bits per pixel. For example, a 640-pixel-wide 24-bit
  // Z-buffer gets the pitch of 640 32-bit pixels.
  if (f.flags & DDPF_ZBUFFER) return f.bitCount == 24 ? 32 : f.bitCount;
  return f.bitCount;
}

bool validSurfaceFormat(const DdPixelFormat& f) {
  // A Z depth of 0, which arises when the caller gave none, is rejected here.
  if (f.flags & DDPF_ZBUFFER)
    return f.bitCount == 8 || f.bitCount == 16 || f.bitCount == 24 || f.bitCount == 32;
  if (f.flags & DDPF_PALETTEINDEXED8) return f.bitCount == 8;
  if (f.flags & DDPF_PALETTEINDEXED4) return f.bitCount == 4;
  if (!(f.flags & DDPF_RGB)) return false;
  if (f.bitCount != 16 && f.bitCount != 24 && f.bitCount != 32) return false;
  // Each colour mask must be nonzero and fit the bit count; the alpha mask may be zero. For
  // example, a 16-bit format with red mask 0x1F000 exceeds the limit 0xFFFF and is refused.
  const uint64_t limit = (uint64_t(1) << f.bitCount) - 1;
  return f.redMask && f.greenMask && f.blueMask && f.redMask <= limit && f.greenMask <= limit &&
         f.blueMask <= limit && f.alphaMask <= limit;
}

bool palettized(const DdPixelFormat& f) {
  return (f.flags & (DDPF_PALETTEINDEXED8 | DDPF_PALETTEINDEXED4)) != 0;
}

uint32_t& videoUsed(const DriverProfile* d) {
  // `operator[]` creates a zero entry for a driver the first time it is charged.
  return st().videoUsed[d];
}

// The sum is taken in 64 bits. On failure nothing is charged. For example, an 8 MB (8388608-byte)
// driver with 7864320 bytes used cannot take 614400 more, because the total would be 8478720.
bool chargeVideo(const DriverProfile* d, uint64_t bytes) {
  const uint64_t used = videoUsed(d);
  if (used + bytes > d->videoMemory) return false;
  videoUsed(d) = uint32_t(used + bytes);
  return true;
}

// Usage is clamped so it never drops below zero. Zeroing `charged` makes a second refund of the
// same surface do nothing.
void refundVideo(DdSurfaceObject& s) {
  if (!s.charged) return;
  uint32_t& used = videoUsed(s.driver);
  used -= std::min(used, s.charged);
  s.charged = 0;
}

// Right and bottom are exclusive, and a rectangle with no area is never inside.
bool rectInside(const Rect& r, int width, int height) {
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= width &&
         r.bottom <= height;
}

Rect intersect(const Rect& a, const Rect& b) {
  Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  // Every empty result becomes all zeros, so callers test it with `emptyRect`.
  if (r.left >= r.right || r.top >= r.bottom) return {0, 0, 0, 0};
  return r;
}

bool emptyRect(const Rect& r) {
  return r.left >= r.right || r.top >= r.bottom;
}

// --- Showing the primary surface ---------------------------------------------

bool isPrimary(const DdSurfaceObject& s) {
  return (s.caps & DDSCAPS_PRIMARYSURFACE) != 0;
}

// Only an 8-bit palettized primary with a palette attached is pushed, and all 256 entries always
// go from index 0.
void pushPalette(const DdSurfaceObject& primary) {
  const DdPaletteObject* p = findPalette(primary.palette);
  if (!p || !(primary.format.flags & DDPF_PALETTEINDEXED8)) return;
  PaletteColor colors[256];
  for (int i = 0; i < 256; ++i)
    colors[i] = {p->entries[size_t(i)].red, p->entries[size_t(i)].green,
                 p->entries[size_t(i)].blue};
  setDisplayPalette(0, colors);
}

// Copies the rectangle `r` (primary coordinates) to the screen and shows it.
void showPrimary(const DdSurfaceObject& primary, const Rect& area) {
  const DdObject* dd = findDd(primary.owner);
  if (!dd || primary.storage.empty()) return;
  const PixelFormat format = screenFormatOf(primary.format);
  const int bytes = std::max(1, storageBits(primary.format) / 8);
  Window window = nullptr;
  Rect screen{0, 0, primary.width, primary.height};  // primary area that is visible
  int offsetX = 0, offsetY = 0;                      // primary to frame
  if (exclusive(*dd) && dd->modeSet) {
    window = dd->window;
  } else {
    const DdClipperObject* clip = findClipper(primary.clipper);
    window = clip && clip->window ? clip->window : dd->window;
    if (!window) return;
    const Rect client = clientRect(window);
    const Point origin = clientToScreen(window, {0, 0});
    screen = {origin.x, origin.y, origin.x + client.width(), origin.y + client.height()};
    offsetX = -origin.x;
    offsetY = -origin.y;
  }
  const DisplayMode mode{screen.width(), screen.height(), format};
  if (mode.width < 1 || mode.height < 1) return;
  // The display mode is set again only when the visible size or format differs from the current
  // one. If that fails, nothing is shown.
  if (!(displayMode() == mode) && !setDisplayMode(mode)) return;
  if (window && isWindow(window)) setDisplayWindow(window);
  pushPalette(primary);
  // The change is clipped to both the visible area and the surface.
  Rect r = intersect(intersect(area, screen), {0, 0, primary.width, primary.height});
  if (emptyRect(r)) return;
  if (!displayFrame()) return;
  // Only what differs from the frame is converted and shown.
  const Rect local{r.left + offsetX, r.top + offsetY, r.right + offsetX, r.bottom + offsetY};
  presentDisplayFrom(
      primary.storage.data() + size_t(r.top) * size_t(primary.pitch) + size_t(r.left) * size_t(bytes),
      primary.pitch, local);
}

// --- Releasing -------------------------------------------------------------

void destroySurface(uint32_t id);

// An unknown or `none` handle is ignored, so callers drop unconditionally.
void dropPalette(DdPalette h) {
  DdPaletteObject* p = findPalette(h);
  if (p && --p->refs == 0) st().palettes.erase(uint32_t(h));
}
void dropClipper(DdClipper h) {
  DdClipperObject* c = findClipper(h);
  if (c && --c->refs == 0) st().clippers.erase(uint32_t(h));
}
// References never drop below zero. A back buffer, which has `front` set, is never freed here: it
// dies with its front in `destroySurface`.
void dropSurface(DdSurface h) {
  DdSurfaceObject* s = findSurface(h);
  if (!s) return;
  if (s->refs > 0) --s->refs;
  if (s->refs == 0 && s->front == DdSurface::none) destroySurface(uint32_t(h));
}

void destroySurface(uint32_t id) {
  // Queued drawing must land before the storage it writes to is freed.
  settlePendingDraws();
  auto it = st().surfaces.find(id);
  if (it == st().surfaces.end()) return;
  // The object is moved out before erasing so its back-buffer list and attachments can still be
  // walked after the node is gone.
  DdSurfaceObject s = std::move(it->second);
  forgetRecentSurfaces();
  st().surfaces.erase(it);
  refundVideo(s);
  // Back buffers are erased whatever their reference counts. Their charges, Z-buffers, palettes
  // and clippers are released first, and the cache is cleared before each erase.
  for (DdSurface b : s.backBuffers) {
    if (DdSurfaceObject* back = findSurface(b)) {
      refundVideo(*back);
      if (back->zBuffer != DdSurface::none) dropSurface(back->zBuffer);
      dropPalette(back->palette);
      dropClipper(back->clipper);
    }
    forgetRecentSurfaces();
    st().surfaces.erase(uint32_t(b));
  }
  // Dropping the Z-buffer may free it in turn, if this attachment held its last reference.
  if (s.zBuffer != DdSurface::none) dropSurface(s.zBuffer);
  dropPalette(s.palette);
  dropClipper(s.clipper);
}

void destroyDd(uint32_t id) {
  State& s = st();
  const DirectDraw h = DirectDraw(id);
  auto dd = s.dds.find(id);
  if (dd == s.dds.end()) return;
  // Leaving full screen comes first. The ids are then gathered before erasing, since the map
  // cannot be erased from while it is being walked.
  if (dd->second.modeSet) setDisplayFullScreen(false);
  std::vector<uint32_t> ids;
  for (const auto& [sid, obj] : s.surfaces)
    if (obj.owner == h) ids.push_back(sid);
  // Owned surfaces, back buffers included, are erased directly without touching their reference
  // counts; only their video memory is refunded.
  for (uint32_t sid : ids) {
    auto it = s.surfaces.find(sid);
    if (it == s.surfaces.end()) continue;
    refundVideo(it->second);
    forgetRecentSurfaces();
    s.surfaces.erase(it);
  }
  // Palettes and clippers of this object go too, whatever references remain.
  std::erase_if(s.palettes, [&](const auto& e) { return e.second.owner == h; });
  std::erase_if(s.clippers, [&](const auto& e) { return e.second.owner == h; });
  s.dds.erase(dd);
}

// --- Pixels ----------------------------------------------------------------

uint32_t readPixel(const uint8_t* p, int bytes) {
  // Pixels are little-endian. Any byte count other than 1 to 3 reads 4 bytes.
  switch (bytes) {
    case 1:
      return p[0];
    case 2:
      return uint32_t(p[0]) | uint32_t(p[1]) << 8;
    case 3:
      return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    default:
      return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  }
}

// Only the low `bytes` bytes of `v` are stored, lowest first.
void writePixel(uint8_t* p, int bytes, uint32_t v) {
  for (int i = 0; i < bytes; ++i) p[i] = uint8_t(v >> (8 * i));
}

bool knownRop(uint32_t rop) {
  return rop == SRCCOPY || rop == SRCPAINT || rop == SRCAND || rop == SRCINVERT;
}

// The source is the first operand. An unknown code returns the source, as `SRCCOPY` does.
uint32_t applyRop(uint32_t rop, uint32_t src, uint32_t dst) {
  switch (rop) {
    case SRCPAINT:
      return src | dst;
    case SRCAND:
      return src & dst;
    case SRCINVERT:
      return src ^ dst;
    default:
      return src;
  }
}

// A fill combined with what is there by a raster operation.
void fillRectRop(DdSurfaceObject& s, const Rect& r, uint32_t value, uint32_t rop) {
  // Each pixel is read before being written. `surfaceBlt` refuses raster operations on formats
  // below 8 bits, so `bytes` is at least 1 here.
  const int bytes = storageBits(s.format) / 8;
  for (int y = r.top; y < r.bottom; ++y) {
    uint8_t* p = s.storage.data() + size_t(y) * size_t(s.pitch) + size_t(r.left) * size_t(bytes);
    for (int x = r.left; x < r.right; ++x, p += bytes)
      writePixel(p, bytes, applyRop(rop, value, readPixel(p, bytes)));
  }
}

void fillRect(DdSurfaceObject& s, const Rect& r, uint32_t value) {
  const int bits = storageBits(s.format);
  // For 4-bit formats an even `x` is the high nibble of byte `x/2` and an odd `x` the low one. For
  // example, x = 3 sets the low nibble of `row[1]`.
  if (bits == 4) {
    const uint8_t nibble = uint8_t(value & 0xF);
    for (int y = r.top; y < r.bottom; ++y) {
      uint8_t* row = s.storage.data() + size_t(y) * size_t(s.pitch);
      for (int x = r.left; x < r.right; ++x) {
        uint8_t& b = row[x / 2];
        b = (x & 1) ? uint8_t((b & 0xF0) | nibble) : uint8_t((b & 0x0F) | nibble << 4);
      }
    }
    return;
  }
  const int bytes = bits / 8;
  // The value is cut to the pixel's bits. For example, a 16-bit fill of 0x12345678 writes 0x5678.
  if (bits < 32) value &= (uint32_t(1) << bits) - 1;
  // A pixel of equal bytes (black, white) fills long rows as bytes, and
  // rows that span the whole pitch as one block.
  const uint8_t low = uint8_t(value);
  // For example, the 16-bit value 0xFFFF equals 0xFF * 0x0101 and counts as uniform, while 0x1234
  // does not.
  const bool uniform = bytes == 2   ? value == low * 0x0101u
                       : bytes == 3 ? value == low * 0x010101u
                                    : value == low * 0x01010101u;
  const size_t rowBytes = size_t(r.width()) * size_t(bytes);
  if (uniform && rowBytes >= 256) {
    uint8_t* first =
        s.storage.data() + size_t(r.top) * size_t(s.pitch) + size_t(r.left) * size_t(bytes);
    // When the rectangle's row bytes equal the pitch, its rows are contiguous and a single
    // `memset` covers them all.
    if (rowBytes == size_t(s.pitch)) {
      std::memset(first, low, rowBytes * size_t(r.height()));
    } else {
      for (int y = r.top; y < r.bottom; ++y)
        std::memset(first + size_t(y - r.top) * size_t(s.pitch), low, rowBytes);
    }
    return;
  }
  // Two- and four-byte pixels use the `pixel_rows` fills row by row.
  if (bytes == 2 || bytes == 4) {
    const size_t n = size_t(r.width());
    for (int y = r.top; y < r.bottom; ++y) {
      uint8_t* row = s.storage.data() + size_t(y) * size_t(s.pitch) + size_t(r.left) * size_t(bytes);
      if (bytes == 2)
        pixel_rows::fill16(row, n, uint16_t(value));
      else
        pixel_rows::fill32(row, n, value);
    }
    return;
  }
  // The first row pixel by pixel, the others copied from it.
  uint8_t* first = s.storage.data() + size_t(r.top) * size_t(s.pitch) + size_t(r.left) * size_t(bytes);
  // Only one- and three-byte pixels reach this path.
  if (bytes == 1) {
    std::memset(first, int(value), rowBytes);
  } else {
    uint8_t* p = first;
    for (int x = r.left; x < r.right; ++x, p += bytes) writePixel(p, bytes, value);
  }
  for (int y = r.top + 1; y < r.bottom; ++y)
    std::memcpy(first + size_t(y - r.top) * size_t(s.pitch), first, rowBytes);
}

}  // namespace

// --- Drivers and the DirectDraw object -------------------------------------

DdResult directDrawEnumerate(const DdDriverCallback& callback) {
  // An injected failure is returned before the arguments are checked.
  if (DdResult r; ddTakeInjectedFailure("DirectDrawEnumerate", r))
    return ddRecordCall("DirectDrawEnumerate", r);
  if (!callback) return ddRecordCall("DirectDrawEnumerate", DDERR_INVALIDPARAMS);
  // The primary driver is passed a null GUID. A callback returning false stops the loop, and the
  // call still succeeds.
  for (const DriverProfile& d : adapterProfile().drivers) {
    if (!callback(d.guid ? &*d.guid : nullptr, d.description, d.name)) break;
  }
  return ddRecordCall("DirectDrawEnumerate", DD_OK);
}

DdResult directDrawCreate(const DdGuid* guid, DirectDraw& out) {
  out = DirectDraw::none;
  if (DdResult r; ddTakeInjectedFailure("DirectDrawCreate", r))
    return ddRecordCall("DirectDrawCreate", r);
  const DriverProfile* found = nullptr;
  for (const DriverProfile& d : adapterProfile().drivers) {
    // A null GUID matches only the driver without one; otherwise the GUIDs must be equal.
    if ((!guid && !d.guid) || (guid && d.guid && *guid == *d.guid)) {
      found = &d;
      break;
    }
  }
  if (!found)
    return ddRecordCall("DirectDrawCreate", DDERR_INVALIDDIRECTDRAWGUID, "%s",
                        guid ? "guid" : "null");
  const uint32_t id = newId();
  // The new object starts with one reference and no cooperative level, and it points into the
  // adapter profile.
  st().dds[id].driver = found;
  out = DirectDraw(id);
  return ddRecordCall("DirectDrawCreate", DD_OK, "%s", found->name.c_str());
}

DdResult ddRelease(DirectDraw h) {
  DdObject* dd = findDd(h);
  if (!dd) return ddRecordCall("Release DirectDraw", DDERR_INVALIDOBJECT);
  // At zero references, `destroyDd` frees everything the object owns.
  if (--dd->refs == 0) destroyDd(uint32_t(h));
  return ddRecordCall("Release DirectDraw", DD_OK);
}

DdResult ddGetCaps(DirectDraw h, DdCaps* hardware, DdCaps* emulation) {
  if (DdResult r; ddTakeInjectedFailure("GetCaps", r))
    return ddRecordCall("GetCaps", r);
  const DdObject* dd = findDd(h);
  if (!dd) return ddRecordCall("GetCaps", DDERR_INVALIDOBJECT);
  // Either output may be null, but not both.
  if (!hardware && !emulation) return ddRecordCall("GetCaps", DDERR_INVALIDPARAMS);
  if (hardware) {
    // Free video memory is the driver's total less what is charged, never below zero. Emulation
    // caps are fixed and report no video memory.
    const uint32_t used = videoUsed(dd->driver);
    *hardware = {dd->driver->caps, dd->driver->zBufferBitDepths, dd->driver->videoMemory,
                 dd->driver->videoMemory - std::min(used, dd->driver->videoMemory),
                 dd->driver->colorKeyCaps};
  }
  if (emulation)
    *emulation = {
        DDCAPS_BLT | DDCAPS_BLTCOLORFILL | DDCAPS_BLTDEPTHFILL | DDCAPS_COLORKEY | DDCAPS_PALETTE,
        DDBD_16 | DDBD_24 | DDBD_32, 0, 0, DDCKEYCAPS_DESTBLT | DDCKEYCAPS_SRCBLT};
  return ddRecordCall("GetCaps", DD_OK);
}

DdResult ddEnumDisplayModes(DirectDraw h, const DdModeCallback& callback) {
  if (DdResult r; ddTakeInjectedFailure("EnumDisplayModes", r))
    return ddRecordCall("EnumDisplayModes", r);
  const DdObject* dd = findDd(h);
  if (!dd) return ddRecordCall("EnumDisplayModes", DDERR_INVALIDOBJECT);
  if (!callback) return ddRecordCall("EnumDisplayModes", DDERR_INVALIDPARAMS);
  for (const DdProfileMode& m : dd->driver->modes) {
    DdSurfaceDesc d;
    d.flags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT | DDSD_CAPS;
    d.width = m.width;
    d.height = m.height;
    // For example, a depth-15 entry of the "hw555" profile reports 16-bit 5-5-5 and the pitch of a
    // 16-bit row, unless the entry fixes its own pitch.
    d.pixelFormat = m.format.bitCount ? m.format : ddFormatForDepth(m.bitsPerPixel);
    d.pitch = m.reportedPitch >= 0 ? m.reportedPitch
                                   : int(paddedRowBytes(m.width, d.pixelFormat.bitCount));
    d.caps = m.modeX ? DDSCAPS_MODEX : 0;
    if (!callback(d)) break;
  }
  return ddRecordCall("EnumDisplayModes", DD_OK);
}

DdResult ddSetCooperativeLevel(DirectDraw h, Window window, uint32_t flags) {
  DdObject* dd = findDd(h);
  if (!dd) return ddRecordCall("SetCooperativeLevel", DDERR_INVALIDOBJECT, "0x%X", flags);
  const bool wantsExclusive = (flags & DDSCL_EXCLUSIVE) != 0;
  const bool wantsFull = (flags & DDSCL_FULLSCREEN) != 0;
  const bool normal = (flags & DDSCL_NORMAL) != 0;
  // Exactly one of `NORMAL`, or `EXCLUSIVE` together with `FULLSCREEN`, is accepted, and exclusive
  // mode needs a window. For example, `EXCLUSIVE` alone, or `NORMAL|EXCLUSIVE|FULLSCREEN`, returns
  // `DDERR_INVALIDPARAMS`.
  if (wantsExclusive != wantsFull || normal == wantsExclusive || (wantsExclusive && !window))
    return ddRecordCall("SetCooperativeLevel", DDERR_INVALIDPARAMS, "0x%X", flags);
  // Across all DirectDraw objects only one may hold exclusive mode. The same object may ask again.
  if (wantsExclusive) {
    for (const auto& [id, other] : st().dds)
      if (id != uint32_t(h) && exclusive(other))
        return ddRecordCall("SetCooperativeLevel", DDERR_EXCLUSIVEMODEALREADYSET, "0x%X", flags);
  }
  dd->window = window;
  dd->level = flags;
  return ddRecordCall("SetCooperativeLevel", DD_OK, "0x%X", flags);
}

DdResult ddSetDisplayMode(DirectDraw h, int width, int height, int bitsPerPixel, int refreshRate) {
  DdObject* dd = findDd(h);
  auto done = [&](DdResult r) {
    return ddRecordCall("SetDisplayMode", r, "%dx%dx%d", width, height, bitsPerPixel);
  };
  if (!dd) return done(DDERR_INVALIDOBJECT);
  if (!exclusive(*dd)) return done(DDERR_NOEXCLUSIVEMODE);
  // A refresh rate of 0 means any rate; otherwise it must lie in 50..200 and not be the one the
  // faults refuse.
  if (refreshRate != 0 && (refreshRate < 50 || refreshRate > 200)) return done(DDERR_INVALIDMODE);
  if (refreshRate != 0 && refreshRate == st().faults.refusedRefreshRate)
    return done(DDERR_INVALIDMODE);
  const auto& modes = dd->driver->modes;
  // A 5-5-5 mode is set as 16 bits per pixel.
  const auto it = std::find_if(modes.begin(), modes.end(), [&](const DdProfileMode& m) {
    // Mode-X entries are never matched. For example, on "hw555" a request for 640x480x16 finds the
    // 640x480 depth-15 entry and sets a 5-5-5 screen.
    return m.width == width && m.height == height && !m.modeX &&
           (m.bitsPerPixel == bitsPerPixel || (m.bitsPerPixel == 15 && bitsPerPixel == 16));
  });
  if (it == modes.end()) return done(DDERR_INVALIDMODE);
  const PixelFormat screen =
      it->format.bitCount ? screenFormatOf(it->format) : formatForDepth(it->bitsPerPixel);
  if (!setDisplayMode({width, height, screen})) return done(DDERR_GENERIC);
  if (isWindow(dd->window)) setDisplayWindow(dd->window);
  setDisplayFullScreen(true);
  dd->modeSet = true;
  // The stored entry keeps its own depth, so `currentMode` goes on reporting 5-5-5 for a depth-15
  // entry.
  dd->mode = *it;
  return done(DD_OK);
}

DdResult ddRestoreDisplayMode(DirectDraw h) {
  DdObject* dd = findDd(h);
  if (!dd) return ddRecordCall("RestoreDisplayMode", DDERR_INVALIDOBJECT);
  // This is a no-op except in full screen, and the call succeeds even when no mode was set.
  if (dd->modeSet) setDisplayFullScreen(false);
  dd->modeSet = false;
  return ddRecordCall("RestoreDisplayMode", DD_OK);
}

DdResult ddGetDisplayMode(DirectDraw h, DdSurfaceDesc& out) {
  const DdObject* dd = findDd(h);
  if (!dd) return ddRecordCall("GetDisplayMode", DDERR_INVALIDOBJECT);
  out = {};
  const DdProfileMode m = currentMode(*dd, out.pixelFormat);
  out.flags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
  out.width = m.width;
  out.height = m.height;
  // The pitch comes from the format's `bitCount`: 16 bits for a 5-5-5 mode.
  out.pitch = int(paddedRowBytes(m.width, out.pixelFormat.bitCount));
  return ddRecordCall("GetDisplayMode", DD_OK);
}

DdResult ddCreateSurface(DirectDraw h, const DdSurfaceDesc& desc, DdSurface& out) {
  out = DdSurface::none;
  // `asked` keeps the caller's caps for the recorded line, because `caps` is rewritten below with
  // the memory the surface really got.
  uint32_t caps = (desc.flags & DDSD_CAPS) ? desc.caps : DDSCAPS_OFFSCREENPLAIN;
  const uint32_t asked = caps;
  auto done = [&](DdResult r) {
    return ddRecordCall("CreateSurface", r, "caps=0x%X %dx%d", asked, desc.width, desc.height);
  };
  DdObject* dd = findDd(h);
  if (!dd) return done(DDERR_INVALIDOBJECT);
  if ((caps & DDSCAPS_SYSTEMMEMORY) && (caps & DDSCAPS_VIDEOMEMORY)) return done(DDERR_INVALIDCAPS);
  if (!dd->level) return done(DDERR_NOCOOPERATIVELEVELSET);
  // A test fault makes a flip chain that insists on video memory fail outright.
  if ((caps & DDSCAPS_FLIP) && (caps & DDSCAPS_VIDEOMEMORY) && st().faults.chainRefusesVideoMemory)
    return done(DDERR_OUTOFVIDEOMEMORY);

  DdSurfaceObject s;
  s.owner = h;
  s.driver = dd->driver;
  int buffers = 1;
  if (caps & DDSCAPS_PRIMARYSURFACE) {
    // Only one primary surface may exist across every DirectDraw object.
    for (const auto& [id, other] : st().surfaces)
      if (isPrimary(other)) return done(DDERR_PRIMARYSURFACEALREADYEXISTS);
    // A flipping primary needs `COMPLEX`, a back-buffer count of 1..7 and exclusive mode. For
    // example, a count of 2 makes `buffers` 3.
    if (caps & DDSCAPS_FLIP) {
      if (!(caps & DDSCAPS_COMPLEX) || !(desc.flags & DDSD_BACKBUFFERCOUNT) ||
          desc.backBufferCount < 1 || desc.backBufferCount > kMaxBackBuffers)
        return done(DDERR_INVALIDPARAMS);
      if (!exclusive(*dd)) return done(DDERR_NOEXCLUSIVEMODE);
      buffers = 1 + desc.backBufferCount;
    }
    // A primary surface always takes the size and format of the current mode, ignoring the sizes
    // in `desc`.
    const DdProfileMode m = currentMode(*dd, s.format);
    s.width = m.width;
    s.height = m.height;
  } else {
    if (!(desc.flags & DDSD_WIDTH) || !(desc.flags & DDSD_HEIGHT) || desc.width < 1 ||
        desc.height < 1 || (caps & DDSCAPS_FLIP))
      return done(DDERR_INVALIDPARAMS);
    if (desc.width > kMaxSurfaceSide) return done(DDERR_TOOBIGWIDTH);
    if (desc.height > kMaxSurfaceSide) return done(DDERR_TOOBIGHEIGHT);
    s.width = desc.width;
    s.height = desc.height;
    if (caps & DDSCAPS_ZBUFFER) {
      // An explicit Z depth wins; otherwise a Z pixel format supplies it. With neither, the depth
      // stays 0 and `validSurfaceFormat` fails.
      int depth = (desc.flags & DDSD_ZBUFFERBITDEPTH) ? desc.zBufferBitDepth : 0;
      if (!depth && (desc.flags & DDSD_PIXELFORMAT) && (desc.pixelFormat.flags & DDPF_ZBUFFER))
        depth = desc.pixelFormat.bitCount;
      s.format = {DDPF_ZBUFFER, depth, 0, 0, 0, 0};
    } else if (desc.flags & DDSD_PIXELFORMAT) {
      s.format = desc.pixelFormat;
    } else {
      // Without a pixel format, the surface takes the current mode's layout.
      currentMode(*dd, s.format);
    }
    if (!validSurfaceFormat(s.format)) return done(DDERR_INVALIDPIXELFORMAT);
  }
  if (!s.format.bitCount) return done(DDERR_INVALIDPIXELFORMAT);
  s.pitch = int(paddedRowBytes(s.width, storageBits(s.format)));
  if (s.pitch <= 0) return done(DDERR_TOOBIGSIZE);
  const uint64_t bytes = uint64_t(s.pitch) * uint64_t(s.height);

  // Where the memory comes from. A window's primary surface is the desktop
  // the card already shows, so it costs nothing more.
  bool video = false;
  const bool windowPrimary = (caps & DDSCAPS_PRIMARYSURFACE) && !(caps & DDSCAPS_FLIP);
  const bool needs3d = (caps & DDSCAPS_3DDEVICE) != 0;
  // A Z-buffer can sit on the card only at a depth in the driver's `zBufferBitDepths`. For
  // example, on "no3d", whose mask is 0, a 16-bit Z-buffer without memory caps goes to system
  // memory, while one asking for video memory fails with `DDERR_INVALIDPIXELFORMAT`.
  const bool zOnCard = !(caps & DDSCAPS_ZBUFFER) ||
                       (dd->driver->zBufferBitDepths & (s.format.bitCount == 32   ? DDBD_32
                                                        : s.format.bitCount == 24 ? DDBD_24
                                                        : s.format.bitCount == 16 ? DDBD_16
                                                                                  : DDBD_8));
  const bool cardCan = (!needs3d || (dd->driver->caps & DDCAPS_3D)) && zOnCard;
  // The whole chain is charged at once. For example, a 614400-byte buffer with two back buffers
  // charges 1843200 bytes.
  const uint64_t chainBytes = bytes * uint64_t(buffers);
  // Checked in order: a windowed primary, a faulted flip chain (forced to system memory), an
  // explicit request for video memory or a primary surface (which must fit or fail), then no
  // memory caps at all (video memory if possible, else system memory). An explicit request for
  // system memory falls through to system memory.
  if (windowPrimary) {
    video = true;
  } else if ((caps & DDSCAPS_FLIP) && st().faults.chainRefusesVideoMemory) {
    video = false;
  } else if ((caps & DDSCAPS_VIDEOMEMORY) || (caps & DDSCAPS_PRIMARYSURFACE)) {
    if (!cardCan) return done(needs3d ? DDERR_NO3D : DDERR_INVALIDPIXELFORMAT);
    if (!chargeVideo(dd->driver, chainBytes)) return done(DDERR_OUTOFVIDEOMEMORY);
    video = true;
  } else if (!(caps & DDSCAPS_SYSTEMMEMORY)) {
    video = cardCan && chargeVideo(dd->driver, chainBytes);
  }
  caps &= ~(DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY);
  caps |= video ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY;
  if (caps & DDSCAPS_FLIP) caps |= DDSCAPS_FRONTBUFFER;

  // The root id is taken before the back-buffer ids so each back buffer can point at its front.
  const uint32_t rootId = newId();
  for (int i = 1; i < buffers; ++i) {
    const uint32_t id = newId();
    DdSurfaceObject back;
    // Back buffers start unreferenced, so releasing a handle that was never handed out fails. Each
    // one is charged its own share of the chain.
    back.refs = 0;
    back.owner = h;
    back.driver = dd->driver;
    back.caps = (caps & ~(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER)) | DDSCAPS_BACKBUFFER;
    back.width = s.width;
    back.height = s.height;
    back.pitch = s.pitch;
    back.format = s.format;
    back.storage.assign(size_t(bytes), 0);
    back.charged = video ? uint32_t(bytes) : 0;
    back.front = DdSurface(rootId);
    st().surfaces[id] = std::move(back);
    s.backBuffers.push_back(DdSurface(id));
  }
  s.caps = caps;
  s.storage.assign(size_t(bytes), 0);
  // A windowed primary charges nothing, so destroying it refunds nothing.
  s.charged = video && !windowPrimary ? uint32_t(bytes) : 0;
  // Only a source colour key can be given at creation.
  if (desc.flags & DDSD_CKSRCBLT) {
    s.hasSrcKey = true;
    s.srcKey = desc.srcBltKey;
  }
  st().surfaces[rootId] = std::move(s);
  out = DdSurface(rootId);
  return done(DD_OK);
}

DdResult ddCreatePalette(DirectDraw h, uint32_t caps, std::span<const DdPaletteEntry> entries,
                         DdPalette& out) {
  out = DdPalette::none;
  auto done = [&](DdResult r) { return ddRecordCall("CreatePalette", r, "caps=0x%X", caps); };
  if (!findDd(h)) return done(DDERR_INVALIDOBJECT);
  // `DDPCAPS_8BIT` wins when both size caps are set. Extra entries beyond the count are ignored.
  const int count = (caps & DDPCAPS_8BIT) ? 256 : (caps & DDPCAPS_4BIT) ? 16 : 0;
  if (!count || entries.size() < size_t(count)) return done(DDERR_INVALIDPARAMS);
  const uint32_t id = newId();
  DdPaletteObject& p = st().palettes[id];
  p.owner = h;
  p.count = count;
  std::copy_n(entries.begin(), count, p.entries.begin());
  out = DdPalette(id);
  return done(DD_OK);
}

DdResult ddWaitForVerticalBlank(DirectDraw h, uint32_t flags) {
  if (!findDd(h)) return ddRecordCall("WaitForVerticalBlank", DDERR_INVALIDOBJECT);
  // Nothing waits; the call is only counted, for `ddVerticalBlankWaits`.
  ++st().verticalBlankWaits;
  return ddRecordCall("WaitForVerticalBlank", DD_OK, "0x%X", flags);
}

DdResult ddCreateClipper(DirectDraw h, DdClipper& out) {
  out = DdClipper::none;
  if (!findDd(h)) return ddRecordCall("CreateClipper", DDERR_INVALIDOBJECT);
  const uint32_t id = newId();
  // The clipper has no window until `clipperSetWindow`.
  st().clippers[id].owner = h;
  out = DdClipper(id);
  return ddRecordCall("CreateClipper", DD_OK);
}

std::span<const D3dDeviceProfile> ddDirect3DDevices(DirectDraw h) {
  const DdObject* dd = findDd(h);
  if (!dd) return {};
  // The span points into the adapter profile, so it lasts as long as that profile.
  return dd->driver->devices;
}

const DriverProfile* ddDriverProfile(DirectDraw h) {
  const DdObject* dd = findDd(h);
  return dd ? dd->driver : nullptr;
}

// --- Surfaces --------------------------------------------------------------

DdResult surfaceAddRef(DdSurface h) {
  DdSurfaceObject* s = findSurface(h);
  if (!s) return ddRecordCall("AddRef", DDERR_INVALIDOBJECT);
  ++s->refs;
  return ddRecordCall("AddRef", DD_OK);
}

DdResult surfaceRelease(DdSurface h) {
  DdSurfaceObject* s = findSurface(h);
  // A back buffer never handed out has no references and cannot be released. The caps are read
  // first because the object may be freed.
  if (!s || (s->refs == 0)) return ddRecordCall("Release", DDERR_INVALIDOBJECT);
  const uint32_t caps = s->caps;
  dropSurface(h);
  return ddRecordCall("Release", DD_OK, "caps=0x%X", caps);
}

// `surfaceLock` and `surfaceEnumAttached` call this too. While recording is on, a Lock therefore
// records a GetSurfaceDesc line before its own.
DdResult surfaceGetDesc(DdSurface h, DdSurfaceDesc& out) {
  const DdSurfaceObject* s = findSurface(h);
  if (!s) return ddRecordCall("GetSurfaceDesc", DDERR_INVALIDOBJECT);
  out = {};
  out.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
  out.width = s->width;
  out.height = s->height;
  out.pitch = s->pitch;
  out.caps = s->caps;
  out.pixelFormat = s->format;
  if (s->format.flags & DDPF_ZBUFFER) {
    out.flags |= DDSD_ZBUFFERBITDEPTH;
    out.zBufferBitDepth = s->format.bitCount;
  }
  if (!s->backBuffers.empty()) {
    out.flags |= DDSD_BACKBUFFERCOUNT;
    out.backBufferCount = int(s->backBuffers.size());
  }
  if (s->hasSrcKey) {
    out.flags |= DDSD_CKSRCBLT;
    out.srcBltKey = s->srcKey;
  }
  return ddRecordCall("GetSurfaceDesc", DD_OK);
}

DdResult surfaceGetAttached(DdSurface h, uint32_t caps, DdSurface& out) {
  out = DdSurface::none;
  DdSurfaceObject* s = findSurface(h);
  if (!s) return ddRecordCall("GetAttachedSurface", DDERR_INVALIDOBJECT, "caps=0x%X", caps);
  std::vector<DdSurface> candidates;
  // The chain is circular: the front's next is the first back buffer, the
  // last back buffer's next is the front.
  if (!s->backBuffers.empty()) {
    candidates.push_back(s->backBuffers.front());
  } else if (DdSurfaceObject* front = findSurface(s->front)) {
    const auto& chain = front->backBuffers;
    const auto it = std::find(chain.begin(), chain.end(), h);
    if (it != chain.end()) candidates.push_back(it + 1 == chain.end() ? s->front : *(it + 1));
  }
  if (s->zBuffer != DdSurface::none) candidates.push_back(s->zBuffer);
  for (DdSurface c : candidates) {
    DdSurfaceObject* cs = findSurface(c);
    // The first candidate holding every asked bit wins, and caps 0 match the first candidate. The
    // caller gets a reference it must release.
    if (cs && (cs->caps & caps) == caps) {
      ++cs->refs;
      out = c;
      return ddRecordCall("GetAttachedSurface", DD_OK, "caps=0x%X", caps);
    }
  }
  return ddRecordCall("GetAttachedSurface", DDERR_NOTFOUND, "caps=0x%X", caps);
}

DdResult surfaceAddAttached(DdSurface h, DdSurface zh) {
  DdSurfaceObject* s = findSurface(h);
  DdSurfaceObject* z = findSurface(zh);
  if (!s || !z) return ddRecordCall("AddAttachedSurface", DDERR_INVALIDOBJECT);
  // Only a Z-buffer of the same size can be attached, and not to another Z-buffer or to itself.
  // The attachment holds a reference.
  if (!(z->caps & DDSCAPS_ZBUFFER) || (s->caps & DDSCAPS_ZBUFFER) || z->width != s->width ||
      z->height != s->height || h == zh)
    return ddRecordCall("AddAttachedSurface", DDERR_CANNOTATTACHSURFACE);
  if (s->zBuffer != DdSurface::none)
    return ddRecordCall("AddAttachedSurface", DDERR_SURFACEALREADYATTACHED);
  s->zBuffer = zh;
  ++z->refs;
  return ddRecordCall("AddAttachedSurface", DD_OK);
}

DdResult surfaceDeleteAttached(DdSurface h, DdSurface zh) {
  DdSurfaceObject* s = findSurface(h);
  if (!s) return ddRecordCall("DeleteAttachedSurface", DDERR_INVALIDOBJECT);
  // Passing `none` detaches whatever Z-buffer is attached.
  if (s->zBuffer == DdSurface::none || (zh != DdSurface::none && zh != s->zBuffer))
    return ddRecordCall("DeleteAttachedSurface", DDERR_SURFACENOTATTACHED);
  const DdSurface z = s->zBuffer;
  s->zBuffer = DdSurface::none;
  dropSurface(z);
  return ddRecordCall("DeleteAttachedSurface", DD_OK);
}

DdResult surfaceLock(DdSurface h, const Rect* rect, DdSurfaceDesc& out, uint32_t flags) {
  // Queued drawing is settled first because the caller gets a pointer into the storage. The flags
  // are not read.
  settlePendingDraws();
  (void)flags;
  out.surface = nullptr;
  DdSurfaceObject* s = findSurface(h);
  if (!s) return ddRecordCall("Lock", DDERR_INVALIDOBJECT);
  if (s->lost) return ddRecordCall("Lock", DDERR_SURFACELOST);
  if (s->locked) return ddRecordCall("Lock", DDERR_SURFACEBUSY);
  const Rect r = rect ? *rect : Rect{0, 0, s->width, s->height};
  if (!rectInside(r, s->width, s->height)) return ddRecordCall("Lock", DDERR_INVALIDRECT);
  if (consumeStillDrawing()) return ddRecordCall("Lock", DDERR_WASSTILLDRAWING);
  surfaceGetDesc(h, out);
  out.flags |= DDSD_LPSURFACE;
  const int bits = storageBits(s->format);
  // The byte offset is left times bits over 8. For example, a 4-bit surface locked at left 3
  // starts 12/8 = 1 byte into the row.
  out.surface =
      s->storage.data() + size_t(r.top) * size_t(s->pitch) + size_t(r.left) * size_t(bits) / 8;
  s->locked = true;
  s->lockRect = r;
  return ddRecordCall("Lock", DD_OK, "caps=0x%X", s->caps);
}

DdResult surfaceUnlock(DdSurface h) {
  DdSurfaceObject* s = findSurface(h);
  if (!s) return ddRecordCall("Unlock", DDERR_INVALIDOBJECT);
  if (!s->locked) return ddRecordCall("Unlock", DDERR_NOTLOCKED);
  s->locked = false;
  // Every unlock bumps the version, even if nothing was written. A primary surface shows only the
  // locked rectangle.
  s->version = newVersion();
  if (isPrimary(*s)) showPrimary(*s, s->lockRect);
  return ddRecordCall("Unlock", DD_OK);
}

DdResult surfaceBlt(DdSurface dh, const Rect* dstRect, DdSurface sh, const Rect* srcRect,
                    uint32_t flags, const DdBltFx* fx) {
  settlePendingDraws();
  auto done = [&](DdResult r) { return ddRecordCall("Blt", r, "flags=0x%X", flags); };
  DdSurfaceObject* d = findSurface(dh);
  if (!d) return done(DDERR_INVALIDOBJECT);
  if (d->lost) return done(DDERR_SURFACELOST);
  if (d->locked) return done(DDERR_SURFACEBUSY);
  // A fill needs `fx` and cannot be both a colour fill and a depth fill.
  const bool fill = (flags & (DDBLT_COLORFILL | DDBLT_DEPTHFILL)) != 0;
  if ((flags & DDBLT_COLORFILL) && (flags & DDBLT_DEPTHFILL)) return done(DDERR_INVALIDPARAMS);
  if (fill && !fx) return done(DDERR_INVALIDPARAMS);
  const bool rop = (flags & DDBLT_ROP) != 0;
  // A raster operation needs `fx`, one of the four known codes, no depth fill, and a format of at
  // least 8 bits.
  if (rop && (!fx || !knownRop(fx->rop) || (flags & DDBLT_DEPTHFILL) || storageBits(d->format) < 8))
    return done(DDERR_UNSUPPORTED);
  const uint32_t ropCode = rop ? fx->rop : SRCCOPY;
  if ((flags & DDBLT_DEPTHFILL) && !(d->format.flags & DDPF_ZBUFFER))
    return done(DDERR_INVALIDPARAMS);
  if ((flags & DDBLT_COLORFILL) && (d->format.flags & DDPF_ZBUFFER))
    return done(DDERR_INVALIDPARAMS);

  Rect dr = dstRect ? *dstRect : Rect{0, 0, d->width, d->height};
  if (emptyRect(dr)) return done(DDERR_INVALIDRECT);
  // A clipper trims the rectangle to the window; without one it must fit.
  Rect clip{0, 0, d->width, d->height};
  // With a clipper, surface coordinates are taken as screen coordinates and the rectangle is
  // trimmed to the window's client area. Without one, the rectangle must fit the surface exactly.
  if (const DdClipperObject* c = findClipper(d->clipper); c && c->window) {
    const Rect client = clientRect(c->window);
    const Point o = clientToScreen(c->window, {0, 0});
    clip = intersect(clip, {o.x, o.y, o.x + client.width(), o.y + client.height()});
  } else if (!rectInside(dr, d->width, d->height)) {
    return done(DDERR_INVALIDRECT);
  }
  const Rect visible = intersect(dr, clip);

  DdSurfaceObject* s = nullptr;
  Rect sr;
  if (!fill) {
    s = findSurface(sh);
    if (!s) return done(DDERR_INVALIDOBJECT);
    if (s->lost) return done(DDERR_SURFACELOST);
    if (s->locked && s != d) return done(DDERR_SURFACEBUSY);
    sr = srcRect ? *srcRect : Rect{0, 0, s->width, s->height};
    if (!rectInside(sr, s->width, s->height)) return done(DDERR_INVALIDRECT);
    // There is no format conversion: source and destination formats must be identical.
    if (!(s->format == d->format) || storageBits(s->format) < 8)
      return done(DDERR_INVALIDPIXELFORMAT);
    if ((flags & DDBLT_KEYSRC) && !s->hasSrcKey) return done(DDERR_NOCOLORKEY);
    if ((flags & DDBLT_KEYDEST) && !d->hasDestKey) return done(DDERR_NOCOLORKEY);
    if ((flags & (DDBLT_KEYSRCOVERRIDE | DDBLT_KEYDESTOVERRIDE)) && !fx)
      return done(DDERR_INVALIDPARAMS);
  }
  // "Still drawing" is taken only after every check has passed. A blit clipped to nothing succeeds
  // without changing the version or the screen.
  if (consumeStillDrawing()) return done(DDERR_WASSTILLDRAWING);
  if (emptyRect(visible)) return done(DD_OK);

  if ((flags & DDBLT_COLORFILL) && ropCode != SRCCOPY) {
    fillRectRop(*d, visible, fx->fillColor, ropCode);
  } else if (flags & DDBLT_COLORFILL) {
    fillRect(*d, visible, fx->fillColor);
  } else if (flags & DDBLT_DEPTHFILL) {
    fillRect(*d, visible, fx->fillDepth);
  } else {
    const int bytes = storageBits(d->format) / 8;
    const bool keyed = (flags & (DDBLT_KEYSRC | DDBLT_KEYSRCOVERRIDE)) != 0;
    const DdColorKey key = (flags & DDBLT_KEYSRCOVERRIDE) ? fx->srcColorKey : s->srcKey;
    const bool destKeyed = (flags & (DDBLT_KEYDEST | DDBLT_KEYDESTOVERRIDE)) != 0;
    const DdColorKey destKey = (flags & DDBLT_KEYDESTOVERRIDE) ? fx->destColorKey : d->destKey;
    // Reading from a copy of the source rows keeps overlapping copies
    // within one surface right.
    std::vector<uint8_t> copy;
    // Only the source rows are copied, and `srcTop` makes row indices relative to that copy.
    const uint8_t* src = s->storage.data();
    int srcTop = 0;  // the row src starts at
    if (s == d && !emptyRect(intersect(sr, visible))) {
      copy.assign(s->storage.begin() + long(size_t(sr.top) * size_t(s->pitch)),
                  s->storage.begin() + long(size_t(sr.bottom) * size_t(s->pitch)));
      src = copy.data();
      srcTop = sr.top;
    }
    const int dw = dr.width(), dh2 = dr.height(), sw = sr.width(), sh2 = sr.height();
    const bool same = dw == sw && dh2 == sh2;
    // Unstretched plain and source-keyed copies go row by row; a 16-bit key
    // above every pixel keys nothing.
    const bool keyedRows = keyed && (bytes == 4 || (bytes == 2 && key.low <= 0xFFFF));
    if (same && !destKeyed && ropCode == SRCCOPY && (!keyed || keyedRows)) {
      const size_t n = size_t(visible.width());
      // The visible rectangle may start inside `dr` because of clipping; the source is offset by
      // the same amount.
      const uint8_t* srow = src + size_t(sr.top + (visible.top - dr.top) - srcTop) * size_t(s->pitch) +
                            size_t(sr.left + (visible.left - dr.left)) * size_t(bytes);
      uint8_t* drow = d->storage.data() + size_t(visible.top) * size_t(d->pitch) +
                      size_t(visible.left) * size_t(bytes);
      const size_t rows = size_t(visible.height());
      if (!keyed) {
        pixel_rows::copyRect(drow, size_t(d->pitch), srow, size_t(s->pitch), n * size_t(bytes),
                             rows);
      } else if (bytes == 4) {
        pixel_rows::keyedRect<32, uint32_t>(drow, size_t(d->pitch), srow, size_t(s->pitch), n,
                                            rows, key.low, key.high);
      } else {
        pixel_rows::keyedRect<16, uint16_t>(drow, size_t(d->pitch), srow, size_t(s->pitch), n,
                                            rows, uint16_t(key.low),
                                            uint16_t(std::min<uint32_t>(key.high, 0xFFFF)));
      }
      d->version = newVersion();
      if (isPrimary(*d)) showPrimary(*d, visible);
      return done(DD_OK);
    }
    for (int y = visible.top; y < visible.bottom; ++y) {
      // Stretching samples the nearest source pixel, measured from `dr` rather than `visible`, so
      // clipping never shifts the samples. For example, a 100-row source blitted to 200 rows takes
      // row 1 for destination row 3 (3 * 100 / 200).
      const int sy = sr.top + int(int64_t(y - dr.top) * sh2 / dh2);
      const uint8_t* srow = src + size_t(sy - srcTop) * size_t(s->pitch);
      uint8_t* drow = d->storage.data() + size_t(y) * size_t(d->pitch);
      for (int x = visible.left; x < visible.right; ++x) {
        const int sx = sr.left + int(int64_t(x - dr.left) * sw / dw);
        const uint32_t v = readPixel(srow + size_t(sx) * size_t(bytes), bytes);
        // Source keys are inclusive ranges. A destination key writes only where the pixel already
        // there lies inside its range.
        if (keyed && v >= key.low && v <= key.high) continue;
        uint8_t* out = drow + size_t(x) * size_t(bytes);
        if (destKeyed) {
          const uint32_t under = readPixel(out, bytes);
          if (under < destKey.low || under > destKey.high) continue;
        }
        writePixel(out, bytes,
                   ropCode == SRCCOPY ? v : applyRop(ropCode, v, readPixel(out, bytes)));
      }
    }
  }
  d->version = newVersion();
  if (isPrimary(*d)) showPrimary(*d, visible);
  return done(DD_OK);
}

DdResult surfaceBltFast(DdSurface dh, int x, int y, DdSurface sh, const Rect* srcRect,
                        uint32_t flags) {
  settlePendingDraws();
  const bool recording = st().recording;
  auto done = [&](DdResult r) {
    st().recording = recording;
    return ddRecordCall("BltFast", r, "%d,%d flags=0x%X", x, y, flags);
  };
  const DdSurfaceObject* s = findSurface(sh);
  const DdSurfaceObject* d = findSurface(dh);
  if (!s || !d) return done(DDERR_INVALIDOBJECT);
  if ((flags & DDBLTFAST_SRCCOLORKEY) && (flags & DDBLTFAST_DESTCOLORKEY))
    return done(DDERR_INVALIDPARAMS);
  // BltFast does no clipping and no stretching: the destination is the source size at (x,y) and
  // must fit entirely.
  const Rect sr = srcRect ? *srcRect : Rect{0, 0, s->width, s->height};
  // Unclipped: the destination must take the whole rectangle.
  const Rect dr{x, y, x + sr.width(), y + sr.height()};
  if (emptyRect(sr) || !rectInside(dr, d->width, d->height)) return done(DDERR_INVALIDRECT);
  uint32_t bltFlags = DDBLT_WAIT;
  if (flags & DDBLTFAST_SRCCOLORKEY) bltFlags |= DDBLT_KEYSRC;
  if (flags & DDBLTFAST_DESTCOLORKEY) bltFlags |= DDBLT_KEYDEST;
  // Recording is paused during the inner Blt, and `done` restores it before recording BltFast's
  // own line.
  st().recording = false;  // one line for the call, not two
  return done(surfaceBlt(dh, &dr, sh, &sr, bltFlags, nullptr));
}

DdResult surfaceEnumAttached(DdSurface h, const DdAttachedCallback& callback) {
  DdSurfaceObject* s = findSurface(h);
  if (!s) return ddRecordCall("EnumAttachedSurfaces", DDERR_INVALIDOBJECT);
  if (!callback) return ddRecordCall("EnumAttachedSurfaces", DDERR_INVALIDPARAMS);
  std::vector<DdSurface> attached;
  // A back buffer is viewed through its front.
  const DdSurfaceObject* root = s->front != DdSurface::none ? findSurface(s->front) : s;
  if (root && !root->backBuffers.empty()) {
    // The visible part of the chain: a fault may hide its last buffers.
    const size_t hidden = size_t(std::max(0, st().faults.attachedHidden));
    const size_t shown = root->backBuffers.size() - std::min(hidden, root->backBuffers.size());
    std::vector<DdSurface> chain{s->front != DdSurface::none ? s->front : h};
    chain.insert(chain.end(), root->backBuffers.begin(), root->backBuffers.begin() + long(shown));
    const auto it = std::find(chain.begin(), chain.end(), h);
    if (it != chain.end() && chain.size() > 1)
      attached.push_back(it + 1 == chain.end() ? chain.front() : *(it + 1));
  }
  if (s->zBuffer != DdSurface::none) attached.push_back(s->zBuffer);
  // Listed before the calls, which may release what they are given.
  std::vector<std::pair<DdSurface, DdSurfaceDesc>> listed;
  const bool recording = st().recording;
  st().recording = false;
  // Each listed surface gains a reference, which passes to the callback. Recording is paused so
  // the inner GetSurfaceDesc calls leave no lines.
  for (DdSurface a : attached) {
    DdSurfaceDesc desc;
    if (surfaceGetDesc(a, desc) != DD_OK) continue;
    ++findSurface(a)->refs;
    listed.emplace_back(a, desc);
  }
  st().recording = recording;
  ddRecordCall("EnumAttachedSurfaces", DD_OK, "%zu", listed.size());
  size_t i = 0;
  // The surface the callback stopped on was given to it and keeps its reference. If the callback
  // never stops, `i` ends past the list and nothing is dropped.
  for (; i < listed.size(); ++i)
    if (!callback(listed[i].first, listed[i].second)) break;
  // References of surfaces the callback was never given go back.
  for (++i; i < listed.size(); ++i) dropSurface(listed[i].first);
  // The one line for this call was recorded before the callbacks ran.
  return DD_OK;
}

DdResult surfaceFlip(DdSurface fh, DdSurface target, uint32_t flags) {
  settlePendingDraws();
  (void)flags;
  DdSurfaceObject* f = findSurface(fh);
  if (!f) return ddRecordCall("Flip", DDERR_INVALIDOBJECT);
  if (!(f->caps & DDSCAPS_FLIP) || f->backBuffers.empty())
    return ddRecordCall("Flip", DDERR_NOTFLIPPABLE);
  const DdObject* dd = findDd(f->owner);
  if (!dd || !exclusive(*dd)) return ddRecordCall("Flip", DDERR_NOEXCLUSIVEMODE);
  std::vector<DdSurfaceObject*> chain{f};
  for (DdSurface b : f->backBuffers) chain.push_back(findSurface(b));
  size_t steps = 1;
  // `none` flips one step; naming back buffer k flips k+1 steps. The flags are not read.
  if (target != DdSurface::none) {
    const auto it = std::find(f->backBuffers.begin(), f->backBuffers.end(), target);
    if (it == f->backBuffers.end()) return ddRecordCall("Flip", DDERR_INVALIDPARAMS);
    steps = size_t(it - f->backBuffers.begin()) + 1;
  }
  // Every member is checked before "still drawing" is consumed, so a failed check does not use up
  // a count.
  for (DdSurfaceObject* c : chain) {
    if (!c) return ddRecordCall("Flip", DDERR_GENERIC);
    if (c->lost) return ddRecordCall("Flip", DDERR_SURFACELOST);
    if (c->locked) return ddRecordCall("Flip", DDERR_SURFACEBUSY);
  }
  if (consumeStillDrawing()) return ddRecordCall("Flip", DDERR_WASSTILLDRAWING);
  // The memory moves one place towards the front: what was drawn in the
  // first back buffer is shown, the old front becomes the last back buffer.
  for (size_t n = 0; n < steps; ++n)
    for (size_t i = 0; i + 1 < chain.size(); ++i)
      std::swap(chain[i]->storage, chain[i + 1]->storage);
  for (DdSurfaceObject* c : chain) c->version = newVersion();
  // The whole front surface is shown.
  showPrimary(*f, {0, 0, f->width, f->height});
  return ddRecordCall("Flip", DD_OK);
}

// This call is never recorded.
DdResult surfaceIsLost(DdSurface h) {
  const DdSurfaceObject* s = findSurface(h);
  if (!s) return DDERR_INVALIDOBJECT;
  return s->lost ? DDERR_SURFACELOST : DD_OK;
}

DdResult surfaceRestore(DdSurface h) {
  settlePendingDraws();
  DdSurfaceObject* s = findSurface(h);
  if (!s) return ddRecordCall("Restore", DDERR_INVALIDOBJECT);
  // Restoring any member restores the whole flip chain. An attached Z-buffer is a separate surface
  // and must be restored on its own.
  DdSurfaceObject* root = s->front != DdSurface::none ? findSurface(s->front) : s;
  std::vector<DdSurfaceObject*> all{root ? root : s};
  if (root)
    for (DdSurface b : root->backBuffers) all.push_back(findSurface(b));
  for (DdSurfaceObject* c : all) {
    // Only lost members are touched; they come back zero-filled with a new version. Others keep
    // their pixels.
    if (!c || !c->lost) continue;
    c->lost = false;
    c->version = newVersion();
    std::fill(c->storage.begin(), c->storage.end(), uint8_t(0));
  }
  return ddRecordCall("Restore", DD_OK, "caps=0x%X", s->caps);
}

DdResult surfaceSetColorKey(DdSurface h, uint32_t flags, const DdColorKey* key) {
  DdSurfaceObject* s = findSurface(h);
  if (!s) return ddRecordCall("SetColorKey", DDERR_INVALIDOBJECT);
  // Exactly one of `SRCBLT` or `DESTBLT` is accepted. A null key removes that key.
  if (flags != DDCKEY_SRCBLT && flags != DDCKEY_DESTBLT)
    return ddRecordCall("SetColorKey", DDERR_UNSUPPORTED);
  bool& has = flags == DDCKEY_SRCBLT ? s->hasSrcKey : s->hasDestKey;
  DdColorKey& stored = flags == DDCKEY_SRCBLT ? s->srcKey : s->destKey;
  has = key != nullptr;
  if (key) stored = *key;
  return ddRecordCall("SetColorKey", DD_OK, "0x%X", flags);
}

DdResult surfaceGetColorKey(DdSurface h, uint32_t flags, DdColorKey& out) {
  const DdSurfaceObject* s = findSurface(h);
  if (!s) return DDERR_INVALIDOBJECT;
  if (flags != DDCKEY_SRCBLT && flags != DDCKEY_DESTBLT) return DDERR_UNSUPPORTED;
  const bool has = flags == DDCKEY_SRCBLT ? s->hasSrcKey : s->hasDestKey;
  if (!has) return DDERR_NOCOLORKEY;
  out = flags == DDCKEY_SRCBLT ? s->srcKey : s->destKey;
  return DD_OK;
}

DdResult surfaceSetPalette(DdSurface h, DdPalette p) {
  settlePendingDraws();
  DdSurfaceObject* s = findSurface(h);
  if (!s) return ddRecordCall("SetPalette", DDERR_INVALIDOBJECT);
  DdPaletteObject* pal = nullptr;
  // The new palette gains its reference before the old one is dropped, so setting the same palette
  // again cannot free it. `none` detaches, on any format.
  if (p != DdPalette::none) {
    pal = findPalette(p);
    if (!pal) return ddRecordCall("SetPalette", DDERR_INVALIDOBJECT);
    if (!palettized(s->format)) return ddRecordCall("SetPalette", DDERR_NOTPALETTIZED);
    ++pal->refs;
  }
  dropPalette(s->palette);
  s->palette = p;
  // The version is bumped so users of `surfaceMemory` see the new colours.
  s->version = newVersion();
  if (isPrimary(*s)) pushPalette(*s);
  return ddRecordCall("SetPalette", DD_OK);
}

DdResult surfaceGetPalette(DdSurface h, DdPalette& out) {
  const DdSurfaceObject* s = findSurface(h);
  out = DdPalette::none;
  if (!s) return DDERR_INVALIDOBJECT;
  if (s->palette == DdPalette::none) return DDERR_NOPALETTEATTACHED;
  out = s->palette;
  // The caller gets a reference to release.
  ++findPalette(out)->refs;
  return DD_OK;
}

DdResult surfaceSetClipper(DdSurface h, DdClipper c) {
  DdSurfaceObject* s = findSurface(h);
  if (!s) return ddRecordCall("SetClipper", DDERR_INVALIDOBJECT);
  // The reference is taken before the old clipper is dropped, for the same reason as in
  // `surfaceSetPalette`.
  if (c != DdClipper::none) {
    DdClipperObject* clip = findClipper(c);
    if (!clip) return ddRecordCall("SetClipper", DDERR_INVALIDOBJECT);
    ++clip->refs;
  }
  dropClipper(s->clipper);
  s->clipper = c;
  return ddRecordCall("SetClipper", DD_OK);
}

void ddSetPendingDrawFlush(DdPendingDrawFlush fn) {
  pendingDrawFlush() = fn;
}

// This does not settle queued drawing, for use while drawing is in flight. A lost or unknown
// surface gives empty memory.
DdSurfaceMemory surfaceMemoryInFlight(DdSurface h) {
  DdSurfaceObject* s = findSurface(h);
  if (!s || s->lost) return {};
  uint64_t version = s->version;
  if (const DdPaletteObject* p = findPalette(s->palette)) version = std::max(version, p->version);
  return {s->storage.data(), s->width, s->height,  s->pitch,
          s->format,         s->caps,  s->palette, version};
}

DdSurfaceMemory surfaceMemory(DdSurface h) {
  settlePendingDraws();
  return surfaceMemoryInFlight(h);
}

// This is for writes made straight into surface memory without Lock and Unlock.
void surfaceMarkChanged(DdSurface h) {
  if (DdSurfaceObject* s = findSurface(h)) s->version = newVersion();
}

DdResult surfaceLoadTexture(DdSurface dh, DdSurface sh) {
  settlePendingDraws();
  DdSurfaceObject* d = findSurface(dh);
  DdSurfaceObject* s = findSurface(sh);
  if (!d || !s) return DDERR_INVALIDOBJECT;
  if (d->lost || s->lost) return DDERR_SURFACELOST;
  if (d->locked || s->locked) return DDERR_SURFACEBUSY;
  if (!(d->caps & DDSCAPS_TEXTURE) || !(s->caps & DDSCAPS_TEXTURE)) return DDERR_INVALIDCAPS;
  if (d->width != s->width || d->height != s->height || !(d->format == s->format))
    return DDERR_INVALIDPARAMS;
  if (d != s) {
    // Rows are rounded up to whole bytes for 4-bit formats. Identical size and format mean
    // identical pitches.
    const size_t rowBytes = (size_t(d->width) * size_t(storageBits(d->format)) + 7) / 8;
    for (int y = 0; y < d->height; ++y)
      std::memcpy(d->storage.data() + size_t(y) * size_t(d->pitch),
                  s->storage.data() + size_t(y) * size_t(s->pitch), rowBytes);
  }
  // The palette goes with the picture when both have one.
  const DdPaletteObject* sp = findPalette(s->palette);
  DdPaletteObject* dp = findPalette(d->palette);
  // All 256 entries are copied, and only when both surfaces have distinct palettes.
  if (sp && dp && sp != dp) {
    dp->entries = sp->entries;
    dp->version = newVersion();
  }
  d->version = newVersion();
  return DD_OK;
}

DdSurface surfaceAttachedZBuffer(DdSurface h) {
  const DdSurfaceObject* s = findSurface(h);
  return s ? s->zBuffer : DdSurface::none;
}

const DriverProfile* surfaceDriverProfile(DdSurface h) {
  const DdSurfaceObject* s = findSurface(h);
  return s ? s->driver : nullptr;
}

// --- Palettes and clippers -------------------------------------------------

DdResult paletteAddRef(DdPalette h) {
  DdPaletteObject* p = findPalette(h);
  if (!p) return DDERR_INVALIDOBJECT;
  ++p->refs;
  return DD_OK;
}

DdResult paletteRelease(DdPalette h) {
  if (!findPalette(h)) return ddRecordCall("Release Palette", DDERR_INVALIDOBJECT);
  dropPalette(h);
  return ddRecordCall("Release Palette", DD_OK);
}

DdResult paletteGetEntries(DdPalette h, int first, std::span<DdPaletteEntry> out) {
  const DdPaletteObject* p = findPalette(h);
  if (!p) return DDERR_INVALIDOBJECT;
  // The range `first..first+size` must lie within `count`. For example, a 16-entry palette takes
  // first 12 with 4 entries but not 5, and `first == count` with no entries succeeds.
  if (first < 0 || first > p->count || out.size() > size_t(p->count - first))
    return DDERR_INVALIDPARAMS;
  std::copy_n(p->entries.begin() + first, out.size(), out.begin());
  return DD_OK;
}

DdResult paletteSetEntries(DdPalette h, int first, std::span<const DdPaletteEntry> entries) {
  settlePendingDraws();
  DdPaletteObject* p = findPalette(h);
  if (!p) return ddRecordCall("SetEntries", DDERR_INVALIDOBJECT);
  if (first < 0 || first > p->count || entries.size() > size_t(p->count - first))
    return ddRecordCall("SetEntries", DDERR_INVALIDPARAMS);
  std::copy(entries.begin(), entries.end(), p->entries.begin() + first);
  p->version = newVersion();
  // Each primary surface using this palette gets the new colours and re-presents its frame, so the
  // change shows without a blit.
  for (const auto& [id, s] : st().surfaces) {
    if (isPrimary(s) && s.palette == h) {
      pushPalette(s);
      if (displayFrame()) presentDisplay();
    }
  }
  return ddRecordCall("SetEntries", DD_OK, "%d+%zu", first, entries.size());
}

DdResult clipperRelease(DdClipper h) {
  if (!findClipper(h)) return ddRecordCall("Release Clipper", DDERR_INVALIDOBJECT);
  dropClipper(h);
  return ddRecordCall("Release Clipper", DD_OK);
}

DdResult clipperSetWindow(DdClipper h, Window window) {
  DdClipperObject* c = findClipper(h);
  if (!c) return ddRecordCall("SetHWnd", DDERR_INVALIDOBJECT);
  // A null window detaches the clipper; a handle that is not a live window is refused.
  if (window && !isWindow(window)) return ddRecordCall("SetHWnd", DDERR_INVALIDPARAMS);
  c->window = window;
  return ddRecordCall("SetHWnd", DD_OK);
}

DdResult clipperGetWindow(DdClipper h, Window& out) {
  const DdClipperObject* c = findClipper(h);
  out = nullptr;
  if (!c) return DDERR_INVALIDOBJECT;
  out = c->window;
  return DD_OK;
}

// --- Test support ------------------------------------------------------------

void ddMakeSurfaceLost(DdSurface h) {
  settlePendingDraws();
  DdSurfaceObject* s = findSurface(h);
  if (!s) return;
  // The whole chain is marked lost, but not its Z-buffer.
  DdSurfaceObject* root = s->front != DdSurface::none ? findSurface(s->front) : s;
  if (!root) return;
  root->lost = true;
  for (DdSurface b : root->backBuffers)
    if (DdSurfaceObject* back = findSurface(b)) back->lost = true;
}

void ddMakeAllSurfacesLost() {
  settlePendingDraws();
  for (auto& [id, s] : st().surfaces) s.lost = true;
}

void ddSetStillDrawing(int calls) {
  // Negative counts become 0.
  st().stillDrawing = std::max(0, calls);
}

// The failure is used once, by the next call that checks this exact name. Setting the same name
// again replaces the result.
void ddFailNextCall(std::string_view call, DdResult result) {
  st().injected[std::string(call)] = result;
}

bool ddTakeInjectedFailure(std::string_view call, DdResult& result) {
  auto it = st().injected.find(call);
  if (it == st().injected.end()) return false;
  result = it->second;
  st().injected.erase(it);
  return true;
}

void ddSetFaults(const DdFaults& faults) {
  // The faults are replaced as a whole, not merged.
  st().faults = faults;
}

int ddVerticalBlankWaits() {
  return st().verticalBlankWaits;
}

void ddSetRecording(bool on) {
  st().recording = on;
}
bool ddRecording() {
  return st().recording;
}
DdResult ddRecordCall(const char* call, DdResult result, const char* format, ...) {
  // The result is returned unchanged so callers can wrap their returns in this call. Arguments are
  // cut to 255 characters.
  if (!st().recording) return result;
  char args[256] = "";
  if (format) {
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(args, sizeof args, format, ap);
    va_end(ap);
  }
  char line[320];
  // The result prints as eight upper-case hex digits, with no space when there are no arguments.
  // For example, "SetDisplayMode 640x480x16 -> 00000000".
  std::snprintf(line, sizeof line, "%s%s%s -> %08X", call, *args ? " " : "", args, result);
  st().recorded.emplace_back(line);
  return result;
}

void ddRecordLine(std::string line) {
  if (st().recording) st().recorded.push_back(std::move(line));
}
const std::vector<std::string>& ddRecordedCalls() {
  return st().recorded;
}
void ddClearRecording() {
  // Clearing keeps the recording switch as it is.
  st().recorded.clear();
}

uint32_t ddVideoMemoryUsed(const DriverProfile* driver) {
  // `find` is used instead of `operator[]` so the query creates no entry.
  const auto it = st().videoUsed.find(driver);
  return it == st().videoUsed.end() ? 0 : it->second;
}

void resetDirectDraw() {
  settlePendingDraws();
  State& s = st();
  // Full screen is left before the state is dropped. Afterwards ids restart at 1, recording is off
  // and faults are cleared, while the pending-draw hook, held outside `State`, stays.
  for (const auto& [id, dd] : s.dds)
    if (dd.modeSet) setDisplayFullScreen(false);
  s = State{};
  // The adapter choice is forgotten too, so the next call reads the environment again.
  resetAdapterProfile();
}

}  // namespace platform
