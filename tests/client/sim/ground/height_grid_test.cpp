/*
 * Checks HeightGrid, a global grid of cells 768 units wide starting at -0x30000, with cells 0 to
 * 511 on each axis. Build rasterises a GroundMesh view into it, storing a quarter of each height
 * per cell, so a height of -400 is stored as -100. At reads the value for a world point scaled
 * back by four, CellValue reads a cell by index, and IsDropPointFlat compares a cell with its
 * neighbours. SetUp leaves an empty build, and cases that need a clean grid call SetUp again
 * themselves.
 */
#include "client/sim/ground/height_grid.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tools/sample_ground/sample_ground.h"

namespace {

class HeightGridTest : public ::testing::Test {
 protected:
  // Freeing first drops whatever an earlier test built. Building from an empty mesh then leaves
  // every inside cell at 0, which the flatness cases use as level ground.
  void SetUp() override {
    HeightGrid::Free();
    GroundMesh empty;
    HeightGrid::Build(empty.view());
  }
  // The grid is static state, so it is freed here to keep it from reaching the next test.
  void TearDown() override { HeightGrid::Free(); }
  // The world point at the middle of a cell.
  static int32_t mid(int32_t cell) { return cell * 768 - 0x30000 + 384; }
};

// Inside a built grid an uncovered point reads 0, while a point off the grid, or any point once
// Reset has dropped the grid, reads 1. -197376 is -0x30000 less one 768-wide cell, and 196608 is
// 0x30000, the first coordinate past the far edge. The extreme int32 coordinates must read 1 as
// well.
TEST_F(HeightGridTest, AbsentOrOutsideIsOne) {
  EXPECT_EQ(HeightGrid::At(0, 0), 0);
  EXPECT_EQ(HeightGrid::At(-197376, 0), 1);
  EXPECT_EQ(HeightGrid::At(0, 196608), 1);
  EXPECT_EQ(HeightGrid::At(INT32_MIN, INT32_MAX), 1);
  HeightGrid::Reset();
  EXPECT_EQ(HeightGrid::At(0, 0), 1);
  // With no grid, no drop point counts as flat.
  EXPECT_FALSE(HeightGrid::IsDropPointFlat(0, 0));
}

// mid(200) is 200 * 768 - 196608 + 384 = -42624, the middle of cell 200. The expectations show
// that the first and last cells on either axis are never flat, while cells 1 and 510 can be.
TEST_F(HeightGridTest, FlatnessWindows) {
  for (int32_t edge : {0, 511}) {
    EXPECT_FALSE(HeightGrid::IsDropPointFlat(mid(edge), mid(200)));
    EXPECT_FALSE(HeightGrid::IsDropPointFlat(mid(200), mid(edge)));
  }
  EXPECT_TRUE(HeightGrid::IsDropPointFlat(mid(1), mid(510)));
  // Each case sets a few cells around (200, 200) and states whether the drop point there is flat.
  // Going by the expectations, one side or one corner more than 140 away from the middle is still
  // flat, while the "opposite sides off" and "a side and the far corner" cases are not.
  struct Case {
    const char* what;
    std::vector<std::array<int32_t, 3>> cells;  // dx, dz, value around (200, 200)
    bool flat;
  } cases[] = {
      {"slope within 140", {{-1, -1, -140}, {1, 1, 140}, {0, 1, 100}}, true},
      {"one cell 141 off on a side", {{1, 0, -141}}, true},
      {"one corner 141 off", {{1, 1, 141}}, true},
      {"opposite sides off", {{1, 0, -141}, {-1, 0, -141}}, false},
      {"a side and the far corner", {{0, 1, 141}, {1, -1, 141}, {-1, -1, 141}}, false},
  };
  // SetUp is called for each case to rebuild the empty grid, so cells set by the previous case do
  // not carry over.
  for (const Case& c : cases) {
    SetUp();
    for (const auto& cell : c.cells) {
      // The offsets are added to cell 200 on both axes, and the value is narrowed to int16_t, the
      // cell type.
      HeightGrid::SetCellValue(200 + cell[0], 200 + cell[1], static_cast<int16_t>(cell[2]));
    }
    EXPECT_EQ(HeightGrid::IsDropPointFlat(mid(200), mid(200)), c.flat) << c.what;
  }
}

// Where polygons overlap, a cell keeps the smaller, more negative value, so the origin, under the
// -400, -800 and -100 squares, reads -800. A cell is clamped to int16_t, so the -9e6 triangle
// stores -32768 and At returns four times that, -131072. The polygon added with true and 0x4 would
// give -5000 at the origin, so it is left out of the grid.
TEST_F(HeightGridTest, RasterisedMeshKeepsTheSmallerValueAndClamps) {
  GroundMesh m;
  m.add({{-3000, -400, -3000}, {3000, -400, -3000}, {3000, -400, 3000}, {-3000, -400, 3000}});
  m.add({{-1000, -800, -1000}, {1000, -800, -1000}, {1000, -800, 1000}, {-1000, -800, 1000}});
  m.add({{-1000, -100, -1000}, {1000, -100, -1000}, {1000, -100, 1000}, {-1000, -100, 1000}});
  m.add({{5000, -9e6f, 5000}, {6000, -9e6f, 5000}, {6000, -9e6f, 6000}});
  m.add({{-1000, -5000, -1000}, {1000, -5000, -1000}, {1000, -5000, 1000}}, true, 0x4);
  HeightGrid::Build(m.view());
  EXPECT_EQ(HeightGrid::At(0, 0), -800);
  EXPECT_EQ(HeightGrid::At(2500, 2500), -400);
  // (20000, 20000) is outside every polygon but inside the grid, so it reads the empty value 0.
  EXPECT_EQ(HeightGrid::At(20000, 20000), 0);
  EXPECT_EQ(HeightGrid::At(5900, 5100), -32768 * 4);
  EXPECT_EQ(HeightGrid::MinValue(), -32768);
}

// Polygons are rasterised on their corners' cells: an edge's cell in a row is
// the whole part of where it crosses the row, and a polygon whose corners all
// fall in one row still covers that row.
TEST_F(HeightGridTest, PolygonsCoverTheCellsTheirEdgesCross) {
  // Coordinates count quarter cells of 192 units from the corner of cell (100, 100), and the loop
  // adds 96 to put each corner in the middle of its quarter cell. For example, x4 = 12 gives 412 *
  // 192 + 96 - 196608 = -117408, which is in cell 103.
  struct Corner {
    int32_t x4, z4;  // quarter cells from cell (100, 100)
    float y;
  };
  struct Probe {
    int32_t cx, cz, value;
  };
  struct Case {
    const char* what;
    std::vector<Corner> corners;
    std::vector<std::string> rows;  // cells 99..104 of rows 99..105, '#' covered
    std::vector<Probe> values;
  } cases[] = {
      {"triangle leaning right",
       {{0, 0, -400}, {12, 16, -400}, {0, 16, -400}},
       {"......", ".#....", ".#....", ".##...", ".###..", ".####.", "......"},
       {}},
      {"triangle leaning left",
       {{12, 0, -400}, {12, 16, -400}, {0, 16, -400}},
       {"......", "....#.", "...##.", "..###.", ".####.", ".####.", "......"},
       {}},
      {"diamond",
       {{8, 0, -400}, {16, 8, -400}, {8, 16, -400}, {0, 8, -400}},
       {"......", "...#..", "..###.", ".#####", "..###.", "...#..", "......"},
       {}},
      {"all corners in one row, sloping along it",
       {{0, 8, -160}, {13, 9, 0}, {10, 11, 0}, {2, 10, -160}},
       {"......", "......", "......", ".####.", "......", "......", "......"},
       {{100, 102, -40}, {101, 102, -30}, {102, 102, -20}, {103, 102, -10}}},
  };
  for (const Case& c : cases) {
    SetUp();
    std::vector<MeshVertex> points;
    for (const Corner& k : c.corners)
      points.push_back({static_cast<float>((400 + k.x4) * 192 + 96 - 0x30000), k.y,
                        static_cast<float>((400 + k.z4) * 192 + 96 - 0x30000)});
    GroundMesh m;
    m.add(points);
    HeightGrid::Build(m.view());
    std::vector<std::string> seen;
    // The printed window runs from cell 99 to 104 across and from row 99 to 105 down, one cell of
    // margin around the shapes. Any nonzero cell shows as '#', so a covered cell holding 0 would
    // print as '.'.
    for (int32_t cz = 99; cz <= 105; ++cz) {
      std::string row;
      for (int32_t cx = 99; cx <= 104; ++cx) row += HeightGrid::CellValue(cx, cz) ? '#' : '.';
      seen.push_back(row);
    }
    EXPECT_EQ(seen, c.rows) << c.what;
    // In the one-row case, corners at -160 and 0 give cell values from -40 to -10 along row 102,
    // each a quarter of a height between them.
    for (const Probe& p : c.values)
      EXPECT_EQ(HeightGrid::CellValue(p.cx, p.cz), p.value) << c.what << " at " << p.cx;
  }

  // A polygon reaching far past the grid on every side covers all of it.
  SetUp();
  // Corners at ±2e9 lie far beyond the grid's ±196608 span. The edge rows and columns are still
  // expected to hold -400 / 4 = -100.
  GroundMesh far;
  far.add({{-2e9f, -400, -2e9f}, {2e9f, -400, -2e9f}, {2e9f, -400, 2e9f}, {-2e9f, -400, 2e9f}});
  HeightGrid::Build(far.view());
  for (int32_t c : {0, 255, 511}) {
    EXPECT_EQ(HeightGrid::CellValue(c, 0), -100) << c;
    EXPECT_EQ(HeightGrid::CellValue(0, c), -100) << c;
    EXPECT_EQ(HeightGrid::CellValue(511, c), -100) << c;
    EXPECT_EQ(HeightGrid::CellValue(c, 511), -100) << c;
  }
}

}  // namespace
