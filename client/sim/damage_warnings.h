// The spoken damage warnings of the player's pod: shields and hull by side,
// low power, target and repair notices. Each warning keeps the tick it last
// played so that the voice does not nag; the HUD element that goes with it
// flashes when it speaks.
#pragma once

#include <cstdint>

namespace DamageWarnings {

inline constexpr int32_t kCount = 15;
inline constexpr int32_t kVolume = 127;

// The voice channel: whether a voice is playing, and playing a wave on it.
struct Voice {
  bool (*playing)();
  void (*play)(const char* wave, int32_t volume);
};
// Null puts the sound layer's voice back. The caller keeps it alive.
void SetVoice(const Voice* voice);

// Clears every last-played tick (game start).
void Clear();
// Speaks warning 0..14 at the game clock's tick; other indices do nothing.
void Say(int32_t index);
void SayAt(int32_t index, uint32_t tick);
// The wave of a warning, or null.
const char* WaveName(int32_t index);

}  // namespace DamageWarnings
