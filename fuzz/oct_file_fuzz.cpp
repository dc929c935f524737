// An octree file over a mesh: u32 length and the mesh's bytes, then the
// tree's bytes. A tree that reads must answer a query with each polygon at
// most once.
#include <cstdint>
#include <span>
#include <string>

#include "client/render/obj3d/mesh.h"
#include "client/render/obj3d/model.h"
#include "client/render/obj3d/octree.h"

namespace {
int32_t partly(const float*, void*) {
  return 2;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const uint32_t n = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 |
                     uint32_t(data[3]) << 24;
  if (n > size - 4) return 0;
  Model model(1.0f);
  if (!model.Parse3DB(std::span<const uint8_t>(data + 4, n))) return 0;
  auto mesh = Mesh::FromModel(model);
  Octree tree;
  std::string fault;
  if (!tree.Read(*mesh, std::span<const uint8_t>(data + 4 + n, size - 4 - n), &fault)) return 0;
  int32_t count = 0;
  tree.Query(&count, partly, nullptr);
  if (count > mesh->polygonCount) __builtin_trap();
  return 0;
}
