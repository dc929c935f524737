/*
 * Tests GroundHash, which bins mesh polygons into a 128 by 128 grid of XZ cells, keeps a key
 * record for each polygon giving its kind by slope and a y range, and answers height, contact,
 * trace and surface queries from these. Several tests check a query against a plain loop, either
 * over every polygon or over the polygons listed in the nearby cells, at seeded random points, so
 * a failure prints coordinates that can be reproduced. Heights grow downward: a lower y is higher
 * up, and 0 is what HeightAt gives where no ground is found. The fixture frees the hash and the
 * height grid before and after each test. build copies the mesh into the fixture before hashing a
 * view of it, so the polygon pointers that queries return point into mesh.polygons.
 */
#include "client/sim/ground/ground_hash.h"

#include <gtest/gtest.h>

#include <cmath>

#include "client/core/shutdown.h"
#include "client/core/type_codes.h"
#include "client/render/sin_cos_tables.h"
#include "client/render/transform.h"
#include "client/sim/ground/ground_probe.h"
#include "client/sim/ground/height_grid.h"
#include "client/sim/physical_object.h"
#include "client/util/random.h"
#include "platform/os/system.h"
#include "tools/sample_ground/sample_ground.h"

namespace {

class GroundHashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SinCosTables::Build();
    HeightGrid::Free();
    GroundHash::Free();
  }
  void TearDown() override {
    GroundHash::Free();
    HeightGrid::Free();
  }
  void build(const GroundMesh& m) {
    mesh = m;
    GroundHash::BuildFromMesh(mesh.view());
  }
  GroundMesh mesh;
};

// A square floor at height y (up-facing) over [x0, x1] x [z0, z1].
void floorAt(GroundMesh& m, float x0, float x1, float z0, float z1, float y) {
  m.add({{x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}});
}

// Cells are 4096 units wide and indexed as z cell * 128 + x cell, with (0, 0) in cell 64, 64.
// 258048 = 63 * 4096 is the first x of the last column, and points past the grid clamp to the edge
// cells.
TEST_F(GroundHashTest, CellIndexEdges) {
  struct Case {
    int32_t x, z, cell;
  } cases[] = {{-0x40000, -0x40000, 0},       {0, 0, 64 * 128 + 64},  {258048, 0, 64 * 128 + 127},
               {258047, 0, 64 * 128 + 126},   {INT32_MAX, INT32_MAX, 16383},
               {INT32_MIN, 0, 64 * 128},       {-1, -1, 63 * 128 + 63}};
  for (const Case& c : cases) EXPECT_EQ(GroundHash::CellIndex(c.x, c.z), c.cell) << c.x << "," << c.z;
}

TEST_F(GroundHashTest, KeyRecordsBySlope) {
  GroundMesh m;
  floorAt(m, 0, 100, 0, 100, -50);                                    // flat, up
  m.add({{0, 0, 0}, {100, 0, 0}, {100, -100, 0}, {0, -100, 0}});      // vertical along x
  m.add({{0, 0, 0}, {0, 0, 100}, {0, -100, 100}, {0, -100, 0}});      // vertical along z
  m.add({{0, 0, 0}, {100, 0, 0}, {100, 0, 100}, {0, 0, 100}}, false);  // faces down
  m.add({{0, 0, 0}, {100, -100, 0}, {100, -100, 50}, {0, 0, 50}});    // 45 degrees, dx > dz
  m.add({{0, 0, 0}, {100, -300, 0}, {100, -300, 50}, {0, 0, 50}});   // steeper, dx > dz
  floorAt(m, 0, 100, 0, 100, 0);
  m.polygons.back().flags |= 0x200;  // never ground
  // Floors, ceilings and slopes get their y range padded by 1024 each way; for example, the floor
  // at -50 gives -1074 to 974. Walls (kinds 5 and 6) keep their exact range, and the skipped
  // polygon gets kind 0 with a range of 0 to 0.
  struct Want {
    int32_t kind, minY, maxY;
  } want[] = {{1, -1074, 974}, {5, -100, 0}, {6, -100, 0}, {2, -1024, 1024},
              {3, -1124, 1024}, {7, -1324, 1024}, {0, 0, 0}};
  for (size_t i = 0; i < m.polygons.size(); ++i) {
    GroundKeyRecord r;
    GroundHash::RecordFor(m.view(), m.polygons[i], &r, nullptr);
    EXPECT_EQ(r.kind, want[i].kind) << i;
    EXPECT_EQ(r.minY, want[i].minY) << i;
    EXPECT_EQ(r.maxY, want[i].maxY) << i;
  }
}

TEST_F(GroundHashTest, PolygonPromisingMoreVerticesThanStoredIsNoGround) {
  GroundMesh m;
  floorAt(m, -1000, 1000, -1000, 1000, -100);
  m.polygons[0].flags = 0x800;  // eight vertices promised, four stored
  build(m);
  EXPECT_EQ(GroundHash::Records()[0].kind, 0);
  EXPECT_TRUE(GroundHash::IndexList().empty());
  // With no ground polygon, both HeightAt and the height grid report 0.
  EXPECT_EQ(GroundHash::HeightAt(0, 0), 0);
  HeightGrid::Build(mesh.view());
  EXPECT_EQ(HeightGrid::At(0, 0), 0);
}

TEST_F(GroundHashTest, PolygonSpanningCellsIsListedInEach) {
  GroundMesh m;
  floorAt(m, -5000, 5000, 100, 200, -10);  // crosses x cells 62..65 at z cell 64
  build(m);
  for (int32_t cx = 62; cx <= 65; ++cx) {
    const auto cell = GroundHash::CellPolygons(64 * 128 + cx);
    ASSERT_EQ(cell.size(), 1u) << cx;
  }
  // The strip spans only z 100 to 200, all within z cell 64, and its x, which reaches only 5000,
  // stops in column 65.
  EXPECT_TRUE(GroundHash::CellPolygons(64 * 128 + 66).empty());
  EXPECT_TRUE(GroundHash::CellPolygons(63 * 128 + 64).empty());
}

TEST_F(GroundHashTest, BinnedBuildEqualsCellByCellBuild) {
  build(MakeBenchCity(7, 3000));
  const auto starts = GroundHash::CellStarts();
  const auto counts = GroundHash::CellCounts();
  const auto index = GroundHash::IndexList();
  // The two build paths must give identical tables; more than 3000 entries shows that the bench
  // city fills many cells.
  GroundHash::BuildCellByCell();
  EXPECT_EQ(starts, GroundHash::CellStarts());
  EXPECT_EQ(counts, GroundHash::CellCounts());
  EXPECT_EQ(index, GroundHash::IndexList());
  EXPECT_GT(index.size(), 3000u);
}

TEST_F(GroundHashTest, HeightAtMatchesScanOfEveryPolygon) {
  GroundMesh m = MakeBenchCity(11, 2000);
  // A high surface that is no ground must not count.
  floorAt(m, -20000, 20000, -20000, 20000, -9000);
  // The skip flag must keep this floor out, even though it covers the middle of the city at -9000.
  m.polygons.back().flags |= kPolySkip;
  build(m);
  const std::vector<GroundKeyRecord> records = GroundHash::Records();
  randomSeed(5);
  for (int i = 0; i < 2000; ++i) {
    const int32_t x = randomNext() * 6 - 98304;
    const int32_t z = randomNext() * 6 - 98304;
    // The plain answer: among floors and slopes (kinds 1, 3, 7 and 8) whose outline holds the
    // point, the least plane height. It starts from 0, so surfaces below y 0 never win.
    int32_t best = 0;
    for (size_t p = 0; p < mesh.polygons.size(); ++p) {
      const int32_t k = records[p].kind;
      if (k != 1 && k != 3 && k != 7 && k != 8) continue;
      const MeshPolygon& poly = mesh.polygons[p];
      const int32_t h = PlaneHeightAt(poly, x, z);
      if (h <= best && InsideXZ(PolygonVertices(mesh.view(), poly), static_cast<float>(x), static_cast<float>(z))) best = h;
    }
    ASSERT_EQ(GroundHash::HeightAt(x, z), best) << x << "," << z;
  }
}

TEST_F(GroundHashTest, CellHoldingMoreThan32767EntriesIsFatal) {
  GroundMesh m;
  // All 32768 floors fall in cell 64, 64, one more than the limit of 32767.
  for (int i = 0; i < 32768; ++i) floorAt(m, 10, 20, 10, 20, static_cast<float>(-i));
  mesh = m;
  // ScopedExitThrows turns the fatal exit into a ProcessExit exception the test can catch;
  // resetShutdownGame clears the shutdown state before and after.
  platform::ScopedExitThrows exits;
  resetShutdownGame();
  EXPECT_THROW(GroundHash::BuildFromMesh(mesh.view()), platform::ProcessExit);
  resetShutdownGame();
}

class ContactTest : public GroundHashTest {
 protected:
  // The start and saved positions are the same, so the object has not moved; out receives the
  // chosen floor, or null.
  int32_t contact(int32_t x, int32_t y, int32_t z, const MeshPolygon** out) {
    object.position = WorldPoint{x, y, z};
    object.saved = object.position;
    return GroundHash::GroundContact(object, out);
  }
  PhysicalObject object;
};

TEST_F(ContactTest, FloorWithinReachOfTheKnee) {
  // The knee is y - 360: a floor at 0 is 1600 from it at y = 1960.
  GroundMesh m;
  floorAt(m, -2000, 2000, -2000, 2000, 0);
  build(m);
  const MeshPolygon* out = nullptr;
  EXPECT_EQ(contact(0, 1960, 0, &out), 0);
  EXPECT_EQ(out, nullptr);
  // The reach is strict: at y 1959 the knee is 1599 from the floor, so the floor counts. Contact
  // also stores the floor's height in groundHeight.
  EXPECT_EQ(contact(0, 1959, 0, &out), 1);
  EXPECT_EQ(out, &mesh.polygons[0]);
  EXPECT_EQ(object.groundHeight, 0);
}

TEST_F(ContactTest, NearerFloorWinsFirstOnATie) {
  GroundMesh m;
  floorAt(m, -2000, 2000, -2000, 2000, 0);
  floorAt(m, -2000, 2000, -2000, 2000, -200);
  floorAt(m, -2000, 2000, -2000, 2000, -520);  // as far from the knee as the floor at -200
  build(m);
  const MeshPolygon* out = nullptr;
  EXPECT_EQ(contact(0, 40, 0, &out), 1);  // knee at -320
  // Both candidate floors are 120 from the knee. Polygon 1 is met first and wins, because a later
  // floor replaces it only when strictly nearer.
  EXPECT_EQ(out, &mesh.polygons[1]);
  EXPECT_EQ(contact(0, 340, 0, &out), 1);  // knee at -20
  EXPECT_EQ(out, &mesh.polygons[0]);
}

TEST_F(ContactTest, FourWallsKeptAndCeilingFlagged) {
  GroundMesh m;
  // All inside one cell, so that each polygon is met once.
  floorAt(m, 1000, 3000, 1000, 3000, 0);
  for (int i = 0; i < 5; ++i) {  // five walls through the object's x
    const float z = 2000.0f - 50.0f + 20.0f * static_cast<float>(i);
    m.add({{1500, 0, z}, {2500, 0, z}, {2500, -2000, z}, {1500, -2000, z}});
  }
  m.add({{1000, -1000, 1000}, {3000, -1000, 1000}, {3000, -1000, 3000}, {1000, -1000, 3000}}, false);
  build(m);
  const MeshPolygon* out = nullptr;
  // The walls stand at z 1950 to 2030, each within 100 of the object's z, and the knee, waist and
  // head levels all fall within their height. Only the first four fit.
  EXPECT_EQ(contact(2048, 0, 2000, &out), 1);
  EXPECT_EQ(object.wallCount, 4);
  // The down-facing square at -1000 lies between 760 and 1160 above the object at y 0, so it sets
  // clearDirection to 1, even though the wall list is already full and leaves it out.
  EXPECT_EQ(object.clearDirection, 1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(object.walls[i], &mesh.polygons[1 + i]);
}

// The contact rules walked plainly over every polygon of the nearby cells.
struct PlainContact {
  int32_t result = 0;
  const MeshPolygon* ground = nullptr;
  int32_t height = 0;
  int32_t wallCount = 0;
  const void* walls[4] = {};
  uint8_t clearDirection = 0;
};
// Works from four levels: the foot at y - 40, then the knee, waist and head 320, 640 and 960 above
// it. Polygons whose y range misses the span from foot to head are skipped. It keeps the floor
// nearest the knee within 1600 and the ceiling nearest the head within 12800. It also keeps each
// wall whose plane equation at waist height is under 100 in size and whose outline holds the point
// at the knee, waist or head. The 64-bit levels keep y near the int32 limits from overflowing.
PlainContact plainContact(const CollisionMeshView& mesh, const std::vector<GroundKeyRecord>& records,
                          const WorldPoint& at) {
  PlainContact c;
  const int64_t foot = int64_t{at.y} - 40, knee = foot - 320, waist = foot - 640, head = foot - 960;
  int64_t groundLimit = 1600, ceilingLimit = 12800;
  int32_t found = at.y, groundKind = 0, ceilingHeight = 0;
  const MeshPolygon* ceiling = nullptr;
  // Walls after the fourth are dropped.
  auto wall = [&](const MeshPolygon* p) {
    if (c.wallCount < 4) c.walls[c.wallCount++] = p;
  };
  const float fx = static_cast<float>(at.x), fz = static_cast<float>(at.z);
  int32_t cells[9];
  const int32_t n = GroundHash::CellsNear(at.x, at.z, cells);
  for (int32_t ci = 0; ci < n; ++ci) {
    for (uint32_t p : GroundHash::CellPolygons(cells[ci])) {
      const GroundKeyRecord& r = records[p];
      const MeshPolygon& poly = mesh.polygons[p];
      if ((poly.flags & kPolySkip) || r.maxY < head || r.minY > foot) continue;
      const auto outline = PolygonVertices(mesh, poly);
      // Steep slopes (kinds 7 and 8) are tried both as floors and as ceilings.
      const bool slope = r.kind == 7 || r.kind == 8;
      if (r.kind == 1 || r.kind == 3 || slope) {
        const int32_t h = PlaneHeightAt(poly, at.x, at.z);
        if (std::llabs(h - knee) < groundLimit && InsideXZ(outline, fx, fz)) {
          groundLimit = std::llabs(h - knee);
          c.result = 1, c.ground = &poly, c.height = h, found = h, groundKind = r.kind;
        }
      }
      if (r.kind == 2 || slope) {
        const int32_t h = PlaneHeightAt(poly, at.x, at.z);
        if (std::llabs(h - head) < ceilingLimit && InsideXZ(outline, fx, fz)) {
          ceilingLimit = std::llabs(h - head);
          ceiling = &poly, ceilingHeight = h;
        }
      }
      if (r.kind == 5 || r.kind == 6) {
        if (std::fabs(at.x * double{poly.nx} + static_cast<double>(waist) * poly.ny + at.z * double{poly.nz} + poly.d) >= 100.0) continue;
        for (int64_t level : {knee, waist, head}) {
          const float l = static_cast<float>(level);
          if (r.kind == 5 ? InsideXY(outline, fx, l) : InsideZY(outline, fz, l)) {
            wall(&poly);
            break;
          }
        }
      }
    }
  }
  // On a steep floor with the object below its surface (a larger y), an up-facing slope (ny <= 0)
  // gives result 2; a down-facing one is added as a wall instead.
  if ((groundKind == 7 || groundKind == 8) && at.y > found) {
    if (c.ground->ny <= 0) {
      c.result = 2;
    } else {
      wall(c.ground);
    }
  }
  // A ceiling counts only from 760 above the object up to 1160 above the higher of the object and
  // the floor. It is then added as a wall and sets clearDirection.
  if (ceiling && ceilingHeight >= std::min(int64_t{at.y}, int64_t{found}) - 1160 && ceilingHeight <= int64_t{at.y} - 760) {
    wall(ceiling);
    c.clearDirection = 1;
  }
  return c;
}

TEST_F(ContactTest, ContactMatchesAPlainWalkOfTheNearbyPolygons) {
  for (const bool sampleWorld : {true, false}) {
    // Runs on both the sample ground and a denser bench city, with 40 squares added: even ones
    // face up, odd ones face down, and every fifth is flagged skip.
    GroundMesh m = sampleWorld ? MakeSampleGround(3) : MakeBenchCity(17, 6000);
    // Ceilings and floors skipped by the contact test among the blocks.
    for (int i = 0; i < 40; ++i) {
      const float x = static_cast<float>(i * 3000 - 60000), y = static_cast<float>(-300 - i * 40);
      m.add({{x, y, x}, {x + 2500, y, x}, {x + 2500, y, x + 2500}, {x, y, x + 2500}}, i % 2 == 0, i % 5 == 0 ? kPolySkip : 0);
    }
    build(m);
    const std::vector<GroundKeyRecord> records = GroundHash::Records();
    randomSeed(9);
    for (int i = 0; i < 4000; ++i) {
      const WorldPoint at{randomNext() * 4 - 65536, -(randomNext() % 3000) + 600, randomNext() * 4 - 65536};
      const MeshPolygon* out = nullptr;
      const int32_t result = contact(at.x, at.y, at.z, &out);
      const PlainContact want = plainContact(mesh.view(), records, at);
      ASSERT_EQ(result, want.result) << at.x << "," << at.y << "," << at.z;
      ASSERT_EQ(out, want.ground);
      if (want.ground) {
        ASSERT_EQ(object.groundHeight, want.height);
      }
      ASSERT_EQ(object.wallCount, want.wallCount);
      for (int w = 0; w < want.wallCount; ++w) ASSERT_EQ(object.walls[w], want.walls[w]);
      ASSERT_EQ(object.clearDirection, want.clearDirection);
    }
  }
}

TEST_F(ContactTest, FloorListedOnlyInTheNeighbouringCellStillCarries) {
  // Tables read from a file need not list a polygon in every cell it
  // reaches: the floor here is left out of the object's own cell.
  GroundMesh m;
  floorAt(m, 0, 8000, 0, 8000, 0);
  build(m);
  // x 4000 lies 96 short of the column edge at 4096, so the next cell is among those searched.
  // Emptying the object's own cell count leaves the floor reachable only through that neighbour.
  const int32_t own = GroundHash::CellIndex(4000, 1000);
  ASSERT_NE(own, GroundHash::CellIndex(5024, 1000));
  GroundHash::CellCounts()[static_cast<size_t>(own)] = 0;
  const MeshPolygon* out = nullptr;
  EXPECT_EQ(contact(4000, 40, 1000, &out), 1);
  EXPECT_EQ(out, &mesh.polygons[0]);
}

TEST_F(ContactTest, PlatformFloorInThePlatformsFrame) {
  GroundMesh deck;
  floorAt(deck, -1000, 1000, -1000, 1000, -500);  // 500 above the platform's origin
  deck.add({{-1000, 0, 900}, {1000, 0, 900}, {1000, -3000, 900}, {-1000, -3000, 900}});  // a rail
  // BuildBounds makes key records for the deck alone, without hashing; PlatformContact uses them
  // together with the deck's placement.
  const std::vector<GroundKeyRecord> records = CollisionMesh::BuildBounds(deck.view());
  ASSERT_EQ(records[0].kind, 1);
  Transform placed;
  placed.SetPosition(10000, -2000, 0);
  int32_t ceiling = 0;
  object.position = WorldPoint{10200, -2400, 100};
  // The deck at -500 in its own frame, placed at y -2000, lies at -2500 in the world.
  EXPECT_EQ(GroundHash::PlatformContact(deck.view(), records, placed, object, &ceiling), 1);
  EXPECT_EQ(object.groundHeight, -2500) << "the deck's height, back in the world";
  EXPECT_EQ(object.wallCount, 0);
  object.position = WorldPoint{10200, -2400, 900};
  // The rail's plane is at z 900 in both frames, and it runs through the object's z.
  EXPECT_EQ(GroundHash::PlatformContact(deck.view(), records, placed, object, &ceiling), 1);
  EXPECT_EQ(object.wallCount, 1) << "the rail stands in the way";
  // x 13000 is 2000 past the deck's edge at 11000.
  object.position = WorldPoint{13000, -2400, 0};
  EXPECT_EQ(GroundHash::PlatformContact(deck.view(), records, placed, object, &ceiling), 0);
  EXPECT_EQ(object.groundHeight, -2400) << "without a floor, the object's own height";
}

TEST_F(ContactTest, PitchFollowsTheProbeTenAtATime) {
  object.probe = new GroundProbe(E_HTANK, false);
  object.position = WorldPoint{0, 0, 0};
  object.probe->samples[0] = -object.probe->forwardLength;  // one forward length up: 45 degrees
  object.groundState = 1;
  object.FollowGroundPitch();
  // The pitch moves toward 512 by at most 10 a call, so from 0 it reaches 10, and from 510 it
  // stops at 512.
  EXPECT_EQ(object.pitch, 10);
  object.pitch = 510;
  object.FollowGroundPitch();
  EXPECT_EQ(object.pitch, 512);
  object.groundState = 0;
  object.pitch = 0;
  object.FollowGroundPitch();
  EXPECT_EQ(object.pitch, 0) << "in the air the pitch stays";
}

TEST_F(GroundHashTest, ReflectVelocityOffAFloor) {
  MeshPolygon floor;
  floor.ny = -1;
  int32_t v[3] = {0, 100, 0};
  GroundHash::ReflectVelocity(&floor, v, 0.2f);
  EXPECT_EQ(v[0], 0);
  // The part along the floor's normal is reversed and scaled by 0.2, so 100 downward becomes 20
  // upward; x and z stay 0.
  EXPECT_EQ(v[1], -20);
  EXPECT_EQ(v[2], 0);
  // A null polygon leaves the velocity as it is.
  GroundHash::ReflectVelocity(nullptr, v, 0.2f);
  EXPECT_EQ(v[1], -20);
}

TEST_F(GroundHashTest, TracesOverTheSampleGround) {
  build(MakeSampleGround(1));
  Trajectory t;
  t.Init(WorldPoint{5, -100, 5}, WorldPoint{5, -100, 5}, 0);
  EXPECT_EQ(t.Step(), 2);  // a zero-length trace takes one step
  // Over the plaza, clear; into the plaza, stopped on its top side; through
  // the wall along x, stopped.
  EXPECT_TRUE(GroundHash::SegmentClear({-10000, -500, -10000}, {10000, -500, -9000}, false));
  EXPECT_FALSE(GroundHash::SegmentClear({-10000, -500, -10000}, {-9000, 500, -10000}, false));
  // TraceSegment gives true for this segment going down and false for it going up, so its answer
  // depends on the direction.
  EXPECT_TRUE(GroundHash::TraceSegment({-10000, -500, -10000}, {-9000, 500, -10000}, false));
  EXPECT_FALSE(GroundHash::TraceSegment({-10000, 500, -10000}, {-9000, -500, -10000}, false));
  // At z 16000 to 24000 the segment is blocked at y -1000 but clear at -5000, so the wall there
  // reaches -1000 but not -5000.
  EXPECT_FALSE(GroundHash::SegmentClear({0, -1000, 16000}, {0, -1000, 24000}, false));
  EXPECT_TRUE(GroundHash::SegmentClear({0, -5000, 16000}, {0, -5000, 24000}, false));
  // Extreme ends do not overflow the step arithmetic.
  GroundHash::SegmentClear({INT32_MIN, INT32_MIN, 0}, {INT32_MAX, INT32_MAX, 0}, false);
}

// Each step of a walk against every polygon of the step's cells: the
// nearest crossing inside its outline.
TEST_F(GroundHashTest, StepsMatchAPlainWalkOfTheCellsPolygons) {
  GroundMesh m = MakeBenchCity(23, 6000);
  m.add({{-30000, -2000, -30000}, {30000, -2000, -30000}, {30000, -2000, 30000}, {-30000, -2000, 30000}}, true, kPolySkip);
  build(m);
  const std::vector<GroundKeyRecord> records = GroundHash::Records();
  const CollisionMeshView view = mesh.view();
  // side is the plane equation at a point; its sign tells which side of the polygon's plane the
  // point lies on.
  auto side = [](const MeshPolygon& p, const WorldPoint& a) {
    return a.x * double{p.nx} + a.y * double{p.ny} + a.z * double{p.nz} + p.d;
  };
  randomSeed(31);
  int hits = 0;
  for (int i = 0; i < 300; ++i) {
    const WorldPoint a{randomNext() * 4 - 65536, -(randomNext() % 3000) - 100, randomNext() * 4 - 65536};
    const WorldPoint b{a.x + randomNext() - 16384, a.y - 500 + randomNext() % 1000, a.z + randomNext() - 16384};
    Trajectory t;
    t.Init(a, b, 0);
    // Step returns 0 while the walk goes on; 1 ends it on a hit, and any other value ends it with
    // no hit.
    for (int32_t r = 0; r == 0;) {
      const WorldPoint from = t.position;
      r = t.Step();
      const WorldPoint to = t.position;
      double bestT = 2.0;
      const MeshPolygon* want = nullptr;
      const int32_t cells[2] = {GroundHash::CellIndex(from.x, from.z), GroundHash::CellIndex(to.x, to.z)};
      // Only the step's start and end cells are searched, and only once when they are the same
      // cell.
      for (int c = 0; c < (cells[0] == cells[1] ? 1 : 2); ++c) {
        for (uint32_t p : GroundHash::CellPolygons(cells[c])) {
          const MeshPolygon& poly = view.polygons[p];
          if (poly.flags & kPolySkip) continue;
          const double d0 = side(poly, from), d1 = side(poly, to);
          // Skip polygons the step does not cross, ones it runs along (d0 == d1), and crossings no
          // nearer than the best so far, so ties keep the first polygon listed.
          if ((d0 > 0 && d1 > 0) || (d0 < 0 && d1 < 0) || d0 == d1 || d0 / (d0 - d1) >= bestT) continue;
          const double u = d0 / (d0 - d1);
          const float cx = static_cast<float>(from.x + (static_cast<double>(to.x) - from.x) * u);
          const float cy = static_cast<float>(from.y + (static_cast<double>(to.y) - from.y) * u);
          const float cz = static_cast<float>(from.z + (static_cast<double>(to.z) - from.z) * u);
          const auto outline = PolygonVertices(view, poly);
          const int32_t k = records[p].kind;
          // The crossing point is tested in the projection that suits the kind: XY for walls of
          // kind 5, ZY for kind 6, and XZ otherwise.
          const bool in = k == 5 ? InsideXY(outline, cx, cy) : k == 6 ? InsideZY(outline, cz, cy) : InsideXZ(outline, cx, cz);
          if (!in) continue;
          bestT = u;
          want = &poly;
        }
      }
      ASSERT_EQ(r == 1, want != nullptr) << i;
      if (r == 1) {
        ASSERT_EQ(t.hit, want) << i;
        ++hits;
      }
    }
  }
  // More than 20 hits ensures that the hit case was exercised.
  EXPECT_GT(hits, 20);
}

TEST_F(GroundHashTest, SurfacesUnderACeiling) {
  build(MakeSampleGround(1));
  // Two ints for each surface, with at most kMaxSurfaces surfaces.
  int32_t spans[2 * GroundHash::kMaxSurfaces];
  // On the slab, and under it down to the plaza.
  ASSERT_EQ(GroundHash::SurfacesAt(spans, 10000, 10000), 2);
  EXPECT_EQ(spans[0], -80000);
  EXPECT_EQ(spans[1], -3100);
  EXPECT_EQ(spans[2], -3000 - 640);
  EXPECT_EQ(spans[3], 0);
  ASSERT_EQ(GroundHash::SurfacesAt(spans, 0, 0), 1);
  EXPECT_EQ(spans[1], 0);
  EXPECT_EQ(GroundHash::HeightAt(36000, 0), -2048);
  EXPECT_EQ(GroundHash::HeightAt(28672, 0), -1024);
  // Sampled every 1024 from 20000 below 30000: the last sample is highest.
  EXPECT_EQ(GroundHash::MinHeightOverRect(30000, 20000, 0, 1), GroundHash::HeightAt(29216, 0));
  EXPECT_LT(GroundHash::HeightAt(29216, 0), -1100);
  EXPECT_EQ(GroundHash::MinHeightOverRect(5, 5, 0, 100), GroundHash::kNoHeight);
  int32_t cells[9];
  // (2048, 2048) is the centre of a cell, so only one cell is near; (0, 0) is a corner shared by
  // four cells.
  EXPECT_EQ(GroundHash::CellsNear(2048, 2048, cells), 1);
  EXPECT_EQ(GroundHash::CellsNear(0, 0, cells), 4);
}

TEST_F(GroundHashTest, ProbeTableAndPitch) {
  GroundProbe probe(E_HTANK, false);
  EXPECT_EQ(probe.probeCount, 4);
  // The first Update returns nonzero; repeating it with the same inputs returns 0 and leaves the
  // probes as they were.
  EXPECT_NE(probe.Update(100, 0), 0);
  const float before = probe.probes[2][1];
  EXPECT_EQ(probe.Update(100, 0), 0);
  EXPECT_EQ(probe.probes[2][1], before);
  EXPECT_EQ(probe.Pitch(500), probe.cachedPitch);  // nothing sampled: pitch kept
  probe.samples[0] = 0;
  EXPECT_EQ(probe.Pitch(0), 0);
  GroundProbe pod(E_VORANPOD, false);
  EXPECT_FALSE(pod.SampleDue());
}

TEST_F(GroundHashTest, TurnSetBeforeTheFirstUpdateTakesEffectThen) {
  GroundProbe probe(E_VORANPOD, true);
  probe.SetTurn(1024, 1500.0f);  // no heading yet: nothing computed
  EXPECT_NE(probe.Update(50, 0), 0);
  GroundProbe reference(E_VORANPOD, true);
  reference.Update(50, 0);
  reference.SetTurn(1024, 1500.0f);
  // A turn set before the first Update must give the same probes as a turn set after it.
  EXPECT_EQ(probe.probes[0][0], reference.probes[0][0]);
  EXPECT_EQ(probe.probes[0][1], reference.probes[0][1]);
  EXPECT_EQ(probe.sideX, reference.sideX);
}

}  // namespace
