#include "client/render/obj3d/object3d.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/render/obj3d/sprite.h"
#include "client/render/pipe/dynamic_light.h"
#include "client/render/pipe/render_pipe.h"
#include "client/render/sin_cos_tables.h"
#include "client/render/transform.h"
#include "tests/client/render/obj3d/obj3d_fixtures.h"
#include "tools/slb/slb_writer.h"

namespace aw = asset_writers;

namespace {

class Object3DTest : public ::testing::Test, public obj3d_test::RenderFixture {
 protected:
  void SetUp() override {
    SinCosTables::Build();
    RenderPipe::Init();
    Object3D::SetUseLod(true);
    Object3D::SetLoadScale(1.0f);
  }
  void TearDown() override {
    RenderPipe::Shutdown();
    Object3D::SetUseLod(true);
  }
  // A box of the given half size, its faces numbered surface.
  void writeBox(const std::string& name, float half, uint32_t surface = 200) {
    aw::Mesh3db m = aw::boxMesh(-half, -half, -half, half, half, half, 1, {"WALL"});
    for (auto& f : m.faces) f.surface = surface;
    dir.write(name + ".3DB", obj3d_test::text(aw::write3db(m)));
  }
  // The object placed at depth z in front of a camera at the origin.
  Transform at(float z) {
    Transform t;
    t.SetPositionF(0, 0, z);
    Transform camera;
    camera.Invert();
    t.Compose(camera);
    RenderPipe::SetCameraPos(0, 0, 0);
    return t;
  }
};

TEST_F(Object3DTest, DetailLevelsStopAtTheFirstMissingFile) {
  writeBox("thing", 100);
  writeBox("thing1", 90);
  writeBox("thing3", 70);
  slb_writer::ScopedResources resources(dir.str());
  Object3D o;
  o.LoadMesh("thing", 1, false);
  ASSERT_NE(o.GetLodMesh(0), nullptr);
  Mesh* one = o.GetLodMesh(1);
  ASSERT_NE(one, nullptr);
  EXPECT_NE(one, o.GetLodMesh(0));
  for (int level = 2; level < 5; ++level) {
    EXPECT_EQ(o.LevelMesh(level), one) << level;
    EXPECT_EQ(o.GetLodMesh(level), nullptr) << level;
  }
  EXPECT_EQ(o.GetPolyCount(), 6);
  EXPECT_EQ(o.GetPolyBitsetSize(), 1);
}

TEST_F(Object3DTest, BandsPickTheMeshByDistance) {
  writeBox("lod", 100);
  writeBox("lod1", 90);
  writeBox("lod2", 80);
  writeBox("lod3", 70);
  writeBox("lod4", 60);
  slb_writer::ScopedResources resources(dir.str());
  Object3D o;
  o.LoadMesh("lod", 1, false);
  RenderPipe::AdjustViewRange(200000, true);
  // Distance is the nearest box corner: the centre less the half size.
  struct Case {
    float distance;
    int level;
  } cases[] = {{1000, 0}, {16383, 0}, {16384, 1}, {40000, 3}, {60000, 4}};
  for (const Case& c : cases) {
    RenderPipe::BeginFrame();
    Transform t = at(c.distance + 100.0f);
    ASSERT_TRUE(o.Draw(t, false)) << c.distance;
    const Mesh* want = o.LevelMesh(c.level);
    // The polygons of the chosen mesh were submitted: their vertices carry
    // the current serial.
    EXPECT_EQ(uint32_t(want->vertices[0].cacheSerial), RenderPipe::TransformSerial())
        << c.distance;
  }
  Object3D::SetUseLod(false);
  RenderPipe::BeginFrame();
  Transform far = at(40100);
  ASSERT_TRUE(o.Draw(far, false));
  EXPECT_EQ(uint32_t(o.LevelMesh(0)->vertices[0].cacheSerial), RenderPipe::TransformSerial());
  // Behind the camera: culled.
  Transform behind = at(-5000);
  EXPECT_FALSE(o.Draw(behind, false));
  Object3D empty;
  EXPECT_FALSE(empty.Draw(behind, false));
}

TEST_F(Object3DTest, LightArrayColoursFromTheSun) {
  writeBox("lit", 100);
  slb_writer::ScopedResources resources(dir.str());
  Object3D o;
  o.LoadMesh("lit", 0, false);
  ASSERT_TRUE(o.HasLightArray());
  RenderPipe::SetLightColour(0x808080);  // channels 1.0
  RenderPipe::SetSunVector(0, -30000, 0);
  RenderPipe::BeginFrame();
  Transform t = at(1000);
  ASSERT_TRUE(o.Draw(t, false));
  // Lit entries hold the light colour times the intensity plus ambient.
  bool someLit = false;
  for (int32_t v = 0; v < 8; ++v) someLit = someLit || o.LightEntry(v).packed != 0;
  EXPECT_TRUE(someLit);
  RenderPipe::EndFrame(false, 0);

  // Freeing the mesh data with a mask keeps the light array; mask 0 frees
  // it, and the object still draws, unlit.
  Mesh* mesh = o.LevelMesh(0);
  int dummy = 0;
  for (MeshPoly& p : mesh->polygons) p.clipped = &dummy;
  o.FreeMeshData(kPolyFour);
  EXPECT_TRUE(o.HasLightArray());
  for (const MeshPoly& p : mesh->polygons) EXPECT_EQ(p.clipped, nullptr);
  o.FreeMeshData(0);
  EXPECT_FALSE(o.HasLightArray());
  RenderPipe::BeginFrame();
  EXPECT_TRUE(o.Draw(t, false));
  RenderPipe::EndFrame(false, 0);
}

TEST_F(Object3DTest, KindTwoMarksDetailTexturesAndMissingMeshEndsTheGame) {
  writeBox("city", 1000);
  slb_writer::ScopedResources resources(dir.str());
  Object3D city;
  city.LoadMesh("city", 2, false);
  for (const MeshPoly& p : city.GetLodMesh(0)->polygons) EXPECT_EQ(p.flags & kPolyHasDetail, 0u);
  EXPECT_EQ(city.GetLodMesh(1), nullptr);
  Object3D missing;
  try {
    missing.LoadMesh("nothere", 1, false);
    FAIL();
  } catch (const obj3d_test::Fatal& f) {
    EXPECT_EQ(f.shortText, "Missing application data file.");
    EXPECT_EQ(f.detail, "Failed to load 3d mesh 'nothere'\n");
  }
}

TEST_F(Object3DTest, TintDrawsTranslucentInOneColour) {
  writeBox("tint", 100);
  slb_writer::ScopedResources resources(dir.str());
  Object3D o;
  o.LoadMesh("tint", 1, false);
  RenderPipe::BeginFrame();
  Transform t = at(1000);
  ASSERT_TRUE(o.DrawTinted(t, 0x80FF0000u));
  const RenderPipe::RenderBucket& alpha = RenderPipe::Bucket(RenderPipe::kKindAlpha);
  ASSERT_GT(alpha.count, 0);
  EXPECT_EQ(alpha.list[0]->vertices[0].diffuse, 0x80FF0000u);
  EXPECT_EQ(RenderPipe::Bucket(RenderPipe::kKindMain).count, 0);
  // The polygons' own colours are back.
  EXPECT_NE(o.GetLodMesh(0)->polygons[0].colours[0]->packed, 0x80FF0000u);
}

// A zone row holds one bit per polygon index: of a box whose faces all
// share one number, a row with one face's bit draws that face alone (when
// it faces the camera), and every face of the box is drawn by one of the
// six rows. A row shorter than the mesh leaves the polygons past it drawn.
TEST_F(Object3DTest, ZoneRowsHoldABitPerPolygonIndex) {
  writeBox("zoned", 100);
  slb_writer::ScopedResources resources(dir.str());
  Object3D o;
  o.LoadMesh("zoned", 0, false);
  o.LoadOctree(0);
  ASSERT_EQ(o.GetPolyBitsetSize(), 1);
  auto drawn = [&](const uint8_t* row) {
    o.SetVisZone(row);
    RenderPipe::BeginFrame();
    // Turned so that more than one face shows.
    Transform t;
    t.SetPositionF(0, 0, 1000);
    t.SetRotation(300, 0, 500);
    Transform camera;
    camera.Invert();
    t.Compose(camera);
    RenderPipe::SetCameraPos(0, 0, 0);
    o.DrawCity(t, 0);
    const int32_t n = RenderPipe::Bucket(RenderPipe::kKindMain).count;
    RenderPipe::BeginFrame();
    return n;
  };
  const int32_t all = drawn(nullptr);
  ASSERT_GE(all, 2);
  int32_t sum = 0;
  for (int32_t face = 0; face < 6; ++face) {
    const uint8_t row = uint8_t(1u << face);
    const int32_t n = drawn(&row);
    EXPECT_LE(n, 1) << face;
    sum += n;
  }
  EXPECT_EQ(sum, all);
  const uint8_t none = 0;
  EXPECT_EQ(drawn(&none), 0);
  o.SetVisZone(nullptr);
}

}  // namespace
