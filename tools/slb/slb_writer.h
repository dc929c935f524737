// Writers for .SLB resource libraries and .CMP compressed files: fixtures
// for tests, seeds for fuzzing and the slbtool and cmptool programs.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace slb_writer {

struct Member {
  std::string name;
  std::vector<uint8_t> data;
};

// The library image: members sorted by name without regard to case, each
// with its long name and an 8.3 short name. Empty when two members share a
// name (any case) or a name is empty.
std::vector<uint8_t> buildLibrary(std::vector<Member> members);
bool writeLibrary(const std::string& path, std::vector<Member> members);

// The 8.3 form stored in a directory entry ("longname.text" -> "LONGNAME.TEX").
std::string shortNameOf(const std::string& name);

// A .CMP image: the 12-byte header and the data encoded with codec 1 to 5
// (1 picks the smallest). Nothing when the codec cannot store the data.
std::optional<std::vector<uint8_t>> buildCompressed(std::span<const uint8_t> data, int32_t codec);

// A .CMP image around given encoded bytes, for malformed-file tests.
std::vector<uint8_t> compressedImage(uint32_t signature, uint32_t codec, uint32_t size,
                                     std::span<const uint8_t> encoded);

// For tests of code that loads files by name: the resource library manager
// started with `directory` logged as its loose files (the directory is
// indexed now, so write the files first), shut down again at the end.
class ScopedResources {
 public:
  explicit ScopedResources(const std::string& directory, int32_t librarySlots = 20);
  ~ScopedResources();
  ScopedResources(const ScopedResources&) = delete;
  ScopedResources& operator=(const ScopedResources&) = delete;
  // Whether the directory was logged (false for an empty one).
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

}  // namespace slb_writer
