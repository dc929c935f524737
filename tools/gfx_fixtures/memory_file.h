// File hooks over an in-memory buffer, so loaders can be fed bytes without
// touching the disk (fuzz targets, benchmarks).
#pragma once
#include <cstdint>
#include <vector>

namespace gfxfix {

struct MemoryFile {
  const uint8_t* data;
  long size;
  long pos;
};

// Installs hooks that treat the file pointer as a MemoryFile; restores the
// default hooks when destroyed.
class ScopedMemoryFileHooks {
 public:
  ScopedMemoryFileHooks();
  ~ScopedMemoryFileHooks();
  ScopedMemoryFileHooks(const ScopedMemoryFileHooks&) = delete;
  ScopedMemoryFileHooks& operator=(const ScopedMemoryFileHooks&) = delete;
};

}  // namespace gfxfix
