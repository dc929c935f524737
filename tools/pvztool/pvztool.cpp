// Visibility file tool.
//   pvztool write DESCRIPTION NAME    writes NAME.PVZ, NAME.PVW and NAME.ALT
//                                     from a description (see pvz_writer.h)
//   pvztool city NAME [POLYGONS]      NAME.PVZ and NAME.ALT for a city mesh
//                                     of that many polygons (default: the
//                                     face count of NAME.3DB): every zone
//                                     sees all of it (a bit per polygon
//                                     index); no levels
//   pvztool seeds pvz|pvw|alt|pth DIR writes fuzz seeds
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/file.h"
#include "tools/pvztool/pvz_writer.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: pvztool write DESCRIPTION NAME\n"
               "       pvztool city NAME [POLYGONS]\n"
               "       pvztool seeds pvz|pvw|alt|pth DIR\n");
  return 2;
}

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

// The face count of a mesh file: version, six bounds, the name block from
// version 102, the corner total, then the faces; -1 when it cannot be read.
long MeshFaces(const std::string& name) {
  const auto bytes = platform::readWholeFile(name);
  if (!bytes || bytes->size() < 28) return -1;
  size_t at = 28;
  if (U32(*bytes, 0) >= 102) {
    if (bytes->size() < at + 8) return -1;
    const uint64_t block = U32(*bytes, at + 4);
    at += 8 + block;
  }
  if (bytes->size() < at + 8) return -1;
  return static_cast<long>(U32(*bytes, at + 4));
}

int Seeds(std::string_view kind, const std::string& dir) {
  using namespace pvz_writer;
  constexpr uint32_t kBytes = 8;
  std::vector<Zone> zones = EmptyZones();
  zones[33] = PatternZone(3, kBytes, 1);
  zones[34] = PatternZone(4, kBytes, 2);
  zones[34].reference = 33;
  zones[35] = PatternZone(1, kBytes, 0);
  zones[36].built = false;
  bool ok = true;
  if (kind == "pvz") {
    ok = platform::writeFileAtomic(dir + "/table.pvz", Pvz(kBytes, zones));
  } else if (kind == "pvw") {
    ok = platform::writeFileAtomic(dir + "/table.pvw", Pvw(kBytes, zones));
  } else if (kind == "alt") {
    ok = platform::writeFileAtomic(dir + "/levels.alt", Alt({{33, -3000, -1000}, {33, 500, 900}, {40, -10, 10}}));
  } else if (kind == "pth") {
    ok = platform::writeFileAtomic(dir + "/route.pth",
                                   std::string_view("point POINT_ALPHA = (1,2,3)\npath PATH_ALPHA = // 2\n"
                                                    "    (1,2,3)\n    (4,5,6)\n"));
  } else {
    return Usage();
  }
  if (!ok) std::fprintf(stderr, "pvztool: cannot write seeds into %s\n", dir.c_str());
  return ok ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string_view command = argv[1];
  if (command == "write" && argc == 4) {
    const auto text = platform::readWholeFile(argv[2]);
    if (!text) {
      std::fprintf(stderr, "pvztool: cannot read %s\n", argv[2]);
      return 2;
    }
    const std::string fault =
        pvz_writer::WriteFromDescription(std::string(text->begin(), text->end()), argv[3]);
    if (!fault.empty()) {
      std::fprintf(stderr, "pvztool: %s\n", fault.c_str());
      return 2;
    }
    return 0;
  }
  if (command == "city" && (argc == 3 || argc == 4)) {
    char* end = nullptr;
    long polygons = argc == 4 ? std::strtol(argv[3], &end, 10) : MeshFaces(std::string(argv[2]) + ".3DB");
    if ((argc == 4 && (end == argv[3] || *end)) || polygons < 1 || polygons > 1 << 20) {
      std::fprintf(stderr, "pvztool: polygon count out of range\n");
      return 2;
    }
    const uint32_t bytes = static_cast<uint32_t>((polygons + 7) / 8);
    std::vector<pvz_writer::Zone> zones = pvz_writer::EmptyZones();
    // Until the builder has run over the city, every zone sees every
    // polygon; odd zones are stored against their even neighbour.
    for (uint32_t z = 0; z < zones.size(); ++z) {
      zones[z].rows = 3;
      zones[z].bits.assign(size_t{3} * bytes, 0xFF);
      if (z % 2 == 1) zones[z].reference = static_cast<int32_t>(z - 1);
    }
    const std::string name = argv[2];
    if (!platform::writeFileAtomic(name + ".PVZ", pvz_writer::Pvz(bytes, zones)) ||
        !platform::writeFileAtomic(name + ".ALT", pvz_writer::Alt({}))) {
      std::fprintf(stderr, "pvztool: cannot write %s\n", name.c_str());
      return 2;
    }
    return 0;
  }
  if (command == "seeds" && argc == 4) return Seeds(argv[2], argv[3]);
  return Usage();
}
