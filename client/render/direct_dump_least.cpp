/*
 * Stub dump whose calls write nothing and whose DirectDumping always reports false.
 */
#include "client/render/direct_dump_least.h"

void DirectDumpOpen() {}
void DirectDumpClose() {}
bool DirectDumping() {
  return false;
}
void DirectDumpLine(const char*, ...) {}
