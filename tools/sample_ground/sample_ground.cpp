#include "tools/sample_ground/sample_ground.h"

#include <cmath>

namespace {
// The classic 15-bit generator, local so that building a mesh leaves the
// game's own sequence alone.
struct Rng {
  uint32_t state;
  int32_t next() {
    state = state * 214013u + 2531011u;
    return static_cast<int32_t>((state >> 16) & 0x7FFF);
  }
  float range(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(next()) / 32767.0f; }
};
}  // namespace

GroundMesh MakeSampleGround(uint32_t seed) {
  GroundMesh m;
  Rng rng{seed};
  constexpr float kTile = 8192.0f;
  // The plaza: 6 x 6 tiles, the first row in triangles, the rest quads.
  for (int tz = -3; tz < 3; ++tz) {
    for (int tx = -3; tx < 3; ++tx) {
      const float x0 = tx * kTile, x1 = x0 + kTile, z0 = tz * kTile, z1 = z0 + kTile;
      if (tz == -3) {
        m.add({{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}});
        m.add({{x0, 0, z0}, {x1, 0, z1}, {x0, 0, z1}});
      } else {
        m.add({{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}});
      }
    }
  }
  // The ramp east of the plaza and the terrace it leads to.
  const float top = -2048.0f;
  m.add({{24576, 0, -8192}, {32768, top, -8192}, {32768, top, 8192}, {24576, 0, 8192}});
  m.add({{32768, top, -8192}, {40960, top, -8192}, {40960, top, 8192}, {32768, top, 8192}});
  // A steep slope north of the plaza, rising 8000 over 4096 along x.
  m.add({{-8192, 0, 24576}, {-4096, -8000, 24576}, {-4096, -8000, 27648}, {-8192, 0, 27648}});
  // Walls: one running along x at z = 20480, one along z at x = -20480.
  m.add({{-4096, 0, 20480}, {4096, 0, 20480}, {4096, -4000, 20480}, {-4096, -4000, 20480}});
  m.add({{-20480, 0, -4096}, {-20480, 0, 4096}, {-20480, -4000, 4096}, {-20480, -4000, -4096}});
  // The ceiling slab, 3000 up and 100 thick: its underside faces down.
  m.add({{8192, -3000, 8192}, {12288, -3000, 8192}, {12288, -3000, 12288}, {8192, -3000, 12288}},
        false);
  m.add({{8192, -3100, 8192}, {12288, -3100, 8192}, {12288, -3100, 12288}, {8192, -3100, 12288}});
  // An octagonal step 400 high, its radius a little different each seed.
  const float r = 1500.0f + rng.range(0, 200);
  std::vector<MeshVertex> oct;
  for (int i = 0; i < 8; ++i) {
    const double a = i * 3.14159265358979 / 4.0;
    oct.push_back({static_cast<float>(-12288 + r * std::cos(a)), -400.0f,
                   static_cast<float>(-12288 + r * std::sin(a))});
  }
  m.add(oct);
  return m;
}

GroundMesh MakeBenchCity(uint32_t seed, int32_t polygons) {
  GroundMesh m;
  Rng rng{seed};
  // Terrain takes about four fifths of the polygons, in triangle pairs.
  const int32_t side = static_cast<int32_t>(std::sqrt(polygons * 0.4));
  const float span = 160000.0f;
  const float cell = span / static_cast<float>(side);
  std::vector<float> h(static_cast<size_t>((side + 1) * (side + 1)));
  for (float& v : h) v = rng.range(-600.0f, 0.0f);
  auto at = [&](int i, int j) { return h[static_cast<size_t>(j * (side + 1) + i)]; };
  for (int j = 0; j < side; ++j) {
    for (int i = 0; i < side; ++i) {
      const float x0 = -span / 2 + i * cell, x1 = x0 + cell;
      const float z0 = -span / 2 + j * cell, z1 = z0 + cell;
      const MeshVertex a{x0, at(i, j), z0}, b{x1, at(i + 1, j), z0};
      const MeshVertex c{x1, at(i + 1, j + 1), z1}, d{x0, at(i, j + 1), z1};
      m.add({a, b, c});
      m.add({a, c, d});
    }
  }
  // Blocks: a roof and four walls each.
  while (static_cast<int32_t>(m.polygons.size()) + 5 <= polygons) {
    const float x0 = rng.range(-span / 2, span / 2 - 2000), z0 = rng.range(-span / 2, span / 2 - 2000);
    const float x1 = x0 + rng.range(400, 2000), z1 = z0 + rng.range(400, 2000);
    const float y = -rng.range(1500, 6000);
    m.add({{x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}});
    m.add({{x0, 0, z0}, {x1, 0, z0}, {x1, y, z0}, {x0, y, z0}});
    m.add({{x0, 0, z1}, {x1, 0, z1}, {x1, y, z1}, {x0, y, z1}});
    m.add({{x0, 0, z0}, {x0, 0, z1}, {x0, y, z1}, {x0, y, z0}});
    m.add({{x1, 0, z0}, {x1, 0, z1}, {x1, y, z1}, {x1, y, z0}});
  }
  return m;
}
