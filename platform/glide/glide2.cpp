// The older library: a fixed vertex record, a window open that answers
// true or false, and a palette download that names the texture unit.
#include "platform/glide/entry_points.h"

namespace platform::glide {

namespace {

Device& d() {
  return device2();
}

void grGlideInit() {
  Device& dev = d();
  dev.init();
  // The fixed vertex record: x, y, z, r, g, b, ooz, a, oow, sow, tow.
  dev.layout = {.xy = 0, .rgb = 12, .z = 24, .a = 28, .q = 32, .st0 = 36};
}
void grGlideShutdown() {
  d().shutdown();
}
void grSstSelect(int32_t which) {
  if (which != 0) reportNotSupported("grSstSelect of a second device");
}
int32_t grSstWinOpen(uintptr_t window, int32_t resolution, int32_t, int32_t colorFormat,
                     int32_t origin, int32_t colorBuffers, int32_t auxBuffers) {
  if (colorFormat != 0 || origin != 0) return 0;
  return d().open(window, resolution, colorBuffers, auxBuffers) ? 1 : 0;
}
void grSstWinClose() {
  d().close();
}
void grBufferClear(uint32_t color, uint8_t, uint32_t depth) {
  d().clear(color, depth);
}
void grBufferSwap(uint32_t) {
  d().swap();
}
void grTexCombine(int32_t, int32_t rgbFunction, int32_t rgbFactor, int32_t, int32_t, int32_t,
                  int32_t) {
  d().setTexCombine(rgbFunction, rgbFactor);
}
void grTexFilterMode(int32_t, int32_t minify, int32_t magnify) {
  d().setFilter(minify, magnify);
}
void grTexMipMapMode(int32_t, int32_t mode, int32_t) {
  if (mode != 0) reportNotSupported("grTexMipMapMode mipmapping");
}
void grTexClampMode(int32_t, int32_t s, int32_t t) {
  d().setClamp(s, t);
}
void grColorCombine(int32_t function, int32_t factor, int32_t local, int32_t other, int32_t) {
  d().setColorCombine(function, factor, local, other);
}
void grAlphaCombine(int32_t function, int32_t factor, int32_t local, int32_t other, int32_t) {
  d().setAlphaCombine(function, factor, local, other);
}
void grDepthBufferMode(int32_t mode) {
  d().setDepthMode(mode);
}
void grDepthBufferFunction(int32_t compare) {
  d().setDepthFunction(compare);
}
void grDepthMask(int32_t on) {
  d().setDepthMask(on != 0);
}
void grChromakeyMode(int32_t mode) {
  d().setChromaMode(mode);
}
void grChromakeyValue(uint32_t color) {
  d().setChromaValue(color);
}
void grConstantColorValue(uint32_t color) {
  d().setConstantColor(color);
}
void grAlphaBlendFunction(int32_t rgbSource, int32_t rgbDest, int32_t, int32_t) {
  d().setBlend(rgbSource, rgbDest);
}
void grFogMode(int32_t mode) {
  d().setFogMode(mode);
}
void grFogColorValue(uint32_t color) {
  d().setFogColor(color);
}
void grFogTable(const uint8_t* table) {
  d().setFogTable(table);
}
void grDrawPolygonVertexList(int32_t count, const void* vertices) {
  if (!vertices || count < 1) return;
  auto* base = static_cast<const uint8_t*>(vertices);
  // The vertex record is 15 floats.
  d().drawArray(3, uint32_t(count), [&](uint32_t i) { return base + size_t(i) * 60; });
}
void grDrawLine(const void* a, const void* b) {
  d().drawLine(a, b);
}
void grDrawTriangle(const void* a, const void* b, const void* c) {
  d().drawTriangle(a, b, c);
}
void grDrawPoint(const void* a) {
  d().drawPoint(a);
}
uint32_t grTexMinAddress(int32_t) {
  return 0;
}
uint32_t grTexMaxAddress(int32_t) {
  return d().textureMemory();
}
uint32_t grTexTextureMemRequired(uint32_t, const GrTexInfo* info) {
  return d().textureBytes(info);
}
void grTexDownloadMipMap(int32_t, uint32_t address, uint32_t, const GrTexInfo* info) {
  d().download(address, info);
}
void grTexDownloadTable(int32_t, uint32_t type, const void* data) {
  if (type != kTablePalette) {
    reportNotSupported("grTexDownloadTable table type");
    return;
  }
  d().downloadPalette(data);
}
void grTexSource(int32_t, uint32_t address, uint32_t, const GrTexInfo* info) {
  d().source(address, info);
}

}  // namespace

std::vector<LibraryExport> glide2Exports() {
  return {
      exportOf("_grGlideInit@0", &grGlideInit),
      exportOf("_grGlideShutdown@0", &grGlideShutdown),
      exportOf("_grSstSelect@4", &grSstSelect),
      exportOf("_grSstWinOpen@28", &grSstWinOpen),
      exportOf("_grSstWinClose@0", &grSstWinClose),
      exportOf("_grBufferClear@12", &grBufferClear),
      exportOf("_grBufferSwap@4", &grBufferSwap),
      exportOf("_grTexCombine@28", &grTexCombine),
      exportOf("_grTexFilterMode@12", &grTexFilterMode),
      exportOf("_grTexMipMapMode@12", &grTexMipMapMode),
      exportOf("_grTexClampMode@12", &grTexClampMode),
      exportOf("_grColorCombine@20", &grColorCombine),
      exportOf("_grAlphaCombine@20", &grAlphaCombine),
      exportOf("_grDepthBufferMode@4", &grDepthBufferMode),
      exportOf("_grDepthBufferFunction@4", &grDepthBufferFunction),
      exportOf("_grDepthMask@4", &grDepthMask),
      exportOf("_grChromakeyMode@4", &grChromakeyMode),
      exportOf("_grChromakeyValue@4", &grChromakeyValue),
      exportOf("_grConstantColorValue@4", &grConstantColorValue),
      exportOf("_grAlphaBlendFunction@16", &grAlphaBlendFunction),
      exportOf("_grFogMode@4", &grFogMode),
      exportOf("_grFogColorValue@4", &grFogColorValue),
      exportOf("_grFogTable@4", &grFogTable),
      exportOf("_guFogGenerateExp2@8", &fogGenerateExp2),
      exportOf("_guFogTableIndexToW@4", &fogTableIndexToW),
      exportOf("_grDrawPolygonVertexList@8", &grDrawPolygonVertexList),
      exportOf("_grDrawLine@8", &grDrawLine),
      exportOf("_grDrawTriangle@12", &grDrawTriangle),
      exportOf("_grDrawPoint@4", &grDrawPoint),
      exportOf("_grTexMinAddress@4", &grTexMinAddress),
      exportOf("_grTexMaxAddress@4", &grTexMaxAddress),
      exportOf("_grTexTextureMemRequired@8", &grTexTextureMemRequired),
      exportOf("_grTexDownloadMipMap@16", &grTexDownloadMipMap),
      exportOf("_grTexDownloadTable@12", &grTexDownloadTable),
      exportOf("_grTexSource@16", &grTexSource),
  };
}

}  // namespace platform::glide
