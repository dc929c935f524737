// sample_world DIRECTORY: writes the sample world into the directory.
#include <cstdio>

#include "tools/sample_world/sample_world.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sample_world DIRECTORY\n");
    return 2;
  }
  return sample_world::build(argv[1]) ? 0 : 1;
}
