#include "client/ai/path_search.h"

#include <gtest/gtest.h>

#include <vector>

#include "tools/navtool/nav_writer.h"

namespace {

using nav_writer::Build;

std::vector<int32_t> Nodes(const PathSearch& s) {
  std::vector<int32_t> out;
  for (const auto& e : s.Path()) out.push_back(e.node);
  return out;
}

std::vector<bool> Jumps(const PathSearch& s) {
  std::vector<bool> out;
  for (const auto& e : s.Path()) out.push_back(e.jump);
  return out;
}

struct Outcome {
  int32_t result;
  bool complete;
};

Outcome RunToEnd(PathSearch& s, bool allowPartial) {
  int32_t length = -7;
  bool complete = false;
  const int32_t r = s.Run(&length, 0, &complete, allowPartial);
  if (r > 0) {
    EXPECT_EQ(length, r);
  }
  return {r, complete};
}

TEST(PathSearchTest, StartAtTheGoalIsAOneNodePath) {
  NavGraph graph;
  Build(graph, {{0, 0, 0, {1}}, {1000, 0, 0, {0}}});
  PathSearch s(graph);
  ASSERT_TRUE(s.Begin(0, {10, 0, 10}, 0));
  bool complete = false;
  EXPECT_EQ(s.Run(nullptr, 80, &complete, false), 1);
  EXPECT_TRUE(complete);
  EXPECT_EQ(Nodes(s), std::vector<int32_t>{0});

  // Range mode with the start already farther than the range.
  ASSERT_TRUE(s.Begin(1, {0, 0, 0}, 500));
  EXPECT_EQ(RunToEnd(s, false).result, 1);
  EXPECT_EQ(Nodes(s), std::vector<int32_t>{1});
}

TEST(PathSearchTest, BeginRefusesMissingStartOrGoal) {
  NavGraph graph;
  PathSearch s(graph);
  EXPECT_FALSE(s.Begin(0, {0, 0, 0}, 0));  // empty graph
  Build(graph, {{0, 0, 0, {0}}});
  EXPECT_FALSE(s.Begin(kNoNode, {0, 0, 0}, 0));
  EXPECT_FALSE(s.Begin(1, {0, 0, 0}, 0));
}

// 0 reaches 2 first by a jump link; the cheaper way round through 1 is
// found later and ignored. The jump flag sits on the entry the jump leaves.
TEST(PathSearchTest, FirstDiscoveryWinsOverACheaperLaterRoute) {
  NavGraph graph;
  Build(graph, {{0, 0, 0, {2, 1}, 0x1},
                {0, 0, 1000, {0, 2}},
                {1000, 0, 0, {0, 1, 3}},
                {2000, 0, 0, {2}}});
  PathSearch s(graph);
  ASSERT_TRUE(s.Begin(0, {2000, 0, 0}, 0));
  const Outcome o = RunToEnd(s, false);
  EXPECT_EQ(o.result, 3);
  EXPECT_TRUE(o.complete);
  EXPECT_EQ(Nodes(s), (std::vector<int32_t>{0, 2, 3}));
  EXPECT_EQ(Jumps(s), (std::vector<bool>{true, false, false}));
  WorldPoint p{};
  bool jump = false;
  EXPECT_EQ(s.GetPath(1, &p, &jump), 2);
  EXPECT_EQ(p.x, 992);  // positions are kept to 16 units
  EXPECT_FALSE(jump);
  EXPECT_EQ(s.GetPath(3, &p, &jump), kNoNode);
}

TEST(PathSearchTest, UnreachableGoalGivesAPartialPathOrIsRefused) {
  NavGraph graph;
  // A chain 0-1-2 toward x, and an island 3-4 beyond it.
  Build(graph, {{0, 0, 0, {1}},
                {1000, 0, 0, {0, 2}},
                {2000, 0, 0, {1}},
                {9000, 0, 0, {4}},
                {9000, 0, 1000, {3}}});
  PathSearch s(graph);
  ASSERT_TRUE(s.Begin(1, {9000, 0, 0}, 0));
  Outcome o = RunToEnd(s, true);
  EXPECT_EQ(o.result, 2);
  EXPECT_FALSE(o.complete);
  EXPECT_EQ(Nodes(s), (std::vector<int32_t>{1, 2}));  // closest to the goal

  ASSERT_TRUE(s.Begin(1, {9000, 0, 0}, 0));
  EXPECT_EQ(RunToEnd(s, false).result, kSearchAbort);

  // Range mode: get 20000 away from x = 9000, impossible; the partial path
  // ends at the farthest node.
  ASSERT_TRUE(s.Begin(1, {9000, 0, 0}, 20000));
  o = RunToEnd(s, true);
  EXPECT_FALSE(o.complete);
  EXPECT_EQ(Nodes(s), (std::vector<int32_t>{1, 0}));
}

TEST(PathSearchTest, BlockedLinksAreNeverFollowed) {
  NavGraph graph;
  // Direct 0 -> 3 is marked; 0 -> 1 leads into disabled 1; the way is 0-2-3.
  Build(graph, {{0, 0, 0, {3, 1, 2}},
                {500, 0, 0, {}},
                {0, 0, 1000, {0, 3}},
                {1000, 0, 0, {0, 2}}});
  graph.MarkBlocked(0, 3);
  PathSearch s(graph);
  ASSERT_TRUE(s.Begin(0, {1000, 0, 0}, 0));
  EXPECT_EQ(RunToEnd(s, false).result, 3);
  EXPECT_EQ(Nodes(s), (std::vector<int32_t>{0, 2, 3}));
}

// A start whose every link is blocked ends with no best record: that is an
// abort even with partial paths allowed, so nobody re-runs it for ever.
TEST(PathSearchTest, NothingReachableEndsAsAbort) {
  NavGraph graph;
  Build(graph, {{0, 0, 0, {1}}, {1000, 0, 0, {0}}});
  graph.MarkBlocked(0, 1);
  PathSearch s(graph);
  ASSERT_TRUE(s.Begin(0, {1000, 0, 0}, 0));
  EXPECT_EQ(RunToEnd(s, true).result, kSearchAbort);
}

TEST(PathSearchTest, BudgetBoundsTheWorkAndANewGraphAbortsTheSearch) {
  NavGraph graph;
  nav_writer::Grid(graph, 20, 20, 1000);
  PathSearch s(graph);
  ASSERT_TRUE(s.Begin(0, {19000, 0, 19000}, 0));
  bool complete = false;
  int32_t calls = 0;
  int32_t r = 0;
  while ((r = s.Run(nullptr, 5, &complete, false)) == 0) ++calls;
  EXPECT_GT(calls, 1);
  ASSERT_EQ(r, 39);  // a shortest 4-neighbour route across
  EXPECT_TRUE(complete);
  for (size_t i = 0; i + 1 < s.Path().size(); ++i) {
    const int32_t a = s.Path()[i].node;
    const int32_t b = s.Path()[i + 1].node;
    EXPECT_EQ(std::abs(a - b) == 1 || std::abs(a - b) == 20, true) << a << " " << b;
  }

  ASSERT_TRUE(s.Begin(0, {19000, 0, 19000}, 0));
  EXPECT_EQ(s.Run(nullptr, 1, &complete, true), 0);
  nav_writer::Grid(graph, 3, 3, 1000);  // the indices held no longer mean anything
  EXPECT_EQ(s.Run(nullptr, 0, &complete, true), kSearchAbort);
  ASSERT_TRUE(s.Begin(0, {2000, 0, 2000}, 0));
  EXPECT_EQ(RunToEnd(s, false).result, 5);
}

TEST(PathSearchTest, CostClassesSteerTheOrderAndReservationsBalance) {
  NavGraph graph;
  // Two ways from 0 to 3: through 1 (class 15) or through 2 (class 0). Both
  // are first discovered from 0; the cheap one is expanded first.
  Build(graph, {{0, 0, 0, {1, 2}},
                {1000, 0, 1000, {0, 3}, 0, 0xF3E8},
                {1000, 0, -1000, {0, 3}},
                {2000, 0, 0, {1, 2}}});
  PathSearch s(graph);
  ASSERT_TRUE(s.Begin(0, {2000, 0, 0}, 0));
  EXPECT_EQ(RunToEnd(s, false).result, 3);
  EXPECT_EQ(Nodes(s), (std::vector<int32_t>{0, 2, 3}));

  EXPECT_FALSE(s.Reserve(1));  // class 15 cannot rise
  EXPECT_TRUE(s.Reserve(2));
  s.Release(2);
  EXPECT_EQ(graph.CostClass(1), 15);
  EXPECT_EQ(graph.CostClass(2), 0);
}

}  // namespace
