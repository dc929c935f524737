// The entry points both libraries have in the same form, for the device of
// each.
#pragma once

#include <vector>

#include "platform/glide/entry_points.h"

namespace platform::glide {

// Templating on the device accessor gives each version its own instantiation, so each version's
// exports are distinct functions bound to that version's device.
template <Device& (*D)()>
struct Shared {
  static void grGlideShutdown() { D().shutdown(); }
  static void grSstSelect(int32_t which) {
    // Only device 0 exists; any other index is reported and ignored, and drawing continues on the
    // one device.
    if (which != 0) reportNotSupported("grSstSelect of a second device");
  }
  // The alpha clear value is dropped; only colour and depth reach the device.
  static void grBufferClear(uint32_t color, uint8_t, uint32_t depth) { D().clear(color, depth); }
  static void grBufferSwap(uint32_t) { D().swap(); }
  // Only the RGB function and factor reach the device; the texture unit, the alpha function and
  // factor, and both invert flags are ignored.
  static void grTexCombine(int32_t, int32_t rgbFunction, int32_t rgbFactor, int32_t, int32_t,
                           int32_t, int32_t) {
    D().setTexCombine(rgbFunction, rgbFactor);
  }
  static void grTexFilterMode(int32_t, int32_t minify, int32_t magnify) {
    D().setFilter(minify, magnify);
  }
  static void grTexMipMapMode(int32_t, int32_t mode, int32_t) {
    // Mipmapping is not done: mode 0 passes silently, any other mode is reported, and no state is
    // stored in either case.
    if (mode != 0) reportNotSupported("grTexMipMapMode mipmapping");
  }
  static void grTexClampMode(int32_t, int32_t s, int32_t t) { D().setClamp(s, t); }
  static void grColorCombine(int32_t function, int32_t factor, int32_t local, int32_t other,
                             int32_t) {
    // The invert flag is discarded for both colour and alpha combine.
    D().setColorCombine(function, factor, local, other);
  }
  static void grAlphaCombine(int32_t function, int32_t factor, int32_t local, int32_t other,
                             int32_t) {
    D().setAlphaCombine(function, factor, local, other);
  }
  static void grDepthBufferMode(int32_t mode) { D().setDepthMode(mode); }
  static void grDepthBufferFunction(int32_t compare) { D().setDepthFunction(compare); }
  static void grDepthMask(int32_t on) { D().setDepthMask(on != 0); }
  static void grChromakeyMode(int32_t mode) { D().setChromaMode(mode); }
  static void grChromakeyValue(uint32_t color) { D().setChromaValue(color); }
  static void grConstantColorValue(uint32_t color) { D().setConstantColor(color); }
  // Alpha blend factors are ignored; colour and alpha blend with the RGB source and destination
  // factors.
  static void grAlphaBlendFunction(int32_t rgbSource, int32_t rgbDest, int32_t, int32_t) {
    D().setBlend(rgbSource, rgbDest);
  }
  static void grFogMode(int32_t mode) { D().setFogMode(mode); }
  static void grFogColorValue(uint32_t color) { D().setFogColor(color); }
  // The table pointer goes to the device as is; whether it is copied depends on setFogTable.
  static void grFogTable(const uint8_t* table) { D().setFogTable(table); }
  static void grDrawLine(const void* a, const void* b) { D().drawLine(a, b); }
  static void grDrawTriangle(const void* a, const void* b, const void* c) {
    D().drawTriangle(a, b, c);
  }
  static void grDrawPoint(const void* a) { D().drawPoint(a); }
  // Texture addresses run from 0 up to the device's texture memory, so the client allocates within
  // [0, textureMemory()) for every texture unit alike.
  static uint32_t grTexMinAddress(int32_t) { return 0; }
  static uint32_t grTexMaxAddress(int32_t) { return D().textureMemory(); }
  static uint32_t grTexTextureMemRequired(uint32_t, const GrTexInfo* info) {
    return D().textureBytes(info);
  }
  static void grTexDownloadMipMap(int32_t, uint32_t address, uint32_t, const GrTexInfo* info) {
    // The texture unit and evenOdd arguments are dropped; only the address and description reach
    // the device.
    D().download(address, info);
  }
  static void grTexSource(int32_t, uint32_t address, uint32_t, const GrTexInfo* info) {
    D().source(address, info);
  }
  static int32_t grLfbLock(int32_t type, int32_t buffer, int32_t writeMode, int32_t origin,
                           int32_t, GrLfbInfo* info) {
    // The device's bool becomes the library's 1 or 0; the pixel pipeline flag is not used.
    return D().lockFrame(type, buffer, writeMode, origin, info) ? 1 : 0;
  }
  static int32_t grLfbUnlock(int32_t type, int32_t buffer) {
    return D().unlockFrame(type, buffer) ? 1 : 0;
  }
};

template <Device& (*D)()>
std::vector<LibraryExport> sharedExports() {
  using S = Shared<D>;
  // The two fog helpers are plain functions shared by both versions, since they only compute on
  // the caller's table or index and touch no device.
  return {
      exportOf("_grGlideShutdown@0", &S::grGlideShutdown),
      exportOf("_grSstSelect@4", &S::grSstSelect),
      exportOf("_grBufferClear@12", &S::grBufferClear),
      exportOf("_grBufferSwap@4", &S::grBufferSwap),
      exportOf("_grTexCombine@28", &S::grTexCombine),
      exportOf("_grTexFilterMode@12", &S::grTexFilterMode),
      exportOf("_grTexMipMapMode@12", &S::grTexMipMapMode),
      exportOf("_grTexClampMode@12", &S::grTexClampMode),
      exportOf("_grColorCombine@20", &S::grColorCombine),
      exportOf("_grAlphaCombine@20", &S::grAlphaCombine),
      exportOf("_grDepthBufferMode@4", &S::grDepthBufferMode),
      exportOf("_grDepthBufferFunction@4", &S::grDepthBufferFunction),
      exportOf("_grDepthMask@4", &S::grDepthMask),
      exportOf("_grChromakeyMode@4", &S::grChromakeyMode),
      exportOf("_grChromakeyValue@4", &S::grChromakeyValue),
      exportOf("_grConstantColorValue@4", &S::grConstantColorValue),
      exportOf("_grAlphaBlendFunction@16", &S::grAlphaBlendFunction),
      exportOf("_grFogMode@4", &S::grFogMode),
      exportOf("_grFogColorValue@4", &S::grFogColorValue),
      exportOf("_grFogTable@4", &S::grFogTable),
      exportOf("_guFogGenerateExp2@8", &fogGenerateExp2),
      exportOf("_guFogTableIndexToW@4", &fogTableIndexToW),
      exportOf("_grDrawLine@8", &S::grDrawLine),
      exportOf("_grDrawTriangle@12", &S::grDrawTriangle),
      exportOf("_grDrawPoint@4", &S::grDrawPoint),
      exportOf("_grTexMinAddress@4", &S::grTexMinAddress),
      exportOf("_grTexMaxAddress@4", &S::grTexMaxAddress),
      exportOf("_grTexTextureMemRequired@8", &S::grTexTextureMemRequired),
      exportOf("_grTexDownloadMipMap@16", &S::grTexDownloadMipMap),
      exportOf("_grTexSource@16", &S::grTexSource),
      exportOf("_grLfbLock@24", &S::grLfbLock),
      exportOf("_grLfbUnlock@8", &S::grLfbUnlock),
  };
}

}  // namespace platform::glide
