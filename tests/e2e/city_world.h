// The sample world as `make world` leaves it, for the end-to-end runs that
// show the city: the writers' files, the city and sky meshes compiled from
// their scenes, and the city's visibility zones.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tools/sample_world/sample_world.h"

namespace e2e {

inline bool buildCityWorld(const test_support::TempDir& dir) {
  namespace fs = std::filesystem;
  if (!sample_world::build(dir.str())) return false;
  const char* source = std::getenv("VORANTIS_SOURCE_DIR");
  if (!source) return false;
  const fs::path scenes = fs::path(source) / "tools/asecompile/city";
  const std::vector<std::vector<std::string>> runs = {
      {"city7", "38229.33", "centre", "--scale", "1.5"}, {"skydome", "60000"}, {"newsky", "60000"}};
  for (const auto& args : runs) {
    fs::copy_file(scenes / (args[0] + ".ASE"), dir / (args[0] + ".ASE"),
                  fs::copy_options::overwrite_existing);
    if (test_support::runProgram(test_support::binDir() / "asecompile", args, dir.path(), {})
            .exitCode != 0)
      return false;
    fs::remove(dir / (args[0] + ".ASE"));
  }
  return test_support::runProgram(test_support::binDir() / "pvztool", {"city", "city7"},
                                  dir.path(), {})
             .exitCode == 0;
}

}  // namespace e2e
