// The newer library: vertices are read through a declared layout and the
// window open hands back a context.
#include <cstring>

#include "platform/glide/entry_points.h"

namespace platform::glide {

namespace {

Device& d() {
  return device3();
}

void grGlideInit() {
  d().init();
}
void grGlideShutdown() {
  d().shutdown();
}
void grSstSelect(int32_t which) {
  if (which != 0) reportNotSupported("grSstSelect of a second device");
}

uint32_t grGet(uint32_t query, uint32_t bytes, int32_t* values) {
  if (!values) return 0;
  if (query == kGetZDepthMinMax && bytes >= 8) {
    values[0] = 0;
    values[1] = int32_t(Device::kDepthMax);
    return 8;
  }
  if (query == kGetFogTableEntries && bytes >= 4) {
    values[0] = raster3d::kFogLookupEntries;
    return 4;
  }
  reportNotSupported("grGet query");
  return 0;
}

void grCoordinateSpace(uint32_t mode) {
  if (mode != 0) reportNotSupported("grCoordinateSpace clip coordinates");
}

void grVertexLayout(uint32_t param, int32_t offset, uint32_t mode) {
  const int32_t at = mode ? offset : -1;
  VertexLayout& l = d().layout;
  switch (param) {
    case 0x01:
      l.xy = at;
      break;
    case 0x02:
      l.z = at;
      break;
    case 0x04:
      l.q = at;
      break;
    case 0x10:
      l.a = at;
      break;
    case 0x20:
      l.rgb = at;
      break;
    case 0x40:
      l.st0 = at;
      break;
    default:
      reportNotSupported("grVertexLayout parameter");
  }
}

GrContext grSstWinOpen(uintptr_t window, int32_t resolution, int32_t, int32_t colorFormat,
                       int32_t origin, int32_t colorBuffers, int32_t auxBuffers) {
  if (colorFormat != 0 || origin != 0) return 0;
  return d().open(window, resolution, colorBuffers, auxBuffers) ? GrContext(1) : 0;
}
int32_t grSstWinClose(GrContext context) {
  if (context != 1 || !d().isOpen()) return 0;
  d().close();
  return 1;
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

void grDrawVertexArrayContiguous(uint32_t mode, uint32_t count, void* vertices, uint32_t stride) {
  if (!vertices) return;
  auto* base = static_cast<const uint8_t*>(vertices);
  d().drawArray(mode, count, [&](uint32_t i) { return base + size_t(i) * stride; });
}
void grDrawVertexArray(uint32_t mode, uint32_t count, void* pointers) {
  if (!pointers) return;
  auto* list = static_cast<const void* const*>(pointers);
  d().drawArray(mode, count, [&](uint32_t i) { return list[i]; });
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
void grTexDownloadTable(uint32_t type, const void* data) {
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

std::vector<LibraryExport> glide3Exports() {
  return {
      exportOf("_grGlideInit@0", &grGlideInit),
      exportOf("_grGlideShutdown@0", &grGlideShutdown),
      exportOf("_grSstSelect@4", &grSstSelect),
      exportOf("_grGet@12", &grGet),
      exportOf("_grCoordinateSpace@4", &grCoordinateSpace),
      exportOf("_grVertexLayout@12", &grVertexLayout),
      exportOf("_grSstWinOpen@28", &grSstWinOpen),
      exportOf("_grSstWinClose@4", &grSstWinClose),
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
      exportOf("_grDrawVertexArrayContiguous@16", &grDrawVertexArrayContiguous),
      exportOf("_grDrawVertexArray@12", &grDrawVertexArray),
      exportOf("_grDrawLine@8", &grDrawLine),
      exportOf("_grDrawTriangle@12", &grDrawTriangle),
      exportOf("_grDrawPoint@4", &grDrawPoint),
      exportOf("_grTexMinAddress@4", &grTexMinAddress),
      exportOf("_grTexMaxAddress@4", &grTexMaxAddress),
      exportOf("_grTexTextureMemRequired@8", &grTexTextureMemRequired),
      exportOf("_grTexDownloadMipMap@16", &grTexDownloadMipMap),
      exportOf("_grTexDownloadTable@8", &grTexDownloadTable),
      exportOf("_grTexSource@16", &grTexSource),
  };
}

}  // namespace platform::glide
