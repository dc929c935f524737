// Node-file bytes: either refused with a fault, or a graph whose every link
// and run can be walked and searched.
#include <cstdint>
#include <span>
#include <utility>

#include "client/ai/nav_graph.h"
#include "client/ai/path_search.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  NodeFileContents contents = ParseNodeFile(std::span<const uint8_t>(data, size));
  if (!contents.fault.empty()) return 0;
  NavGraph graph;
  graph.Attach(std::move(contents.nodes), std::move(contents.links));
  const int32_t count = graph.NodeCount();
  for (int32_t n = 0; n < count; ++n) {
    for (int32_t i = 0; i < graph.Node(n).linkCount; ++i) {
      const WalkResult e = graph.WalkEdge(n, i);
      if (e.target < 0 || e.target >= count) __builtin_trap();
      if (n % 2 == 1) graph.MarkBlocked(n, e.target);
    }
  }
  if (count > 0) {
    PathSearch search(graph);
    const WorldPoint goal = graph.NodePosition(count - 1);
    bool complete = false;
    if (search.Begin(0, goal, 0)) search.Run(nullptr, 1000, &complete, true);
  }
  return 0;
}
