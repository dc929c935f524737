// The front end's sound: samples read once through the resource library
// manager and kept in memory under their file names, played on the quick
// sample interface of platform/audio, with a second voice when the same
// sample is still playing. Process-wide; every call does nothing while the
// output is not open.
#pragma once

#include <cstdint>

namespace SoundPlayer {

// Closes any open output first. The front end calls Startup(true, false, false).
bool Startup(bool enable, bool digitalMode, bool midiMode);
// Unloads every voice, closes the output and frees every sample.
void Shutdown();
bool IsOn();

// loopCount 0 repeats until stopped, 1 plays once. Returns the voice, or 0
// when nothing plays (no such file, an undecodable one, every second-copy
// slot busy).
intptr_t Play(const char* fileName, int32_t volume, int32_t pan, int32_t loopCount,
              int32_t startMs);
// The position where the voice stopped.
int32_t Stop(intptr_t handle);
bool IsPlaying(intptr_t handle);
int32_t LengthMs(intptr_t handle);
int32_t PositionMs(intptr_t handle);
void SetVolume(intptr_t handle, int32_t volume, int32_t pan);
void SetPositionMs(intptr_t handle, int32_t ms);
void StopAll();
void Service();

// Tests: samples in memory, and voices started and not seen stopped.
int32_t CachedSamples();
int32_t PlayingCount();

}  // namespace SoundPlayer
