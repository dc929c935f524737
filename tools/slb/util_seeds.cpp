// Writes fuzz seeds made by our writers: util_seeds slb|cmp|huff DIR
#include <cstdio>
#include <string>
#include <vector>

#include "client/util/compress_huff.h"
#include "platform/os/file.h"
#include "tools/slb/slb_writer.h"

namespace {

std::vector<uint8_t> bytesOf(const std::string& s) {
  return {s.begin(), s.end()};
}

std::vector<std::vector<uint8_t>> samples() {
  std::vector<std::vector<uint8_t>> out;
  out.push_back(bytesOf("A"));
  out.push_back(bytesOf("The quick brown fox jumps over the lazy dog. The quick brown fox."));
  out.push_back(std::vector<uint8_t>(300, 'x'));
  std::vector<uint8_t> mixed;
  uint32_t state = 12345;
  // The fixed start state makes the mixed input, and so every seed, the same on each run. Every
  // third byte comes from the state, and the rest step up once per seven positions.
  for (int i = 0; i < 600; ++i) {
    state = state * 214013u + 2531011u;
    mixed.push_back(i % 3 == 0 ? static_cast<uint8_t>(state >> 16) : static_cast<uint8_t>(i / 7));
  }
  out.push_back(mixed);
  std::vector<uint8_t> all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<uint8_t>(i));
  out.push_back(all);
  return out;
}

bool save(const std::string& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
  if (platform::writeFileAtomic(dir + "/" + name, bytes)) return true;
  std::fprintf(stderr, "util_seeds: cannot write %s/%s\n", dir.c_str(), name.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: util_seeds slb|cmp|huff DIR\n");
    return 2;
  }
  const std::string kind = argv[1];
  const std::string dir = argv[2];
  const auto inputs = samples();
  bool ok = true;
  if (kind == "slb") {
    ok &= save(dir, "empty.slb", slb_writer::buildLibrary({}));
    ok &= save(dir, "one.slb", slb_writer::buildLibrary({{"readme.txt", inputs[1]}}));
    ok &= save(
        dir, "three.slb",
        slb_writer::buildLibrary(
            {{"a.dat", inputs[0]}, {"LongMemberName.values", inputs[3]}, {"z.bin", inputs[4]}}));
  } else if (kind == "cmp") {
    // Codec 1 is left out. An input that a codec cannot store gets no file and does not fail the
    // run.
    for (size_t i = 0; i < inputs.size(); ++i)
      for (int codec = 2; codec <= 5; ++codec)
        if (auto image = slb_writer::buildCompressed(inputs[i], codec))
          ok &= save(dir, "s" + std::to_string(i) + "c" + std::to_string(codec) + ".cmp", *image);
  } else if (kind == "huff") {
    for (size_t i = 0; i < inputs.size(); ++i) {
      std::vector<uint8_t> packet(inputs[i].size() * 2 + 16);
      CompressHuff huff;
      const int32_t n = huff.Compress(inputs[i], packet);
      // A failed packet ends the run with status 1 and prints no message.
      if (n < 0) return 1;
      packet.resize(static_cast<size_t>(n));
      ok &= save(dir, "p" + std::to_string(i) + ".huf", packet);
    }
  } else {
    std::fprintf(stderr, "util_seeds: unknown kind %s\n", kind.c_str());
    return 2;
  }
  return ok ? 0 : 1;
}
