/*
 * Implements the six packed-pixel memory drivers at 1, 4, 8, 15/16, 24 and 32 bits per pixel. Each
 * init attaches the DC to a driver state that is shared and counted across that driver's DCs,
 * fills the memory-DC fields and the render vector, and, when the caller gave no surface, sizes
 * the rows with ZVG_packBytesPerLine and makes one. For 8 bits and up that surface is a top-down
 * DIB; at 4 and 1 bits it is a zeroed heap block. Each close detaches from the state, which is
 * freed with its last DC, and releases only a surface the driver made. The true-colour inits
 * accept only the channel positions in kAccepted, and the ZVGPackLayout derived from those
 * positions picks the DIB masks.
 */
#include "frontend/gfx/drivers/packed.h"

#include <cstdint>
#include <limits>

#include "frontend/gfx/dib_surface.h"
#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/drivers/common_driver.h"
#include "frontend/gfx/drivers/primitive_raster.h"
#include "frontend/gfx/drivers/raster.h"
#include "frontend/gfx/drivers/raster_blit.h"
#include "frontend/gfx/drivers/software.h"
#include "frontend/gfx/drivers/sw_render.h"
#include "frontend/gfx/memory.h"
#include "frontend/gfx/startup.h"

namespace {

// The driver state each packed driver shares among its DCs.
enum { kPack1, kPack4, kPack8, kPack16, kPack24, kPack32, kPackCount };
// One state per packed driver, indexed by the enum above. It is null until the first DC of that
// driver attaches, and null again after its last DC detaches.
ZVGDriverState* gState[kPackCount];

// One accepted layout: bits per pixel and the bit positions of red, green and blue.
struct AcceptedPositions {
  int32_t depth;
  int32_t red, green, blue;
};
// The true-colour layouts a packed driver accepts, by red, green and blue position.
constexpr AcceptedPositions kAccepted[] = {
    {15, 10, 5, 0}, {16, 11, 5, 0}, {24, 16, 8, 0},  {24, 0, 8, 16},
    {32, 16, 8, 0}, {32, 0, 8, 16}, {32, 24, 16, 8}, {32, 8, 16, 24},
};

// A linear search that needs an exact match of depth and all three positions; masks and the
// reserved position are not compared. For example, a 24-bit DC with red at 0, green at 8 and blue
// at 16 matches {24, 0, 8, 16}. A 16-bit DC with red at 10 matches nothing, because 16 bits lists
// only red at 11.
bool formatAccepted(const ZVGDC* dc, int32_t depth) {
  for (const AcceptedPositions& a : kAccepted) {
    if (a.depth == depth && dc->pf.redPos == a.red && dc->pf.greenPos == a.green &&
        dc->pf.bluePos == a.blue) {
      return true;
    }
  }
  return false;
}

// The pixel value is the colour unchanged. The 24-bit vector uses these two setters as well.
ZVGColor setColor32(ZVGColor color) {
  ZVG_dc.color = color;
  ZVG_dc.colorPixel = color;
  return color;
}
ZVGColor setBackColor32(ZVGColor color) {
  ZVG_dc.backColor = color;
  ZVG_dc.backColorPixel = color;
  return color;
}
// The low 16 bits are repeated in both halves of colorPixel, so 0x1234 becomes 0x12341234 and one
// 32-bit word holds two pixels. color keeps the full value that was passed.
ZVGColor setColor16(ZVGColor color) {
  ZVG_dc.color = color;
  ZVG_dc.colorPixel = (color & 0xFFFF) * 0x00010001u;
  return color;
}
ZVGColor setBackColor16(ZVGColor color) {
  ZVG_dc.backColor = color;
  ZVG_dc.backColorPixel = (color & 0xFFFF) * 0x00010001u;
  return color;
}
// The low byte is repeated four times: 0xAB becomes 0xABABABAB.
ZVGColor setColor8(ZVGColor color) {
  ZVG_dc.color = color;
  ZVG_dc.colorPixel = (color & 0xFF) * 0x01010101u;
  return color;
}
ZVGColor setBackColor8(ZVGColor color) {
  ZVG_dc.backColor = color;
  ZVG_dc.backColorPixel = (color & 0xFF) * 0x01010101u;
  return color;
}

// Entries every packed vector shares.
void commonEntries(ZVGDC* dc) {
  // The software entries go in first, so each assignment below replaces whatever they put in the
  // same slot.
  ZVG_swInstallEntries(dc);
  ZVGRenderVector& r = dc->r;
  r.getWinDC = ZVG_drvGetWinDC;
  r.getDefaultPalette = ZVG_drvNoDefaultPalette;
  r.setClipRect = ZVG_setClipRectDC;
  r.setWriteMode = ZVG_drvSetWriteMode;
  r.setPenStyle = ZVG_drvSetPenStyle;
  r.setLineStipple = ZVG_drvSetLineStipple;
  r.setLineStippleCount = ZVG_drvSetLineStippleCount;
  r.setPenBitmapPattern = ZVG_drvSetPenBitmapPattern;
  r.setPenPixmapPattern = ZVG_drvSetPenPixmapPattern;
}

// Runs first in each deep vector set-up. The depth's own entries are assigned after it and
// override the common and primitive entries, and ZVG_packBlitVectors runs last.
void vectorPrologue(ZVGDC* dc) {
  dc->flags |= 2;
  dc->deviceWord149 = 1;
  commonEntries(dc);
  ZVG_installPrimitiveRasters(dc);
}

// Counts dc on the driver's shared state, making it on first use.
bool attachState(ZVGDC* dc, int which, void (*close)(ZVGDC*)) {
  // The block is zeroed, so useCount starts at 0. If allocation fails the result is NO_MEMORY and
  // the DC is left unattached.
  if (!gState[which]) {
    gState[which] = static_cast<ZVGDriverState*>(ZVG_calloc(1, sizeof(ZVGDriverState)));
    if (!gState[which]) {
      ZVG_setResult(ZVG_RESULT_NO_MEMORY);
      return false;
    }
  }
  dc->v = gState[which];
  gState[which]->useCount++;
  // Every attach overwrites this, so the state holds the close routine given by the latest init.
  gState[which]->close = close;
  return true;
}

// Frees the DC's z-buffer unless it is flagged as not owned, then drops one use of the state. The
// state is freed with its last user, and that user must be the DC pointing at it, otherwise the
// call is a fatal error. With no state only the z-buffer step runs.
void detachState(ZVGDC* dc, int which) {
  if (!(dc->flags & ZVG_FLAG_ZBUFFER_NOT_OWNED)) {
    ZVG_free(dc->zbuffer);
    dc->zbuffer = nullptr;
  }
  ZVGDriverState* state = gState[which];
  if (state && --state->useCount == 0) {
    if (dc->v != state) ZVG_fatalError("Internal error: dc->v != g_state!\n");
    ZVG_free(state);
    gState[which] = nullptr;
  }
}

// Fixed fields of every memory DC: one plane, no extra pages and an aspect ratio of 1000.
void setMemoryDCFields(ZVGDC* dc, uint32_t maxColor) {
  dc->type = ZVG_DC_MEMORY;
  dc->numberOfPlanes = 1;
  dc->maxColor = maxColor;
  dc->maxPage = 0;
  dc->aspectRatio = 1000;
}

// The common path of the 8- to 32-bit inits.
int32_t initDeep(ZVGDC* dc, int which, int32_t depth, uint32_t maxColor, void (*close)(ZVGDC*),
                 void (*vectors)(ZVGDC*), int32_t (*createSurface)(ZVGDC*)) {
  // The 8-bit DC gets no RGB-position check. Every other depth must match kAccepted, or it fails
  // with INVALID_PIXEL_FORMAT before any state is attached.
  if (depth != 8 && !formatAccepted(dc, depth)) {
    ZVG_setResult(ZVG_RESULT_INVALID_PIXEL_FORMAT);
    return 0;
  }
  if (!attachState(dc, which, close)) return 0;
  // An 8-bit DC records its RGB fields as 8:8:8 at positions 16, 8 and 0.
  if (depth == 8) {
    dc->redMaskSize = 8;
    dc->redFieldPosition = 16;
    dc->greenMaskSize = 8;
    dc->greenFieldPosition = 8;
    dc->blueMaskSize = 8;
    dc->blueFieldPosition = 0;
    dc->rsvdMaskSize = 0;
    dc->rsvdFieldPosition = 0;
    // Without a caller's format, RGB colours of colour mode 1 pack as the
    // palette entries do.
    if (dc->pf.redMask == 0 && dc->pf.greenMask == 0 && dc->pf.blueMask == 0) {
      ZVG_computePixelShifts(dc);
    }
  }
  // Order matters here. The fields are set first, then vectors(), and only then is realizePalette
  // replaced, so the vector set-up cannot overwrite the memory-DC palette entry.
  setMemoryDCFields(dc, maxColor);
  vectors(dc);
  if (depth == 8) dc->r.realizePalette = ZVG_drvMemoryDCPalette;
  // A surface the caller supplied is used as it is, with no pitch computed and nothing allocated.
  if (dc->surface) return 1;
  // For example, 24 bits with maxX 99 gives 300 bytes, already a multiple of 4; maxX 100 gives
  // 303, which rounds up to 304.
  int64_t bpl = ZVG_packBytesPerLine(dc->bitsPerPixel, dc->maxX + 1);
  if (bpl < 0) {
    ZVG_setResult(ZVG_RESULT_NO_MEMORY);
    return 0;
  }
  dc->bytesPerLine = static_cast<int32_t>(bpl);
  // A nonzero result from the surface maker means success and is reported as 1.
  return createSurface(dc) ? 1 : 0;
}

// No format check is made here; the depth alone decides the layout. The 4-bit DC gets maxColor 15
// and the 1-bit DC gets 1.
int32_t initLow(ZVGDC* dc, int which, int32_t depth, void (*close)(ZVGDC*)) {
  if (!attachState(dc, which, close)) return 0;
  dc->bitsPerPixel = depth;
  dc->deviceWord149 = 1;
  setMemoryDCFields(dc, depth == 4 ? 15 : 1);
  // The 4- and 1-bit DCs get the GDI-DC and default-palette entries (0, 1)
  // here and the scanline transfers (12, 13) below, like the deeper ones,
  // instead of keeping the core's empty routines there: copying a rectangle
  // out of these DCs (27) and putting an image into them (28) move their
  // pixels through entries 12 and 13, and would move nothing without them.
  // Keep these four entries filled.
  commonEntries(dc);
  ZVGRenderVector& r = dc->r;
  r.setColor = ZVG_drvSetColor;
  r.setBackColor = ZVG_drvSetBackColor;
  if (depth == 4) {
    r.getPixel = ZVG_getPixel4;
    r.putPixel = ZVG_putPixel4;
    ZVG_setVariantSlot1(dc, ZVG_scanLineGeneric);
  } else {
    r.getPixel = ZVG_getPixel1;
    r.putPixel = ZVG_putPixel1;
    ZVG_setVariantSlot1(dc, ZVG_scanLine1);
  }
  // The low-depth blit entries and renderer go in after the pixel entries.
  ZVG_lowBlitVectors(dc);
  ZVG_installLowDepthRenderer(dc);
  if (dc->surface) return 1;
  int64_t bpl = ZVG_packBytesPerLine(depth, dc->maxX + 1);
  if (bpl < 0) {
    ZVG_setResult(ZVG_RESULT_NO_MEMORY);
    return 0;
  }
  dc->bytesPerLine = static_cast<int32_t>(bpl);
  // ZVG_packAllocSurface returns the byte size, and any nonzero size is reported as 1.
  return ZVG_packAllocSurface(dc) ? 1 : 0;
}

// Image size of a surface the driver makes; 0 when it exceeds what one
// 32-bit image-size field can describe.
uint32_t imageSize(const ZVGDC* dc) {
  // Computed in 64 bits: a pitch of 4000 with maxY 599 gives 2,400,000. Anything at or below zero,
  // or above INT32_MAX, gives 0, which callers report as NO_MEMORY.
  int64_t size = int64_t{dc->bytesPerLine} * (int64_t{dc->maxY} + 1);
  if (size <= 0 || size > std::numeric_limits<int32_t>::max()) return 0;
  return static_cast<uint32_t>(size);
}

// Builds a 40-byte bitmap header. The negative height marks the rows as top-down, and the masks
// only matter with ZVG_BI_BITFIELDS. The size check comes after the header is filled, and the DC
// is marked as the surface owner before the DIB is made.
int32_t createSurface(ZVGDC* dc, uint16_t bits, uint32_t compression, uint32_t red, uint32_t green,
                      uint32_t blue, uint32_t colorsUsed) {
  ZVGBitmapInfo info{};
  info.size = 40;
  info.width = dc->maxX + 1;
  info.height = -(dc->maxY + 1);
  info.planes = 1;
  info.bitCount = bits;
  info.compression = compression;
  info.sizeImage = imageSize(dc);
  info.clrUsed = colorsUsed;
  info.masks[0] = red;
  info.masks[1] = green;
  info.masks[2] = blue;
  if (info.sizeImage == 0) {
    ZVG_setResult(ZVG_RESULT_NO_MEMORY);
    return 0;
  }
  dc->surfaceOwner = 1;
  return ZVG_createDIBSurface(dc, &info) != 0;
}

}  // namespace

// Each header ties a driver name to its init routine; none has a driver class.
const ZVGDriverHeader ZVG_pack1Header =
    ZVG_makeDriverHeader("PACK1.DRV", ZVG_CLASS_NONE, nullptr, ZVG_pack1Init);
const ZVGDriverHeader ZVG_pack4Header =
    ZVG_makeDriverHeader("PACK4.DRV", ZVG_CLASS_NONE, nullptr, ZVG_pack4Init);
const ZVGDriverHeader ZVG_pack8Header =
    ZVG_makeDriverHeader("PACK8.DRV", ZVG_CLASS_NONE, nullptr, ZVG_pack8Init);
const ZVGDriverHeader ZVG_pack16Header =
    ZVG_makeDriverHeader("PACK16.DRV", ZVG_CLASS_NONE, nullptr, ZVG_pack16Init);
const ZVGDriverHeader ZVG_pack24Header =
    ZVG_makeDriverHeader("PACK24.DRV", ZVG_CLASS_NONE, nullptr, ZVG_pack24Init);
const ZVGDriverHeader ZVG_pack32Header =
    ZVG_makeDriverHeader("PACK32.DRV", ZVG_CLASS_NONE, nullptr, ZVG_pack32Init);

// Computed in 64 bits so that wide rows report -1 instead of wrapping. Unknown depths also give
// -1.
int64_t ZVG_packBytesPerLine(int32_t bits, int32_t width) {
  int64_t w = width;
  int64_t bytes;
  switch (bits) {
    case 32:
      // A 32-bit row is already whole words, so only the overflow check applies.
      return w * 4 > std::numeric_limits<int32_t>::max() ? -1 : w * 4;
    case 24:
      bytes = 3 * w;
      break;
    case 15:
    case 16:
      bytes = 2 * w;
      break;
    case 8:
      bytes = w;
      break;
    case 4:
      bytes = (w + 1) / 2;
      break;
    case 1:
      bytes = (w + 7) / 8;
      break;
    default:
      return -1;
  }
  // Rounds up to a multiple of 4. For example, 4 bits at width 13 gives 7 bytes and rounds to 8; 1
  // bit at width 33 gives 5 and rounds to 8.
  bytes = (bytes + 3) & ~int64_t{3};
  return bytes > std::numeric_limits<int32_t>::max() ? -1 : bytes;
}

// Looks only at channel positions, never masks. A 24-bit DC with red at 0 is BGR24, and any other
// 24-bit DC is RGB24.
ZVGPackLayout ZVG_packLayout(const ZVGDC* dc) {
  switch (dc->bitsPerPixel) {
    case 15:
      return ZVG_LAYOUT_555;
    case 16:
      return ZVG_LAYOUT_565;
    case 24:
      return dc->pf.redPos == 0 ? ZVG_LAYOUT_BGR24 : ZVG_LAYOUT_RGB24;
    default:
      // When the reserved field is not at bit 0, red at any nonzero position gives ARGB and red at
      // 0 gives ABGR. When it is at bit 0, red at 8 gives BGRA and anything else gives RGBA; {32,
      // 24, 16, 8} is one such RGBA layout.
      if (dc->pf.rsvdPos != 0) return dc->pf.redPos != 0 ? ZVG_LAYOUT_ARGB : ZVG_LAYOUT_ABGR;
      return dc->pf.redPos == 8 ? ZVG_LAYOUT_BGRA : ZVG_LAYOUT_RGBA;
  }
}

// All the inits use only dc and ignore the other parameters.
int32_t ZVG_pack32Init(ZVGDC* dc, int32_t, int32_t, ZVGHandle, int32_t, int32_t, int32_t, int32_t,
                       int32_t) {
  return initDeep(dc, kPack32, 32, 0xFFFFFFFFu, ZVG_pack32Close, ZVG_pack32Vectors,
                  ZVG_pack32CreateSurface);
}
int32_t ZVG_pack24Init(ZVGDC* dc, int32_t, int32_t, ZVGHandle, int32_t, int32_t, int32_t, int32_t,
                       int32_t) {
  return initDeep(dc, kPack24, 24, 0xFFFFFFu, ZVG_pack24Close, ZVG_pack24Vectors,
                  ZVG_pack24CreateSurface);
}
int32_t ZVG_pack16Init(ZVGDC* dc, int32_t, int32_t, ZVGHandle, int32_t, int32_t, int32_t, int32_t,
                       int32_t) {
  // The DC is 15-bit only when it already says 15; any other value is taken as 16. maxColor
  // follows, at 32767 or 65535.
  int32_t depth = dc->bitsPerPixel == 15 ? 15 : 16;
  return initDeep(dc, kPack16, depth, depth == 15 ? 32767u : 65535u, ZVG_pack16Close,
                  ZVG_pack16Vectors, ZVG_pack16CreateSurface);
}
int32_t ZVG_pack8Init(ZVGDC* dc, int32_t, int32_t, ZVGHandle, int32_t, int32_t, int32_t, int32_t,
                      int32_t) {
  return initDeep(dc, kPack8, 8, 255u, ZVG_pack8Close, ZVG_pack8Vectors, ZVG_pack8CreateSurface);
}
int32_t ZVG_pack4Init(ZVGDC* dc, int32_t, int32_t, ZVGHandle, int32_t, int32_t, int32_t, int32_t,
                      int32_t) {
  return initLow(dc, kPack4, 4, ZVG_pack4Close);
}
int32_t ZVG_pack1Init(ZVGDC* dc, int32_t, int32_t, ZVGHandle, int32_t, int32_t, int32_t, int32_t,
                      int32_t) {
  return initLow(dc, kPack1, 1, ZVG_pack1Close);
}

// The state is detached first, then the DIB is released if the driver made it.
void ZVG_pack32Close(ZVGDC* dc) {
  detachState(dc, kPack32);
  ZVG_packReleaseSurface(dc);
}
void ZVG_pack24Close(ZVGDC* dc) {
  detachState(dc, kPack24);
  ZVG_packReleaseSurface(dc);
}
void ZVG_pack16Close(ZVGDC* dc) {
  detachState(dc, kPack16);
  ZVG_packReleaseSurface(dc);
}
void ZVG_pack8Close(ZVGDC* dc) {
  detachState(dc, kPack8);
  ZVG_packReleaseSurface(dc);
}
// Low-depth surfaces come from ZVG_calloc and are freed directly. A caller's surface, with the
// owner flag at 0, is left alone.
void ZVG_pack4Close(ZVGDC* dc) {
  detachState(dc, kPack4);
  if (dc->surfaceOwner) {
    ZVG_free(dc->surface);
    dc->surface = nullptr;
    dc->surfaceOwner = 0;
  }
}
void ZVG_pack1Close(ZVGDC* dc) {
  detachState(dc, kPack1);
  if (dc->surfaceOwner) {
    ZVG_free(dc->surface);
    dc->surface = nullptr;
    dc->surfaceOwner = 0;
  }
}

void ZVG_pack32Vectors(ZVGDC* dc) {
  vectorPrologue(dc);
  ZVGRenderVector& r = dc->r;
  r.setColor = setColor32;
  r.setBackColor = setBackColor32;
  r.getPixel = ZVG_getPixel32;
  r.putPixel = ZVG_putPixel32;
  r.getScanLine = ZVG_getScanLine32;
  r.putScanLine = ZVG_putScanLine32;
  ZVG_packBlitVectors(dc);
}

void ZVG_pack24Vectors(ZVGDC* dc) {
  vectorPrologue(dc);
  ZVGRenderVector& r = dc->r;
  r.setColor = setColor32;
  r.setBackColor = setBackColor32;
  r.getPixel = ZVG_getPixel24;
  r.putPixel = ZVG_putPixel24;
  r.getScanLine = ZVG_getScanLine24;
  r.putScanLine = ZVG_putScanLine24;
  ZVG_packBlitVectors(dc);
}

void ZVG_pack16Vectors(ZVGDC* dc) {
  vectorPrologue(dc);
  ZVGRenderVector& r = dc->r;
  r.setColor = setColor16;
  r.setBackColor = setBackColor16;
  r.getPixel = ZVG_getPixel16;
  r.putPixel = ZVG_putPixel16;
  r.getScanLine = ZVG_getScanLine16;
  r.putScanLine = ZVG_putScanLine16;
  ZVG_packBlitVectors(dc);
}

void ZVG_pack8Vectors(ZVGDC* dc) {
  vectorPrologue(dc);
  ZVGRenderVector& r = dc->r;
  r.setColor = setColor8;
  r.setBackColor = setBackColor8;
  r.getPixel = ZVG_getPixel8;
  r.putPixel = ZVG_putPixel8;
  r.getScanLine = ZVG_getScanLine8;
  r.putScanLine = ZVG_putScanLine8;
  // The 8-bit vector also puts RGB colours as dithered palette indexes.
  r.putPixelRGB = ZVG_putPixelDither8;
  ZVG_packBlitVectors(dc);
}

// Each layout gets its masks in bitfields form. ARGB, red at 16, is the plain ZVG_BI_RGB layout
// and needs none.
int32_t ZVG_pack32CreateSurface(ZVGDC* dc) {
  switch (ZVG_packLayout(dc)) {
    case ZVG_LAYOUT_ABGR:
      return createSurface(dc, 32, ZVG_BI_BITFIELDS, 0x000000FF, 0x0000FF00, 0x00FF0000, 0);
    case ZVG_LAYOUT_RGBA:
      return createSurface(dc, 32, ZVG_BI_BITFIELDS, 0xFF000000, 0x00FF0000, 0x0000FF00, 0);
    case ZVG_LAYOUT_BGRA:
      return createSurface(dc, 32, ZVG_BI_BITFIELDS, 0x0000FF00, 0x00FF0000, 0xFF000000, 0);
    default:
      return createSurface(dc, 32, ZVG_BI_RGB, 0, 0, 0, 0);
  }
}

// BGR24 puts red in the low byte through bitfields; RGB24 uses the plain layout.
int32_t ZVG_pack24CreateSurface(ZVGDC* dc) {
  if (ZVG_packLayout(dc) == ZVG_LAYOUT_BGR24) {
    return createSurface(dc, 24, ZVG_BI_BITFIELDS, 0x000000FF, 0x0000FF00, 0x00FF0000, 0);
  }
  return createSurface(dc, 24, ZVG_BI_RGB, 0, 0, 0, 0);
}

// The 15-bit surface is a plain 16-bit DIB, whose default is 5-5-5, while 16 bits uses 5-6-5
// masks.
int32_t ZVG_pack16CreateSurface(ZVGDC* dc) {
  if (dc->bitsPerPixel == 15) return createSurface(dc, 16, ZVG_BI_RGB, 0, 0, 0, 0);
  return createSurface(dc, 16, ZVG_BI_BITFIELDS, 0xF800, 0x07E0, 0x001F, 0);
}

// The 8-bit DIB declares 256 palette entries.
int32_t ZVG_pack8CreateSurface(ZVGDC* dc) {
  return createSurface(dc, 8, ZVG_BI_RGB, 0, 0, 0, 256);
}

// Allocates a zeroed block of imageSize bytes. A size of 0, meaning too large or empty, fails with
// NO_MEMORY and allocates nothing.
int32_t ZVG_packAllocSurface(ZVGDC* dc) {
  uint32_t size = imageSize(dc);
  void* surface = size ? ZVG_calloc(1, size) : nullptr;
  if (!surface) {
    ZVG_setResult(ZVG_RESULT_NO_MEMORY);
    return 0;
  }
  dc->surface = surface;
  dc->surfaceOwner = 1;
  return static_cast<int32_t>(size);
}

// Destroys only a DIB this driver made, then clears the owner flag.
void ZVG_packReleaseSurface(ZVGDC* dc) {
  if (!dc->surfaceOwner) return;
  ZVG_destroyDIBSurface(dc);
  dc->surfaceOwner = 0;
}
