#include "client/ai/nav_graph.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "client/ai/nav_entry.h"
#include "client/core/seams/ai_seam.h"
#include "client/render/matrix.h"
#include "client/render/pipe/render_pipe.h"
#include "client/render/renderer.h"
#include "client/render/sin_cos_tables.h"
#include "client/sim/ground/motion.h"
#include "client/sim/physical_object.h"
#include "client/util/debug_log.h"
#include "client/util/random.h"
#include "client/util/slapi.h"
#include "platform/os/file.h"
#include "tests/support/temp_dir.h"
#include "tools/navtool/nav_writer.h"

namespace {

using nav_writer::Build;
using test_support::TempDir;

bool SameNodes(std::span<const NavNode> a, std::span<const NavNode> b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(NavNode)) == 0;
}

class NavFileTest : public ::testing::Test {
 protected:
  // Loads MAP.AI through the resource manager over the test's directory
  // (which indexes its files when it is logged).
  static bool Load(NavGraph& into, const TempDir& from, std::string_view map) {
    from.write("placeholder", "x");  // an empty directory cannot be logged
    EXPECT_TRUE(SLAPI::Init(2, 2));
    EXPECT_GE(SLAPI::LogDirectory(from.str()), 0);
    const bool loaded = into.LoadForMap(map);
    SLAPI::Shutdown();
    return loaded;
  }
  TempDir dir;
  NavGraph graph;
};

TEST_F(NavFileTest, SavedGraphReadsBackIdentically) {
  Build(graph, {{-32768 * 16, 4000, 160, {1, 2}, 0x2, 0xF123},
                {16, -16, 32767 * 16, {0}},
                {800, 0, 800, {0, 1, 0}, 0x5, 0x0FFF},
                {0, 0, 0, {}}});
  ASSERT_TRUE(graph.Save((dir / "CITY7").string()));

  NavGraph loaded;
  const uint32_t before = loaded.Generation();
  ASSERT_TRUE(Load(loaded, dir, "city7"));  // names are found without regard to case
  EXPECT_TRUE(SameNodes(loaded.Nodes(), graph.Nodes()));
  EXPECT_EQ(std::vector<uint32_t>(loaded.Links().begin(), loaded.Links().end()),
            std::vector<uint32_t>(graph.Links().begin(), graph.Links().end()));
  EXPECT_NE(loaded.Generation(), before);
  for (int32_t i = 0; i < loaded.NodeCount(); ++i) EXPECT_EQ(loaded.Marks(i), 0);
}

TEST_F(NavFileTest, MissingFileLeavesAnEmptyGraph) {
  Build(graph, {{0, 0, 0, {0}}});
  EXPECT_FALSE(Load(graph, dir, "NOWHERE"));
  EXPECT_EQ(graph.NodeCount(), 0);
  EXPECT_EQ(graph.NearestNode({0, 0, 0}), kNoNode);
  EXPECT_EQ(graph.MapName(), "NOWHERE");
  // The generator gets an empty raw point list to fill; a file with nodes
  // drops it, and a file without any keeps it.
  ASSERT_NE(graph.RawPoints(), nullptr);
  EXPECT_EQ(graph.RawPoints()->listId(), kAiRawPointListId);
  EXPECT_EQ(graph.RawPoints()->count(), 0);
  ASSERT_TRUE(platform::writeFileAtomic((dir / "E.AI").string(), EncodeNodeFile({}, {})));
  EXPECT_TRUE(Load(graph, dir, "E"));
  EXPECT_NE(graph.RawPoints(), nullptr);
  Build(graph, {{0, 0, 0, {0}}});
  ASSERT_TRUE(graph.Save((dir / "ONE").string()));
  EXPECT_TRUE(Load(graph, dir, "ONE"));
  EXPECT_EQ(graph.RawPoints(), nullptr);
}

TEST_F(NavFileTest, EmptyFileOfZeroNodesAttachesAnEmptyGraph) {
  ASSERT_TRUE(platform::writeFileAtomic((dir / "E.AI").string(), EncodeNodeFile({}, {})));
  EXPECT_TRUE(Load(graph, dir, "E"));
  EXPECT_EQ(graph.NodeCount(), 0);
  EXPECT_EQ(graph.NearestNode({0, 0, 0}), kNoNode);
}

// Every refused file leaves nothing attached, whatever was there before.
TEST_F(NavFileTest, MalformedFilesAreRefused) {
  NavGraph good;
  Build(good, {{0, 0, 0, {1}}, {100, 0, 0, {0}}});
  const std::vector<uint8_t> valid = EncodeNodeFile(good.Nodes(), good.Links());
  const size_t linkCountAt = 4 + 2 * 15;
  auto put32 = [](std::vector<uint8_t> b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    return b;
  };
  auto truncated = [&](size_t n) { return std::vector<uint8_t>(valid.begin(), valid.begin() + static_cast<long>(n)); };
  std::vector<uint8_t> seventeen = valid;
  seventeen[4 + 10] = 17;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const std::vector<Case> cases = {
      {"node count huge", put32(valid, 0, 0xFFFFFFFF)},
      {"node count one past the file", put32(valid, 0, 3)},
      {"link count huge", put32(valid, linkCountAt, 0x40000000)},
      {"link index equal to N", put32(valid, linkCountAt + 4, 2)},
      {"link index huge", put32(valid, linkCountAt + 8, 0xFFFFFFFF)},
      {"first link + count past L", put32(valid, 4 + 15 + 11, 2)},
      {"first link overflowing 32 bits", put32(valid, 4 + 11, 0xFFFFFFFF)},
      {"seventeen links", seventeen},
      {"empty", {}},
      {"short node count", truncated(3)},
      {"truncated in the nodes", truncated(4 + 20)},
      {"truncated before the link count", truncated(linkCountAt + 2)},
      {"truncated in the links", truncated(valid.size() - 1)},
  };
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  debugLogReset();
  gLogFile = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(ParseNodeFile(c.bytes).fault.empty());
    ASSERT_TRUE(platform::writeFileAtomic((dir / "BAD.AI").string(), c.bytes));
    Build(graph, {{0, 0, 0, {0}}});
    const uint32_t before = graph.Generation();
    EXPECT_FALSE(Load(graph, dir, "BAD"));
    EXPECT_EQ(graph.NodeCount(), 0);
    EXPECT_EQ(graph.LinkCount(), 0);
    EXPECT_NE(graph.Generation(), before);
  }
  debugLogReset();
  gLogFile = 0;
  std::filesystem::current_path(old);
  // One line per refusal, naming the file and its fault.
  std::istringstream log(test_support::readText(dir / "bug.lst"));
  size_t lines = 0;
  for (std::string line; std::getline(log, line); ++lines) {
    EXPECT_EQ(line.rfind("BAD.AI refused: ", 0), 0u) << line;
  }
  EXPECT_EQ(lines, cases.size());
  EXPECT_TRUE(ParseNodeFile(valid).fault.empty());
  // What follows the link table is left unread.
  std::vector<uint8_t> trailing = valid;
  trailing.insert(trailing.end(), {1, 2, 3, 4, 5});
  const NodeFileContents read = ParseNodeFile(trailing);
  EXPECT_TRUE(read.fault.empty());
  EXPECT_EQ(read.nodes.size(), 2u);
  EXPECT_EQ(read.links, ParseNodeFile(valid).links);
}

TEST(NavGraphTest, NearestNodeTable) {
  NavGraph graph;
  // 0 and 1 tie for the origin; 2 is disabled but nearest; 3 far away.
  Build(graph, {{160, 0, 0, {1}}, {-160, 0, 0, {0}}, {0, 0, 16, {}}, {30000, 0, 0, {0}}});
  struct Case {
    const char* name;
    WorldPoint point;
    std::vector<int32_t> exclusions;
    int32_t expected;
  };
  const std::vector<Case> cases = {
      {"tie goes to the lower index", {0, 0, 0}, {}, 0},
      {"exclusion skips the winner", {0, 0, 0}, {0}, 1},
      {"all enabled near nodes excluded", {0, 0, 0}, {0, 1}, 3},
      {"everything excluded", {0, 0, 0}, {0, 1, 3, kNoNode, kNoNode, kNoNode, kNoNode, kNoNode}, kNoNode},
      {"far point beyond 32-bit squares", {2000000000, 0, 2000000000}, {}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(graph.NearestNode(c.point, c.exclusions), c.expected);
  }
  NavGraph empty;
  EXPECT_EQ(empty.NearestNode({0, 0, 0}), kNoNode);
}

TEST(NavGraphTest, WalkEdgeReportsJumpsMarksAndDisabledTargets) {
  NavGraph graph;
  Build(graph, {{0, 0, 0, {1, 2, 1}, 0x2}, {100, 0, 0, {0}}, {200, 0, 0, {}}});
  WalkResult e = graph.WalkEdge(0, 0);
  EXPECT_EQ(e.target, 1);
  EXPECT_FALSE(e.jump);
  EXPECT_FALSE(e.blocked);
  e = graph.WalkEdge(0, 1);
  EXPECT_EQ(e.target, 2);
  EXPECT_TRUE(e.jump);
  EXPECT_TRUE(e.blocked);  // into a disabled node

  graph.MarkBlocked(0, 1);  // the first link to node 1 only
  EXPECT_EQ(graph.Marks(0), 1);
  EXPECT_TRUE(graph.WalkEdge(0, 0).blocked);
  EXPECT_FALSE(graph.WalkEdge(0, 2).blocked);
  graph.MarkBlocked(1, 2);  // no such link
  EXPECT_EQ(graph.Marks(1), 0);

  // Attaching a new graph clears the marks.
  Build(graph, {{0, 0, 0, {1, 2, 1}, 0x2}, {100, 0, 0, {0}}, {200, 0, 0, {}}});
  EXPECT_EQ(graph.Marks(0), 0);
}

class RecordingSink : public NavDrawSink {
 public:
  bool Polygon(const WorldPoint* points, int32_t count, uint32_t colour) override {
    polygon.assign(points, points + count);
    polygonColour = colour;
    return visible;
  }
  void Line(const WorldPoint& from, const WorldPoint& to, uint32_t colour) override {
    lines.push_back({from, to, colour});
  }
  struct DrawnLine {
    WorldPoint from, to;
    uint32_t colour;
  };
  bool visible = true;
  std::vector<WorldPoint> polygon;
  uint32_t polygonColour = 0;
  std::vector<DrawnLine> lines;
};

TEST(NavGraphTest, DrawNodeDrawsItsClearanceAndColouredLinks) {
  SinCosTables::Build();
  NavGraph graph;
  // Links: plain, jump, marked blocked, into a disabled node.
  Build(graph, {{1600, 320, 1600, {1, 2, 3, 4}, 0x2, 0x2200},
                {3200, 0, 1600, {0}},
                {1600, 0, 3200, {0}},
                {0, 0, 1600, {0}},
                {1600, 0, 0, {}}});
  graph.MarkBlocked(0, 3);
  RecordingSink sink;
  EXPECT_TRUE(graph.DrawNode(0, true, &sink));
  ASSERT_EQ(sink.polygon.size(), 8u);
  EXPECT_EQ(sink.polygonColour, 0xFFFF00u);
  EXPECT_EQ(sink.polygon[0].x, 1600);
  EXPECT_EQ(sink.polygon[0].y, 320 - 100);
  EXPECT_EQ(sink.polygon[0].z, 1600 + 0x200);  // the clearance, not the cost bits
  EXPECT_EQ(sink.polygon[2].x, 1600 + 0x200);
  ASSERT_EQ(sink.lines.size(), 4u);
  EXPECT_EQ(sink.lines[0].colour, 0x00FF00u);
  EXPECT_EQ(sink.lines[1].colour, 0xFF0000u);
  EXPECT_EQ(sink.lines[2].colour, 0xFFFFFFu);
  EXPECT_EQ(sink.lines[3].colour, 0xFFFFFFu);
  EXPECT_EQ(sink.lines[0].to.x, 3200);
  // The line toward +x starts 20 to its right (toward -z).
  EXPECT_EQ(sink.lines[0].from.x, 1600);
  EXPECT_EQ(sink.lines[0].from.z, 1600 - 20);

  RecordingSink hidden;
  hidden.visible = false;
  EXPECT_FALSE(graph.DrawNode(0, true, &hidden));
  EXPECT_TRUE(hidden.lines.empty());
  RecordingSink nodeOnly;
  EXPECT_TRUE(graph.DrawNode(0, false, &nodeOnly));
  EXPECT_TRUE(nodeOnly.lines.empty());
  EXPECT_FALSE(graph.DrawNode(5, true, &nodeOnly));
}

// Through the render pipe: a node whose octagon is out of sight draws no
// links either, though its link reaches into the view.
TEST(NavGraphTest, DrawNodeThroughThePipeDrawsLinksOnlyOfSeenNodes) {
  SinCosTables::Build();
  RecordingRenderer renderer;
  SetRendererForTest(&renderer);
  RenderPipe::SetProgramMode(0);
  RenderPipe::Init();
  Matrix34 m;
  Mat34Init(m);
  RenderPipe::LoadMatrix(m);
  RenderPipe::SetObjectSpace(m);
  RenderPipe::SetCameraPos(0, 0, 0);
  NavGraph graph;
  // The camera at the origin looks along +z: node 0 is ahead, node 1 behind.
  Build(graph, {{0, 0, 4000, {1}, 0, 300}, {0, 0, -4000, {0}, 0, 300}});
  auto filed = [] {
    return RenderPipe::Bucket(RenderPipe::kKindLines).count +
           RenderPipe::Bucket(RenderPipe::kKindMain).count;
  };
  RenderPipe::BeginFrame();
  EXPECT_FALSE(graph.DrawNode(1, true, nullptr));
  EXPECT_EQ(filed(), 0);
  EXPECT_TRUE(graph.DrawNode(0, true, nullptr));
  EXPECT_EQ(filed(), 2);  // the octagon and its link, which reaches into the view
  RenderPipe::Shutdown();
  SetRendererForTest(nullptr);
}

TEST(NavGraphTest, RaiseAndLowerCost) {
  struct Case {
    uint16_t word;
    bool raised;
    uint16_t afterRaise;
    uint16_t afterLower;  // lowering the original word
  };
  const std::vector<Case> cases = {
      {0x0123, true, 0x1123, 0x0123},   // class 0 stays
      {0x1000, true, 0x2000, 0x0000},   // class 1 with clearance 0 comes down too
      {0x1001, true, 0x2001, 0x0001},
      {0xF456, false, 0xF456, 0xE456},  // class 15 never rises
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    NavGraph graph;
    Build(graph, {{0, 0, 0, {0}, 0, c.word}});
    EXPECT_EQ(graph.RaiseCost(0), c.raised);
    EXPECT_EQ(uint16_t{graph.Node(0).clearanceAndCost}, c.afterRaise);
    Build(graph, {{0, 0, 0, {0}, 0, c.word}});
    graph.LowerCost(0);
    EXPECT_EQ(uint16_t{graph.Node(0).clearanceAndCost}, c.afterLower);
  }
}

TEST(NavGraphTest, ClipByHeightDisablesTheNodesAtTheHeightInBothModes) {
  NavGraph graph;
  auto build = [&] { Build(graph, {{0, 320, 0, {1}}, {0, 480, 0, {0}}, {0, 640, 0, {0}}}); };
  auto enabled = [&] {
    std::string s;
    for (int32_t i = 0; i < graph.NodeCount(); ++i) s += graph.Node(i).linkCount ? '1' : '0';
    return s;
  };
  build();
  graph.ClipByHeight(480, 1);
  EXPECT_EQ(enabled(), "100");
  build();
  graph.ClipByHeight(480, 0);
  EXPECT_EQ(enabled(), "001");
}

TEST(NavGraphTest, PositionsDistancesAndHeadings) {
  NavGraph graph;
  Build(graph, {{0, 0, 0, {1}}, {1000, 0, 0, {0}}});
  graph.SetPosition(1, 1007, -9, 1600);  // kept to 16 units, shifted arithmetically
  EXPECT_EQ(graph.NodePosition(1).x, 992);
  EXPECT_EQ(graph.NodePosition(1).y, -16);
  EXPECT_EQ(graph.NodePosition(1).z, 1600);
  EXPECT_EQ(graph.HeadingBetween(0, 1), HeadingTo({0, 0, 0}, graph.NodePosition(1)));
  EXPECT_EQ(graph.HeadingFromPoint(0, {0, 0, -500}), 0);  // from the point along +z
  // Squares of 16-bit differences overflow 32 bits; they must not here.
  Build(graph, {{-32768 * 16, 0, -32768 * 16, {0}}});
  EXPECT_EQ(graph.DistanceSquared(0, {32767 * 16, 32767 * 16, 32767 * 16}),
            int64_t{65535} * 65535 * 2 + int64_t{32767} * 32767);
}

}  // namespace

namespace {

TEST(NavGraphTest, PickRandomNodeQualifiesWidensAndEnds) {
  NavGraph graph;
  const uint16_t wide = 800;
  // 0: one link; 1: narrow; 2: out of bounds; 3 and 4 qualify, 20000 and
  // 40000 from the origin.
  Build(graph, {{0, 0, 0, {1}, 0, wide},
                {0, 0, 0, {0, 2}, 0, 799},
                {0x40000, 0, 0, {0, 1}, 0, wide},
                {20000, 0, 0, {4, 0}, 0, wide},
                {0, 0, 40000, {3, 0}, 0, wide}});
  randomSeed(5);
  for (int i = 0; i < 8; ++i) {
    const int32_t n = graph.PickRandomNode(nullptr, 0, 0, nullptr, 0);
    EXPECT_TRUE(n == 3 || n == 4) << n;
  }
  const WorldPoint origin{0, 0, 0};
  std::vector<int32_t> chosen;
  // Nothing within 1000: the band widens until node 3 is in it.
  EXPECT_EQ(graph.PickRandomNode(&origin, 0, 1000, &chosen, 0), 3);
  EXPECT_EQ(graph.PickRandomNode(&origin, 0, 1000, &chosen, 0), 4);
  EXPECT_EQ(chosen, (std::vector<int32_t>{3, 4}));
  // Every qualifying node already chosen: the widening ends with none.
  EXPECT_EQ(graph.PickRandomNode(&origin, 0, 1000, &chosen, 0), kNoNode);
  // From round 8 on the minimum drops too, so a band beyond everything
  // comes back to the nodes.
  EXPECT_EQ(graph.PickRandomNode(&origin, 50000, 60000, nullptr, 8), 4);  // the farther first

  Build(graph, {{0, 0, 0, {1}, 0, wide}, {0, 0, 0, {0}, 0, wide}});
  EXPECT_EQ(graph.PickRandomNode(&origin, 0, 1000, nullptr, 0), kNoNode);
}

TEST(NavGraphTest, AddLinkKeepsTheLimits) {
  NavGraph graph;
  std::vector<nav_writer::NodeSpec> specs(12, {0, 0, 0, {}});
  Build(graph, specs);
  graph.ResetLinks();
  graph.StartLinks(0);
  for (int32_t t = 1; t <= 7; ++t) EXPECT_TRUE(graph.AddLink(0, t, false));
  EXPECT_FALSE(graph.AddLink(0, 8, false));  // an eighth walking link
  EXPECT_TRUE(graph.AddLink(0, 8, true));
  EXPECT_TRUE(graph.AddLink(0, 9, true));
  EXPECT_TRUE(graph.AddLink(0, 10, true));
  EXPECT_FALSE(graph.AddLink(0, 11, true));  // an eleventh link
  EXPECT_EQ(graph.Node(0).linkCount, 10);
  EXPECT_EQ(uint16_t{graph.Node(0).jumpBits}, 0x380);
  EXPECT_FALSE(graph.AddLink(0, 12, true));  // not a node
  graph.StartLinks(1);
  EXPECT_TRUE(graph.AddLink(1, 0, false));
  EXPECT_EQ(uint32_t{graph.Node(1).firstLink}, 10u);
  EXPECT_FALSE(graph.AddLink(0, 5, true));  // node 0's run is closed
  EXPECT_EQ(graph.WalkEdge(1, 0).target, 0);
}

}  // namespace

namespace {

// A pod stuck against a wall for long enough is rescued to the node of the
// city's graph nearest to it, which the ring of rescues remembers.
TEST(NavRescueTest, AStuckObjectLandsOnTheNearestNode) {
  SinCosTables::Build();
  NavGraph& graph = NavGraph::Instance();
  nav_writer::Grid(graph, 6, 6, 4000);
  InstallNav(&NavGraphEntry::Exports());
  Motion::Reset();

  PhysicalObject object;
  object.type = 7;
  object.motionFlags = 0x100;
  object.position = WorldPoint{9300, -50, 13900};
  // The grid's nodes stand 4000 apart from the origin: (8000, 0, 12000) is
  // the nearest.
  const WorldPoint expected{8000, 0, 12000};
  for (int i = 0; i < 31 && object.rescueState != 2; ++i) object.CountWallStuck(true);

  const auto same = [](const WorldPoint& a, const WorldPoint& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
  };
  EXPECT_EQ(object.rescueState, 2);
  EXPECT_TRUE(same(object.position, expected));
  EXPECT_TRUE(same(object.saved, expected));
  EXPECT_TRUE(same(Motion::RescueRing()[0], expected));

  InstallNav(nullptr);
  graph.Clear();
}

}  // namespace
