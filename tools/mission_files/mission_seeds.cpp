// Writes seed inputs for the mission-file fuzz targets:
//   mission_seeds podslots DIR   pod-slot files
//   mission_seeds skirmish DIR   skirmish.cfg files
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/os/file.h"
#include "tools/mission_files/mission_files.h"

namespace {

// Writes one seed under dir and reports its name on failure; callers chain these with &&, so the
// first failed write stops the ones after it.
bool put(const std::filesystem::path& dir, const char* name, const std::string& text) {
  if (platform::writeFileAtomic((dir / name).string(), text)) return true;
  std::fprintf(stderr, "mission_seeds: cannot write %s\n", name);
  return false;
}

bool writePodSlotSeeds(const std::filesystem::path& dir) {
  using namespace mission_files;
  const std::string squad = podSlotFile(sampleSquad());
  bool ok = put(dir, "squad.cfg", squad);
  // Drops the final two bytes, the CR LF after the TANKS line, so the file ends with no line end.
  ok = ok && put(dir, "no_last_feed.cfg", squad.substr(0, squad.size() - 2));
  // Bare LF line ends, counts beyond 32 bits and a count that is not a number.
  ok = ok && put(dir, "huge_counts.cfg", "RAVENS=2000000000\nTANKS=-99999999999\nRAVENS=x\n");
  // Pilot fields with spaces, empty fields, too many fields, empty and out-of-range MODEL values,
  // and module lines with missing or extra fields.
  ok = ok && put(dir, "odd_fields.cfg",
                 "POD_SLOT_BEGIN\nPILOT=A B,1,2,3,4,5,6,7,8\nPILOT=,,,,,,,,\nMODEL=\nMODEL=9\n"
                 "M_PULSE\nM_PULSE,1,2\nPOD_SLOT_END\nRAVEN_BEGIN\nE_RAVEN,1e99,x\nRAVEN_END\n");
  // A 3000-byte pilot name, with no POD_SLOT_END after it.
  ok = ok && put(dir, "long_line.cfg", "POD_SLOT_BEGIN\nPILOT=" + std::string(3000, 'n') + "\n");
  return ok;
}

bool writeSkirmishSeeds(const std::filesystem::path& dir) {
  using namespace mission_files;
  bool ok = put(dir, "sample.cfg", skirmishCfg(sampleSkirmish()));
  // A name index past the sample's, a lower-case key, out-of-range and negative values, a pod-slot
  // keyword and a key with no value.
  ok = ok && put(dir, "odd.cfg",
                 "NAME9 x\nname0 y\nMAP_NAME 150\nENEMY_FORCE -7\nNUMBER_OF_ENEMY_TANKS "
                 "99999999999\nPOD_SLOT_BEGIN\nTIME_OF_DAY\n");
  // A 5000-byte pilot name in a skirmish key.
  ok = ok && put(dir, "long_name.cfg", "NAME3 " + std::string(5000, 'n') + "\n");
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const bool podSlots = argc == 3 && std::strcmp(argv[1], "podslots") == 0;
  const bool skirmish = argc == 3 && std::strcmp(argv[1], "skirmish") == 0;
  if (!podSlots && !skirmish) {
    std::fprintf(stderr, "usage: mission_seeds podslots|skirmish DIR\n");
    return 2;
  }
  const std::filesystem::path dir(argv[2]);
  std::error_code ec;
  // Errors here are ignored; a directory that cannot be made shows up as a failed write in put.
  std::filesystem::create_directories(dir, ec);
  // Exits 0 when every seed was written, 1 on the first failed write, and 2 on a usage error.
  return (podSlots ? writePodSlotSeeds(dir) : writeSkirmishSeeds(dir)) ? 0 : 1;
}
