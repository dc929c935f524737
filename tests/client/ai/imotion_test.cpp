/*
 * Tests the route executor IMotion and the one search queue that all executors share. Each test
 * builds a nav graph into the NavGraph singleton with nav_writer::Build and wraps PhysicalObjects
 * in executors. Each step has every owner call GoTo and then runs IMotion::RunSearchQueue once.
 * SteeringSeam stands in for both the object-call probe and the steering hook, so a move arrives
 * at once or gets stuck when a test asks. SetUp and TearDown reset the queue's static state and
 * the graph, so no queued executor or reservation carries over between tests.
 */
#include "client/ai/imotion.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/ai/ai_motion.h"
#include "client/ai/path_search.h"
#include "client/core/game.h"
#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/core/type_codes.h"
#include "client/sim/physical_object.h"
#include "client/util/call_probe.h"
#include "tools/navtool/nav_writer.h"

namespace {

using nav_writer::NodeSpec;

// A W x H grid of specs, 4-neighbour links, node index z * w + x.
std::vector<NodeSpec> GridSpecs(int32_t w, int32_t h, int32_t spacing) {
  // Specs are pushed row by row, so a node's vector index is z * w + x, the same index its
  // neighbours' links use.
  std::vector<NodeSpec> specs;
  for (int32_t z = 0; z < h; ++z) {
    for (int32_t x = 0; x < w; ++x) {
      NodeSpec s{x * spacing, 0, z * spacing, {}};
      // Edge nodes get fewer links. On an 8-wide grid node 0 links only to 1 and 8, while node 19
      // (x 3, z 2) links to 18, 20, 11 and 27.
      if (x > 0) s.links.push_back(static_cast<uint32_t>(z * w + x - 1));
      if (x + 1 < w) s.links.push_back(static_cast<uint32_t>(z * w + x + 1));
      if (z > 0) s.links.push_back(static_cast<uint32_t>((z - 1) * w + x));
      if (z + 1 < h) s.links.push_back(static_cast<uint32_t>((z + 1) * w + x));
      specs.push_back(s);
    }
  }
  return specs;
}

// Steering arrives at once unless told otherwise.
// A steering named `stuckOn` gets stuck instead.
class SteeringSeam : public ObjectCallProbe, public SteeringHook {
 public:
  // Only the one Steering object whose address matches stuckOn is marked stuck and reports no
  // arrival. Every other call returns the shared arrive flag.
  bool MoveToward(Steering& s, PhysicalObject*, const WorldPoint&) override {
    if (&s == stuckOn) {
      s.stuck = 1;
      return false;
    }
    return arrive;
  }
  // With true, each move finishes at once. A test sets it to false so that a unit stays exactly
  // where the test placed it.
  bool arrive = true;
  const Steering* stuckOn = nullptr;
};

struct Unit {
  // Registration is optional because the snap-to-node test needs an id that IdRegistry does not
  // know yet.
  explicit Unit(int32_t id, WorldPoint at, bool registered = true) {
    object.id = id;
    object.position = at;
    if (registered) IdRegistry::Add(id, 0, 0);
  }
  PhysicalObject object;
};

class IMotionTest : public ::testing::Test {
 protected:
  // The message system and registry start before any executor exists, since executors get message
  // handles and Units add their ids.
  void SetUp() override {
    MessageSystem::Init();
    IdRegistry::Init();
    setObjectCallProbe(&seam);
    setSteeringHook(&seam);
    IMotion::resetForTests();
    RouteDebug = false;
    AddGameTicks(1000);
  }
  void TearDown() override {
    IMotion::resetForTests();
    RouteDebug = false;
    // NavGraph is a singleton, so it is cleared here, or one test's nodes would reach the next
    // test.
    NavGraph::Instance().Clear();
    setObjectCallProbe(nullptr);
    setSteeringHook(nullptr);
    IdRegistry::Shutdown();
    MessageSystem::clearHandlers();
    MessageSystem::Shutdown();
  }
  static NavGraph& Graph() { return NavGraph::Instance(); }

  // One simulation step: every owner calls GoTo, then the queue runs.
  struct Mover {
    IMotion* motion;
    int32_t goalId;
    const WorldPoint* goal;
    bool wander = false;
  };
  // Movers call GoTo in vector order, which sets queue order. In the first test this puts a ahead
  // of b.
  static void Step(const std::vector<Mover>& movers) {
    for (const Mover& m : movers) m.motion->GoTo(m.goalId, m.goal, m.wander);
    IMotion::RunSearchQueue();
  }
  // Steps until every mover has a route (at most `limit` steps).
  static bool StepUntilRouted(const std::vector<Mover>& movers, int limit = 40) {
    // The check comes before each step, so movers that already have routes return true after zero
    // steps. Movers with no route after `limit` steps return false.
    for (int i = 0; i < limit; ++i) {
      bool all = true;
      for (const Mover& m : movers) all = all && m.motion->State() == IMS_ONPATH;
      if (all) return true;
      Step(movers);
    }
    return false;
  }

  SteeringSeam seam;
};

TEST_F(IMotionTest, TwoExecutorsQueueAndTheSecondWaitsForTheFirstsSearch) {
  nav_writer::Build(Graph(), GridSpecs(8, 8, 1600));
  Unit ua(1, {0, 0, 0}), ub(2, {0, 0, 1600});
  IMotion a(&ua.object), b(&ub.object);
  const WorldPoint goal{11200, 0, 11200};
  // Before any GoTo the executor already reports SEARCHQUEUED, but it holds no queue position.
  EXPECT_EQ(a.State(), IMS_SEARCHQUEUED);
  EXPECT_EQ(a.QueuePosition(), -1);  // no goal yet

  // After the first step a holds the search slot and b waits first in line.
  Step({{&a, 1, &goal}, {&b, 1, &goal}});
  EXPECT_EQ(IMotion::Active(), &a);
  EXPECT_EQ(b.QueuePosition(), 0);

  Step({{&a, 1, &goal}, {&b, 1, &goal}});
  EXPECT_EQ(a.State(), IMS_ONPATH);
  EXPECT_TRUE(a.Complete());
  // On the 8x8 grid with spacing 1600, the start (0, 0) is node 0 and the goal (11200, 11200) is
  // node 7 * 8 + 7 = 63.
  EXPECT_EQ(a.RouteNodes().front(), 0);
  EXPECT_EQ(a.RouteNodes().back(), 63);
  EXPECT_EQ(a.follower().points().size(), a.RouteNodes().size());
  EXPECT_EQ(b.State(), IMS_SEARCHQUEUED);
  EXPECT_EQ(b.QueuePosition(), 0);

  // b's search starts only on the step after a's route is done, not in the same step.
  Step({{&a, 1, &goal}, {&b, 1, &goal}});
  EXPECT_EQ(IMotion::Active(), &b);
  EXPECT_EQ(b.State(), IMS_SEARCHING);
  Step({{&a, 1, &goal}, {&b, 1, &goal}});
  EXPECT_EQ(b.State(), IMS_ONPATH);
  // b starts at (0, 1600), which is node 1 * 8 + 0 = 8.
  EXPECT_EQ(b.RouteNodes().front(), 8);
}

// A grid plus one enabled node that no link reaches: a search toward it
// explores the whole grid, more than one step's budget.
std::vector<NodeSpec> GridWithIsland() {
  std::vector<NodeSpec> specs = GridSpecs(10, 10, 1600);
  // The island is node 100, and its only link points to itself, so no grid node leads there.
  specs.push_back({40000, 0, 40000, {100}});
  return specs;
}

TEST_F(IMotionTest, AnOwnerThatStopsCallingGoToAbandonsItsSearch) {
  nav_writer::Build(Graph(), GridWithIsland());
  Unit ua(1, {0, 0, 0});
  IMotion a(&ua.object);
  const WorldPoint island{40000, 0, 40000};
  Step({{&a, 1, &island}});
  Step({{&a, 1, &island}});
  EXPECT_EQ(IMotion::Active(), &a);  // still searching after 80 expansions
  // This queue run has no GoTo before it, so it drops the active search, and the executor goes
  // back to queued without a position.
  IMotion::RunSearchQueue();         // no GoTo this step
  EXPECT_EQ(IMotion::Active(), nullptr);
  EXPECT_EQ(a.State(), IMS_SEARCHQUEUED);
  a.GoTo(1, &island, false);  // asking again queues it again
  EXPECT_EQ(a.QueuePosition(), 0);
}

TEST_F(IMotionTest, ASearchThatRunsTooLongWhileOthersWaitIsGivenUp) {
  nav_writer::Build(Graph(), GridWithIsland());
  Unit ua(1, {0, 0, 0}), ub(2, {1600, 0, 0});
  IMotion a(&ua.object), b(&ub.object);
  const WorldPoint island{40000, 0, 40000};
  Step({{&a, 1, &island}, {&b, 1, &island}});
  Step({{&a, 1, &island}, {&b, 1, &island}});
  EXPECT_EQ(IMotion::Active(), &a);
  // Once kSearchTimeout ticks have passed while b waits, the next queue run gives up a's search.
  AddGameTicks(IMotion::kSearchTimeout);
  Step({{&a, 1, &island}, {&b, 1, &island}});
  EXPECT_EQ(IMotion::Active(), nullptr);
  EXPECT_EQ(a.State(), IMS_SEARCHFAILED);
  // The slot passes to b, and a's further GoTo puts it back in line behind b.
  Step({{&a, 1, &island}, {&b, 1, &island}});
  EXPECT_EQ(IMotion::Active(), &b);
  EXPECT_EQ(a.QueuePosition(), 0);

  // Alone, with partial routes refused, the search ends without a path.
  IMotion::resetForTests();
  Unit uc(3, {0, 0, 0});
  IMotion c(&uc.object);
  // Six steps without wandering are not enough to turn the unreachable goal into a route.
  for (int i = 0; i < 6; ++i) Step({{&c, 1, &island}});
  EXPECT_EQ(c.State(), IMS_SEARCHFAILED);
  // Wandering takes the partial route to the grid node nearest the island.
  for (int i = 0; i < 8 && c.State() != IMS_ONPATH; ++i) Step({{&c, 2, &island, true}});
  ASSERT_EQ(c.State(), IMS_ONPATH);
  EXPECT_FALSE(c.Complete());
  // Node 99 is the far grid corner (14400, 14400), the grid node closest to the island.
  EXPECT_EQ(c.RouteNodes().back(), 99);
}

// Told to go where no route leads, a unit that cannot drive straight there
// takes the route to the reachable node nearest the goal.
TEST_F(IMotionTest, AUnitSentWhereNoRouteLeadsTakesAPartialRoute) {
  nav_writer::Build(Graph(), GridWithIsland());
  Unit u(1, {0, 0, 0});
  u.object.type = E_HTANK;
  AIMotion motion(&u.object);
  const int32_t island[3] = {40000, 0, 40000};
  motion.SetMode(M_GOPOSITION, island);
  // The stuck marker points at the motion's own go-steering, so the first Update finds direct
  // driving blocked.
  seam.stuckOn = motion.goSteering();
  motion.Update(1);
  ASSERT_EQ(motion.goSteering(), nullptr);  // stuck: the route executor takes over
  seam.stuckOn = nullptr;
  // Each Update comes before a queue run, the same order Step uses.
  for (int i = 0; i < 40 && motion.executor().State() != IMS_ONPATH; ++i) {
    motion.Update(1);
    IMotion::RunSearchQueue();
  }
  ASSERT_EQ(motion.executor().State(), IMS_ONPATH);
  EXPECT_FALSE(motion.executor().Complete());
  EXPECT_EQ(motion.executor().RouteNodes().back(), 99);
  // The motion keeps its GOPOSITION mode while the executor drives the route under it.
  EXPECT_EQ(motion.Mode(), M_GOPOSITION);
}

TEST_F(IMotionTest, AGoalThatMovesMoreThan2000OnXOrZAsksForANewRoute) {
  nav_writer::Build(Graph(), GridSpecs(8, 8, 1600));
  Unit ua(1, {0, 0, 0});
  IMotion a(&ua.object);
  WorldPoint goal{11200, 0, 11200};
  ASSERT_TRUE(StepUntilRouted({{&a, 1, &goal}}));

  // A shift of exactly 2000 is not over the limit, so no new search is queued.
  goal.x += 2000;
  a.GoTo(1, &goal, false);
  // Reaching point 0 puts the current node at the route's first node, 0.
  MessageSystem::Send(a.handle(), MSG_REACHED, 0);
  EXPECT_EQ(a.QueuePosition(), -1);
  EXPECT_EQ(a.CurrentNode(), 0);

  // The total shift is now 2001, which is over the limit, so GoTo queues a new search.
  goal.x += 1;
  a.GoTo(1, &goal, false);
  MessageSystem::Send(a.handle(), MSG_REACHED, 1);
  EXPECT_EQ(a.QueuePosition(), 0);
  EXPECT_EQ(a.State(), IMS_ONPATH);  // the route stays until the new one comes

  // A point index from a message is checked.
  MessageSystem::Send(a.handle(), MSG_REACHED, 1000);
  MessageSystem::Send(a.handle(), MSG_REACHED, -5);

  MessageSystem::Send(a.handle(), MSG_COMPLETE);
  // MSG_COMPLETE empties the route and sets routeFinished.
  EXPECT_EQ(a.PathLength(), 0);
  EXPECT_EQ(a.routeFinished, 1);
}

TEST_F(IMotionTest, AJumpGivesThePointAfterItItsHeading) {
  // A row 0-1-2-3-4; the step 3 -> 4 is a jump.
  nav_writer::Build(Graph(), {{0, 0, 0, {1}},
                              {1600, 0, 0, {0, 2}},
                              {3200, 0, 0, {1, 3}},
                              {4800, 0, 0, {2, 4}, 0x2},
                              {6400, 0, 1600, {3}}});
  Unit ua(1, {0, 0, 0});
  IMotion a(&ua.object);
  const WorldPoint goal{6400, 0, 1600};
  ASSERT_TRUE(StepUntilRouted({{&a, 1, &goal}}));
  ASSERT_EQ(a.RouteNodes(), (std::vector<int32_t>{0, 1, 2, 3, 4}));
  // Only the point after the jump carries a heading, taken from HeadingBetween(3, 4). Every other
  // point gets kNoHeading.
  const std::vector<int32_t> expected{kNoHeading, kNoHeading, kNoHeading, kNoHeading,
                                      Graph().HeadingBetween(3, 4)};
  EXPECT_EQ(a.follower().headings(), expected);
  EXPECT_EQ(a.follower().clearances(), std::vector<int32_t>(5, 1000));
}

TEST_F(IMotionTest, AfterMoreThanEightReplansAStuckUnitIsPutOntoItsNearestNode) {
  nav_writer::Build(Graph(), GridSpecs(5, 5, 1600));
  Unit ua(7, {0, 0, 0}, /*registered=*/false);
  IMotion a(&ua.object);
  const WorldPoint goal{6400, 0, 6400};
  // Each new goal id is a re-plan. Unregistered, the unit cannot be put
  // onto a node when its go-circle runs out of nearby nodes.
  for (int32_t id = 1; id <= 9; ++id) a.GoTo(id, &goal, false);
  // Each of the nine goal ids counts as one re-plan.
  EXPECT_EQ(a.ReplanCount(), 9);
  // While id 7 is not registered, snapping to a node fails even with more than eight re-plans.
  EXPECT_FALSE(a.SnapToNode());

  IdRegistry::Add(7, 0, 0);
  ASSERT_TRUE(StepUntilRouted({{&a, 9, &goal}}));
  // Searching and routing on the same goal id leave the re-plan count at 9.
  ASSERT_EQ(a.ReplanCount(), 9);
  seam.arrive = false;  // the unit stays where the test puts it
  // The nearest node to (3000, 3100) is (3200, 3200). That is x 2, z 2 on the 5-wide grid, which
  // is node 12.
  ua.object.position = {3000, 0, 3100};
  a.steering.stuck = 1;
  // After kReplanTicks, a stuck unit with more than eight re-plans is snapped. GoTo moves its
  // position and saved point onto node 12, clears the count and the stuck flag, and keeps it on
  // its route.
  AddGameTicks(IMotion::kReplanTicks);
  a.GoTo(9, &goal, false);
  EXPECT_EQ(ua.object.position.x, 3200);
  EXPECT_EQ(ua.object.position.z, 3200);
  EXPECT_EQ(ua.object.saved.x, 3200);
  EXPECT_EQ(a.CurrentNode(), 12);
  EXPECT_EQ(a.ReplanCount(), 0);
  EXPECT_EQ(a.State(), IMS_ONPATH);
  EXPECT_EQ(a.steering.stuck, 0);

  // Stuck again within 120 ticks: nothing happens.
  a.steering.stuck = 1;
  a.GoTo(9, &goal, false);
  EXPECT_EQ(a.State(), IMS_ONPATH);
  // After 120 ticks, with few re-plans, it re-plans.
  a.steering.stuck = 1;
  AddGameTicks(IMotion::kReplanTicks);
  a.GoTo(9, &goal, false);
  // With only one re-plan, the stuck unit searches again through the go-circle state, and the
  // count restarts at 1.
  EXPECT_EQ(a.State(), IMS_GOCIRCLE);
  EXPECT_EQ(a.ReplanCount(), 1);
}

TEST_F(IMotionTest, DestroyingTheActiveExecutorLetsTheNextOneStart) {
  nav_writer::Build(Graph(), GridSpecs(8, 8, 1600));
  Unit ua(1, {0, 0, 0}), ub(2, {1600, 0, 0});
  auto a = std::make_unique<IMotion>(&ua.object);
  IMotion b(&ub.object);
  const WorldPoint goal{11200, 0, 11200};
  Step({{a.get(), 1, &goal}, {&b, 1, &goal}});
  ASSERT_EQ(IMotion::Active(), a.get());
  // Destroying the active executor frees the search slot at once, and the next step hands it to b.
  a.reset();
  EXPECT_EQ(IMotion::Active(), nullptr);
  Step({{&b, 1, &goal}});
  EXPECT_EQ(IMotion::Active(), &b);
  EXPECT_TRUE(StepUntilRouted({{&b, 1, &goal}}));
}

TEST_F(IMotionTest, ReservationsBalanceOverRoutesFailuresAndDeaths) {
  std::vector<NodeSpec> specs = GridSpecs(6, 6, 1600);
  const uint16_t words[] = {0x03E8, 0x1000, 0xF3E8, 0x2000, 0x0000, 0xE001};
  // Every node gets one of six words in turn, so each 6-wide row carries all six.
  for (size_t i = 0; i < specs.size(); ++i) specs[i].clearanceAndCost = words[i % 6];
  nav_writer::Build(Graph(), specs);
  std::vector<uint16_t> before;
  // This snapshot holds each node's word before any route reserves clearance.
  for (const NavNode& n : Graph().Nodes()) before.push_back(uint16_t{n.clearanceAndCost});

  {
    Unit ua(1, {0, 0, 0}), ub(2, {8000, 0, 0}), uc(3, {0, 0, 8000});
    auto a = std::make_unique<IMotion>(&ua.object);
    auto b = std::make_unique<IMotion>(&ub.object);
    auto c = std::make_unique<IMotion>(&uc.object);
    WorldPoint ga{8000, 0, 8000}, gb{0, 0, 8000}, gc{8000, 0, 0};
    ASSERT_TRUE(StepUntilRouted({{a.get(), 1, &ga}, {b.get(), 1, &gb}, {c.get(), 1, &gc}}));
    bool raised = false;
    // At least one node's word must change while the three routes are held.
    for (int32_t i = 0; i < Graph().NodeCount(); ++i)
      raised = raised || Graph().Node(i).clearanceAndCost != before[static_cast<size_t>(i)];
    EXPECT_TRUE(raised);

    // Reaching points, completing, dying and switching goals are each a way a reservation must be
    // given back.
    MessageSystem::Send(a->handle(), MSG_REACHED, 0);
    MessageSystem::Send(a->handle(), MSG_REACHED, 1);
    MessageSystem::Send(a->handle(), MSG_REACHED, 1);
    MessageSystem::Send(b->handle(), MSG_COMPLETE);
    c.reset();  // dies on its route
    a->GoTo(2, &ga, false);  // a new goal drops the rest of the route
    ASSERT_TRUE(StepUntilRouted({{a.get(), 2, &ga}, {b.get(), 1, &gb}}));
    ga = {40000, 0, 40000};  // failing searches reserve nothing
    for (int i = 0; i < 4; ++i) Step({{a.get(), 3, &ga}});
  }
  std::vector<uint16_t> after;
  for (const NavNode& n : Graph().Nodes()) after.push_back(uint16_t{n.clearanceAndCost});
  // Once all executors are gone at the end of the block, every word must match the snapshot.
  EXPECT_EQ(after, before);
}

TEST_F(IMotionTest, AttachingANewGraphDropsRoutesWithoutTouchingIt) {
  nav_writer::Build(Graph(), GridSpecs(8, 8, 1600));
  Unit ua(1, {0, 0, 0});
  IMotion a(&ua.object);
  const WorldPoint goal{11200, 0, 11200};
  ASSERT_TRUE(StepUntilRouted({{&a, 1, &goal}}));

  // The graph is rebuilt as 3x3 while a still holds a route over the old 64 nodes.
  nav_writer::Build(Graph(), GridSpecs(3, 3, 1600));
  std::vector<uint16_t> before;
  for (const NavNode& n : Graph().Nodes()) before.push_back(uint16_t{n.clearanceAndCost});
  // The old index is not applied to the new graph. The route is dropped, and the new words stay as
  // built.
  MessageSystem::Send(a.handle(), MSG_REACHED, 40);  // an index of the old route
  EXPECT_EQ(a.PathLength(), 0);
  EXPECT_EQ(a.CurrentNode(), kNoNode);
  std::vector<uint16_t> after;
  for (const NavNode& n : Graph().Nodes()) after.push_back(uint16_t{n.clearanceAndCost});
  EXPECT_EQ(after, before);
  EXPECT_TRUE(StepUntilRouted({{&a, 1, &goal}}));
  // On the 3x3 grid, the node nearest the goal is the corner (3200, 3200), which is node 8.
  EXPECT_EQ(a.RouteNodes().back(), 8);
}

TEST_F(IMotionTest, TheQueueLinesListTheWaitingUnitsWhileRouteDebugIsSet) {
  nav_writer::Build(Graph(), GridSpecs(4, 4, 1600));
  Unit ua(11, {0, 0, 0}), ub(12, {0, 0, 0}), uc(13, {0, 0, 0});
  IMotion a(&ua.object), b(&ub.object), c(&uc.object);
  const WorldPoint goal{4800, 0, 4800};
  Step({{&a, 1, &goal}, {&b, 1, &goal}, {&c, 1, &goal}});
  // With RouteDebug off, no queue lines are produced.
  EXPECT_TRUE(IMotion::QueueLines().empty());
  RouteDebug = true;
  Step({{&a, 1, &goal}, {&b, 1, &goal}, {&c, 1, &goal}});
  std::vector<std::string> expected{"IQUE: 12\n", "IQUE: 13\n"};
  // a holds the search slot, so only the waiting units 12 and 13 are listed. The list is padded to
  // twelve lines with "EMPTY".
  expected.resize(12, "EMPTY");
  EXPECT_EQ(IMotion::QueueLines(), expected);
}

}  // namespace
