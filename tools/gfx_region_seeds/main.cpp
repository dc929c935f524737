// Writes operation scripts for the region fuzz target into the directory
// given: a few fixed scripts and some pseudo-random ones.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

void write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gfx_region_seeds DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  // Op byte, operand byte, then four coordinate bytes (see the target).
  write(dir + "/union_touching", {0, 0, 0, 0, 10, 10, 0, 0, 10, 0, 20, 10});
  write(dir + "/hole", {0, 0, 0, 0, 40, 40, 1, 0, 10, 10, 20, 20, 5, 0x10, 0, 0, 0, 0});
  write(dir + "/self", {0, 0, 0, 0, 8, 8, 3, 0, 1, 2, 0, 0, 4, 0, 0, 0, 0, 0});
  uint64_t state = 12345;
  for (int n = 0; n < 6; n++) {
    std::vector<uint8_t> bytes(48 + 24 * size_t(n));
    for (uint8_t& b : bytes) {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      b = static_cast<uint8_t>(state >> 56);
    }
    write(dir + "/random" + std::to_string(n), bytes);
  }
  return 0;
}
