// Small graphs for the navigation tests: nodes at world positions, linked by
// index, with optional jump links.
#pragma once

#include <initializer_list>
#include <vector>

#include "client/ai/nav_graph.h"

namespace nav_test {

struct Spec {
  int32_t x, y, z;
  std::vector<uint32_t> links;
  uint16_t jumpBits = 0;
  uint16_t clearanceAndCost = 1000;
};

inline void Build(NavGraph& graph, const std::vector<Spec>& specs) {
  std::vector<NavNode> nodes;
  std::vector<uint32_t> links;
  for (const Spec& s : specs) {
    NavNode n{};
    n.x = static_cast<int16_t>(s.x >> 4);
    n.y = static_cast<int16_t>(s.y >> 4);
    n.z = static_cast<int16_t>(s.z >> 4);
    n.clearanceAndCost = s.clearanceAndCost;
    n.jumpBits = s.jumpBits;
    n.linkCount = static_cast<uint8_t>(s.links.size());
    n.firstLink = static_cast<uint32_t>(links.size());
    links.insert(links.end(), s.links.begin(), s.links.end());
    nodes.push_back(n);
  }
  graph.Attach(std::move(nodes), std::move(links));
}

// A W x H grid, 4-neighbour links, `spacing` world units apart, in x and z.
inline void Grid(NavGraph& graph, int32_t w, int32_t h, int32_t spacing) {
  std::vector<Spec> specs;
  for (int32_t j = 0; j < h; ++j) {
    for (int32_t i = 0; i < w; ++i) {
      Spec s{i * spacing, 0, j * spacing, {}};
      auto at = [&](int32_t a, int32_t b) { return static_cast<uint32_t>(b * w + a); };
      if (i > 0) s.links.push_back(at(i - 1, j));
      if (i + 1 < w) s.links.push_back(at(i + 1, j));
      if (j > 0) s.links.push_back(at(i, j - 1));
      if (j + 1 < h) s.links.push_back(at(i, j + 1));
      specs.push_back(s);
    }
  }
  Build(graph, specs);
}

}  // namespace nav_test
