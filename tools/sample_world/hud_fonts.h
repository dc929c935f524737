// The client's ten HUD fonts (.fon) for the sample world, converted from
// console fonts that Debian ships (package console-setup-linux).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sample_world {

struct NamedFile {
  std::string name;
  std::vector<uint8_t> bytes;
};

// The ten fonts by their file names; empty (and an error text) when a
// console font cannot be read.
std::vector<NamedFile> hudFonts(std::string* error);

}  // namespace sample_world
