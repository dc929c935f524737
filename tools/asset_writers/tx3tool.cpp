// tx3tool list FILE: one line per record of a texture database (index,
// name, linked name, width, height, image type); a refused file gets one
// line and exit status 1.
#include <cstdio>
#include <cstring>
#include <string>

#include "client/render/obj3d/tx3_file.h"
#include "platform/os/file.h"

namespace {
// Reads a little-endian u32 type and a u32 byte count at offset. It returns "outside" when the
// 8-byte head, or the count bytes after it, would pass the end of the file. The sums are done in
// 64 bits, so offset plus count cannot wrap. Example: offset 100 and count 50 in a 150-byte file
// give 158 > 150, so "outside".
const char* imageType(const std::vector<uint8_t>& file, uint32_t offset) {
  if (uint64_t(offset) + 8 > file.size()) return "outside";
  const uint8_t* p = file.data() + offset;
  const uint32_t type = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                        uint32_t(p[3]) << 24;
  const uint32_t count = uint32_t(p[4]) | uint32_t(p[5]) << 8 | uint32_t(p[6]) << 16 |
                         uint32_t(p[7]) << 24;
  if (uint64_t(offset) + 8 + count > file.size()) return "outside";
  // The codes are those of asset_writers::ImageFormat, 1 GIF to 4 JPG.
  switch (type) {
    case 1: return "GIF";
    case 2: return "PCX";
    case 3: return "LBM";
    case 4: return "JPG";
    default: return "unknown";
  }
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::strcmp(argv[1], "list") != 0) {
    std::fprintf(stderr, "usage: tx3tool list FILE\n");
    return 2;
  }
  const auto bytes = platform::readWholeFile(argv[2]);
  if (!bytes) {
    std::fprintf(stderr, "%s: cannot be read\n", argv[2]);
    return 1;
  }
  const Tx3Contents c = ParseTx3(*bytes);
  if (!c.fault.empty()) {
    std::fprintf(stderr, "%s: %s\n", argv[2], c.fault.c_str());
    return 1;
  }
  // An empty name or linked field prints as "-", so every line keeps six space-separated fields.
  for (size_t i = 0; i < c.records.size(); ++i) {
    const Tx3Record& r = c.records[i];
    std::printf("%zu %s %s %u %u %s\n", i, r.name[0] ? r.name : "-",
                r.linked[0] ? r.linked : "-", unsigned(r.width), unsigned(r.height),
                imageType(*bytes, r.imageOffset));
  }
  return 0;
}
