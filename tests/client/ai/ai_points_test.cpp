#include "client/ai/ai_points.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <tuple>

#include "client/ai/ai_ground.h"
#include "client/ai/nav_graph.h"
#include "client/render/sin_cos_tables.h"
#include "client/sim/ground/ground_hash.h"
#include "platform/os/file.h"
#include "tests/support/temp_dir.h"
#include "tools/sample_ground/sample_ground.h"
#include "tools/slb/slb_writer.h"

namespace {

// A floor at height 0 between two walls along z at x = -halfWidth and
// x = +halfWidth; open beyond 3000 in z.
class CorridorGround : public AiGround {
 public:
  int32_t halfWidth = 1000;
  int32_t SurfacesAt(int32_t* out, int32_t, int32_t) override {
    out[0] = -999999;
    out[1] = 0;
    return 1;
  }
  int32_t HeightAt(int32_t, int32_t) override { return 0; }
  int32_t Probe(int32_t x, int32_t, int32_t, int32_t* h, bool* found) override {
    *h = 0;
    *found = true;
    return std::abs(x) >= halfWidth ? 4 : 1;
  }
  bool TraceSegment(const WorldPoint&, const WorldPoint&) override { return false; }
  bool WorldAccepts(int32_t, int32_t, int32_t) override { return true; }
};

class AiPointsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SinCosTables::Build();
    SetAiGround(&ground);
    AiPoints::Reset();
  }
  void TearDown() override {
    SetAiGround(nullptr);
    AiPoints::Reset();
    AiPoints::SetConnectionTester(nullptr);
  }
  CorridorGround ground;
};

TEST_F(AiPointsTest, CircleContainsUpToRadiusPlus400InItsBand) {
  AiCircle c;
  c.x = 1000;
  c.z = -2000;
  c.radius = 600;
  c.bandLow = -50;
  c.bandHigh = 50;
  EXPECT_TRUE(c.Contains({1000 + 1000, 0, -2000}));
  EXPECT_FALSE(c.Contains({1000 + 1001, 0, -2000}));
  EXPECT_TRUE(c.Contains({1000 + 600, 0, -2000 + 800}));  // 1000 on the diagonal
  EXPECT_FALSE(c.Contains({1000, 51, -2000}));
  EXPECT_TRUE(c.Contains({1000, -50, -2000}));
}

TEST_F(AiPointsTest, RadiusIsTheSmallestFreeDistanceLess128) {
  for (auto [free, built] : {std::pair{527, false}, {528, true}}) {
    AiCircle c;
    const bool ok = AiCircle::Build({0, 0, 0}, &c, [free = free](AiCircle&, const WorldPoint&, int32_t) { return free; });
    EXPECT_EQ(ok, built) << free;
    if (ok) {
      EXPECT_EQ(c.radius, 400);
    }
  }
  // A first side below 64 fails at once.
  AiCircle c;
  EXPECT_FALSE(AiCircle::Build({0, 0, 0}, &c, [](AiCircle&, const WorldPoint&, int32_t) { return 63; }));
}

TEST_F(AiPointsTest, CentreMovesToTheMiddleOfACorridor) {
  AiCircle c;
  ASSERT_TRUE(AiCircle::Build({600, 0, 500}, &c));
  // Across the corridor the centre lies mid-way; along it, it may slide,
  // since no sampled direction is square to the walls.
  EXPECT_LE(std::abs(c.x), 64);
  // Walls 1000 from the middle: the last free sample lies within a step.
  EXPECT_GE(c.radius, 1000 - 64 - 128);
  EXPECT_LE(c.radius, 1000 - 128);
  ground.halfWidth = 500;  // 1000 wide: radius below 400
  EXPECT_FALSE(AiCircle::Build({0, 0, 0}, &c));
}

TEST_F(AiPointsTest, TrianglesAreSplitToTheEdgeLimitAndBoundsSkipThem) {
  std::vector<WorldPoint> out;
  AiGrid::SubdivideTriangle({0, 0, 0}, {1800, 0, 0}, {900, 0, 1000}, &out, 100);
  EXPECT_EQ(out.size(), 1u);
  out.clear();
  AiGrid::SubdivideTriangle({0, 0, 0}, {7200, 0, 0}, {0, 0, 7200}, &out, 100000);
  EXPECT_GT(out.size(), 16u);
  out.clear();
  AiGrid::SubdivideTriangle({0, 0, 0}, {720000, 0, 0}, {0, 0, 720000}, &out, 50);
  EXPECT_EQ(out.size(), 50u);
  EXPECT_TRUE(AiPoints::OutOfBounds({110001, 0, 0}, {120000, 0, 5}, {130000, 0, 9}));
  EXPECT_FALSE(AiPoints::OutOfBounds({110000, 0, 0}, {120000, 0, 5}, {130000, 0, 9}));
  EXPECT_TRUE(AiPoints::OutOfBounds({0, 0, -110001}, {5, 0, -120000}, {9, 0, -130000}));
}

// Links between circles nearer than 5000 walk; farther ones jump.
class DistanceTester : public AiConnectionTester {
 public:
  bool Walk(const WorldPoint& a, const WorldPoint& b) override { return IntDistance(a, b) < 5000; }
  bool Jump(const WorldPoint&, const WorldPoint&) override { return true; }
};

TEST(AiGenerateTest, GenerateAndConnectWriteANodeFileTheLoaderTakes) {
  SinCosTables::Build();
  GroundHash::Free();
  // A 24000-square floor: open, walled by its edges.
  GroundMesh mesh;
  mesh.add({{-12000, 0, -12000}, {12000, 0, -12000}, {12000, 0, 12000}, {-12000, 0, 12000}});
  GroundHash::BuildFromMesh(mesh.view());
  test_support::TempDir dir;
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  NavGraph& graph = NavGraph::Instance();
  EXPECT_FALSE(graph.LoadForMap("FLOOR"));
  ASSERT_NE(graph.RawPoints(), nullptr);
  DistanceTester tester;
  AiPoints::SetConnectionTester(&tester);
  EXPECT_TRUE(AiPoints::Generate());
  EXPECT_GT(graph.RawPoints()->count(), 100);
  const int32_t circles = static_cast<int32_t>(AiPoints::Circles().size());
  EXPECT_GT(circles, 4);
  EXPECT_EQ(graph.NodeCount(), circles);
  EXPECT_TRUE(AiPoints::Connect());
  const auto bytes = platform::readWholeFile("FLOOR.AI");
  std::filesystem::current_path(old);
  AiPoints::SetConnectionTester(nullptr);
  GroundHash::Free();
  ASSERT_TRUE(bytes);
  const NodeFileContents file = ParseNodeFile(*bytes);
  ASSERT_TRUE(file.fault.empty()) << file.fault;
  ASSERT_EQ(static_cast<int32_t>(file.nodes.size()), circles);
  EXPECT_GT(file.links.size(), 0u);
  for (const NavNode& n : file.nodes) {
    EXPECT_LE(n.linkCount, NavGraph::kMaxLinks);
    int walking = 0;
    for (int i = 0; i < n.linkCount; ++i) walking += (n.jumpBits >> i & 1) == 0;
    EXPECT_LE(walking, NavGraph::kMaxWalkingLinks);
    EXPECT_GE(n.clearanceAndCost & 0xFFF, 400);
  }
}

class RefusingTester : public AiConnectionTester {
 public:
  bool Walk(const WorldPoint&, const WorldPoint&) override { return false; }
  bool Jump(const WorldPoint&, const WorldPoint&) override { return false; }
};

// A city's node file is never written over by a graph with no nodes or no
// links: "aipoint" leaves a map that read its file alone, neither command
// writes a file without nodes, and a "connect" that finds no link keeps
// the links there were.
TEST(AiGenerateTest, AGoodGraphIsNeverReplacedByAnEmptyOne) {
  SinCosTables::Build();
  GroundHash::Free();
  GroundMesh mesh;
  mesh.add({{-12000, 0, -12000}, {12000, 0, -12000}, {12000, 0, 12000}, {-12000, 0, 12000}});
  GroundHash::BuildFromMesh(mesh.view());
  test_support::TempDir dir;
  // Back to where the run was, however the test ends.
  struct Cwd {
    std::filesystem::path old = std::filesystem::current_path();
    ~Cwd() { std::filesystem::current_path(old); }
  } cwd;
  std::filesystem::current_path(dir.path());
  RefusingTester tester;
  AiPoints::SetConnectionTester(&tester);
  NavGraph& graph = NavGraph::Instance();

  std::vector<NavNode> nodes(3);
  for (int i = 0; i < 3; ++i) {
    nodes[size_t(i)] = NavNode{};
    nodes[size_t(i)].x = int16_t(i * 200);
    nodes[size_t(i)].clearanceAndCost = 900;
    nodes[size_t(i)].linkCount = 2;
    nodes[size_t(i)].firstLink = uint32_t(2 * i);
  }
  const std::vector<uint32_t> links = {1, 2, 0, 2, 0, 1};
  const std::vector<uint8_t> good = EncodeNodeFile(nodes, links);
  ASSERT_TRUE(platform::writeFileAtomic("CITY.AI", good));
  {
    slb_writer::ScopedResources resources(dir.str());
    ASSERT_TRUE(graph.LoadForMap("CITY"));
  }
  EXPECT_FALSE(AiPoints::Generate());
  EXPECT_FALSE(AiPoints::Connect());
  const auto kept = platform::readWholeFile("CITY.AI");
  ASSERT_TRUE(kept);
  EXPECT_EQ(*kept, good);
  EXPECT_EQ(graph.NodeCount(), 3);
  EXPECT_EQ(std::vector<uint32_t>(graph.Links().begin(), graph.Links().end()), links);
  EXPECT_EQ(graph.Node(2).linkCount, 2);

  // A node file without nodes is no graph: a run makes the city's graph over it.
  ASSERT_TRUE(platform::writeFileAtomic("EMPTY.AI", EncodeNodeFile({}, {})));
  {
    slb_writer::ScopedResources resources(dir.str());
    ASSERT_TRUE(graph.LoadForMap("EMPTY"));
  }
  EXPECT_TRUE(AiPoints::Generate());
  AiPoints::Reset();
  {
    slb_writer::ScopedResources resources(dir.str());
    ASSERT_TRUE(graph.LoadForMap("EMPTY"));
  }
  EXPECT_GT(graph.NodeCount(), 0);

  // A map without a file whose ground gives no circle.
  GroundHash::Free();
  ASSERT_FALSE(graph.LoadForMap("BARE"));
  EXPECT_FALSE(AiPoints::Generate());
  EXPECT_FALSE(AiPoints::Connect());
  const bool written = std::filesystem::exists("BARE.AI");
  AiPoints::SetConnectionTester(nullptr);
  AiPoints::Reset();
  graph.Clear();
  EXPECT_FALSE(written);
}

}  // namespace

namespace {

// Traces hit while the budget lasts.
class HitGround : public CorridorGround {
 public:
  int32_t hits = 0;
  int32_t traces = 0;
  bool TraceSegment(const WorldPoint& a, const WorldPoint& b) override {
    ++traces;
    EXPECT_NEAR(IntDistance(a, b), 30000, 150);
    return traces <= hits;
  }
};

TEST(AiDeathBlossomTest, EightHitsOfSixtyFourReject) {
  SinCosTables::Build();
  for (auto [hits, open, traces] : {std::tuple{7, true, 64}, {8, false, 8}, {0, true, 64}}) {
    HitGround ground;
    ground.hits = hits;
    SetAiGround(&ground);
    EXPECT_EQ(AiPoints::DeathBlossom({0, -400, 0}), open) << hits;
    EXPECT_EQ(ground.traces, traces) << hits;
    SetAiGround(nullptr);
  }
}

}  // namespace
