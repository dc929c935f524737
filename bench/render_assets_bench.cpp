// The 3D asset loaders against references doing the same work:
// - a 50,000-face mesh through Mesh::Load beside the Open Asset Import
//   Library reading it as binary PLY, and beside reading the file's bytes;
// - the octree query over a 50,000-polygon city from a street-level and an
//   overview camera beside testing every polygon's box, plus the build and
//   the .OCT read;
// - binding 10,000 polygons over 200 texture names beside a hash map.
#include <benchmark/benchmark.h>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/pairs.h"
#include "client/render/obj3d/mesh.h"
#include "client/render/obj3d/model.h"
#include "client/render/obj3d/octree.h"
#include "client/render/obj3d/texture_db.h"
#include "client/render/renderer.h"
#include "client/util/slapi.h"
#include "platform/os/file.h"
#include "tools/asset_writers/asset_writers.h"

namespace aw = asset_writers;

namespace {

// "Ours" marks the loaders' side; "Assimp", "Floor", "Brute" and "Map" mark references, so
// BM_MeshLoadOurs pairs with both BM_MeshLoadAssimp and BM_MeshLoadFloor.
const bench::Pairs kPairs("Ours", "Assimp Floor Brute Map");

// 93 x 93 blocks of six quads: 51,894 faces, about the 50,000 asked for.
aw::Mesh3db city() {
  return aw::blockCity(93, 3000.0f, 300);
}

// Writes the mesh as binary little-endian PLY: a header with the vertex and face counts, then each
// vertex's position and a u, v pair, then each face as a uchar count followed by its indices.
std::vector<uint8_t> ply(const aw::Mesh3db& m) {
  const size_t vertices = m.vertices.size() / 3;
  std::string header = "ply\nformat binary_little_endian 1.0\nelement vertex " +
                       std::to_string(vertices) +
                       "\nproperty float x\nproperty float y\nproperty float z\n"
                       "property float u\nproperty float v\nelement face " +
                       std::to_string(m.faces.size()) +
                       "\nproperty list uchar int vertex_indices\nend_header\n";
  std::vector<uint8_t> out(header.begin(), header.end());
  auto put = [&out](const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  };
  for (size_t i = 0; i < vertices; ++i) {
    put(&m.vertices[3 * i], 12);
    // The uv cycles over four corners: i = 0 gives (0, 0), 1 gives (1, 0), 2 gives (0, 1), 3 gives
    // (1, 1), then repeats.
    const float uv[2] = {float(i % 2), float(i / 2 % 2)};
    put(uv, 8);
  }
  for (const aw::Face3db& f : m.faces) {
    // A negative fourth index marks a triangle, so only three indices are written after a count of
    // 3; a quad writes all four after a count of 4.
    const uint8_t n = f.vertex[3] < 0 ? 3 : 4;
    put(&n, 1);
    put(f.vertex, size_t(n) * 4);
  }
  return out;
}

// 200 texture names.
std::vector<aw::Tx3Texture> textures() {
  std::vector<aw::Tx3Texture> t;
  for (int32_t i = 0; i < 200; ++i) {
    aw::Tx3Texture x;
    // 37 and 1000 share no factor, so i * 37 % 1000 gives 200 distinct names for i below 200:
    // TEX0, TEX37, TEX74, and i = 27 gives TEX999.
    x.name = "TEX" + std::to_string(i * 37 % 1000);
    x.picture = aw::patternPicture(1, 1, 0);
    t.push_back(std::move(x));
  }
  return t;
}

struct Files {
  std::filesystem::path dir;
  Files() {
    // The process id in the directory name keeps concurrent runs apart; the destructor removes the
    // directory with everything in it.
    dir = std::filesystem::temp_directory_path() / ("render_assets_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const aw::Mesh3db m = city();
    platform::writeFileAtomic((dir / "CITY.3DB").string(), aw::write3db(m));
    platform::writeFileAtomic((dir / "city.ply").string(), ply(m));
    platform::writeFileAtomic((dir / "BENCH.TX3").string(), aw::writeTx3(textures()));
    SLAPI::Init(4, 4);
    SLAPI::LogDirectory(dir.string());
  }
  ~Files() {
    SLAPI::Shutdown();
    std::filesystem::remove_all(dir);
  }
};
Files& files() {
  // A function-local static: the files are written on the first call from any benchmark and
  // removed at exit; BM_MeshLoadOurs calls files() only for this.
  static Files f;
  return f;
}

void BM_MeshLoadOurs(benchmark::State& state) {
  files();
  for (auto _ : state) {
    auto mesh = Mesh::Load("city", 1.0f);
    if (!mesh) state.SkipWithError("mesh did not load");
    benchmark::DoNotOptimize(mesh);
  }
}
BENCHMARK(BM_MeshLoadOurs)->Unit(benchmark::kMillisecond);

void BM_MeshLoadAssimp(benchmark::State& state) {
  const std::string path = (files().dir / "city.ply").string();
  for (auto _ : state) {
    Assimp::Importer importer;
    // A fresh Importer each iteration, with flags 0 so no post-processing step runs; the scene it
    // owns is freed when the importer goes out of scope, inside the timed loop.
    const aiScene* scene = importer.ReadFile(path, 0);
    if (!scene || scene->mNumMeshes == 0) state.SkipWithError("import failed");
    benchmark::DoNotOptimize(scene);
  }
}
BENCHMARK(BM_MeshLoadAssimp)->Unit(benchmark::kMillisecond);

void BM_MeshLoadFloor(benchmark::State& state) {
  const std::string path = (files().dir / "CITY.3DB").string();
  for (auto _ : state) {
    // The floor: reading the whole CITY.3DB file with no parsing at all.
    auto bytes = platform::readWholeFile(path);
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_MeshLoadFloor)->Unit(benchmark::kMillisecond);

// The view as a box: 0 outside, 1 inside, 2 partly inside.
struct View {
  float box[6];
};
// Per axis, a box spans b[a] to b[a + 3]: disjoint on any axis gives 0, sticking out past any side
// gives 2, otherwise 1; for example b = {0, 0, 0, 10, 10, 10} against the street view fails at x,
// since 10 < 120000, and gives 0.
int32_t classify(const float b[6], void* context) {
  const float* v = static_cast<View*>(context)->box;
  for (int a = 0; a < 3; ++a)
    if (b[a] > v[a + 3] || b[a + 3] < v[a]) return 0;
  for (int a = 0; a < 3; ++a)
    if (b[a] < v[a] || b[a + 3] > v[a + 3]) return 2;
  return 1;
}
// Street level: a block of streets ahead of a walker; overview: the whole
// city from above.
View view(int64_t kind) {
  if (kind == 0) return {{120000, -100, 120000, 150000, 3000, 150000}};
  return {{-1e6f, -1e6f, -1e6f, 1e6f, 1e6f, 1e6f}};
}

struct CityTree {
  std::unique_ptr<Mesh> mesh;
  Octree tree;
  // Built once from the same generated city through Parse3DB and FromModel, then shared by every
  // octree benchmark through cityTree().
  CityTree() {
    Model model;
    model.Parse3DB(aw::write3db(city()));
    mesh = Mesh::FromModel(model);
    tree.Build(*mesh);
  }
};
CityTree& cityTree() {
  static CityTree t;
  return t;
}

void BM_OctreeQueryOurs(benchmark::State& state) {
  CityTree& c = cityTree();
  View v = view(state.range(0));
  int32_t count = 0;
  for (auto _ : state) {
    // Query reports its result size through count; the last iteration's value becomes the
    // "polygons" counter, to compare with the brute side's.
    MeshPoly** out = c.tree.Query(&count, classify, &v);
    benchmark::DoNotOptimize(out);
  }
  state.counters["polygons"] = count;
  state.counters["leaves"] = c.tree.LeafCount();
}
BENCHMARK(BM_OctreeQueryOurs)->Arg(0)->Arg(1);

void BM_OctreeQueryBrute(benchmark::State& state) {
  CityTree& c = cityTree();
  View v = view(state.range(0));
  // Sized to every polygon, so even a view that keeps all of them fits without growing.
  std::vector<MeshPoly*> out(c.mesh->polygons.size());
  int32_t count = 0;
  for (auto _ : state) {
    count = 0;
    for (MeshPoly& p : c.mesh->polygons) {
      // The bounds start inverted at plus and minus 1e9, so the first corner sets both the minimum
      // and the maximum; the layout is min x, y, z then max x, y, z, as classify reads it.
      float b[6] = {1e9f, 1e9f, 1e9f, -1e9f, -1e9f, -1e9f};
      for (int32_t k = 0; k < p.Corners(); ++k) {
        const float q[3] = {p.vertices[k]->x, p.vertices[k]->y, p.vertices[k]->z};
        for (int a = 0; a < 3; ++a) {
          b[a] = std::min(b[a], q[a]);
          b[a + 3] = std::max(b[a + 3], q[a]);
        }
      }
      // Any nonzero class, whether fully or partly inside, keeps the polygon.
      if (classify(b, &v)) out[size_t(count++)] = &p;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["polygons"] = count;
}
BENCHMARK(BM_OctreeQueryBrute)->Arg(0)->Arg(1);

void BM_OctreeBuild(benchmark::State& state) {
  CityTree& c = cityTree();
  for (auto _ : state) {
    Octree t;
    t.Build(*c.mesh);
    // A fresh tree from the same mesh each iteration, destroyed at the iteration's end, so its
    // freeing is timed too.
    benchmark::DoNotOptimize(t.root);
  }
}
BENCHMARK(BM_OctreeBuild)->Unit(benchmark::kMillisecond);

void BM_OctreeRead(benchmark::State& state) {
  CityTree& c = cityTree();
  // Serialized once outside the timing; each iteration reads it back against the same mesh and
  // skips with the reported fault on failure.
  const std::vector<uint8_t> bytes = c.tree.Write();
  state.counters["bytes"] = double(bytes.size());
  for (auto _ : state) {
    Octree t;
    std::string fault;
    if (!t.Read(*c.mesh, bytes, &fault)) state.SkipWithError(fault.c_str());
    benchmark::DoNotOptimize(t.root);
  }
}
BENCHMARK(BM_OctreeRead)->Unit(benchmark::kMillisecond);

// 200 names; polygons bound in runs, as meshes list their faces by material.
struct Names {
  std::vector<std::string> names;
  std::vector<const char*> polygons;
  RecordingRenderer renderer;
  Names() {
    for (const aw::Tx3Texture& t : textures()) names.push_back(t.name);
    // Called before TextureDb::Load, so the temporary directory and its files exist by then.
    files();
    renderer.failFrom = 0;
    SetRendererForTest(&renderer);
    TextureDb::Init();
    TextureDb::Load("bench", 0, 0);
    uint32_t seed = 1;
    // A linear congruential step picks a name from bits 8 and up and a run length from bits 20 and
    // up, 1 + 0..5 giving 1 to 6; both loops stop at 10000, so exactly 10000 pointers go in, and
    // they stay valid only while names is left unchanged.
    for (int32_t i = 0; i < 10000;) {
      seed = seed * 1103515245u + 12345u;
      const std::string& name = names[(seed >> 8) % names.size()];
      for (uint32_t k = 0; k < 1 + (seed >> 20) % 6 && i < 10000; ++k, ++i)
        polygons.push_back(name.c_str());
    }
  }
};
Names& names() {
  static Names n;
  return n;
}

void BM_TextureFindOurs(benchmark::State& state) {
  Names& n = names();
  for (auto _ : state) {
    int64_t sum = 0;
    for (const char* name : n.polygons) sum += TextureDb::Find(name);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_TextureFindOurs);

void BM_TextureFindMap(benchmark::State& state) {
  Names& n = names();
  std::unordered_map<std::string, int> map;
  // Values are the names' positions 0 to 199; the names are distinct, so all 200 are inserted.
  for (size_t i = 0; i < n.names.size(); ++i) map.emplace(n.names[i], int(i));
  for (auto _ : state) {
    int64_t sum = 0;
    for (const char* name : n.polygons) {
      // Each find builds a std::string from the pointer, and that construction is part of this
      // side's timed work.
      auto it = map.find(name);
      sum += it == map.end() ? 0 : it->second;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_TextureFindMap);

}  // namespace

BENCHMARK_MAIN();
