// Textures of the Direct3D back end: the formats chosen from the device's
// offers, a table of 2000 slots of texture surfaces made from 8-bit
// palettized pictures, upload at selection, and device memory shared
// between slots of one size when the device runs out of it.
#pragma once

#include <cstdint>
#include <span>

#include "platform/ddraw/ddraw.h"

inline constexpr int32_t kDirectTextureSlots = 2000;

struct DirectTextureSlot {
  platform::DdSurface source = platform::DdSurface::none;
  platform::DdSurface device = platform::DdSurface::none;
  platform::DdPalette palette = platform::DdPalette::none;
  uint32_t handle = 0;
  int32_t width = 0, height = 0;
  int32_t lastUse = 0;
  bool alphaFormat = false;
  bool needsUpload = false;
  bool blitOnly = false;  // a 2D HUD picture: no device surface, ever
};

struct DirectTextureFormats {
  platform::DdSurfaceDesc opaque;
  platform::DdSurfaceDesc alpha;
  bool opaqueFound = false;
  bool alphaFound = false;
  uint32_t formatCode = 0;    // PaletteTable mode for opaque textures
  uint32_t alphaCode = 0;     // and for alpha ones
  uint32_t clearPacking = 0;  // 1 = 565, 2 = 1555
};

// Clears the slot table (releasing whatever it held).
void DirectClearTextureSlots();
void DirectFindTextureFormats();
const DirectTextureFormats& DirectTextureFormatInfo();

// `pixels` holds width x height indices, `palette` 768 bytes. Result: the
// slot, or -1.
int32_t DirectCreateTexture(const uint8_t* pixels, int32_t width, int32_t height,
                            const uint8_t* palette, int32_t alpha, bool discardSource, bool opaque,
                            const char* sourceFile, int32_t sourceLine);
// A picture the chipsets that draw the HUD in 2D copy into the back buffer
// with DirectBlitTexture: a system-memory surface in the back buffer's own
// 16-bit format (a blit cannot convert between formats), keyed on 0 and
// cleared to it, never drawn as a texture. `mode` receives the conversion
// of its pixels (PaletteTable 565 or 1555). -1 when the back buffer is not
// 16-bit or the surface cannot be made.
int32_t DirectCreateBlitTexture(int32_t width, int32_t height, uint32_t* mode);
// Gives a slot with a source a new device surface of its size and format,
// with its palette and handle, and uploads the source into it (a device
// surface it still held is let go first). False when the slot has no source
// or the surface cannot be made or loaded; the slot then has none. On a
// software device the source is the device surface and stays.
bool DirectRecreateTextureSurface(int32_t slot);
// Slots outside 0..1999 select none.
void DirectSetTexture(int32_t slot);
bool DirectLockTexture(int32_t slot, uint8_t** pixels, int32_t* pitch);
bool DirectUnlockTexture(int32_t slot);
void DirectBlitTexture(int32_t slot, int32_t x, int32_t y, int32_t width, int32_t height);
void DirectReleaseTexture(int32_t slot);
void DirectReleaseAllTextures();
void DirectInvalidateTextures();
void DirectLatchTextureLoads();
void DirectGetTextureStats(int32_t* selections, int32_t* uploads);
bool DirectTexturesNot8Bit();
void TextureCacheReport();

// The slot, or null outside 0..1999.
const DirectTextureSlot* DirectTextureSlotAt(int32_t slot);
