// Mesh bytes: refused, or a mesh whose polygons, markers and environment
// table can be walked.
#include <cstdint>
#include <span>

#include "client/render/obj3d/mesh.h"
#include "client/render/obj3d/model.h"

// Each polygon's corners are read through their vertex, colour and plane pointers and their
// texture coordinates, so a bad index or pointer left by parsing is followed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Model model(1.0f);
  if (!model.Parse3DB(std::span<const uint8_t>(data, size))) return 0;
  auto mesh = Mesh::FromModel(model);
  float sum = 0;
  for (const MeshPoly& p : mesh->polygons) {
    for (int32_t k = 0; k < p.Corners(); ++k) sum += p.vertices[k]->x + p.uv[k].u + p.colours[k]->r;
    sum += p.plane->nx;
  }
  // The markers found here feed the offset search; the calls after it run on the mesh as parsed,
  // in this order.
  const auto markers = mesh->CollectLinkMarkers();
  float offset[3], centroid[3];
  mesh->FindLinkOffset(markers, offset);
  mesh->AttachPointCentroid(0, centroid);
  mesh->RecentreOnLinkTarget();
  mesh->BuildEnvTable();
  // The sum decides the return value, so the reads above have a use.
  return sum == 12345.0f ? 1 : 0;
}
