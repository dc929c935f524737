// The builder's shots through the render pipe's occlusion raster: the
// polygons of the city mesh in front of the camera are marked in the row by
// their index in the mesh, nothing behind it, and hidden faces stay clear.
#include "client/ai/pvs_shots.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/render/obj3d/object3d.h"
#include "client/render/pipe/render_pipe.h"
#include "client/render/render_fatal.h"
#include "client/render/renderer.h"
#include "client/render/sin_cos_tables.h"
#include "tests/support/temp_dir.h"
#include "tools/asset_writers/asset_writers.h"
#include "tools/slb/slb_writer.h"

namespace aw = asset_writers;

namespace {

bool bit(const std::vector<uint8_t>& row, int32_t n) {
  return (row[static_cast<size_t>(n >> 3)] >> (n & 7)) & 1;
}
// Whether any face of block i of the street is marked.
bool block(const std::vector<uint8_t>& row, int32_t i) {
  for (int32_t f = 6 * i; f < 6 * i + 6; ++f)
    if (bit(row, f)) return true;
  return false;
}

// A street of 40 equal blocks one behind the other along +z, block i
// numbered 200 + i (as the compiler numbers a building's faces), its six
// faces the polygons 6i to 6i + 5 of the mesh.
aw::Mesh3db street() {
  aw::Mesh3db m;
  m.names.assign(199, "");
  m.names.push_back("WALL");
  for (int32_t i = 0; i < 40; ++i) {
    const float z = 3000.0f * float(i);
    const int32_t v[8] = {m.addVertex(-500, -500, z),       m.addVertex(500, -500, z),
                          m.addVertex(500, 500, z),         m.addVertex(-500, 500, z),
                          m.addVertex(-500, -500, z + 1000), m.addVertex(500, -500, z + 1000),
                          m.addVertex(500, 500, z + 1000),   m.addVertex(-500, 500, z + 1000)};
    const uint32_t n = 200 + static_cast<uint32_t>(i);
    m.addFace(n, {v[0], v[3], v[2], v[1]});
    m.addFace(n, {v[4], v[5], v[6], v[7]});
    m.addFace(n, {v[0], v[1], v[5], v[4]});
    m.addFace(n, {v[3], v[7], v[6], v[2]});
    m.addFace(n, {v[0], v[4], v[7], v[3]});
    m.addFace(n, {v[1], v[2], v[6], v[5]});
  }
  m.fitBounds();
  return m;
}

TEST(PvsShots, MarksWhatTheCameraSeesOfTheCity) {
  SinCosTables::Build();
  RecordingRenderer renderer;
  SetRendererForTest(&renderer);
  RenderPipe::Init();
  test_support::TempDir dir;
  const std::vector<uint8_t> bytes = aw::write3db(street());
  dir.write("pvsstreet.3DB", std::string(bytes.begin(), bytes.end()));
  {
    slb_writer::ScopedResources resources(dir.str());
    Object3D city;
    city.LoadMesh("pvsstreet", 0, false);
    city.LoadOctree(0);
    ASSERT_EQ(city.GetPolyBitsetSize(), 30);
    SoftRasterShots shots(&city);
    std::vector<uint8_t> rows[2];
    for (int32_t k = 0; k < 2; ++k) {
      rows[k].assign(30, 0);
      shots.Shot(WorldPoint{0, 0, -3000}, 0, k * 2048, rows[k].data(), 30);
    }
    // One way the first block hides every block behind it; the other way
    // there is nothing.
    const std::vector<uint8_t>& seen = block(rows[0], 0) ? rows[0] : rows[1];
    const std::vector<uint8_t>& away = block(rows[0], 0) ? rows[1] : rows[0];
    // The face toward the camera, polygon 0; not the faces that share its
    // number 200.
    EXPECT_TRUE(bit(seen, 0));
    for (int32_t n = 1; n < 240; ++n) EXPECT_FALSE(bit(seen, n)) << n;
    EXPECT_EQ(away, std::vector<uint8_t>(30, 0));
    // Moved to the side of the street, the camera looking along it sees
    // more than one block.
    std::vector<uint8_t> side(30, 0);
    for (int32_t heading : {0, 2048})
      shots.Shot(WorldPoint{3000, 0, -3000}, 0, heading, side.data(), 30);
    int32_t blocks = 0;
    for (int32_t i = 0; i < 40; ++i) blocks += block(side, i);
    EXPECT_GT(blocks, 1);
    // No mesh: nothing is touched.
    SoftRasterShots none(nullptr);
    std::vector<uint8_t> row(30, 0);
    none.Shot(WorldPoint{0, 0, -3000}, 0, 0, row.data(), 30);
    EXPECT_EQ(row, std::vector<uint8_t>(30, 0));
  }
  RenderPipe::Shutdown();
  SetRendererForTest(nullptr);
}

// A wall of 40 x 25 tiles edge to edge facing the camera (polygons 0 to
// 999), and behind it, wholly in its shadow, 20 x 10 tiles (1000 to 1199):
// more polygons than the game's main bucket holds. All share one number.
aw::Mesh3db wallOfTiles() {
  aw::Mesh3db m;
  m.names.assign(300, "WALL");
  auto tile = [&](float x0, float y0, float size, float z, uint32_t n) {
    const int32_t a = m.addVertex(x0, y0, z), b = m.addVertex(x0, y0 + size, z),
                  c = m.addVertex(x0 + size, y0 + size, z), d = m.addVertex(x0 + size, y0, z);
    m.addFace(n, {a, b, c, d});
  };
  for (int32_t i = 0; i < 1000; ++i)
    tile(-400.0f + 20.0f * float(i % 40), -250.0f + 20.0f * float(i / 40), 20.0f, 1000.0f,
         300);
  for (int32_t i = 0; i < 200; ++i)
    tile(-300.0f + 30.0f * float(i % 20), -150.0f + 30.0f * float(i / 20), 30.0f, 2000.0f,
         300);
  m.fitBounds();
  return m;
}

TEST(PvsShots, AViewOfMoreThanABucketReachesTheRasterWhole) {
  SinCosTables::Build();
  RecordingRenderer renderer;
  SetRendererForTest(&renderer);
  RenderPipe::SetProgramMode(0);
  RenderPipe::Init();
  test_support::TempDir dir;
  const std::vector<uint8_t> bytes = aw::write3db(wallOfTiles());
  dir.write("pvswall.3DB", std::string(bytes.begin(), bytes.end()));
  {
    slb_writer::ScopedResources resources(dir.str());
    Object3D city;
    city.LoadMesh("pvswall", 0, false);
    city.LoadOctree(0);
    SoftRasterShots shots(&city);
    std::vector<uint8_t> rows[2];
    for (int32_t k = 0; k < 2; ++k) {
      rows[k].assign(256, 0);
      shots.Shot(WorldPoint{0, 0, 0}, 0, k * 2048, rows[k].data(), 256);
    }
    const std::vector<uint8_t>& seen = bit(rows[0], 0) ? rows[0] : rows[1];
    int32_t front = 0, back = 0;
    for (int32_t n = 0; n < 1000; ++n) front += bit(seen, n);
    for (int32_t n = 1000; n < 1200; ++n) back += bit(seen, n);
    // What a depth buffer shows: every tile of the wall, none behind it.
    EXPECT_EQ(front, 1000);
    EXPECT_EQ(back, 0);
    // Nothing of the shots was drawn on screen.
    for (const std::string& call : renderer.calls)
      EXPECT_EQ(call.rfind("DrawPolygon", 0), std::string::npos) << call;
  }
  RenderPipe::Shutdown();
  SetRendererForTest(nullptr);
}

}  // namespace
