// Visibility file tool.
//   pvztool write DESCRIPTION NAME    writes NAME.PVZ, NAME.PVW and NAME.ALT
//                                     from a description (see pvz_writer.h)
//   pvztool city NAME POLYGONS        a table for a city mesh of that many
//                                     polygons: every zone sees everything
//                                     but its own third; no levels
//   pvztool seeds pvz|pvw|alt|pth DIR writes fuzz seeds
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/os/file.h"
#include "tools/pvztool/pvz_writer.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: pvztool write DESCRIPTION NAME\n"
               "       pvztool city NAME POLYGONS\n"
               "       pvztool seeds pvz|pvw|alt|pth DIR\n");
  return 2;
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
  if (command == "city" && argc == 4) {
    char* end = nullptr;
    const long polygons = std::strtol(argv[3], &end, 10);
    if (end == argv[3] || *end || polygons < 1 || polygons > 1 << 20) {
      std::fprintf(stderr, "pvztool: polygon count out of range\n");
      return 2;
    }
    const uint32_t bytes = static_cast<uint32_t>((polygons + 7) / 8);
    std::vector<pvz_writer::Zone> zones = pvz_writer::EmptyZones();
    for (uint32_t z = 0; z < zones.size(); ++z) zones[z] = pvz_writer::PatternZone(3, bytes, z);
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
