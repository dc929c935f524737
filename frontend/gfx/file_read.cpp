/*
 * Wraps the seek, read and tell hooks from ZVG_fileHooks. ZVG_bytesLeft measures what remains by
 * seeking to the end, reading the position there, and seeking back to where it was.
 */
#include "frontend/gfx/file_read.h"

#include <cstdio>

#include "frontend/gfx/memory.h"

bool ZVG_seekTo(void* file, long offset) {
  // A null file or a negative offset fails before the hook is called.
  if (!file || offset < 0) return false;
  return ZVG_fileHooks().seek(file, offset, SEEK_SET) == 0;
}

size_t ZVG_readBytes(void* file, void* buffer, size_t n) {
  if (n == 0) return 0;
  return ZVG_fileHooks().read(buffer, 1, n, file);
}

long ZVG_bytesLeft(void* file) {
  const ZVGFileHooks& h = ZVG_fileHooks();
  long here = h.tell(file);
  if (here < 0 || h.seek(file, 0, SEEK_END) != 0) return -1;
  long end = h.tell(file);
  if (h.seek(file, here, SEEK_SET) != 0 || end < 0) return -1;
  // A position past the end (after a skip) has nothing left.
  return end > here ? end - here : 0;
}
