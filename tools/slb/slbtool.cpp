// slbtool pack OUT.SLB FILE... | list LIB.SLB | extract LIB.SLB NAME
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "client/util/slapi.h"
#include "platform/os/file.h"
#include "platform/os/path.h"
#include "tools/slb/slb_writer.h"

namespace {

// Packs, lists and extracts .SLB libraries. pack reads each file whole, names its member after the
// file's base name and writes buildLibrary's image. list and extract first log the library with a
// one-slot resource manager, which checks it. list then walks the directory of the raw bytes
// itself, while extract opens the member by name through SLAPI::FOPEN and copies it to standard
// output. The exit status is 0 on success, 1 on failure and 2 for bad usage.
int usage() {
  std::fprintf(stderr,
               "usage: slbtool pack OUT.SLB FILE... | list LIB.SLB | extract LIB.SLB NAME\n");
  return 2;
}

int failWith(const std::string& message) {
  std::fprintf(stderr, "slbtool: %s\n", message.c_str());
  return 1;
}

int pack(const std::string& out, const std::vector<std::string>& files) {
  std::vector<slb_writer::Member> members;
  for (const std::string& file : files) {
    auto bytes = platform::readWholeFile(file);
    if (!bytes) return failWith("cannot read " + file);
    // Only the base name is kept, so files of the same name in two directories collide, and
    // buildLibrary refuses them.
    members.push_back({std::string(platform::baseName(file)), std::move(*bytes)});
  }
  const std::vector<uint8_t> image = slb_writer::buildLibrary(members);
  if (image.empty()) return failWith("member names must be unique and not empty");
  if (!platform::writeFileAtomic(out, image)) return failWith("cannot write " + out);
  return 0;
}

bool logLibrary(const std::string& lib) {
  SLAPI::Init(1, 0);
  if (SLAPI::LogLib(lib) >= 0) return true;
  std::fprintf(stderr, "slbtool: cannot read library %s (error %d)\n", lib.c_str(),
               static_cast<int>(SLAPI::LastError()));
  return false;
}

uint32_t u32At(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

int list(const std::string& lib) {
  // The manager checks the whole library; the listing then follows the
  // directory as stored.
  if (!logLibrary(lib)) return 1;
  auto bytes = platform::readWholeFile(lib);
  if (!bytes) return failWith("cannot read " + lib);
  // Checked again here: the file may have changed since it was logged.
  const std::vector<uint8_t>& b = *bytes;
  // count is widened to 64 bits so that 12 + 29 * count cannot wrap. Even 0xFFFFFFFF entries come
  // to about 125 GB, which the size test then refuses.
  const uint64_t count = b.size() >= 12 ? u32At(&b[4]) : 0;
  if (b.size() < 12 || 12 + 29 * count > b.size()) return failWith(lib + " changed while read");
  for (uint64_t i = 0; i < count; ++i) {
    const uint8_t* e = &b[12 + 29 * i];
    const uint32_t nameOffset = u32At(e);
    std::string name;
    // A zero name offset falls back to the short-name field, read up to its 13 bytes.
    if (nameOffset == 0) {
      name.assign(reinterpret_cast<const char*>(e + 4),
                  strnlen(reinterpret_cast<const char*>(e + 4), 13));
    } else if (nameOffset < b.size()) {
      const char* p = reinterpret_cast<const char*>(&b[nameOffset]);
      // The read is bounded by the bytes left, so a name with no NUL stops at the end of the file.
      // An offset past the end leaves the name empty.
      name.assign(p, strnlen(p, b.size() - nameOffset));
    }
    std::printf("%s\t%u\n", name.c_str(), u32At(e + 21));
  }
  // The flush reports a failed write of buffered output, which the printf calls alone may not.
  return std::fflush(stdout) == 0 ? 0 : failWith("cannot write the listing");
}

int extract(const std::string& lib, const std::string& name) {
  if (!logLibrary(lib)) return 1;
  int32_t size = 0;
  SLAPI::SlFilePtr file = SLAPI::FOPEN(name, &size, true);
  if (!file) return failWith(name + " is not in " + lib);
  std::vector<uint8_t> data(static_cast<size_t>(size));
  if (file->read(data.data(), data.size()) != data.size()) return failWith("short read of " + name);
  // A zero-byte member writes nothing, but the flush is still checked.
  if ((!data.empty() && std::fwrite(data.data(), 1, data.size(), stdout) != data.size()) ||
      std::fflush(stdout) != 0)
    return failWith("cannot write to standard output");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string command = argv[1];
  // pack needs at least one input file after the output name.
  if (command == "pack" && argc >= 4) return pack(argv[2], {argv + 3, argv + argc});
  if (command == "list" && argc == 3) return list(argv[2]);
  if (command == "extract" && argc == 4) return extract(argv[2], argv[3]);
  return usage();
}
