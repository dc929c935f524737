#include "client/ai/route_history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/ai/steering.h"
#include "client/sim/physical_object.h"
#include "client/util/call_probe.h"
#include "tools/navtool/nav_writer.h"

namespace {

using nav_writer::Build;

TEST(RouteHistoryTest, RingKeepsDistinctNodesAndOverwritesTheOldest) {
  NavGraph graph;
  RouteHistory h(graph);
  h.Remember(5);
  h.Remember(5);
  for (int32_t n = 100; n < 100 + RouteHistory::kRingSize - 1; ++n) h.Remember(n);
  EXPECT_TRUE(h.Contains(5));  // 256 distinct nodes: the first is still held
  h.Remember(1000);            // the 257th
  EXPECT_FALSE(h.Contains(5));
  EXPECT_TRUE(h.Contains(100));
  EXPECT_TRUE(h.Contains(1000));
  h.Remember(kNoNode);
  EXPECT_TRUE(h.Contains(100));  // "none" never takes a slot
}

TEST(RouteHistoryTest, TurnsBeyondASixthCostExtra) {
  NavGraph graph;
  Build(graph, {{0, 0, 0, {1}}, {1600, 0, 0, {0}}});  // link heading 1024
  RouteHistory h(graph);
  const WorldPoint goal{1600, 0, 0};
  const int64_t straight = h.LinkCost(0, 0, 1024, goal, false);
  EXPECT_EQ(h.LinkCost(0, 0, 1024 - 341, goal, false), straight);
  EXPECT_EQ(h.LinkCost(0, 0, 1024 + 341, goal, false), straight);
  EXPECT_EQ(h.LinkCost(0, 0, 1024 - 342, goal, false), straight + 1000);
  EXPECT_EQ(h.LinkCost(0, 0, 1024 + 342, goal, false), straight + 1000);
}

TEST(RouteHistoryTest, ChoiceTable) {
  const WorldPoint goal{10000, 0, 0};
  struct Case {
    const char* name;
    std::vector<nav_writer::NodeSpec> nodes;
    std::vector<int32_t> visited;
    int32_t expected;
  };
  const std::vector<Case> cases = {
      // Every neighbour visited: the cheapest still wins.
      {"all visited", {{0, 0, 0, {1, 2}}, {1600, 0, 0, {0}}, {800, 0, 0, {0}}}, {0, 1, 2}, 1},
      // A visited neighbour (10000 extra) beats a disabled one (1000000).
      {"blocked last", {{0, 0, 0, {1, 2}}, {1600, 0, 0, {}}, {-800, 0, 0, {0}}}, {2}, 2},
      // Equal costs: the lower link index.
      {"tie", {{0, 0, 0, {1, 2}}, {1600, 0, 1600, {0}}, {1600, 0, -1600, {0}}}, {}, 1},
      // A is a little nearer the goal but leads only back; B goes on to C.
      {"lookahead",
       {{0, 0, 0, {1, 2}}, {1008, 0, 0, {0}}, {960, 0, 0, {0, 3}}, {2000, 0, 0, {2}}},
       {0},
       2},
      {"no links", {{0, 0, 0, {}}}, {}, kNoNode},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NavGraph graph;
    Build(graph, c.nodes);
    RouteHistory h(graph);
    for (int32_t n : c.visited) h.Remember(n);
    EXPECT_EQ(h.ChooseNext(0, 1024, goal), c.expected);
  }
  NavGraph graph;
  RouteHistory h(graph);
  EXPECT_EQ(h.ChooseNext(kNoNode, 0, goal), kNoNode);
}

// Steers what the default steering answers: arrival, and getting stuck.
class SteeringSeam : public ObjectCallProbe, public SteeringHook {
 public:
  bool Call(const char* name, void*, bool result) override {
    calls.emplace_back(name);
    return result;
  }
  bool MoveToward(Steering&, PhysicalObject*, const WorldPoint&) override {
    if (stuckOn) stuckOn->stuck = 1;
    return arrive;
  }
  bool arrive = false;
  Steering* stuckOn = nullptr;
  std::vector<std::string> calls;
};

TEST(RouteHistoryTest, UpdateStepsStopsAtDeadEndsAndGivesUpWhenStuck) {
  NavGraph graph;
  Build(graph, {{0, 0, 0, {1}}, {1600, 0, 0, {}}, {8000, 0, 0, {0}}});
  SteeringSeam seam;
  setObjectCallProbe(&seam);
  setSteeringHook(&seam);
  PhysicalObject unit;
  unit.heading = 1024;
  unit.position = {1600, 0, 0};
  unit.speed = 50;
  Steering steering;
  const WorldPoint goal{10000, 0, 0};

  RouteHistory h(graph);
  EXPECT_EQ(h.Update(0, &unit, steering, goal), 0);
  EXPECT_EQ(h.Next(), 1);
  seam.arrive = true;
  EXPECT_EQ(h.Update(0, &unit, steering, goal), 1);
  EXPECT_TRUE(h.Contains(1));
  EXPECT_EQ(h.Next(), kNoNode);
  EXPECT_EQ(unit.blockedNode, kNoNode);
  // Node 1 leads nowhere: the unit notes its nearest node (node 1 itself
  // is disabled) and stops.
  EXPECT_EQ(h.Update(1, &unit, steering, goal), 1);
  EXPECT_EQ(unit.blockedNode, 0);
  EXPECT_EQ(unit.speed, 0);

  RouteHistory stuck(graph);
  seam.arrive = false;
  seam.stuckOn = &steering;
  EXPECT_EQ(stuck.Update(0, &unit, steering, goal), kNoNode);
  EXPECT_EQ(steering.stuck, 0);
  setObjectCallProbe(nullptr);
  setSteeringHook(nullptr);
}

}  // namespace
