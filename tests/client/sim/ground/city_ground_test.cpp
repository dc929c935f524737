// The ground of a loaded city is the city's own mesh: the sample city,
// compiled from its scene, loaded through the core's city load with its
// real hooks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>

#include "client/core/city_link.h"
#include "client/core/game.h"
#include "client/core/seams/sim_seam.h"
#include "client/render/city_environment.h"
#include "client/render/obj3d/mesh.h"
#include "client/render/obj3d/object3d.h"
#include "client/render/sin_cos_tables.h"
#include "client/sim/ground/city_ground.h"
#include "client/sim/ground/drive.h"
#include "client/sim/ground/ground_hash.h"
#include "client/sim/ground/height_grid.h"
#include "client/sim/physical_object.h"
#include "client/sim/sim_state.h"
#include "client/util/game_values.h"
#include "tests/client/sim/ground/mark_three_values.h"
#include "tests/support/temp_dir.h"
#include "tools/model_compiler/model_compiler.h"
#include "tools/slb/slb_writer.h"

namespace {

namespace fs = std::filesystem;

// The topmost upward-facing polygon of the drawn mesh over (x, z), found by
// walking every polygon: its height there, or none.
bool meshHeightAt(const Mesh& mesh, float x, float z, int32_t* height) {
  bool found = false;
  for (const MeshPoly& p : mesh.polygons) {
    if (!p.plane || p.plane->ny >= -0.01f || (p.flags & 0x601)) continue;
    const int32_t n = p.Corners();
    bool inside = false;
    for (int32_t i = 0, j = n - 1; i < n; j = i++) {
      const MeshVert& a = *p.vertices[i];
      const MeshVert& b = *p.vertices[j];
      if ((a.z > z) == (b.z > z)) continue;
      if (x >= a.x + (b.x - a.x) * (z - a.z) / (b.z - a.z)) inside = !inside;
    }
    if (!inside) continue;
    const double h = (x * p.plane->nx + z * p.plane->nz + p.d) * p.plane->invNy;
    const auto rounded = static_cast<int32_t>(std::lround(h));
    if (!found || rounded < *height) *height = rounded;
    found = true;
  }
  return found;
}

class CityGroundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* source = std::getenv("VORANTIS_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    // The city and its two skies, as the sample world compiles them.
    const struct {
      const char* name;
      float size;
      bool centre;
    } scenes[] = {
        {"city7", 38229.33f, true}, {"skydome", 60000.0f, false}, {"newsky", 60000.0f, false}};
    for (const auto& s : scenes) {
      const std::string text = test_support::readText(fs::path(source) / "tools/asecompile/city" /
                                                      (std::string(s.name) + ".ASE"));
      ModelCompiler compiler;
      ASSERT_EQ(compiler.ImportASEText(text, s.size, s.centre, nullptr, nullptr), 1) << s.name;
      ASSERT_TRUE(compiler.Write3DB((dir_ / s.name).string().c_str())) << s.name;
    }
    old_ = fs::current_path();
    fs::current_path(dir_.path());
    InstallGround(&CityGround::Exports());
    gGame.city = 7;
  }
  void TearDown() override {
    GroundHash::Free();
    HeightGrid::Free();
    InstallGround(nullptr);
    fs::current_path(old_);
  }

  test_support::TempDir dir_;
  fs::path old_;
};

TEST_F(CityGroundTest, HeightsAndTheCacheComeFromTheDrawnCity) {
  slb_writer::ScopedResources resources(dir_.str());
  CityLink::Load(7);
  Object3D* city = CityEnvironment::CityMesh();
  ASSERT_NE(city, nullptr);
  const Mesh& mesh = *city->LevelMesh(0);

  // The ground's polygons are the drawn city's, in its order.
  ASSERT_EQ(CityGround::Mesh().polygons.size(), mesh.polygons.size());

  // A roof: the highest upward polygon's centre; a street: a point far out
  // from the centre with the ground there.
  const MeshPoly* roof = nullptr;
  for (const MeshPoly& p : mesh.polygons) {
    if (p.plane && p.plane->ny < -0.99f && (!roof || p.vertices[0]->y < roof->vertices[0]->y))
      roof = &p;
  }
  ASSERT_NE(roof, nullptr);
  float rx = 0, rz = 0;
  for (int32_t i = 0; i < roof->Corners(); ++i) {
    rx += roof->vertices[i]->x / roof->Corners();
    rz += roof->vertices[i]->z / roof->Corners();
  }
  float minX = std::numeric_limits<float>::max(), maxX = -minX;
  for (const MeshVert& v : mesh.vertices) {
    minX = std::min(minX, v.x);
    maxX = std::max(maxX, v.x);
  }
  struct Probe {
    const char* what;
    float x, z;
  };
  const Probe probes[] = {
      {"roof", rx, rz},
      {"street far out", minX + (maxX - minX) * 0.02f, minX + (maxX - minX) * 0.5f},
      {"street near the other edge", maxX - (maxX - minX) * 0.03f, maxX - (maxX - minX) * 0.1f}};
  for (const Probe& p : probes) {
    int32_t expected = 0;
    ASSERT_TRUE(meshHeightAt(mesh, p.x, p.z, &expected)) << p.what;
    // The height grid keeps heights in steps of 4.
    EXPECT_NEAR(GroundHash::HeightAt(static_cast<int32_t>(p.x), static_cast<int32_t>(p.z)),
                expected, 4)
        << p.what << " at " << p.x << ", " << p.z;
  }
  EXPECT_LT(GroundHash::HeightAt(static_cast<int32_t>(rx), static_cast<int32_t>(rz)), -1000)
      << "the roof stands above the street";

  // The cache beside the city holds a record for every polygon of the mesh.
  const std::string cache = test_support::readText(dir_ / "city7.CT3");
  ASSERT_GE(cache.size(), 4u);
  const auto n = static_cast<uint32_t>(
      static_cast<uint8_t>(cache[0]) | static_cast<uint8_t>(cache[1]) << 8 |
      static_cast<uint8_t>(cache[2]) << 16 | static_cast<uint8_t>(cache[3]) << 24);
  EXPECT_EQ(n, mesh.polygons.size());
}

// A driven ground follower walking from the street toward the tallest
// building stops at the first wall in its way, on the street.
TEST_F(CityGroundTest, AFollowerWalkingIntoABuildingStopsAtItsWall) {
  slb_writer::ScopedResources resources(dir_.str());
  CityLink::Load(7);
  const Mesh& mesh = *CityEnvironment::CityMesh()->LevelMesh(0);
  const MeshPoly* roof = nullptr;
  for (const MeshPoly& p : mesh.polygons) {
    if (p.plane && p.plane->ny < -0.99f && (!roof || p.vertices[0]->y < roof->vertices[0]->y))
      roof = &p;
  }
  ASSERT_NE(roof, nullptr);
  float minX = 1e9f, maxX = -1e9f, maxZ = -1e9f;
  for (int32_t i = 0; i < roof->Corners(); ++i) {
    minX = std::min(minX, roof->vertices[i]->x);
    maxX = std::max(maxX, roof->vertices[i]->x);
    maxZ = std::max(maxZ, roof->vertices[i]->z);
  }

  SinCosTables::Build();
  const GameValues saved = gValues;
  resetSimState();
  setMarkThreeDriveValues();
  PhysicalObject walker;
  walker.type = 7;
  walker.motionFlags = 0x100;
  walker.gravity = gValues.gravity;
  walker.terminalVelocity = gValues.terminal_velocity;
  // The first open street north of the building: nothing drawn above the
  // street (height 0) for 1000 units.
  const auto x = static_cast<int32_t>((minX + maxX) / 2);
  int32_t startZ = static_cast<int32_t>(maxZ);
  for (int32_t clear = 0; clear < 1000; startZ += 100) {
    int32_t h = 0;
    clear = meshHeightAt(mesh, float(x), float(startZ), &h) && h == 0 ? clear + 100 : 0;
    ASSERT_LT(startZ, static_cast<int32_t>(maxZ) + 20000) << "no open street";
  }
  walker.position = WorldPoint{x, 0, startZ};
  walker.saved = walker.position;
  walker.heading = 2048;  // south, toward the building
  walker.groundState = 1;
  walker.moving = 1;
  walker.drive = new Drive(&walker, false);
  walker.drive->SnapHeading(2048);
  walker.drive->SetSpeed(200);
  for (int i = 0; i < 300; ++i) walker.Move(-1);

  int32_t under = 1, ahead = 0;
  EXPECT_GE(walker.position.z, static_cast<int32_t>(maxZ) - 100) << "it never got inside";
  EXPECT_LT(walker.position.z, startZ - 300) << "it walked up to the wall";
  ASSERT_TRUE(meshHeightAt(mesh, float(walker.position.x), float(walker.position.z - 600), &ahead));
  EXPECT_LT(ahead, -1000) << "a building stands just ahead of where it stopped";
  EXPECT_TRUE(meshHeightAt(mesh, float(walker.position.x), float(walker.position.z), &under));
  EXPECT_EQ(under, 0) << "nothing above it: it stands in the street";
  EXPECT_EQ(walker.position.y, 0) << "on the street";
  delete walker.drive;
  walker.drive = nullptr;
  gValues = saved;
}

}  // namespace
