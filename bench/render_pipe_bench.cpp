// The render pipe against references doing the same work:
// - a generated 20,000-triangle scene with shared vertices (a floor grid
//   whose near rows cross the near plane and whose sides cross the screen
//   edges) through submit, classify, clip, project, file, sort and flush into
//   a null back end, beside a naive pipeline that transforms each polygon's
//   corners on their own, clips with Sutherland-Hodgman into vectors, sorts
//   with std::sort and draws one call per polygon;
// - dynamic lighting of 500 objects under 200 lights (gather the 8 nearest,
//   test each polygon, light its vertices) beside testing every light at
//   every vertex.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/pairs.h"
#include "client/render/obj3d/mesh.h"
#include "client/render/obj3d/model.h"
#include "tools/asset_writers/asset_writers.h"
#include "client/render/pipe/dynamic_light.h"
#include "client/render/pipe/render_pipe.h"
#include "client/render/renderer.h"

namespace {

const bench::Pairs kPairs("Ours", "Naive Brute");

// Takes every draw and does nothing with it.
class NullRenderer final : public Renderer {
 public:
  // Counts DrawPolygon calls. Both runners divide it by the iteration count to report the polygons
  // drawn per frame.
  int64_t draws = 0;
  void BeginFrame(bool) override {}
  void EndFrame() override {}
  void SetTextureState(int32_t) override {}
  void SetDepthMode(int32_t) override {}
  void SetFilter(int32_t) override {}
  void SetAlphaState(int32_t) override {}
  void SetColorKey(int32_t) override {}
  void SetFog(uint32_t, float) override {}
  void SetFogActive(bool) override {}
  // DoNotOptimize keeps the vertex pointer observable, so the compiler cannot discard the work
  // that filled the vertices. Each call adds one to draws.
  void DrawPolygon(int32_t, DirectVertex* v) override {
    benchmark::DoNotOptimize(v);
    ++draws;
  }
  void DrawLineStrip(int32_t, DirectVertex*) override {}
  void DrawLine(uint32_t, float, float, float, float) override {}
  void SetUntexturedMode(int32_t) override {}
  int32_t CreateTexture(const uint8_t*, int32_t, int32_t, const uint8_t*, int32_t, bool, bool,
                        const char*, int32_t) override {
    return -1;
  }
  void SelectTexture(int32_t) override {}
  bool LockTexture(int32_t, uint8_t**, int32_t*) override { return false; }
  bool UnlockTexture(int32_t) override { return false; }
};

// A floor grid of n x n quads as 2 n² triangles over shared vertices.
struct Scene {
  // Holds (n+1)² grid points. Triangles reach them through corners, so a vertex shared by several
  // triangles is a single object.
  std::vector<MeshVert> verts;
  // Holds three pointers per triangle into verts. Each polygon's vertices, uv and colours point at
  // its own three-slot window of these parallel vectors. None may be resized after construction,
  // and copying a Scene would leave the copy's polygons pointing into the original.
  std::vector<MeshVert*> corners;
  std::vector<TexCoord> uv;
  std::vector<const ColourRecord*> colours;
  std::vector<MeshPoly> polys;
  ColourRecord white{255, 255, 255, 255, 0xFFFFFFFFu};

  // With n = 100, side is 101 and there are 10,201 vertices. x runs from -3000 to 3000 in steps of
  // 60, and z runs from 5 to 6005, all at height 200. The first row (z = 5) lies in front of the
  // naive near plane at 20. There x = ±3000 lies far outside |x| <= z / 1.8, so the edge triangles
  // cross the screen sides.
  explicit Scene(int n) {
    const int side = n + 1;
    verts.resize(size_t(side * side));
    for (int r = 0; r < side; ++r) {
      for (int c = 0; c < side; ++c) {
        MeshVert& v = verts[size_t(r * side + c)];
        v.x = -3000.0f + 6000.0f * float(c) / float(n);
        v.y = 200.0f;
        v.z = 5.0f + 6000.0f * float(r) / float(n);
      }
    }
    const size_t triangles = size_t(2 * n * n);
    corners.resize(triangles * 3);
    uv.resize(triangles * 3);
    colours.assign(triangles * 3, &white);
    polys.resize(triangles);
    size_t t = 0;
    for (int r = 0; r < n; ++r) {
      for (int c = 0; c < n; ++c) {
        // a is the quad's corner at (r, c), b is to its right, d is one row on and e is diagonal.
        // For r = c = 0 the two triangles are {0, 1, 102} and {0, 102, 101}.
        const int a = r * side + c, b = a + 1, d = a + side, e = d + 1;
        const int tri[2][3] = {{a, b, e}, {a, e, d}};
        for (const auto& k : tri) {
          MeshPoly& p = polys[t];
          p.vertices = &corners[t * 3];
          p.uv = &uv[t * 3];
          p.colours = &colours[t * 3];
          p.flags = kPolyThree;
          // Textures cycle through 16 values by (r·7 + c) mod 16, so neighbouring quads differ and
          // the texture sort has out-of-order input.
          p.texture = int32_t((r * 7 + c) % 16);
          for (int i = 0; i < 3; ++i) {
            corners[t * 3 + size_t(i)] = &verts[size_t(k[i])];
            // The three corners get uv (0,0), (1,0) and (0,1) from the bits of i.
            uv[t * 3 + size_t(i)] = {float(i & 1), float(i >> 1)};
          }
          ++t;
        }
      }
    }
  }
};

// The scene is built on first call and shared by both floor benchmarks, so both submit the same
// polygons. Its address never changes, so the inner pointers stay valid.
Scene& scene() {
  static Scene s(100);  // 20,000 triangles
  return s;
}

Matrix34 identity() {
  Matrix34 m;
  Mat34Init(m);
  return m;
}

// The null renderer is installed before Init so every draw lands in it. Object space is set once,
// outside the loop. Each iteration is one full frame, and EndFrame flushes the filed polygons.
// Shutdown and clearing the renderer must happen before return, because null is a local.
void runOurs(benchmark::State& state, std::vector<MeshPoly>& polys, const Matrix34& m) {
  NullRenderer null;
  SetRendererForTest(&null);
  RenderPipe::Init();
  RenderPipe::SetObjectSpace(m);
  for (auto _ : state) {
    RenderPipe::BeginFrame();
    RenderPipe::LoadMatrix(m);
    for (MeshPoly& p : polys) RenderPipe::SubmitPoly(p, RenderPipe::kModeOpaque);
    RenderPipe::EndFrame(false, 0);
  }
  // kIsIterationInvariantRate scales the polygon count by the iterations over the elapsed time,
  // and kInvert turns that rate into time per submitted polygon.
  state.counters["ns_per_poly"] = benchmark::Counter(
      double(polys.size()), benchmark::Counter::kIsIterationInvariantRate |
                                benchmark::Counter::kInvert);
  state.counters["drawn"] = double(null.draws) / double(state.iterations());
  RenderPipe::Shutdown();
  SetRendererForTest(nullptr);
}
void BM_PipeOurs(benchmark::State& state) {
  runOurs(state, scene().polys, identity());
}
BENCHMARK(BM_PipeOurs)->Unit(benchmark::kMicrosecond);

// The naive pipeline.
struct NaiveVertex {
  float x, y, z, u, v;
};
struct NaivePoly {
  int32_t texture;
  std::vector<DirectVertex> vertices;
};

// This is one Sutherland-Hodgman pass. For each edge a→b it keeps a if a is inside and adds the
// crossing point when a and b lie on different sides. With screen false, inside means z >= bound.
// Otherwise inside means sign·c + k·z >= 0: c >= -k z for sign 1 and c <= k z for sign -1. With da
// = 2 and db = -6, t = 0.25. Empty input returns empty.
std::vector<NaiveVertex> clipPlane(const std::vector<NaiveVertex>& in, int axis, float sign,
                                   float bound, bool screen, float k) {
  std::vector<NaiveVertex> out;
  auto dist = [&](const NaiveVertex& v) {
    if (!screen) return v.z - bound;
    const float c = axis == 0 ? v.x : v.y;
    return sign * c + k * v.z;  // inside when |c| <= k z
  };
  for (size_t i = 0; i < in.size(); ++i) {
    const NaiveVertex& a = in[i];
    const NaiveVertex& b = in[(i + 1) % in.size()];
    const float da = dist(a), db = dist(b);
    if (da >= 0) out.push_back(a);
    if ((da >= 0) != (db >= 0)) {
      const float t = da / (da - db);
      out.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                     a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t});
    }
  }
  return out;
}

void runNaive(benchmark::State& state, std::vector<MeshPoly>& polys, const Matrix34& m) {
  NullRenderer null;
  // k = 1/f makes the side planes |x| <= z / 1.8. A point on one, x = k z, gives rhw = f / z and
  // projects to cx + hw, the screen edge.
  const float f = 1.8f, k = 1.0f / f, hw = 319.0f, hh = 239.0f, cx = 319.5f, cy = 239.5f;
  for (auto _ : state) {
    std::vector<NaivePoly> filed;
    for (const MeshPoly& p : polys) {
      std::vector<NaiveVertex> poly;
      // Each corner is transformed on its own. An interior grid vertex belongs to six triangles,
      // so it is transformed six times.
      for (int i = 0; i < p.Corners(); ++i) {
        const MeshVert& v = *p.vertices[i];
        NaiveVertex c;
        // m.m is read as three rows of four, with the translation in the last column, matching the
        // layout cameraAt writes.
        c.x = m.m[0] * v.x + m.m[1] * v.y + m.m[2] * v.z + m.m[3];
        c.y = m.m[4] * v.x + m.m[5] * v.y + m.m[6] * v.z + m.m[7];
        c.z = m.m[8] * v.x + m.m[9] * v.y + m.m[10] * v.z + m.m[11];
        c.u = p.uv[i].u;
        c.v = p.uv[i].v;
        poly.push_back(c);
      }
      // The polygon is clipped against the near plane at z = 20 first, then against both sides of
      // x and then y. Clipping stops once fewer than three corners remain.
      poly = clipPlane(poly, 2, 1, 20.0f, false, k);
      for (int axis = 0; axis < 2 && poly.size() >= 3; ++axis) {
        poly = clipPlane(poly, axis, 1, 0, true, k);
        if (poly.size() >= 3) poly = clipPlane(poly, axis, -1, 0, true, k);
      }
      if (poly.size() < 3) continue;
      NaivePoly out{p.texture, {}};
      for (const NaiveVertex& v : poly) {
        // The third field is 60·rhw capped at 1, so every corner nearer than z = 108 gets 1.
        const float rhw = f / v.z;
        out.vertices.push_back({cx + v.x * rhw * hw, cy + v.y * rhw * hh,
                                std::min(1.0f, 60.0f * rhw), rhw, 0xFFFFFFFFu, 0xFF000000u, v.u,
                                v.v});
      }
      filed.push_back(std::move(out));
    }
    // std::sort is not stable. Polygons that share a texture may come out in any order, and only
    // the texture order is kept.
    std::sort(filed.begin(), filed.end(),
              [](const NaivePoly& a, const NaivePoly& b) { return a.texture < b.texture; });
    for (NaivePoly& p : filed) null.DrawPolygon(int32_t(p.vertices.size()), p.vertices.data());
  }
  state.counters["ns_per_poly"] = benchmark::Counter(
      double(polys.size()), benchmark::Counter::kIsIterationInvariantRate |
                                benchmark::Counter::kInvert);
  state.counters["drawn"] = double(null.draws) / double(state.iterations());
}
void BM_PipeNaive(benchmark::State& state) {
  runNaive(state, scene().polys, identity());
}
BENCHMARK(BM_PipeNaive)->Unit(benchmark::kMicrosecond);

// The block city of the asset benchmarks (51,894 quads) from three cameras:
// in a street among the buildings, over the roofs looking across, and a
// high overview.
struct City {
  // Owns the mesh built from the model. polys holds copies of its polygons, so textures are
  // reassigned without touching the mesh.
  std::unique_ptr<Mesh> mesh;
  std::vector<MeshPoly> polys;
  City() {
    Model model;
    // The city is generated, written in the 3DB form and parsed back, so the mesh comes through
    // the model loader.
    model.Parse3DB(asset_writers::write3db(asset_writers::blockCity(93, 3000.0f, 300)));
    mesh = Mesh::FromModel(model);
    polys.assign(mesh->polygons.begin(), mesh->polygons.end());
    for (size_t i = 0; i < polys.size(); ++i) polys[i].texture = int32_t(i % 16);
  }
};
City& city() {
  static City c;
  return c;
}
// World to camera: turn by yaw about the vertical, then pitch, after moving
// the eye to the origin (angles in radians).
Matrix34 cameraAt(int64_t which) {
  struct Eye {
    float x, y, z, yaw, pitch;
  };
  // These are indexed by state.range(0), and the registrations pass only 0, 1 and 2.
  static constexpr Eye kEyes[3] = {{4400.0f, 150.0f, 1000.0f, 0.0f, 0.0f},
                                    {60000.0f, -1500.0f, 60000.0f, 0.785f, 0.3f},
                                    {139000.0f, -60000.0f, -40000.0f, 0.0f, 0.7f}};
  const Eye& e = kEyes[which];
  const float cy = std::cos(e.yaw), sy = std::sin(e.yaw), cp = std::cos(e.pitch),
              sp = std::sin(e.pitch);
  // Rows: yaw first (x, z), then pitch (y, z).
  const float r[3][3] = {{cy, 0.0f, -sy}, {-sp * sy, cp, -sp * cy}, {cp * sy, sp, cp * cy}};
  Matrix34 m;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) m.m[i * 4 + j] = r[i][j];
    // The translation is -R·eye, which maps the eye to the origin. For eye 0 (no turn) it is
    // (-4400, -150, -1000).
    m.m[i * 4 + 3] = -(r[i][0] * e.x + r[i][1] * e.y + r[i][2] * e.z);
  }
  return m;
}
void BM_PipeCityOurs(benchmark::State& state) {
  runOurs(state, city().polys, cameraAt(state.range(0)));
}
BENCHMARK(BM_PipeCityOurs)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
void BM_PipeCityNaive(benchmark::State& state) {
  runNaive(state, city().polys, cameraAt(state.range(0)));
}
BENCHMARK(BM_PipeCityNaive)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// 500 objects of 20 triangles (60 vertices) each, spread over a square of
// 40000 units, under 200 lights of range 2000.
struct LightScene {
  // Integer positions, as DynamicLight::Create takes them, all at height 0.
  int32_t lightPositions[200][3];
  std::vector<float> objectCentres;  // x, y, z per object
  std::vector<float> vertexOffsets;  // x, y, z per vertex, shared by objects
  LightScene() {
    uint32_t seed = 12345;
    // A linear congruential step whose bits 16 to 30 are scaled into [0, 1]. The fixed seed gives
    // the same scene on every run.
    auto next = [&seed] {
      seed = seed * 214013u + 2531011u;
      return float((seed >> 16) & 0x7FFF) / 32767.0f;
    };
    for (auto& p : lightPositions) {
      p[0] = int32_t(next() * 40000);
      p[1] = 0;
      p[2] = int32_t(next() * 40000);
    }
    for (int i = 0; i < 500; ++i) {
      objectCentres.push_back(next() * 40000);
      objectCentres.push_back(0);
      objectCentres.push_back(next() * 40000);
    }
    // 60 offsets are 20 triangles of 3 corners, each axis in [-200, 200]. All objects share them.
    for (int v = 0; v < 60; ++v) {
      vertexOffsets.push_back(next() * 400 - 200);
      vertexOffsets.push_back(next() * 400 - 200);
      vertexOffsets.push_back(next() * 400 - 200);
    }
  }
};

LightScene& lightScene() {
  static LightScene s;
  return s;
}

void BM_LightsOurs(benchmark::State& state) {
  LightScene& s = lightScene();
  DynamicLight::InitPool();
  // All 200 lights are created once, outside the timed loop, and the pool is freed after it.
  for (auto& p : s.lightPositions) DynamicLight::Create(p, 7, 500, 1.0e6f, 0, 0);
  const float normal[3] = {0, -1, 0};
  for (auto _ : state) {
    float total = 0;
    for (int o = 0; o < 500; ++o) {
      const float* c = &s.objectCentres[size_t(o) * 3];
      // Per object: gather the lights near its centre, set the light matrix to a translation by
      // that centre, then transform the gathered set before any polygon test.
      DynamicLight::GatherNear(c, false, nullptr);
      Matrix34 placement = identity();
      placement.m[3] = c[0];
      placement.m[7] = c[1];
      placement.m[11] = c[2];
      DynamicLight::SetLightMatrix(placement);
      DynamicLight::TransformGathered();
      for (int t = 0; t < 20; ++t) {
        const float* first = &s.vertexOffsets[size_t(t) * 9];
        // Triangle t's corners start at offset t·9. A zero result skips lighting all three of its
        // vertices.
        if (DynamicLight::HitsPolygon(first, normal, 160000.0f, false) == 0) continue;
        for (int v = 0; v < 3; ++v)
          total += DynamicLight::LightVertex(&s.vertexOffsets[size_t(t * 3 + v) * 3]).add[2];
      }
      // Each object's gathered set is released before the next object gathers.
      DynamicLight::ReleaseGathered();
    }
    benchmark::DoNotOptimize(total);
  }
  DynamicLight::FreePool();
}
BENCHMARK(BM_LightsOurs)->Unit(benchmark::kMicrosecond);

void BM_LightsBrute(benchmark::State& state) {
  LightScene& s = lightScene();
  // Each vertex is tested against every light: 500 × 60 × 200 = 6,000,000 distance tests per
  // iteration.
  const float range = 2000.0f, range2 = range * range, weight = 1.0e6f / range2 * 1.7f;
  for (auto _ : state) {
    float total = 0;
    for (int o = 0; o < 500; ++o) {
      const float* c = &s.objectCentres[size_t(o) * 3];
      for (int v = 0; v < 60; ++v) {
        const float* off = &s.vertexOffsets[size_t(v) * 3];
        const float p[3] = {c[0] + off[0], c[1] + off[1], c[2] + off[2]};
        int32_t sum = 0;
        for (const auto& l : s.lightPositions) {
          const float dx = float(l[0]) - p[0], dy = float(l[1]) - p[1], dz = float(l[2]) - p[2];
          const float d2 = dx * dx + dy * dy + dz * dz;
          if (d2 >= range2) continue;
          const int32_t a = int32_t((range2 - d2) * weight);
          // a is at most range2·weight = 1.7e6, so 256·a stays below 2³¹ and the shift returns a.
          if (a > 0) sum += (256 * a) >> 8;
        }
        // The sum is capped at 255 per vertex before it is added to the total.
        total += float(std::min(sum, 255));
      }
    }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_LightsBrute)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
