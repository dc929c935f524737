// A library file of arbitrary bytes: logging it must either fail with a code
// or give an index whose every member can be opened and read.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "client/util/slapi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/vorantis_slb_fuzz_" + std::to_string(::getpid()) + ".slb";
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    const bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
    std::fclose(f);
    if (!written) return 0;
  } else {
    return 0;
  }
  SLAPI::Init(2, 0);
  if (SLAPI::LogLib(path) == 0) {
    SLAPI::Position p;
    for (bool ok = SLAPI::First(&p); ok; ok = SLAPI::Next(&p)) {
      const std::string name = SLAPI::NameAt(p);
      int32_t length = 0;
      if (auto buffer = SLAPI::FLOAD(name, &length)) {
        if (length < 0) __builtin_trap();
      }
    }
    SLAPI::CheckDuplicates();
  }
  SLAPI::Shutdown();
  return 0;
}
