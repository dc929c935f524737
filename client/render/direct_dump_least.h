// The scene dump of the Direct3D back end, until dump and replay are built:
// opening one does nothing and no line is written.
#pragma once

void DirectDumpOpen();
void DirectDumpClose();
bool DirectDumping();
void DirectDumpLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
