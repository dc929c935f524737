#include "client/ai/nav_link.h"

#include "client/ai/imotion.h"
#include "client/ai/nav_graph.h"
#include "client/core/sim_least.h"
#include "client/util/debug_log.h"

namespace {
// A city without its node file still runs; its units just find no routes.
void loadForMap(const char* mapName) {
  NavGraph& graph = NavGraph::Instance();
  if (graph.LoadForMap(mapName))
    DebugPrint("%s.AI: %d nodes, %d links.\n", mapName, graph.NodeCount(), graph.LinkCount());
}

void clipByHeight(int32_t height, int32_t mode) {
  NavGraph::Instance().ClipByHeight(height, mode);
}

constexpr NavEntryPoints kEntries{&loadForMap, &IMotion::RunSearchQueue, &clipByHeight};
}  // namespace

namespace NavGraphLink {
const NavEntryPoints& EntryPoints() {
  return kEntries;
}
}  // namespace NavGraphLink
