// What the client core calls of its input and audio modules, by their names.
// input_audio_least.cpp stands in until they are built: no device is opened
// and nothing plays.
#pragma once

#include <cstdint>

void StartAudio3D(int32_t a, bool noDirectSound, int32_t b, int32_t c);
void StopAudio();

namespace Input {
void Init(bool joystick, bool mouse);
void Poll();
void Shutdown();
}  // namespace Input
