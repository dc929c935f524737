// Navigation graphs made to order, for tests, tools and sample data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/ai/nav_graph.h"

namespace nav_writer {

// One node by world position and link targets.
struct NodeSpec {
  int32_t x, y, z;
  std::vector<uint32_t> links;
  uint16_t jumpBits = 0;
  uint16_t clearanceAndCost = 1000;
};

// Attaches the nodes, each owning its run of the link array in order.
void Build(NavGraph& graph, const std::vector<NodeSpec>& specs);

// A W x H grid in x and z, `spacing` world units apart, 4-neighbour links
// (left, right, down, up), clearance 1000, cost class 0, no jumps.
void Grid(NavGraph& graph, int32_t w, int32_t h, int32_t spacing);

// The text of a path file holding one path: a "path PATH_NAME = // N" line
// and N indented "(x,y,z)" points, lines ending in CR LF.
std::string PathText(const std::string& name, const std::vector<WorldPoint>& points);

}  // namespace nav_writer
