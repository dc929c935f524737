/*
 * Builds navigation graphs from node specs. Build packs each spec into a node at one sixteenth of
 * its world position, appends its links to one shared array, and hands nodes and links to the
 * graph. Grid generates row-major four-neighbour specs and passes them to Build. PathText formats
 * points as path-file text.
 */
#include "tools/navtool/nav_writer.h"

#include <utility>

namespace nav_writer {

void Build(NavGraph& graph, const std::vector<NodeSpec>& specs) {
  std::vector<NavNode> nodes;
  std::vector<uint32_t> links;
  nodes.reserve(specs.size());
  for (const NodeSpec& s : specs) {
    NavNode n{};
    // Positions are stored in 16-unit steps and the shift floors, so x = -20 becomes -2 and 1000
    // becomes 62.
    n.x = static_cast<int16_t>(s.x >> 4);
    n.y = static_cast<int16_t>(s.y >> 4);
    n.z = static_cast<int16_t>(s.z >> 4);
    n.clearanceAndCost = s.clearanceAndCost;
    n.jumpBits = s.jumpBits;
    n.linkCount = static_cast<uint8_t>(s.links.size());
    // firstLink is the shared array's size before this node's links are appended, so each node's
    // run starts where the previous one ended.
    n.firstLink = static_cast<uint32_t>(links.size());
    links.insert(links.end(), s.links.begin(), s.links.end());
    nodes.push_back(n);
  }
  graph.Attach(std::move(nodes), std::move(links));
}

void Grid(NavGraph& graph, int32_t w, int32_t h, int32_t spacing) {
  std::vector<NodeSpec> specs;
  // Row-major index: in a 3-wide grid, cell (2,1) is node 5.
  auto at = [w](int32_t i, int32_t j) { return static_cast<uint32_t>(j * w + i); };
  for (int32_t j = 0; j < h; ++j) {
    for (int32_t i = 0; i < w; ++i) {
      NodeSpec s{i * spacing, 0, j * spacing, {}};
      if (i > 0) s.links.push_back(at(i - 1, j));
      if (i + 1 < w) s.links.push_back(at(i + 1, j));
      if (j > 0) s.links.push_back(at(i, j - 1));
      if (j + 1 < h) s.links.push_back(at(i, j + 1));
      specs.push_back(std::move(s));
    }
  }
  Build(graph, specs);
}

std::string PathText(const std::string& name, const std::vector<WorldPoint>& points) {
  // The header count is taken from the points given, so it matches the lines that follow.
  std::string text = "path PATH_" + name + " = // " + std::to_string(points.size()) + "\r\n";
  for (const WorldPoint& p : points) {
    text += "    (" + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) +
            ")\r\n";
  }
  return text;
}

}  // namespace nav_writer
