/*
 * Keeps a fixed table of texture slots for the Direct3D device. A slot pairs a system-memory
 * source surface with a device surface and its handle; on a software device the two are one
 * surface. DirectFindTextureFormats must run first: it picks the opaque and alpha pixel formats
 * from the device's offers by texture class. DirectCreateTexture converts palettised 8-bit pixels
 * into the source through PaletteTable and uploads them. DirectSetTexture puts a slot into the
 * texture-handle render state, restoring lost surfaces, uploading marked ones, and borrowing a
 * device surface when the slot lacks one. Per-frame counters live in DirectState.
 */
#include "client/render/direct_textures.h"

#include <cstring>
#include <vector>

#include "client/render/direct.h"
#include "client/render/direct_dump.h"
#include "client/render/palette_table.h"
#include "client/util/debug_log.h"
#include "platform/d3d/d3d.h"

using namespace platform;

namespace {

// A slot is free only when both its source and device surfaces are none.
DirectTextureSlot gSlots[kDirectTextureSlots];
DirectTextureFormats gFormats;

// Least number of frames between two "unable to load" reports.
constexpr int32_t kReportInterval = 121;

bool validSlot(int32_t slot) {
  return slot >= 0 && slot < kDirectTextureSlots;
}

// Every render-state result is kept in lastResult for inspection.
void rs(D3dRenderState state, uint32_t value) {
  DirectState().lastResult = deviceSetRenderState(DirectState().device, state, value);
}

void selectNone() {
  rs(D3DRENDERSTATE_TEXTUREHANDLE, 0);
  DirectState().currentTexture = -1;
}

// False until an opaque format has been found.
bool opaqueIs8Bit() {
  return gFormats.opaqueFound && gFormats.opaque.pixelFormat.bitCount <= 8;
}

// Only the busy results, still-drawing and surface-busy, are retried, up to kDirectLockAttempts
// times. Any other failure returns at once, and the last result is returned either way.
DdResult lockWithRetry(DdSurface s, DdSurfaceDesc& desc) {
  DdResult r = DDERR_GENERIC;
  for (int i = 0; i < kDirectLockAttempts; ++i) {
    r = surfaceLock(s, nullptr, desc, DDLOCK_WAIT);
    if (!ddFailed(r)) return r;
    if (r != DDERR_WASSTILLDRAWING && r != DDERR_SURFACEBUSY) return r;
  }
  return r;
}

DdResult unlockWithRetry(DdSurface s) {
  DdResult r = DDERR_GENERIC;
  for (int i = 0; i < kDirectLockAttempts; ++i) {
    r = surfaceUnlock(s);
    if (!ddFailed(r)) return r;
    if (r != DDERR_WASSTILLDRAWING && r != DDERR_SURFACEBUSY) return r;
  }
  return r;
}

// Starts from the chosen format's whole description and overwrites only the flags, caps and size.
DdSurfaceDesc formatDesc(bool alpha, int32_t width, int32_t height, uint32_t caps) {
  DdSurfaceDesc desc = alpha ? gFormats.alpha : gFormats.opaque;
  desc.flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
  desc.caps = caps;
  desc.width = width;
  desc.height = height;
  return desc;
}

// A hardware device gets video-memory surfaces allocated on load; a software one draws from system
// memory.
uint32_t deviceCaps() {
  return DirectState().hardware ? DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY | DDSCAPS_ALLOCONLOAD
                                : DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY;
}

// Leaves the source alone; the handle is cleared with the surface because it belongs to it.
void releaseDeviceSurface(DirectTextureSlot& t) {
  // On a software device the source is the device surface: one reference.
  if (t.device != DdSurface::none && t.device != t.source) surfaceRelease(t.device);
  t.device = DdSurface::none;
  t.handle = 0;
}

// Copies the source into the device surface. On a software device, or when both are the same
// surface, there is nothing to copy and it returns true. A lost device surface is restored first,
// and a restore that fails frees the whole slot.
bool upload(DirectTextureSlot& t, int32_t slot) {
  if (t.source == DdSurface::none || t.device == DdSurface::none) return false;
  if (!DirectState().hardware || t.source == t.device) return true;
  if (surfaceIsLost(t.device) == DDERR_SURFACELOST) {
    if (ddFailed(surfaceRestore(t.device))) {
      DirectReleaseTexture(slot);
      return false;
    }
  }
  return !ddFailed(textureLoad(t.device, t.source));
}

// True when there is no device surface or it is not lost. A restored surface has lost its pixels,
// so it is marked for upload.
bool restoreIfLost(DirectTextureSlot& t, int32_t slot) {
  if (t.device == DdSurface::none || surfaceIsLost(t.device) != DDERR_SURFACELOST) return true;
  if (ddFailed(surfaceRestore(t.device))) {
    DirectReleaseTexture(slot);
    return false;
  }
  t.needsUpload = true;
  return true;
}

// Takes the device surface and handle of another slot with the same size and alpha format that was
// not used this frame. The lender with the smallest lastUse wins: with slot 2 at 5 and slot 7 at
// 3, slot 7 lends. The lender is left without a device surface until it borrows in turn.
bool borrowSurface(int32_t slot) {
  DirectTextureSlot& t = gSlots[slot];
  const int32_t frame = DirectState().frame;
  int32_t best = -1;
  for (int32_t i = 0; i < kDirectTextureSlots; ++i) {
    const DirectTextureSlot& o = gSlots[i];
    if (i == slot || o.device == DdSurface::none) continue;
    if (o.width != t.width || o.height != t.height || o.alphaFormat != t.alphaFormat) continue;
    // A slot used this frame may already be part of the scene being drawn.
    if (o.lastUse == frame) continue;
    // A software slot's device surface is its source; it cannot be lent.
    if (o.device == o.source) continue;
    if (best < 0 || o.lastUse < gSlots[best].lastUse) best = i;
  }
  if (best < 0) return false;
  DirectTextureSlot& lender = gSlots[best];
  t.device = lender.device;
  t.handle = lender.handle;
  lender.device = DdSurface::none;
  lender.handle = 0;
  // The lender's palette is not this slot's, so this slot's own palette is set on the surface.
  if (t.palette != DdPalette::none) surfaceSetPalette(t.device, t.palette);
  t.lastUse = frame;
  upload(t, slot);
  return true;
}

}  // namespace

// Releases every surface first, then resets all fields, including sizes and lastUse.
void DirectClearTextureSlots() {
  for (int32_t i = 0; i < kDirectTextureSlots; ++i) DirectReleaseTexture(i);
  for (auto& t : gSlots) t = DirectTextureSlot{};
}

const DirectTextureFormats& DirectTextureFormatInfo() {
  return gFormats;
}

// Offers are walked in the device's order, and the callback returns true to see them all.
void DirectFindTextureFormats() {
  gFormats = DirectTextureFormats{};
  const int32_t cls = DirectTextureClass();
  deviceEnumTextureFormats(DirectState().device, [&](const DdSurfaceDesc& offer) {
    const DdPixelFormat& pf = offer.pixelFormat;
    const bool hasAlpha = (pf.flags & DDPF_ALPHAPIXELS) != 0;
    const bool pal = (pf.flags & DDPF_PALETTEINDEXED8) != 0;
    DebugPrint("FindTexture: %d %s%s%s %08X %08X %08X %08X", pf.bitCount, hasAlpha ? "ALPHA " : "",
               pal ? "PAL " : "", pal ? "" : "RGB ", pf.redMask, pf.greenMask, pf.blueMask,
               pf.alphaMask);
    // Any 16-bit format serves opaque textures, one with alpha bits too (its
    // 1555 conversion sets the alpha bit of every colour but black). A 4444
    // layout is passed over: the 565 conversion it would get scrambles the
    // colours.
    const bool is4444 = pf.redMask == 0x0F00 && pf.greenMask == 0x00F0 && pf.blueMask == 0x000F;
    // The first suitable 16-bit offer keeps the opaque role. An 8-bit palettised offer under class
    // 0 below replaces it whenever it appears.
    if (pf.bitCount == 16 && !is4444 && !gFormats.opaqueFound) {
      gFormats.opaque = offer;
      gFormats.opaqueFound = true;
      if (pf.redMask == 0x7C00 && pf.greenMask == 0x03E0 && pf.blueMask == 0x001F) {
        gFormats.formatCode = PaletteTable::kArgb1555;
        // clearPacking records the layout: 2 for 1555, 1 for 565.
        gFormats.clearPacking = 2;
        DebugPrint("Treating as 1555");
      } else {
        gFormats.formatCode = PaletteTable::kRgb565;
        gFormats.clearPacking = 1;
        DebugPrint("Treating as 565");
      }
      DebugPrint("This is the 16 bit texture format I am going to use!!!!!");
    }
    // Alpha formats depend on the texture class: class 1 takes exact ARGB1555, class 2 exact
    // ARGB4444. A later matching offer replaces an earlier one.
    if (pf.bitCount == 16 && hasAlpha && pf.redMask == 0x7C00 && pf.greenMask == 0x03E0 &&
        pf.blueMask == 0x001F && pf.alphaMask == 0x8000 && cls == 1) {
      gFormats.alpha = offer;
      gFormats.alphaFound = true;
      gFormats.alphaCode = PaletteTable::kArgb1555;
      DebugPrint("Found alpha 1555 alpha texture format.");
    }
    if (pf.bitCount == 16 && hasAlpha && pf.redMask == 0x0F00 && pf.greenMask == 0x00F0 &&
        pf.blueMask == 0x000F && pf.alphaMask == 0xF000 && cls == 2) {
      gFormats.alpha = offer;
      gFormats.alphaFound = true;
      gFormats.alphaCode = PaletteTable::kArgb4444;
      DebugPrint("Found alpha 4444 alpha texture format.");
    }
    if (pf.bitCount == 8 && pal && cls == 0) {
      gFormats.opaque = offer;
      gFormats.opaqueFound = true;
      gFormats.formatCode = PaletteTable::kNone;
      DebugPrint("Found and am using 8 bit texture format!");
    }
    return true;
  });
}

// Returns the slot number, or -1. The two trailing parameters are not used.
int32_t DirectCreateTexture(const uint8_t* pixels, int32_t width, int32_t height,
                            const uint8_t* palette, int32_t alpha, bool discardSource, bool opaque,
                            const char*, int32_t) {
  if (!pixels || !palette || width <= 0 || height <= 0 || !gFormats.opaqueFound) return -1;
  // Alpha textures need a non-zero texture class, a non-opaque request and an alpha format.
  const bool useAlpha = DirectTextureClass() != 0 && !opaque && gFormats.alphaFound;
  int32_t slot = -1;
  for (int32_t i = 0; i < kDirectTextureSlots; ++i) {
    if (gSlots[i].source == DdSurface::none && gSlots[i].device == DdSurface::none) {
      slot = i;
      break;
    }
  }
  if (slot < 0) return -1;
  DirectTextureSlot& t = gSlots[slot];
  const bool hardware = DirectState().hardware;

  DdSurface device = DdSurface::none;
  // On hardware a failed device surface is tolerated when the source is kept, because
  // DirectSetTexture can later borrow one.
  if (ddFailed(ddCreateSurface(DirectState().ddraw,
                               formatDesc(useAlpha, width, height, deviceCaps()), device))) {
    device = DdSurface::none;
    // Without a device surface there is nothing to draw from later.
    if (discardSource || !hardware) return -1;
  }
  t.device = device;
  t.width = width;
  t.height = height;
  t.lastUse = -1;
  t.alphaFormat = useAlpha;
  t.needsUpload = false;
  t.palette = DdPalette::none;

  // On a software device the source is the device surface itself.
  if (!hardware) {
    t.source = t.device;
  } else {
    DdSurface source;
    if (ddFailed(ddCreateSurface(
            DirectState().ddraw,
            formatDesc(useAlpha, width, height, DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY), source))) {
      DirectReleaseTexture(slot);
      return -1;
    }
    t.source = source;
  }

  // The palette must hold 768 bytes: 256 RGB triplets.
  const std::span<const uint8_t> pal(palette, 768);
  // Palette objects are made only for an 8-bit opaque format; 16-bit formats take colours from the
  // conversion table.
  if (opaqueIs8Bit() && !useAlpha) {
    DdPaletteEntry entries[256];
    for (int i = 0; i < 256; ++i)
      entries[i] = {pal[size_t(i) * 3], pal[size_t(i) * 3 + 1], pal[size_t(i) * 3 + 2], 0};
    if (!ddFailed(ddCreatePalette(DirectState().ddraw, DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries,
                                  t.palette))) {
      surfaceSetPalette(t.source, t.palette);
      if (t.device != DdSurface::none && t.device != t.source)
        surfaceSetPalette(t.device, t.palette);
    } else {
      t.palette = DdPalette::none;
    }
  }
  // A source key of 0 to 0 makes colour 0 transparent for keyed drawing and blits.
  if (DirectTextureClass() == 0 || opaque) {
    DdColorKey key{0, 0};
    if (t.device != DdSurface::none) surfaceSetColorKey(t.device, DDCKEY_SRCBLT, &key);
    surfaceSetColorKey(t.source, DDCKEY_SRCBLT, &key);
  }

  DdSurfaceDesc locked;
  if (ddFailed(lockWithRetry(t.source, locked))) {
    DirectReleaseTexture(slot);
    return -1;
  }
  PaletteTable table;
  table.Build(pal, useAlpha ? gFormats.alphaCode : gFormats.formatCode, alpha);
  // Source rows are width bytes of 8-bit indices; destination rows step by the locked pitch.
  for (int32_t y = 0; y < height; ++y)
    table.ConvertRow(pixels + size_t(y) * size_t(width), locked.surface + size_t(y) * locked.pitch,
                     width);
  unlockWithRetry(t.source);

  if (t.device != DdSurface::none) {
    D3dTextureHandle handle = 0;
    // With no handle or a failed upload, a shared surface frees the slot. On hardware only the
    // device surface goes, and the kept source can borrow later.
    if (ddFailed(textureGetHandle(t.device, DirectState().device, handle)) || !upload(t, slot)) {
      if (t.device == t.source) {
        DirectReleaseTexture(slot);
        return -1;
      }
      releaseDeviceSurface(t);
    } else {
      t.handle = handle;
    }
  }
  // On a software device the source is what the device draws from; it stays
  // with the slot until the slot is released.
  if (discardSource && hardware) {
    // The device surface now holds the only copy of the pixels.
    surfaceRelease(t.source);
    t.source = DdSurface::none;
  }
  return slot;
}

// Returns the slot, and in *mode the PaletteTable code matching the back buffer's 16-bit layout:
// 1555 for masks 0x7C00/0x03E0/0x001F, else 565.
int32_t DirectCreateBlitTexture(int32_t width, int32_t height, uint32_t* mode) {
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return -1;
  const DdSurface back = DirectBackBuffer();
  DdSurfaceDesc backDesc;
  if (back == DdSurface::none || ddFailed(surfaceGetDesc(back, backDesc))) return -1;
  const DdPixelFormat& pf = backDesc.pixelFormat;
  if (pf.bitCount != 16) return -1;
  const uint32_t conversion =
      pf.redMask == 0x7C00 && pf.greenMask == 0x03E0 && pf.blueMask == 0x001F
          ? PaletteTable::kArgb1555
          : PaletteTable::kRgb565;
  int32_t slot = -1;
  for (int32_t i = 0; i < kDirectTextureSlots; ++i) {
    if (gSlots[i].source == DdSurface::none && gSlots[i].device == DdSurface::none) {
      slot = i;
      break;
    }
  }
  if (slot < 0) return -1;
  DdSurfaceDesc desc;
  desc.flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
  // An off-screen system-memory surface in the back buffer's own pixel format, so it can be
  // blitted without conversion.
  desc.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
  desc.width = width;
  desc.height = height;
  desc.pixelFormat = pf;
  DdSurface source;
  if (ddFailed(ddCreateSurface(DirectState().ddraw, desc, source))) return -1;
  DdColorKey key{0, 0};
  surfaceSetColorKey(source, DDCKEY_SRCBLT, &key);
  DdSurfaceDesc locked;
  if (ddFailed(lockWithRetry(source, locked))) {
    surfaceRelease(source);
    return -1;
  }
  // Two bytes per 16-bit pixel; with the colour key of 0, the cleared surface blits as fully
  // transparent.
  for (int32_t y = 0; y < height; ++y)
    std::memset(locked.surface + size_t(y) * size_t(locked.pitch), 0, size_t(width) * 2);
  unlockWithRetry(source);
  DirectTextureSlot& t = gSlots[slot];
  // A blit slot has no device surface or handle, and DirectSetTexture refuses it.
  t = DirectTextureSlot{};
  t.source = source;
  t.width = width;
  t.height = height;
  t.lastUse = -1;
  t.blitOnly = true;
  if (mode) *mode = conversion;
  return slot;
}

// Replaces a hardware slot's device surface with a fresh video-memory one, restoring the palette
// and colour key from the source and uploading again.
bool DirectRecreateTextureSurface(int32_t slot) {
  if (!validSlot(slot)) return false;
  DirectTextureSlot& t = gSlots[slot];
  if (t.source == DdSurface::none) return false;
  // Blit slots have no device surface to remake; software slots draw from their source.
  if (t.blitOnly) return true;
  if (!DirectState().hardware) return t.device != DdSurface::none;
  releaseDeviceSurface(t);
  // The device's texture state may name the handle just let go.
  if (DirectState().currentTexture == slot) DirectState().currentTexture = -1;
  DdSurface device;
  const uint32_t caps = DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY | DDSCAPS_ALLOCONLOAD;
  if (ddFailed(ddCreateSurface(DirectState().ddraw,
                               formatDesc(t.alphaFormat, t.width, t.height, caps), device)))
    return false;
  t.device = device;
  if (t.palette != DdPalette::none && opaqueIs8Bit() && !t.alphaFormat)
    surfaceSetPalette(t.device, t.palette);
  DdColorKey key{};
  if (!ddFailed(surfaceGetColorKey(t.source, DDCKEY_SRCBLT, key)))
    surfaceSetColorKey(t.device, DDCKEY_SRCBLT, &key);
  D3dTextureHandle handle = 0;
  if (ddFailed(textureGetHandle(t.device, DirectState().device, handle))) {
    releaseDeviceSurface(t);
    return false;
  }
  t.handle = handle;
  if (!upload(t, slot)) {
    // A failed restore inside the upload has released the whole slot
    // already; otherwise the new surface goes again.
    releaseDeviceSurface(t);
    return false;
  }
  t.needsUpload = false;
  return true;
}

// The dump line is written before any check, so refused selections are recorded too.
void DirectSetTexture(int32_t slot) {
  DirectBackEndState& s = DirectState();
  if (DirectDumping()) DirectDumpLine("SetTexture %d", slot);
  // An invalid slot, or textures switched off, unselects the current texture, if any.
  if (!validSlot(slot) || !s.texturesEnabled) {
    if (s.currentTexture != -1) selectNone();
    return;
  }
  DirectTextureSlot& t = gSlots[slot];
  if (t.source == DdSurface::none || t.blitOnly) {
    selectNone();
    return;
  }
  // Restored before the device-surface check, because a failed restore frees the slot.
  if (!restoreIfLost(t, slot)) return;
  if (t.device == DdSurface::none) borrowSurface(slot);
  if (t.device == DdSurface::none) {
    if (s.currentTexture != -1) {
      selectNone();
      // lastUnableReport starts at -1000, so the first failure reports. After a report at frame
      // 100, the next can come at frame 221.
      if (s.frame - s.lastUnableReport >= kReportInterval) {
        s.lastUnableReport = s.frame;
        DebugPrint("Unable to load a texture needed of size %d,%d!!!", t.width, t.height);
        TextureCacheReport();
      }
    }
    return;
  }
  // Checked again because a borrowed surface may itself be lost.
  if (!restoreIfLost(t, slot)) return;
  if (t.needsUpload) {
    upload(t, slot);
    t.needsUpload = false;
    ++s.uploadsThisFrame;
  }
  ++s.selectionsThisFrame;
  // Marks the slot as used this frame, so borrowSurface will not lend it away mid-scene.
  t.lastUse = s.frame;
  // The render state changes only when the slot differs, which is why other code resets
  // currentTexture.
  if (s.currentTexture == slot) return;
  rs(D3DRENDERSTATE_TEXTUREHANDLE, t.handle);
  s.currentTexture = slot;
}

// The source stays locked until DirectUnlockTexture.
bool DirectLockTexture(int32_t slot, uint8_t** pixels, int32_t* pitch) {
  if (!validSlot(slot) || gSlots[slot].source == DdSurface::none) return false;
  DdSurfaceDesc locked;
  if (ddFailed(lockWithRetry(gSlots[slot].source, locked))) return false;
  if (pixels) *pixels = locked.surface;
  if (pitch) *pitch = locked.pitch;
  return true;
}

bool DirectUnlockTexture(int32_t slot) {
  if (!validSlot(slot) || gSlots[slot].source == DdSurface::none) return false;
  DirectTextureSlot& t = gSlots[slot];
  if (ddFailed(unlockWithRetry(t.source))) return false;
  // Changes reach the device surface at the next selection through the upload.
  if (t.device != DdSurface::none) t.needsUpload = true;
  return true;
}

void DirectBlitTexture(int32_t slot, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (!validSlot(slot) || gSlots[slot].source == DdSurface::none) return;
  // The back buffer's own lock is given up before blitting into it.
  DirectReleaseBackBuffer();
  Rect src{0, 0, width, height};
  Rect dst{x, y, x + width, y + height};
  // DDBLT_KEYSRC skips source pixels that match the source colour key.
  DirectState().lastResult = surfaceBlt(DirectBackBuffer(), &dst, gSlots[slot].source, &src,
                                        DDBLT_KEYSRC | DDBLT_WAIT, nullptr);
}

void DirectReleaseTexture(int32_t slot) {
  if (!validSlot(slot)) return;
  DirectTextureSlot& t = gSlots[slot];
  // Only the record is cleared. The render state may still name the handle until the next
  // selection.
  if (DirectState().currentTexture == slot) DirectState().currentTexture = -1;
  releaseDeviceSurface(t);
  if (t.source != DdSurface::none) surfaceRelease(t.source);
  t.source = DdSurface::none;
  if (t.palette != DdPalette::none) paletteRelease(t.palette);
  t.palette = DdPalette::none;
  // Cleared so that a freed blit slot can be reused for any texture.
  t.blitOnly = false;
}

void DirectReleaseAllTextures() {
  for (int32_t i = 0; i < kDirectTextureSlots; ++i) DirectReleaseTexture(i);
}

// Used when device memory may have lost its contents: each slot uploads again at its next
// selection.
void DirectInvalidateTextures() {
  for (auto& t : gSlots)
    if (t.device != DdSurface::none) t.needsUpload = true;
}

// Called once a frame; selectionsThisFrame is not reset here.
void DirectLatchTextureLoads() {
  DirectState().uploadsLastFrame = DirectState().uploadsThisFrame;
  DirectState().uploadsThisFrame = 0;
}

// Selections are of the current frame, uploads of the last latched one.
void DirectGetTextureStats(int32_t* selections, int32_t* uploads) {
  if (selections) *selections = DirectState().selectionsThisFrame;
  if (uploads) *uploads = DirectState().uploadsLastFrame;
}

bool DirectTexturesNot8Bit() {
  return !opaqueIs8Bit();
}

// Groups slots that hold device surfaces by size, at most 256 sizes, and logs used and unused
// counts.
void TextureCacheReport() {
  struct Size {
    int32_t used, unused, width, height;
  };
  std::vector<Size> sizes;
  const int32_t frame = DirectState().frame;
  for (const auto& t : gSlots) {
    if (t.device == DdSurface::none) continue;
    Size* entry = nullptr;
    for (auto& s : sizes)
      if (s.width == t.width && s.height == t.height) entry = &s;
    if (!entry) {
      if (sizes.size() >= 256) continue;
      sizes.push_back({0, 0, t.width, t.height});
      entry = &sizes.back();
    }
    // At frame 10, lastUse 9 counts as used and 8 as unused; a never-selected slot has lastUse -1.
    if (int64_t(frame) - t.lastUse < 2)
      ++entry->used;
    else
      ++entry->unused;
  }
  DebugPrint("Texture Cache Report of %d unique sizes.", int(sizes.size()));
  for (const auto& s : sizes) {
    // The byte figures are counts times width times height.
    DebugPrint("TEXTURE: %d of size (%d,%d). %d used. %d unused. Bytes Used: %d Bytes Unused: %d",
               s.used + s.unused, s.width, s.height, s.used, s.unused, s.used * s.width * s.height,
               s.unused * s.width * s.height);
  }
}

// Null for an out-of-range slot.
const DirectTextureSlot* DirectTextureSlotAt(int32_t slot) {
  return validSlot(slot) ? &gSlots[slot] : nullptr;
}
