#include "client/ai/nav_entry.h"

#include <vector>

#include "client/ai/imotion.h"
#include "client/ai/nav_graph.h"
#include "client/core/seams/sim_seam.h"
#include "client/util/debug_log.h"
#include "client/core/seams/ai_seam.h"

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

bool pickRandomNode(const int32_t point[3], int32_t min, int32_t max, int32_t out[3]) {
  const NavGraph& graph = NavGraph::Instance();
  const WorldPoint p{point[0], point[1], point[2]};
  const int32_t node = graph.PickRandomNode(&p, min, max, &gChosen, 0);
  if (node == kNoNode) return false;
  const WorldPoint at = graph.NodePosition(node);
  out[0] = at.x;
  out[1] = at.y;
  out[2] = at.z;
  return true;
}

bool nearestNode(const int32_t point[3], int32_t out[3]) {
  const NavGraph& graph = NavGraph::Instance();
  const int32_t node = graph.NearestNode(WorldPoint{point[0], point[1], point[2]});
  if (node == kNoNode) return false;
  const WorldPoint at = graph.NodePosition(node);
  out[0] = at.x;
  out[1] = at.y;
  out[2] = at.z;
  return true;
}

void clipByHeight(int32_t height, int32_t mode) {
  NavGraph::Instance().ClipByHeight(height, mode);
}

constexpr NavExports kEntries{&loadForMap, &IMotion::RunSearchQueue, &pickRandomNode,
                              &nearestNode, &clipByHeight};
}  // namespace

namespace NavGraphEntry {
const NavExports& Exports() {
  return kEntries;
}
}  // namespace NavGraphEntry
