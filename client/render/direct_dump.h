// The scene dump of the Direct3D back end and its replay. While a frame is
// dumped, every polygon and state change that reaches the back end is
// written as a line of text into "scene%d.txt" in the working directory;
// the replay draws such a file back in one scene.
#pragma once

#include <cstdint>

#include "client/render/direct.h"

void DirectDumpOpen();
void DirectDumpClose();
bool DirectDumping();
void DirectDumpLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "POLYGON n", one POINT line per vertex and "POLYOUT".
void DirectDumpPolygon(int32_t count, const DirectVertex* vertices);
// The number of the next dump file; tests start again at 0.
int32_t DirectDumpCounter();
void DirectDumpReset();

// Plays a dump file back: a file that cannot be opened draws an empty
// scene.
void DirectReplayScene(const char* fileName);
// The replay over bytes already in memory.
void DirectReplaySceneBytes(const uint8_t* data, size_t size);
