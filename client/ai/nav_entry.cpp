#include "client/ai/nav_entry.h"

#include <vector>

#include "client/ai/imotion.h"
#include "client/ai/nav_graph.h"
#include "client/core/seams/ai_seam.h"
#include "client/core/seams/sim_seam.h"
#include "client/util/debug_log.h"

namespace {
// The nodes already given out this game: two placements never share one.
std::vector<int32_t> gChosen;

// A city without its node file still runs; its units just find no routes.
void loadForMap(const char* mapName) {
  NavGraph& graph = NavGraph::Instance();
  gChosen.clear();
  if (graph.LoadForMap(mapName))
    DebugPrint("%s.AI: %d nodes, %d links.\n", mapName, graph.NodeCount(), graph.LinkCount());
}

// The node's position into out (x, y, z); false for no node.
bool nodePosition(int32_t node, int32_t out[3]) {
  if (node == kNoNode) return false;
  const WorldPoint at = NavGraph::Instance().NodePosition(node);
  out[0] = at.x;
  out[1] = at.y;
  out[2] = at.z;
  return true;
}

bool pickRandomNode(const int32_t point[3], int32_t min, int32_t max, int32_t out[3]) {
  const WorldPoint p{point[0], point[1], point[2]};
  return nodePosition(NavGraph::Instance().PickRandomNode(&p, min, max, &gChosen, 0), out);
}

bool nearestNode(const int32_t point[3], int32_t out[3]) {
  return nodePosition(NavGraph::Instance().NearestNode(WorldPoint{point[0], point[1], point[2]}),
                      out);
}

void clipByHeight(int32_t height, int32_t mode) {
  NavGraph::Instance().ClipByHeight(height, mode);
}

constexpr NavExports kEntries{&loadForMap, &IMotion::RunSearchQueue, &pickRandomNode, &nearestNode,
                              &clipByHeight};
}  // namespace

namespace NavGraphEntry {
const NavExports& Exports() {
  return kEntries;
}
}  // namespace NavGraphEntry
