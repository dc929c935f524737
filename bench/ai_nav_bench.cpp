// Route search over a 90,000-node city-like graph (walls with gaps, disabled
// nodes, jump links, cost classes) beside Boost Graph's A* on the same graph
// with the same step costs and heuristic, for the same 100 start/goal pairs;
// the nearest-node scan over the packed records beside a brute-force scan of
// a plain struct-of-arrays copy; loading a 90,000-node, 200,000-link node
// file beside reading its bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <vector>

#ifdef VORANTIS_BENCH_BOOST
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>
#endif

#include "bench/pairs.h"
#include "client/ai/nav_graph.h"
#include "client/ai/path_search.h"
#include "client/util/random.h"
#include "platform/os/file.h"
#include "tools/navtool/nav_writer.h"

namespace {

const bench::Pairs kPairs("Ours", "Boost Scan Read");

constexpr int32_t kSide = 300;  // 300 x 300 = 90,000 nodes
// Nodes sit 1600 apart starting at -240000, so x and z run from -240000 to 238400.
constexpr int32_t kSpacing = 1600;
constexpr int32_t kPairsCount = 100;

// Row-major index: At(5, 2) = 2 * 300 + 5 = 605.
int32_t At(int32_t x, int32_t z) { return z * kSide + x; }

// Walls every 30 rows and columns with three-node gaps every 50, 1 % of the
// other nodes disabled, cost classes 0-2, and a jump link over each wall
// from the node before it.
std::vector<nav_writer::NodeSpec> CitySpecs() {
  randomSeed(7);
  std::vector<bool> wall(kSide * kSide, false);
  for (int32_t z = 0; z < kSide; ++z) {
    for (int32_t x = 0; x < kSide; ++x) {
      // Wall lines run along rows and columns 15, 45, ..., 285, with gaps where the other
      // coordinate % 50 is 0 to 2. The || short-circuits, so the 1 % draw is made only for
      // non-wall nodes, and the random sequence depends on the wall layout.
      const bool onWall = (z % 30 == 15 && x % 50 >= 3) || (x % 30 == 15 && z % 50 >= 3);
      wall[static_cast<size_t>(At(x, z))] = onWall || randomNext() % 100 == 0;
    }
  }
  std::vector<nav_writer::NodeSpec> specs;
  specs.reserve(kSide * kSide);
  for (int32_t z = 0; z < kSide; ++z) {
    for (int32_t x = 0; x < kSide; ++x) {
      nav_writer::NodeSpec s{x * kSpacing - 240000, 0, z * kSpacing - 240000, {}};
      // << binds tighter than |, so the clearance 1000 sits in the low bits and the cost class 0
      // to 2 at bit 12. Class 2 gives 1000 | 8192 = 9192.
      s.clearanceAndCost = static_cast<uint16_t>(1000 | (randomNext() % 3) << 12);
      // Disabled nodes get no links at all. Queries and BM_NearestScan treat linkCount > 0 as
      // enabled.
      if (!wall[static_cast<size_t>(At(x, z))]) {
        const int32_t dx[] = {-1, 1, 0, 0};
        const int32_t dz[] = {0, 0, -1, 1};
        for (int k = 0; k < 4; ++k) {
          const int32_t nx = x + dx[k], nz = z + dz[k];
          // Border nodes get two or three links. Links into disabled nodes are still written.
          if (nx >= 0 && nx < kSide && nz >= 0 && nz < kSide)
            s.links.push_back(static_cast<uint32_t>(At(nx, nz)));
        }
        // A jump over the wall ahead.
        if (z % 30 == 14 && z + 2 < kSide) {
          s.jumpBits = static_cast<uint16_t>(1u << s.links.size());
          s.links.push_back(static_cast<uint32_t>(At(x, z + 2)));
        }
      }
      specs.push_back(std::move(s));
    }
  }
  return specs;
}

// Built on first use and never freed, so every benchmark shares one graph.
NavGraph& City() {
  static NavGraph* graph = [] {
    auto* g = new NavGraph;
    nav_writer::Build(*g, CitySpecs());
    return g;
  }();
  return *graph;
}

struct Query {
  int32_t start;
  WorldPoint goal;
};

const std::vector<Query>& Queries() {
  static const std::vector<Query> queries = [] {
    // City() is called before seeding, because building the city reseeds with 7 and would
    // otherwise disturb this sequence.
    NavGraph& g = City();
    randomSeed(11);
    auto enabled = [&] {
      for (;;) {
        // Two draws are combined, the first shifted left 15 bits, before reducing modulo the node
        // count. Nodes without links are redrawn.
        const int32_t n = (randomNext() << 15 | randomNext()) % g.NodeCount();
        if (g.Node(n).linkCount > 0) return n;
      }
    };
    std::vector<Query> out;
    for (int i = 0; i < kPairsCount; ++i) {
      const int32_t start = enabled();
      // The goal is passed as a position; BM_AStarBoost maps it back to a node with NearestNode.
      out.push_back({start, g.NodePosition(enabled())});
    }
    return out;
  }();
  return queries;
}

void BM_AStarOurs(benchmark::State& state) {
  NavGraph& g = City();
  PathSearch search(g);
  int64_t expansions = 0;
  int64_t searches = 0;
  for (auto _ : state) {
    for (const Query& q : Queries()) {
      // Begin may finish at once. Otherwise each Step that returns false is one expansion, and the
      // final true one is counted after the loop. Run then yields the result.
      search.Begin(q.start, q.goal, 0);
      if (!search.Done()) {
        while (!search.Step()) ++expansions;
        ++expansions;
      }
      int32_t length = 0;
      bool complete = false;
      benchmark::DoNotOptimize(search.Run(&length, 0, &complete, false));
      ++searches;
    }
  }
  // kIsRate divides by elapsed time and kInvert flips it, giving time per search.
  state.counters["us_per_search"] = benchmark::Counter(
      static_cast<double>(searches), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["expansions_per_s"] =
      benchmark::Counter(static_cast<double>(expansions), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AStarOurs)->Unit(benchmark::kMillisecond);

#ifdef VORANTIS_BENCH_BOOST
using BoostGraph =
    boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                          boost::property<boost::edge_weight_t, int64_t>>;
using BoostVertex = boost::graph_traits<BoostGraph>::vertex_descriptor;

// The same edges the search follows (none into a disabled node), each
// weighted by the step cost of entering its target.
const BoostGraph& BoostCity() {
  static const BoostGraph graph = [] {
    NavGraph& g = City();
    BoostGraph out(static_cast<size_t>(g.NodeCount()));
    for (int32_t n = 0; n < g.NodeCount(); ++n) {
      for (int32_t i = 0; i < g.Node(n).linkCount; ++i) {
        const WalkResult e = g.WalkEdge(n, i);
        if (e.blocked) continue;
        // Entering a node costs 300 per cost class, plus 3000 over a jump. A jump into a class-2
        // node weighs 3600; a plain step into class 0 weighs 0.
        const int64_t w = 300 * int64_t{g.CostClass(e.target)} + (e.jump ? 3000 : 0);
        boost::add_edge(static_cast<BoostVertex>(n), static_cast<BoostVertex>(e.target), w, out);
      }
    }
    return out;
  }();
  return graph;
}

class DistanceHeuristic : public boost::astar_heuristic<BoostGraph, int64_t> {
 public:
  DistanceHeuristic(const NavGraph& g, WorldPoint goal) : g_(&g), goal_(goal) {}
  // The heuristic is the graph's distance from node v to the goal point.
  int64_t operator()(BoostVertex v) const { return g_->Distance(static_cast<int32_t>(v), goal_); }

 private:
  const NavGraph* g_;
  WorldPoint goal_;
};

struct FoundGoal {};

class GoalVisitor : public boost::default_astar_visitor {
 public:
  GoalVisitor(BoostVertex goal, int64_t* examined) : goal_(goal), examined_(examined) {}
  // Counts each examined vertex, the counterpart of expansions in BM_AStarOurs, and throws when
  // the goal comes up, which stops Boost's A* at that point.
  void examine_vertex(BoostVertex v, const BoostGraph&) {
    ++*examined_;
    if (v == goal_) throw FoundGoal{};
  }

 private:
  BoostVertex goal_;
  int64_t* examined_;
};

void BM_AStarBoost(benchmark::State& state) {
  NavGraph& g = City();
  const BoostGraph& bg = BoostCity();
  const size_t n = boost::num_vertices(bg);
  std::vector<BoostVertex> predecessors(n);
  std::vector<int64_t> distances(n);
  std::vector<int64_t> costs(n);
  int64_t examined = 0;
  int64_t searches = 0;
  for (auto _ : state) {
    for (const Query& q : Queries()) {
      const BoostVertex goal = static_cast<BoostVertex>(g.NearestNode(q.goal));
      try {
        boost::astar_search(
            bg, static_cast<BoostVertex>(q.start), DistanceHeuristic(g, q.goal),
            boost::visitor(GoalVisitor(goal, &examined))
                .predecessor_map(boost::make_iterator_property_map(
                    predecessors.begin(), boost::get(boost::vertex_index, bg)))
                .distance_map(boost::make_iterator_property_map(
                    distances.begin(), boost::get(boost::vertex_index, bg)))
                .rank_map(boost::make_iterator_property_map(costs.begin(),
                                                            boost::get(boost::vertex_index, bg)))
                .distance_inf(std::numeric_limits<int64_t>::max())
                .distance_zero(int64_t{0}));
      } catch (const FoundGoal&) {
      }
      benchmark::DoNotOptimize(predecessors[goal]);
      ++searches;
    }
  }
  state.counters["us_per_search"] = benchmark::Counter(
      static_cast<double>(searches), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["expansions_per_s"] =
      benchmark::Counter(static_cast<double>(examined), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AStarBoost)->Unit(benchmark::kMillisecond);
#endif

std::vector<WorldPoint> NearestQueries() {
  // Uses a fixed seed. x and z are multiples of 16 from -240000 up to 239984, and y runs from 0 to
  // 63.
  randomSeed(13);
  std::vector<WorldPoint> points;
  for (int i = 0; i < 100; ++i) {
    points.push_back({(randomNext() % 30000) * 16 - 240000, randomNext() % 64,
                      (randomNext() % 30000) * 16 - 240000});
  }
  return points;
}

void BM_NearestOurs(benchmark::State& state) {
  NavGraph& g = City();
  const std::vector<WorldPoint> points = NearestQueries();
  for (auto _ : state) {
    for (const WorldPoint& p : points) benchmark::DoNotOptimize(g.NearestNode(p));
  }
  // Counts every node for every query, as if each query visited all 90,000.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()) *
                          g.NodeCount());
}
BENCHMARK(BM_NearestOurs)->Unit(benchmark::kMillisecond);

// The plain reference: coordinates already shifted, in three arrays.
void BM_NearestScan(benchmark::State& state) {
  NavGraph& g = City();
  std::vector<int32_t> xs, ys, zs;
  std::vector<uint8_t> enabled;
  for (const NavNode& n : g.Nodes()) {
    xs.push_back(n.x);
    ys.push_back(n.y);
    zs.push_back(n.z);
    // Only nodes with links take part, matching the enabled test in Queries.
    enabled.push_back(n.linkCount > 0);
  }
  const std::vector<WorldPoint> points = NearestQueries();
  for (auto _ : state) {
    for (const WorldPoint& p : points) {
      int64_t best = INT64_MAX;
      int32_t found = -1;
      // Shifted right by 4 to compare against the node coordinates, which are stored shifted.
      const int64_t px = p.x >> 4, py = p.y >> 4, pz = p.z >> 4;
      for (size_t i = 0; i < xs.size(); ++i) {
        if (!enabled[i]) continue;
        const int64_t dx = xs[i] - px, dy = ys[i] - py, dz = zs[i] - pz;
        const int64_t d = dx * dx + dy * dy + dz * dz;
        // Strict < keeps the lowest index among equally near nodes.
        if (d < best) {
          best = d;
          found = static_cast<int32_t>(i);
        }
      }
      benchmark::DoNotOptimize(found);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()) *
                          static_cast<int64_t>(xs.size()));
}
BENCHMARK(BM_NearestScan)->Unit(benchmark::kMillisecond);

// 90,000 nodes and 200,000 links, written once.
const std::string& LoadFile() {
  // Each node links to the next index and to the node one row on, both modulo n, giving 180,000
  // links. The first 200000 - 180000 = 20,000 nodes add a link seven on, for 200,000 in total.
  static const std::string path = [] {
    const int32_t n = kSide * kSide;
    std::vector<nav_writer::NodeSpec> specs(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
      auto& s = specs[static_cast<size_t>(i)];
      s.x = (i % kSide) * kSpacing - 240000;
      s.z = (i / kSide) * kSpacing - 240000;
      s.links = {static_cast<uint32_t>((i + 1) % n), static_cast<uint32_t>((i + kSide) % n)};
      if (i < 200000 - 2 * n) s.links.push_back(static_cast<uint32_t>((i + 7) % n));
    }
    NavGraph g;
    nav_writer::Build(g, specs);
    const std::string file =
        (std::filesystem::temp_directory_path() / "ai_nav_bench_city.ai").string();
    // Written atomically once per process; a failed write aborts the whole run.
    if (!platform::writeFileAtomic(file, EncodeNodeFile(g.Nodes(), g.Links()))) std::abort();
    return file;
  }();
  return path;
}

void BM_LoadOurs(benchmark::State& state) {
  const std::string& file = LoadFile();
  for (auto _ : state) {
    // The timed load reads, parses and attaches. BM_LoadRead times the read alone, so the
    // difference between the two is the parse and attach.
    const auto bytes = platform::readWholeFile(file);
    NodeFileContents contents = ParseNodeFile(*bytes);
    NavGraph g;
    g.Attach(std::move(contents.nodes), std::move(contents.links));
    benchmark::DoNotOptimize(g.LinkCount());
  }
}
BENCHMARK(BM_LoadOurs)->Unit(benchmark::kMillisecond);

void BM_LoadRead(benchmark::State& state) {
  const std::string& file = LoadFile();
  for (auto _ : state) {
    const auto bytes = platform::readWholeFile(file);
    benchmark::DoNotOptimize(bytes->data());
  }
}
BENCHMARK(BM_LoadRead)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
