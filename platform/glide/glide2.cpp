// The older library: a fixed vertex record, a window open that answers
// true or false, and a palette download that names the texture unit.
#include "platform/glide/shared_entry_points.h"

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
int32_t grSstWinOpen(uintptr_t window, int32_t resolution, int32_t, int32_t colorFormat,
                     int32_t origin, int32_t colorBuffers, int32_t auxBuffers) {
  if (colorFormat != 0 || origin != 0) return 0;
  return d().open(window, resolution, colorBuffers, auxBuffers) ? 1 : 0;
}
void grSstWinClose() {
  d().close();
}
void grDrawPolygonVertexList(int32_t count, const void* vertices) {
  if (!vertices || count < 1) return;
  auto* base = static_cast<const uint8_t*>(vertices);
  // The vertex record is 15 floats.
  d().drawArray(3, uint32_t(count), [&](uint32_t i) { return base + size_t(i) * 60; });
}
void grTexDownloadTable(int32_t, uint32_t type, const void* data) {
  if (type != kTablePalette) {
    reportNotSupported("grTexDownloadTable table type");
    return;
  }
  d().downloadPalette(data);
}

}  // namespace

std::vector<LibraryExport> glide2Exports() {
  std::vector<LibraryExport> all = sharedExports<&device2>();
  for (LibraryExport& e : std::vector<LibraryExport>{
           exportOf("_grGlideInit@0", &grGlideInit),
           exportOf("_grSstWinOpen@28", &grSstWinOpen),
           exportOf("_grSstWinClose@0", &grSstWinClose),
           exportOf("_grDrawPolygonVertexList@8", &grDrawPolygonVertexList),
           exportOf("_grTexDownloadTable@12", &grTexDownloadTable),
       })
    all.push_back(std::move(e));
  return all;
}

}  // namespace platform::glide
