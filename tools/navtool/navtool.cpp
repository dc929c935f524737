// Navigation graph tool over the game's own loader and search.
//   navtool grid W H SPACING OUT.AI   writes a grid graph
//   navtool route FILE.AI X Y Z X Y Z searches from the node nearest the
//                                     first point toward the second
//   navtool walk FILE.PTH D N         walks the file's path N times by D,
//                                     printing "X Y Z HEADING FORWARD" each
//   navtool seeds nodes|paths DIR     writes fuzz seeds for node or path files
// route prints "node INDEX X Y Z JUMP" per path entry then "complete" (exit
// 0), "failed" when there is no path (exit 1), or one line naming the fault
// of a file it refuses (exit 2).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "client/ai/nav_graph.h"
#include "client/ai/path.h"
#include "client/ai/path_search.h"
#include "client/render/sin_cos_tables.h"
#include "platform/os/file.h"
#include "tools/navtool/nav_writer.h"

namespace {

bool ParseInt(const char* text, int32_t* out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
  *out = static_cast<int32_t>(v);
  return true;
}

int Usage() {
  std::fprintf(stderr,
               "usage: navtool grid W H SPACING OUT.AI\n"
               "       navtool route FILE.AI X Y Z X Y Z\n"
               "       navtool walk FILE.PTH D N\n"
               "       navtool seeds nodes|paths DIR\n");
  return 2;
}

int Grid(char** argv) {
  int32_t w = 0, h = 0, spacing = 0;
  if (!ParseInt(argv[0], &w) || !ParseInt(argv[1], &h) || !ParseInt(argv[2], &spacing) || w < 1 ||
      h < 1 || w > 4096 || h > 4096 || spacing < 16 || int64_t{spacing} * (std::max(w, h) - 1) > 32767 * 16) {
    std::fprintf(stderr, "navtool: grid size or spacing out of range\n");
    return 2;
  }
  NavGraph graph;
  nav_writer::Grid(graph, w, h, spacing);
  if (!platform::writeFileAtomic(argv[3], EncodeNodeFile(graph.Nodes(), graph.Links()))) {
    std::fprintf(stderr, "navtool: cannot write %s\n", argv[3]);
    return 2;
  }
  return 0;
}

int Route(char** argv) {
  int32_t v[6];
  for (int i = 0; i < 6; ++i) {
    if (!ParseInt(argv[1 + i], &v[i])) return Usage();
  }
  const auto bytes = platform::readWholeFile(argv[0]);
  if (!bytes) {
    std::printf("cannot read %s\n", argv[0]);
    return 2;
  }
  NodeFileContents contents = ParseNodeFile(*bytes);
  if (!contents.fault.empty()) {
    std::printf("%s\n", contents.fault.c_str());
    return 2;
  }
  NavGraph graph;
  graph.Attach(std::move(contents.nodes), std::move(contents.links));
  PathSearch search(graph);
  const int32_t start = graph.NearestNode({v[0], v[1], v[2]});
  bool complete = false;
  if (!search.Begin(start, {v[3], v[4], v[5]}, 0) ||
      search.Run(nullptr, 0, &complete, false) <= 0) {
    std::printf("failed\n");
    return 1;
  }
  for (int32_t i = 0; i < search.PathLength(); ++i) {
    WorldPoint p{};
    bool jump = false;
    const int32_t node = search.GetPath(i, &p, &jump);
    std::printf("node %d %d %d %d %d\n", node, p.x, p.y, p.z, jump ? 1 : 0);
  }
  std::printf("complete\n");
  return 0;
}

int Walk(char** argv) {
  int32_t distance = 0, steps = 0;
  if (!ParseInt(argv[1], &distance) || !ParseInt(argv[2], &steps) || steps < 0) return Usage();
  const auto bytes = platform::readWholeFile(argv[0]);
  if (!bytes) {
    std::printf("cannot read %s\n", argv[0]);
    return 2;
  }
  const Path path = Path::Parse({reinterpret_cast<const char*>(bytes->data()), bytes->size()});
  if (path.Count() == 0) {
    std::printf("no path in %s\n", argv[0]);
    return 2;
  }
  SinCosTables::Build();
  PathWalker walker(path);
  for (int32_t i = 0; i < steps; ++i) {
    WorldPoint p{};
    bool forward = false;
    const int32_t heading = walker.Advance(distance, &p, &forward);
    std::printf("%d %d %d %d %d\n", p.x, p.y, p.z, heading, forward ? 1 : 0);
  }
  return 0;
}

struct Seed {
  const char* name;
  std::vector<uint8_t> bytes;
};

std::vector<uint8_t> Text(std::string_view text) { return {text.begin(), text.end()}; }

int WriteSeeds(const std::string& dir, const std::vector<Seed>& seeds) {
  for (const Seed& s : seeds) {
    if (!platform::writeFileAtomic(dir + "/" + s.name, s.bytes)) {
      std::fprintf(stderr, "navtool: cannot write %s/%s\n", dir.c_str(), s.name);
      return 2;
    }
  }
  return 0;
}

int PathSeeds(const std::string& dir) {
  return WriteSeeds(dir, {{"rail.pth", Text(nav_writer::PathText(
                                            "RAIL", {{0, 0, 0}, {1000, 0, 0}, {1000, 0, -2000}}))},
                          {"editor.pth", Text("point POINT_A = (1,2,3)\npath PATH_A = // 1\n    (1,2,3)\n")},
                          {"short.pth", Text("path PATH_B = // 5\n(1,1,1)\n")}});
}

int NodeSeeds(const std::string& dir) {
  NavGraph graph;
  std::vector<Seed> seeds;
  nav_writer::Grid(graph, 3, 3, 1000);
  seeds.push_back({"grid.ai", EncodeNodeFile(graph.Nodes(), graph.Links())});
  nav_writer::Build(graph, {{0, 0, 0, {1, 2}, 0x2, 0xF123}, {16, -16, 512, {0}}, {0, 0, 0, {}}});
  seeds.push_back({"jumps.ai", EncodeNodeFile(graph.Nodes(), graph.Links())});
  seeds.push_back({"empty.ai", EncodeNodeFile({}, {})});
  return WriteSeeds(dir, seeds);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "grid" && argc == 6) return Grid(argv + 2);
  if (command == "route" && argc == 9) return Route(argv + 2);
  if (command == "walk" && argc == 5) return Walk(argv + 2);
  if (command == "seeds" && argc == 4 && std::string(argv[2]) == "nodes") return NodeSeeds(argv[3]);
  if (command == "seeds" && argc == 4 && std::string(argv[2]) == "paths") return PathSeeds(argv[3]);
  return Usage();
}
