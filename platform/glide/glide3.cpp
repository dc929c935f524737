// The newer library: vertices are read through a declared layout and the
// window open hands back a context.
#include <cstring>

#include "platform/glide/shared_entry_points.h"

namespace platform::glide {

namespace {

Device& d() {
  return device3();
}

// Unlike the older library, init sets no vertex layout here, so offsets take effect only through
// the client's grVertexLayout calls.
void grGlideInit() {
  d().init();
}

// Returns the number of bytes written to values; 0 means nothing was written, whether because
// values is null, the buffer is too small, or the query is not one of the two answered.
uint32_t grGet(uint32_t query, uint32_t bytes, int32_t* values) {
  if (!values) return 0;
  // Depth range needs two int32 slots (8 bytes): the minimum 0 and Device::kDepthMax.
  if (query == kGetZDepthMinMax && bytes >= 8) {
    values[0] = 0;
    values[1] = int32_t(Device::kDepthMax);
    return 8;
  }
  // One int32 slot holding the fog table size, so a client can size the table it passes to
  // grFogTable and guFogGenerateExp2.
  if (query == kGetFogTableEntries && bytes >= 4) {
    values[0] = raster3d::kFogLookupEntries;
    return 4;
  }
  reportNotSupported("grGet query");
  return 0;
}

void grCoordinateSpace(uint32_t mode) {
  // Only mode 0 is accepted silently; any other mode is reported, and nothing is stored either
  // way.
  if (mode != 0) reportNotSupported("grCoordinateSpace clip coordinates");
}

void grVertexLayout(uint32_t param, int32_t offset, uint32_t mode) {
  // A zero mode switches the parameter off, stored as offset -1; any nonzero mode stores the byte
  // offset as given.
  const int32_t at = mode ? offset : -1;
  VertexLayout& l = d().layout;
  switch (param) {
    // Each parameter code selects one field of the device's layout; an unknown code changes
    // nothing.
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
  // The context handed back is always 1; 0 means a rejected format or origin, or a failed open.
  return d().open(window, resolution, colorBuffers, auxBuffers) ? GrContext(1) : 0;
}
int32_t grSstWinClose(GrContext context) {
  // Any context but 1, or a device already closed, answers 0 without touching the device.
  if (context != 1 || !d().isOpen()) return 0;
  d().close();
  return 1;
}

void grDrawVertexArrayContiguous(uint32_t mode, uint32_t count, void* vertices, uint32_t stride) {
  if (!vertices) return;
  auto* base = static_cast<const uint8_t*>(vertices);
  // Vertex i starts i * stride bytes past vertices; the stride comes from the caller unchecked.
  d().drawArray(mode, count, [&](uint32_t i) { return base + size_t(i) * stride; });
}
void grDrawVertexArray(uint32_t mode, uint32_t count, void* pointers) {
  if (!pointers) return;
  auto* list = static_cast<const void* const*>(pointers);
  // Here vertices is an array of count pointers, one per vertex, rather than packed records.
  d().drawArray(mode, count, [&](uint32_t i) { return list[i]; });
}

void grTexDownloadTable(uint32_t type, const void* data) {
  if (type != kTablePalette) {
    reportNotSupported("grTexDownloadTable table type");
    return;
  }
  d().downloadPalette(data);
}

}  // namespace

// The version-specific names are appended after the shared ones; none of them repeats a shared
// name.
std::vector<LibraryExport> glide3Exports() {
  std::vector<LibraryExport> all = sharedExports<&device3>();
  for (LibraryExport& e : std::vector<LibraryExport>{
           exportOf("_grGlideInit@0", &grGlideInit),
           exportOf("_grGet@12", &grGet),
           exportOf("_grCoordinateSpace@4", &grCoordinateSpace),
           exportOf("_grVertexLayout@12", &grVertexLayout),
           exportOf("_grSstWinOpen@28", &grSstWinOpen),
           exportOf("_grSstWinClose@4", &grSstWinClose),
           exportOf("_grDrawVertexArrayContiguous@16", &grDrawVertexArrayContiguous),
           exportOf("_grDrawVertexArray@12", &grDrawVertexArray),
           exportOf("_grTexDownloadTable@8", &grTexDownloadTable),
       })
    all.push_back(std::move(e));
  return all;
}

}  // namespace platform::glide
