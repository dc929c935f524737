/*
 * Supplies ZVG file hooks that read from a MemoryFile passed as the file pointer; open and write
 * always fail, so the hooks only read buffers the caller already holds. The scoped object installs
 * the hooks on construction and sets them back to null on destruction.
 */
#include "tools/gfx_fixtures/memory_file.h"

#include <cstdio>
#include <cstring>

#include "frontend/gfx/memory.h"

namespace gfxfix {
namespace {

int memClose(void*) {
  return 0;
}
int memSeek(void* file, long offset, int whence) {
  auto* f = static_cast<MemoryFile*>(file);
  long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->pos : f->size;
  // Rejects a seek whose target would overflow long or fall before the start; seeking past size is
  // allowed, and reads there return 0.
  if (offset > 0 && base > __LONG_MAX__ - offset) return -1;
  long to = base + offset;
  if (to < 0) return -1;
  f->pos = to;
  return 0;
}
long memTell(void* file) {
  return static_cast<MemoryFile*>(file)->pos;
}
size_t memRead(void* buffer, size_t size, size_t count, void* file) {
  auto* f = static_cast<MemoryFile*>(file);
  if (size == 0 || f->pos >= f->size) return 0;
  size_t left = size_t(f->size - f->pos);
  size_t n = count < left / size ? count : left / size;
  std::memcpy(buffer, f->data + f->pos, n * size);
  f->pos += long(n * size);
  return n;
}
size_t memWrite(const void*, size_t, size_t, void*) {
  return 0;
}
void* memOpen(const char*, const char*) {
  return nullptr;
}

}  // namespace

ScopedMemoryFileHooks::ScopedMemoryFileHooks() {
  static const ZVGFileHooks hooks = {memOpen, memClose, memSeek, memTell, memRead, memWrite};
  ZVG_setFileHooks(&hooks);
}
ScopedMemoryFileHooks::~ScopedMemoryFileHooks() {
  ZVG_setFileHooks(nullptr);
}

}  // namespace gfxfix
