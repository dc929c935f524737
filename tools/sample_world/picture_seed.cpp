// test_picture_seed DIRECTORY: writes the sample world's test picture, and a
// small variant of it, as seeds for the picture reader's fuzz target.
#include <cstdio>
#include <filesystem>
#include <span>
#include <vector>

#include "platform/os/file.h"
#include "tools/sample_world/test_picture.h"

namespace {

bool put(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  if (platform::writeFileAtomic(path.string(), std::span<const uint8_t>(bytes))) return true;
  std::fprintf(stderr, "test_picture_seed: cannot write %s\n", path.string().c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: test_picture_seed DIRECTORY\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  sample_world::TestPicture small = sample_world::testPicture();
  small.width = small.height = 2;
  small.pixels = {1, 2, 3, 4};
  return put(dir / sample_world::kTestPictureName,
             sample_world::encodeTestPicture(sample_world::testPicture())) &&
                 put(dir / "small.pic", sample_world::encodeTestPicture(small))
             ? 0
             : 1;
}
