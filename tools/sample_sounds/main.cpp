// sample_sounds DIR: writes the sample world's sounds into DIR.
#include <cstdio>
#include <filesystem>

#include "tools/sample_sounds/sound_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sample_sounds DIR\n");
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(argv[1], ec);
  if (!sound_writer::writeSampleSounds(argv[1])) {
    std::fprintf(stderr, "sample_sounds: could not write into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
