// The rules probe: reads one command a line from standard input and prints
// one line for each, on the default game values.
//   set KEY VALUE
//   damage KIND DAMAGE SECTION ATTACKERFLAGS TARGETFLAGS S0 S1 S2 S3 H0 H1 H2 H3
//   section ATTACKERANGLE HEADING
//   area DX DY DZ KIND
//   cost KIND MODULEFLAGS PODTYPE PODCLASS
//   classify WEAPONWORD DISTANCE VISUAL ENERGY TARGETTYPE
// Numbers are decimal or 0x-hex; types are codes or E_/M_ names. A line it
// cannot read prints "error <why>" and reading goes on.
//   rulesprobe seeds DIR   writes the fuzz target's seed files
#include <cstdio>
#include <iostream>
#include <string>

#include "tools/rules_probe/rules_probe_eval.h"

namespace {

int writeSeeds(const std::string& dir) {
  static const char* const kSeeds[] = {
      "damage E_BULLET 1000 2 0x10000 0 0 0 300 0 2000 2000 2000 2000\n",
      "set shieldp_ratio 150\ndamage 130 1000 7 0x10000 0 1 2 3 4 5 6 7 8\n",
      "section 2731 0\narea 0 0 3960 E_MORTAR\ncost E_PULSE 0x2000 19 E_POD_MK3\n",
      "classify 0x14 12000 1 1000 E_VORANPOD\nclassify 0xFFFFFFFF -5 0 -1 E_HTANK\n",
      "set blast_radius 0\narea 1 2 3 E_MINE1\nbogus\n\n",
  };
  int i = 0;
  for (const char* seed : kSeeds) {
    const std::string path = dir + "/seed" + std::to_string(i++) + ".txt";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
      std::fprintf(stderr, "rulesprobe: cannot write %s\n", path.c_str());
      return 1;
    }
    std::fputs(seed, f);
    std::fclose(f);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "seeds") return writeSeeds(argv[2]);
  if (argc != 1) {
    std::fprintf(stderr, "usage: rulesprobe < COMMANDS\n       rulesprobe seeds DIR\n");
    return 2;
  }
  rules_probe::Reset();
  std::string line;
  while (std::getline(std::cin, line)) std::cout << rules_probe::Evaluate(line) << "\n";
  return 0;
}
