// vbeaftool: writes and shows accelerator driver files of our own format.
//
//   vbeaftool write FILE [--version 1.0|2.0] [--no-linear] [--no-accel]
//                        [--no-direct-access] [--init-refuses] [--memory KB]
//   vbeaftool dump FILE
//   vbeaftool seeds DIR    (fuzz seeds: the variants the options make)
//
// Exit: 0 done, 1 the file cannot be written or read or is corrupted, 2
// bad arguments.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/gfx/drivers/vbeaf_file.h"
#include "platform/os/file.h"
#include "platform/vga/accel_engine.h"
#include "tools/vbeaf_writer/vbeaf_writer.h"

namespace {

// Prints the synopsis to stderr and returns 2, the bad-arguments exit status, so each caller can
// simply return its result.
int usage() {
  std::fprintf(stderr,
               "usage: vbeaftool write FILE [--version 1.0|2.0] [--no-linear] [--no-accel]\n"
               "                            [--no-direct-access] [--init-refuses] [--memory KB]\n"
               "       vbeaftool dump FILE\n"
               "       vbeaftool seeds DIR\n");
  return 2;
}

// Reports success only when every byte was written and the close also succeeded, so a failure that
// shows up only at close still counts.
bool writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  platform::File f = platform::File::open(name, "wb");
  if (!f) return false;
  const bool ok = f.write(bytes.data(), bytes.size()) == bytes.size();
  return f.close() && ok;
}

// Reads the whole file, parses it with VBEAF_parseFile, then prints the header fields, each listed
// mode's information and the non-zero service entries; returns 1 if the file cannot be opened or
// does not parse.
int dump(const char* name) {
  platform::File f = platform::File::open(name, "rb");
  if (!f) {
    std::fprintf(stderr, "vbeaftool: cannot open %s\n", name);
    return 1;
  }
  std::vector<uint8_t> bytes;
  uint8_t chunk[4096];
  size_t n;
  while ((n = f.read(chunk, sizeof chunk)) > 0) {
    bytes.insert(bytes.end(), chunk, chunk + n);
    // Reading stops once more than 16 MiB (16u << 20 bytes) have been gathered, so the buffer can
    // end up to one 4096-byte chunk past that and the parser then sees a cut file.
    if (bytes.size() > (16u << 20)) break;
  }
  VBEAFImage image;
  if (!VBEAF_parseFile(bytes, image)) {
    std::fprintf(stderr, "vbeaftool: %s is corrupted\n", name);
    return 1;
  }
  // The version's high byte prints as the major number and the low byte as the minor, so 0x200
  // prints as 2.0.
  std::printf("version %u.%u, %u KB, attributes 0x%x\n", image.version >> 8, image.version & 0xFF,
              image.u32(VBEAF_OFS_TOTAL_MEMORY), image.u32(VBEAF_OFS_ATTRIBUTES));
  std::printf("linear framebuffer 0x%08x (%u KB), banked window 0x%05x, bank routine %u bytes\n",
              image.u32(VBEAF_OFS_LINEAR_BASE), image.u32(VBEAF_OFS_LINEAR_SIZE),
              image.u32(VBEAF_OFS_BANKED_BASE), image.bankCodeLength);
  std::printf("offscreen at %u, rows %u..%u\n", image.u32(VBEAF_OFS_OFFSCREEN_OFFSET),
              image.u32(VBEAF_OFS_OFFSCREEN_START_Y), image.u32(VBEAF_OFS_OFFSCREEN_END_Y));
  for (uint16_t number : image.modes) {
    const VBEAFModeInfo* m = image.info(number);
    if (!m) {
      std::printf("mode 0x%03x: no information\n", number);
      continue;
    }
    std::printf("mode 0x%03x: %ux%u, %u bits, attributes 0x%04x, %u buffers, pitch %u/%u\n",
                number, m->xResolution, m->yResolution, m->bitsPerPixel, m->attributes,
                m->linMaxBuffers, m->bytesPerLine, m->linBytesPerLine);
  }
  std::printf("services:");
  // Walks the service table one 4-byte entry at a time and names only the entries whose value is
  // non-zero.
  for (uint32_t at = VBEAF_OFS_INIT; at < VBEAF_OFS_TABLE20_END; at += 4) {
    if (const uint32_t s = image.service(at)) std::printf(" %s@%u", platform::accel::serviceName(s), at);
  }
  std::printf("\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Every command needs a command word and one path.
  if (argc < 3) return usage();
  const std::string command = argv[1];
  if (command == "dump") return argc == 3 ? dump(argv[2]) : usage();
  if (command == "seeds") {
    if (argc != 3) return usage();
    const std::string dir = argv[2];
    int i = 0;
    // Options is filled positionally: {0x100} changes only the version, and {0x200, false} turns
    // off the linear framebuffer. The last sets version 0x200, linear on, accel off, direct access
    // off, init refusing, no bank routine and 1024 KB. The files become vbeaf-0.drv to
    // vbeaf-3.drv.
    for (vbeaf::Options o : {vbeaf::Options{}, vbeaf::Options{0x100}, vbeaf::Options{0x200, false},
                             vbeaf::Options{0x200, true, false, false, true, false, 1024}}) {
      if (!writeFile(dir + "/vbeaf-" + std::to_string(i++) + ".drv", vbeaf::driverFile(o)))
        return 1;
    }
    return 0;
  }
  if (command != "write") return usage();
  vbeaf::Options o;
  for (int i = 3; i < argc; i++) {
    const std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    // Only the exact texts 1.0 and 2.0 match; any other version value falls through every branch
    // to usage.
    if (a == "--version" && v && (std::strcmp(v, "1.0") == 0 || std::strcmp(v, "2.0") == 0)) {
      o.version = v[0] == '1' ? 0x100 : 0x200;
      i++;
    } else if (a == "--memory" && v) {
      char* end = nullptr;
      const long kb = std::strtol(v, &end, 10);
      // The whole value must be a decimal number from 1024 to 65536; trailing characters, or an
      // empty value (which parses as 0), give usage.
      if (*end || kb < 1024 || kb > 65536) return usage();
      o.memoryKB = uint32_t(kb);
      // Skips the value just consumed.
      i++;
    } else if (a == "--no-linear") {
      o.linear = false;
    } else if (a == "--no-accel") {
      o.accel = false;
    } else if (a == "--no-direct-access") {
      o.directAccess = false;
    } else if (a == "--init-refuses") {
      o.initRefuses = true;
    } else {
      return usage();
    }
  }
  if (!writeFile(argv[2], vbeaf::driverFile(o))) {
    std::fprintf(stderr, "vbeaftool: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
