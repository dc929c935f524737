// Polygons per second of the span-buffer visibility raster (SoftRaster)
// beside a plain float z-buffer that rasterises the same projected
// polygons and then collects the polygons that own a pixel. Scenes are a
// city-like view: many overlapping quads of mixed sizes and depths on a
// 640 x 480 screen.
#include <benchmark/benchmark.h>

#include <assimp/cimport.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/pairs.h"
#include "client/render/soft_raster.h"
#include "tools/model_compiler/model_compiler.h"

namespace {

const bench::Pairs kPairs("SoftRaster Import", "ZBuffer Assimp");

struct Poly {
  SoftRaster::Corner c[4];
};

std::vector<Poly> scene(int count, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> x(-40, 680), y(-40, 520), size(4, 160), z(0.01f, 1.0f);
  std::vector<Poly> out;
  for (int i = 0; i < count; ++i) {
    const float cx = x(rng), cy = y(rng), w = size(rng), h = size(rng) * 1.5f;
    const float z0 = z(rng), z1 = std::clamp(z0 + (z(rng) - 0.5f) * 0.1f, 0.0f, 1.0f);
    // A slanted quad, as a projected wall is.
    out.push_back({{{cx, cy, z0}, {cx + w, cy + h * 0.1f, z1}, {cx + w, cy + h, z1}, {cx, cy + h * 0.9f, z0}}});
  }
  // Nearest first, as the pipe sorts its raster bucket.
  std::sort(out.begin(), out.end(), [](const Poly& a, const Poly& b) { return a.c[0].z > b.c[0].z; });
  return out;
}

void BM_VisibleSoftRaster(benchmark::State& state) {
  const std::vector<Poly> polys = scene(int(state.range(0)), 35);
  std::vector<uint8_t> bits((polys.size() + 7) / 8);
  int32_t marked = 0;
  for (auto _ : state) {
    SoftRaster::Begin(640, 480);
    for (size_t i = 0; i < polys.size(); ++i) SoftRaster::AddPolygon(4, polys[i].c, int32_t(i), false);
    std::fill(bits.begin(), bits.end(), 0);
    marked = SoftRaster::Query(bits.data(), int32_t(polys.size()), nullptr);
    benchmark::DoNotOptimize(bits.data());
  }
  state.counters["visible"] = marked;
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(polys.size()));
}
BENCHMARK(BM_VisibleSoftRaster)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The reference: a float depth per pixel, edge functions over each
// polygon's box, then a pass over the owner buffer.
void BM_VisibleZBuffer(benchmark::State& state) {
  const std::vector<Poly> polys = scene(int(state.range(0)), 35);
  constexpr int W = 640, H = 480;
  std::vector<float> depth(W * H);
  std::vector<int32_t> owner(W * H);
  std::vector<uint8_t> bits((polys.size() + 7) / 8);
  int32_t marked = 0;
  for (auto _ : state) {
    std::fill(depth.begin(), depth.end(), -1.0f);
    std::fill(owner.begin(), owner.end(), -1);
    for (size_t i = 0; i < polys.size(); ++i) {
      const Poly& p = polys[i];
      float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
      for (const auto& c : p.c) {
        minX = std::min(minX, c.x); maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y); maxY = std::max(maxY, c.y);
      }
      const int x0 = std::max(0, int(std::ceil(minX))), x1 = std::min(W, int(std::ceil(maxX)));
      const int y0 = std::max(0, int(std::ceil(minY))), y1 = std::min(H, int(std::ceil(maxY)));
      for (int tri = 0; tri < 2; ++tri) {
        const auto& a = p.c[0];
        const auto& b = p.c[tri + 1];
        const auto& c = p.c[tri + 2];
        const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (area == 0.0f) continue;
        const float inv = 1.0f / area;
        for (int y = y0; y < y1; ++y) {
          for (int x = x0; x < x1; ++x) {
            const float px = float(x), py = float(y);
            const float w0 = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) * inv;
            const float w1 = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) * inv;
            const float w2 = 1.0f - w0 - w1;
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            const float z = w0 * a.z + w1 * b.z + w2 * c.z;
            float& d = depth[size_t(y) * W + x];
            if (z > d) {
              d = z;
              owner[size_t(y) * W + x] = int32_t(i);
            }
          }
        }
      }
    }
    std::fill(bits.begin(), bits.end(), 0);
    marked = 0;
    for (int32_t o : owner) {
      if (o < 0 || (bits[size_t(o) >> 3] & (1u << (o & 7)))) continue;
      bits[size_t(o) >> 3] |= uint8_t(1u << (o & 7));
      ++marked;
    }
    benchmark::DoNotOptimize(bits.data());
  }
  state.counters["visible"] = marked;
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(polys.size()));
}
BENCHMARK(BM_VisibleZBuffer)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

// A 5,000-face scene as .ASE text: a grid of quads in two triangles.
std::string aseScene(int faces) {
  const int side = int(std::sqrt(faces / 2.0));
  // Laid out as exported scenes are (vertex and face lists in their
  // blocks), so that both importers read all of it.
  std::string s = "*3DSMAX_ASCIIEXPORT\t200\n*MATERIAL_LIST {\n*MATERIAL_COUNT 1\n*MATERIAL 0 {\n"
                  "*MATERIAL_NAME \"a\"\n*NUMSUBMTLS 1\n*SUBMATERIAL 0 {\n*MATERIAL_NAME \"a\"\n}\n}\n}\n";
  s += "*GEOMOBJECT {\n*NODE_NAME \"grid\"\n*MESH {\n";
  const int verts = (side + 1) * (side + 1);
  s += "*MESH_NUMVERTEX " + std::to_string(verts) + "\n*MESH_NUMFACES " + std::to_string(side * side * 2) + "\n";
  s += "*MESH_VERTEX_LIST {\n";
  char line[160];
  for (int j = 0; j <= side; ++j)
    for (int i = 0; i <= side; ++i) {
      std::snprintf(line, sizeof line, "*MESH_VERTEX %d %d.0 %d.0 %d.0\n", j * (side + 1) + i, i * 100, j * 100, (i * j) % 7);
      s += line;
    }
  s += "}\n*MESH_FACE_LIST {\n";
  int f = 0;
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i) {
      const int a = j * (side + 1) + i, b = a + 1, c = a + side + 2, d = a + side + 1;
      std::snprintf(line, sizeof line, "*MESH_FACE %d: A: %d B: %d C: %d *MESH_MTLID 0\n", f++, a, b, c);
      s += line;
      std::snprintf(line, sizeof line, "*MESH_FACE %d: A: %d B: %d C: %d *MESH_MTLID 0\n", f++, a, c, d);
      s += line;
    }
  return s + "}\n}\n*MATERIAL_REF 0\n}\n";
}

void BM_ImportAse(benchmark::State& state) {
  const std::string text = aseScene(5000);
  size_t faces = 0;
  // The compiler reports to standard output: silence it while it runs.
  std::fflush(stdout);
  const int saved = dup(1);
  const int null = open("/dev/null", O_WRONLY);
  dup2(null, 1);
  for (auto _ : state) {
    ModelCompiler m;
    m.ImportASEText(text, 100.0f, false, nullptr, nullptr);
    faces = m.faces.size();
  }
  std::fflush(stdout);
  dup2(saved, 1);
  close(null);
  close(saved);
  state.counters["faces"] = double(faces);
}
BENCHMARK(BM_ImportAse)->Unit(benchmark::kMillisecond);

// The same scene through the Open Asset Import Library's ASE reader with
// identical vertices joined (its counterpart of our merging).
void BM_AssimpAse(benchmark::State& state) {
  const std::string text = aseScene(5000);
  size_t faces = 0;
  for (auto _ : state) {
    const aiScene* scene = aiImportFileFromMemory(text.data(), unsigned(text.size()),
                                                  aiProcess_JoinIdenticalVertices, "ase");
    if (!scene) {
      state.SkipWithError("the reference refused the scene");
      break;
    }
    faces = 0;
    for (unsigned i = 0; i < scene->mNumMeshes; ++i) faces += scene->mMeshes[i]->mNumFaces;
    aiReleaseImport(scene);
  }
  state.counters["faces"] = double(faces);
}
BENCHMARK(BM_AssimpAse)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
