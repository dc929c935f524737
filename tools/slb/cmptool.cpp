// cmptool encode CODEC IN OUT | decode IN OUT
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "client/util/compressed_file.h"
#include "platform/os/file.h"
#include "tools/slb/slb_writer.h"

namespace {

// Wraps the .CMP writer and reader in a command. encode checks the codec number and the input,
// then hands the bytes to slb_writer::buildCompressed. decode asks CheckCompressedHeader for the
// decoded size, decodes into a buffer of exactly that size and writes the result. Both commands
// write through writeFileAtomic. The exit status is 0 on success, 1 after any failWith message and
// 2 after the usage text.
int usage() {
  std::fprintf(stderr, "usage: cmptool encode CODEC IN OUT | decode IN OUT (CODEC 1-5)\n");
  return 2;
}

int failWith(const std::string& message) {
  std::fprintf(stderr, "cmptool: %s\n", message.c_str());
  return 1;
}

int encode(const std::string& codecText, const std::string& in, const std::string& out) {
  char* end = nullptr;
  const long codec = std::strtol(codecText.c_str(), &end, 10);
  // The empty test is needed because strtol on "" leaves end on the terminator. Requiring *end to
  // be '\0' refuses "3x", while strtol's skipping of leading spaces still lets " 3" through.
  if (codecText.empty() || *end != '\0' || codec < kCodecBest || codec > kCodecArith)
    return failWith("codec must be 1 to 5, not " + codecText);
  auto bytes = platform::readWholeFile(in);
  if (!bytes) return failWith("cannot read " + in);
  if (bytes->empty()) return failWith(in + " is empty; a compressed file holds at least one byte");
  if (bytes->size() > kMaxDecodedSize) return failWith(in + " is too large");
  auto image = slb_writer::buildCompressed(*bytes, static_cast<int32_t>(codec));
  if (!image)
    return failWith(codec == kCodecBest ? "no codec makes " + in + " smaller"
                                        : "codec " + codecText + " cannot encode " + in);
  if (!platform::writeFileAtomic(out, *image)) return failWith("cannot write " + out);
  return 0;
}

int decode(const std::string& in, const std::string& out) {
  auto bytes = platform::readWholeFile(in);
  if (!bytes) return failWith("cannot read " + in);
  // A size of 0 is how the header check refuses the file, so nothing is allocated for it.
  const uint32_t size = CheckCompressedHeader(*bytes, nullptr);
  if (size == 0) return failWith(in + " is not a valid compressed file");
  std::unique_ptr<uint8_t[]> data(new uint8_t[size]);
  if (!DecodeCompressedFile(*bytes, data.get(), size)) return failWith(in + " is corrupt");
  if (!platform::writeFileAtomic(out, std::span<const uint8_t>(data.get(), size)))
    return failWith("cannot write " + out);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string command = argv[1];
  if (command == "encode" && argc == 5) return encode(argv[2], argv[3], argv[4]);
  if (command == "decode" && argc == 4) return decode(argv[2], argv[3]);
  return usage();
}
