/*
 * Tests Mesh as built from 3DB data. build() writes an asset_writers mesh to bytes, parses it into
 * a Model and converts it with Mesh::FromModel; when parsing fails it returns null and hands back
 * the parser's fault. triangle() makes one-face meshes. The tests check polygon flags from surface
 * numbers, corner colours, loading from the resource directory, refusal of truncated or
 * inconsistent files, marker queries, segment and shared-corner tests, base dropping and the
 * environment-map table.
 */
#include "client/render/obj3d/mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "client/render/matrix.h"
#include "client/render/obj3d/model.h"
#include "tests/client/render/obj3d/obj3d_fixtures.h"
#include "tools/slb/slb_writer.h"

namespace aw = asset_writers;

namespace {

// The fault is copied out only when a pointer is given and parsing failed; a parsed model goes
// straight to FromModel.
std::unique_ptr<Mesh> build(const aw::Mesh3db& m, std::string* fault = nullptr) {
  Model model;
  const std::vector<uint8_t> bytes = aw::write3db(m);
  if (!model.Parse3DB(bytes)) {
    if (fault) *fault = model.fault();
    return nullptr;
  }
  return Mesh::FromModel(model);
}

// One triangle numbered number with corners a, b, c.
aw::Mesh3db triangle(uint32_t surface, std::vector<float> a, std::vector<float> b,
                     std::vector<float> c) {
  aw::Mesh3db m;
  const int32_t i = m.addVertex(a[0], a[1], a[2]);
  const int32_t j = m.addVertex(b[0], b[1], b[2]);
  const int32_t k = m.addVertex(c[0], c[1], c[2]);
  m.addFace(surface, {i, j, k});
  m.fitBounds();
  return m;
}

TEST(Mesh, PolygonFlagsFromSurfaceCodes) {
  struct Case {
    uint32_t surface;
    uint32_t flags;  // besides the corner and extent bits
  };
  // Surface numbers 1 to 199 give the marker flag, while 200 and 250 give none. Numbers 240 to 249
  // and 252, 253, 254, 255 and 4000 each pick one flag. Bits 24 to 28 each pick a flag whatever
  // the low number is.
  const Case cases[] = {
      {1, kPolyMarker},        {199, kPolyMarker},          {200, 0},
      {255, kPolyTranslucent}, {252, kPolySkinColour},      {240, kPolySkinColour},
      {245, kPolySkinColour},  {249, kPolySkinColour},      {250, 0},
      {253, kPolyFlag240},     {254, kPolyFlag40},          {4000, kPolyFlag400},
      {500 | 1u << 24, kPolyTranslucent},                   {500 | 1u << 25, kPolySkinColour},
      {500 | 1u << 26, kPolyFlag240},                       {500 | 1u << 27, kPolyFlag400},
      {500 | 1u << 28, kPolyFlag40},
  };
  for (const Case& c : cases) {
    auto mesh = build(triangle(c.surface, {0, 0, 0}, {100, 0, 0}, {0, 100, 100}));
    ASSERT_TRUE(mesh);
    const MeshPoly& p = mesh->polygons[0];
    EXPECT_EQ(p.flags & ~(kPolyThree | kPolyThinX | kPolyThinY | kPolyThinZ), c.flags)
        << c.surface;
    // The polygon number keeps only the low 24 bits, so 500 | 1 << 24 numbers 500.
    EXPECT_EQ(p.number, int32_t(c.surface & 0xFFFFFF));
  }
  // Extents: thin along one axis only sets that axis's bit; otherwise all three.
  struct Extent {
    std::vector<float> a, b, c;
    uint32_t bits;
  };
  // In case three z spans only 1 to 4.9 against 30 in x and y, so only z is thin. Case four spans
  // just 2 in both x and y.
  const Extent extents[] = {
      {{12, 0, 0}, {12, 30, 0}, {12, 30, 30}, kPolyThinX},
      {{0, 7, 0}, {30, 7, 0}, {0, 7, 30}, kPolyThinY},
      {{0, 0, 1}, {30, 0, 1}, {0, 30, 4.9f}, kPolyThinZ},
      {{0, 0, 0}, {2, 2, 0}, {0, 2, 40}, kPolyThinX | kPolyThinY | kPolyThinZ},
      {{0, 0, 0}, {30, 30, 0}, {0, 30, 30}, kPolyThinX | kPolyThinY | kPolyThinZ},
  };
  for (const Extent& e : extents) {
    auto mesh = build(triangle(300, e.a, e.b, e.c));
    EXPECT_EQ(mesh->polygons[0].flags & (kPolyThinX | kPolyThinY | kPolyThinZ), e.bits);
  }
}

TEST(Mesh, CornerColourRule) {
  // The default alpha is a setting that outlives the test, so it is set first and put back to 0 at
  // the end.
  Mesh::SetDefaultAlpha(0);
  for (uint32_t surface : {300u, 255u}) {
    aw::Mesh3db m = triangle(surface, {0, 0, 0}, {10, 0, 0}, {0, 10, 0});
    // Corner 1 uses colour record 1 and the others use record 0. In every expected value each
    // channel is the record's value plus 40, clamped to 0..255; for example (250, 0, 10) gives
    // (255, 40, 50).
    m.colours = {{7, 250, 0, 10}, {0, -100, 300, 215}};
    m.faces[0].colour[1] = 1;
    auto mesh = build(m);
    ASSERT_TRUE(mesh);
    const ColourRecord& c0 = *mesh->polygons[0].colours[0];
    const ColourRecord& c1 = *mesh->polygons[0].colours[1];
    if (surface == 255) {
      EXPECT_EQ(c0.a, 190);
      EXPECT_EQ(c0.r, 255);
      EXPECT_EQ(c0.g, 40);
      EXPECT_EQ(c0.b, 50);
      // packed holds a, r, g and b as bytes: 0xBE = 190, 0xFF = 255, 0x28 = 40, 0x32 = 50.
      EXPECT_EQ(c0.packed, 0xBEFF2832u);
    } else {
      // An opaque polygon takes the default alpha and scales its channels by 0.9. Record 1, (−100,
      // 300, 215), clamps to (0, 255, 255) before scaling.
      EXPECT_EQ(c0.a, 0);
      EXPECT_FLOAT_EQ(c0.r, 0.9f * 255);
      EXPECT_FLOAT_EQ(c0.g, 0.9f * 40);
      EXPECT_FLOAT_EQ(c0.b, 0.9f * 50);
      EXPECT_EQ(c1.r, 0);
      EXPECT_FLOAT_EQ(c1.g, 0.9f * 255);
      EXPECT_FLOAT_EQ(c1.b, 0.9f * 255);
    }
  }
  Mesh::SetDefaultAlpha(255);
  auto mesh = build(triangle(300, {0, 0, 0}, {10, 0, 0}, {0, 10, 0}));
  EXPECT_EQ(mesh->polygons[0].colours[0]->a, 255);
  Mesh::SetDefaultAlpha(0);
}

TEST(Mesh, VersionsTrianglesAndLoading) {
  obj3d_test::RenderFixture fixture;
  // The box spans −10..10 by −20..20 by −30..30 and is loaded at scale 2, so x runs −20..20 and z
  // reaches 60. The marker adds a seventh face.
  aw::Mesh3db box = aw::boxMesh(-10, -20, -30, 10, 20, 30, 1, {"wall", "roof"});
  aw::addMarker(box, 120, 5, 5, 5);
  box.faces.back().vertex[3] = -7;  // any negative corner 4 is a triangle
  fixture.dir.write("BOX.3DB", obj3d_test::text(aw::write3db(box)));
  box.version = 101;
  fixture.dir.write("OLDBOX.3DB", obj3d_test::text(aw::write3db(box)));
  slb_writer::ScopedResources resources(fixture.dir.str());

  auto mesh = Mesh::Load("box", 2.0f);
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->polygonCount, 7);
  // Six quads and one triangle give 6·4 + 3 texture-coordinate slots.
  EXPECT_EQ(mesh->uvSlots, 6 * 4 + 3);
  EXPECT_EQ(mesh->polygons[6].flags & (kPolyThree | kPolyFour), kPolyThree);
  EXPECT_EQ(mesh->nameCount, 2);
  // Names come back upper-cased.
  EXPECT_STREQ(mesh->names[1], "ROOF");
  EXPECT_EQ(mesh->ibox[0], -20);
  EXPECT_EQ(mesh->ibox[5], 60);
  EXPECT_EQ(mesh->vertices[6].z, 60.0f);
  EXPECT_EQ(mesh->bitsetBytes, 1);
  // Each plane constant d is the negated dot product of the plane normal with the polygon's first
  // corner.
  for (const MeshPoly& p : mesh->polygons) {
    const MeshVert& v = *p.vertices[0];
    EXPECT_FLOAT_EQ(p.d, -(p.plane->nx * v.x + p.plane->ny * v.y + p.plane->nz * v.z));
  }

  auto old = Mesh::Load("oldbox", 1.0f);
  ASSERT_TRUE(old);
  // The version-101 file carries no name block, so no names load, but its seven polygons do.
  EXPECT_EQ(old->nameCount, 0);
  EXPECT_TRUE(old->names.empty());
  EXPECT_EQ(old->polygonCount, 7);

  // A name with no file yields null.
  EXPECT_EQ(Mesh::Load("nothing", 1.0f), nullptr);
}

TEST(Mesh, RefusesShortAndInconsistentFiles) {
  aw::Mesh3db box = aw::boxMesh(0, 0, 0, 10, 10, 10, 1, {"A"});
  const std::vector<uint8_t> whole = aw::write3db(box);
  // Every proper prefix of a valid file is refused, from zero bytes up to one byte short of the
  // whole.
  for (size_t n = 0; n < whole.size(); ++n) {
    Model model;
    ASSERT_FALSE(model.Parse3DB(std::span<const uint8_t>(whole.data(), n))) << n;
  }
  struct Case {
    const char* why;
    void (*spoil)(aw::Mesh3db&);
  };
  // The box has 8 vertices, 24 corners and one name. Each case breaks one index or count, and the
  // fault text must name what broke.
  const Case cases[] = {
      {"vertex index", [](aw::Mesh3db& m) { m.faces[2].vertex[1] = 8; }},
      {"vertex index", [](aw::Mesh3db& m) { m.faces[2].vertex[0] = -1; }},
      {"texture-coordinate index", [](aw::Mesh3db& m) { m.faces[0].uv[3] = 4; }},
      {"colour index", [](aw::Mesh3db& m) { m.faces[5].colour[0] = 1; }},
      {"normal index", [](aw::Mesh3db& m) { m.faces[1].normal = 6; }},
      {"corner total", [](aw::Mesh3db& m) { m.cornerTotalOverride = 23; }},
  };
  for (const Case& c : cases) {
    aw::Mesh3db m = box;
    c.spoil(m);
    std::string fault;
    EXPECT_EQ(build(m, &fault), nullptr) << c.why;
    EXPECT_NE(fault.find(c.why), std::string::npos) << fault;
  }
  // Name blocks: more names than bytes, and a name without its terminator.
  std::vector<uint8_t> bytes = whole;
  bytes[28] = 9;  // name count 9 in a 2-byte block
  Model model;
  EXPECT_FALSE(model.Parse3DB(bytes));
  bytes = whole;
  bytes[36 + 1] = 'X';  // "A\0" becomes "AX"
  Model model2;
  EXPECT_FALSE(model2.Parse3DB(bytes));
  // A huge face count is refused before anything is allocated.
  bytes = whole;
  const size_t faceCount = 36 + 2 + 4;
  bytes[faceCount + 3] = 0x7F;
  Model model3;
  EXPECT_FALSE(model3.Parse3DB(bytes));
  EXPECT_NE(model3.fault().find("pass the end"), std::string::npos);
  // A model holding a mesh reads no second one.
  Model full;
  ASSERT_TRUE(full.Parse3DB(whole));
  EXPECT_FALSE(full.Parse3DB(whole));
}

TEST(Mesh, MarkerQueries) {
  aw::Mesh3db m = aw::boxMesh(0, 0, 0, 10, 10, 10, 300, {});
  // This adds targets 125 and 121 and link marker 105; marker 152 becomes attach point 2.
  aw::addMarker(m, 125, 4, 5, 6);
  aw::addMarker(m, 121, 1, 2, 3);
  aw::addMarker(m, 105, 7, 8, 9);
  aw::addMarker(m, 152, 3, 0, 0);
  auto mesh = build(m);
  ASSERT_TRUE(mesh);
  // Only 105 is a link marker, and it reports target 125 at its own position (7, 8, 9).
  const auto markers = mesh->CollectLinkMarkers();
  ASSERT_EQ(markers.size(), 1u);
  EXPECT_EQ(markers[0].target, 125);
  EXPECT_EQ(markers[0].position[2], 9.0f);

  float c[3];
  // No marker 150 exists, so attach point 0 has no centroid. Point 2's centroid sits a third past
  // (3, 0, 0) in x and y.
  EXPECT_FALSE(mesh->AttachPointCentroid(0, c));
  ASSERT_TRUE(mesh->AttachPointCentroid(2, c));
  EXPECT_FLOAT_EQ(c[0], 3.0f + 1.0f / 3);
  EXPECT_FLOAT_EQ(c[1], 1.0f / 3);

  // Re-centred on target 121, the lowest present.
  mesh->RecentreOnLinkTarget();
  // Re-centring on 121 at (1, 2, 3) moves every vertex by (−1, −2, −3), so x 0 becomes −1 and the
  // lowest z becomes −3.
  EXPECT_EQ(mesh->vertices[0].x, -1.0f);
  EXPECT_EQ(mesh->ibox[2], -3);
  float offset[3];
  std::vector<LinkMarker> wanted = {{125, {10, 10, 10}}};
  // Marker 125 at (4, 5, 6) is now at (3, 4, 5), so the offset that brings it to (10, 10, 10)
  // starts with 10 − 3 = 7.
  ASSERT_TRUE(mesh->FindLinkOffset(wanted, offset));
  EXPECT_EQ(offset[0], 10.0f - 3.0f);
  wanted[0].target = 130;
  // No marker 130 is present, so no offset is found.
  EXPECT_FALSE(mesh->FindLinkOffset(wanted, offset));
}

TEST(Mesh, SegmentsSharedCornersAndBase) {
  // Floor triangle in y = 0 with its normal up.
  aw::Mesh3db m = triangle(300, {0, 0, 0}, {0, 0, 10}, {10, 0, 0});
  m.normals = {0, 1, 0};
  // The second face joins the far vertex to the first triangle's last two corners, so the two
  // faces share vertices.
  const int32_t far = m.addVertex(50, 5, 50);
  m.addFace(300, {far, far - 1, far - 2});
  m.normals.resize(3);
  m.faces[1].normal = 0;
  m.fitBounds();
  auto mesh = build(m);
  ASSERT_TRUE(mesh);
  const float zero[3] = {0, 0, 0};
  const float up[3] = {2, 5, 2}, down[3] = {2, -5, 2};
  float p[3];
  // The segment from y 5 to y −5 at (2, 2) crosses the triangle. At (8, 8) it passes beside it,
  // because x + z = 16 exceeds the triangle's legs of 10.
  EXPECT_TRUE(Mesh::SegmentHitsPoly(mesh->polygons[0], up, down, zero, p));
  EXPECT_FLOAT_EQ(p[1], 0.0f);
  const float outUp[3] = {8, 5, 8}, outDown[3] = {8, -5, 8};
  EXPECT_FALSE(Mesh::SegmentHitsPoly(mesh->polygons[0], outUp, outDown, zero, p));
  // Moved up by 3, the plane is met at y = 3.
  const float lift[3] = {0, 3, 0};
  EXPECT_TRUE(Mesh::SegmentHitsPoly(mesh->polygons[0], up, down, lift, p));
  EXPECT_FLOAT_EQ(p[1], 3.0f);

  EXPECT_TRUE(Mesh::PolysShareVertex(mesh->polygons[0], mesh->polygons[1]));
  auto apart = build(triangle(300, {100, 0, 0}, {100, 0, 10}, {110, 0, 0}));
  EXPECT_FALSE(Mesh::PolysShareVertex(mesh->polygons[0], apart->polygons[0]));

  // DropToBase shifts y so that ibox[4], which was 5 from the far vertex, becomes 0, and that
  // vertex's y becomes 0 with it.
  mesh->DropToBase();
  EXPECT_EQ(mesh->ibox[4], 0);
  EXPECT_EQ(mesh->vertices[3].y, 0.0f);
}

TEST(Mesh, EnvironmentMapTable) {
  auto mesh = build(aw::boxMesh(-10, -10, -10, 10, 10, 10, 300, {}));
  ASSERT_TRUE(mesh);
  // BuildEnvTable flags the faces turned away from its viewpoint with kPolyMarker, and the table
  // keeps the vertices of the faces left visible.
  mesh->BuildEnvTable();
  // (0, -600, 1200) lies in front of the faces toward -y and +z only.
  int32_t hidden = 0;
  for (const MeshPoly& p : mesh->polygons) hidden += (p.flags & kPolyMarker) ? 1 : 0;
  EXPECT_EQ(hidden, 4);
  // Both visible faces share the edge y = -10, z = 10: 6 distinct vertices.
  ASSERT_EQ(mesh->envTable.size(), 6u);
  Matrix34 identity;
  Mat34Init(identity);
  Mat34Identity(identity);
  // With the identity matrix each normal maps directly; a normal of (0, −1, 0), for example, would
  // give u 0.5 and v 1.
  mesh->ApplyEnvMap(identity, false);
  for (const EnvEntry& e : mesh->envTable) {
    const float len = std::sqrt(e.normal[0] * e.normal[0] + e.normal[1] * e.normal[1] +
                                e.normal[2] * e.normal[2]);
    EXPECT_NEAR(len, 1.0f, 1e-5f);
    for (int32_t i = 0; i < e.slotCount; ++i) {
      EXPECT_FLOAT_EQ(e.slots[i]->u, (e.normal[0] + 1) / 2);
      EXPECT_FLOAT_EQ(e.slots[i]->v, 1 - (e.normal[1] + 1) / 2);
    }
  }
  // A vertex shared by more than 32 corners keeps 32 slots.
  aw::Mesh3db fan;
  const int32_t hub = fan.addVertex(0, 0, 0);
  // Each step of 0.15 radians gives a fresh pair of rim vertices, so only the hub is shared, and
  // all 40 faces share it.
  for (int i = 0; i < 40; ++i) {
    const float a = float(i) * 0.15f;
    const int32_t u = fan.addVertex(100 * std::cos(a), 100 * std::sin(a), -50);
    const int32_t w = fan.addVertex(100 * std::cos(a + 0.1f), 100 * std::sin(a + 0.1f), -50);
    fan.addFace(300, {hub, u, w});
  }
  auto many = build(fan);
  many->BuildEnvTable();
  int32_t hubs = 0;
  for (const EnvEntry& e : many->envTable) {
    if (e.vertex != &many->vertices[0]) continue;
    ++hubs;
    EXPECT_EQ(e.slotCount, EnvEntry::kMaxSlots);
  }
  // The hub gets one entry, not one per face.
  EXPECT_EQ(hubs, 1);
}

}  // namespace
