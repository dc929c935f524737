// Writers of RIFF WAVE images, for fixtures, fuzz seeds and the sample
// world's SOUNDS.SLB.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sound_writer {

// A PCM image of interleaved samples: 8-bit unsigned (bits 8) or 16-bit
// signed, given here as signed 16-bit values either way.
std::vector<uint8_t> pcmWav(int32_t rate, int32_t channels, int32_t bits,
                            const std::vector<int16_t>& samples);

// A sine tone of ms milliseconds, fading out over its last fifth.
std::vector<uint8_t> toneWav(double frequency, int32_t ms, int32_t rate = 22050, int32_t bits = 16,
                             int32_t channels = 1, double amplitude = 0.5);
// Seeded white noise with an exponential decay (explosions, rain).
std::vector<uint8_t> noiseWav(uint32_t seed, int32_t ms, double decayPerSecond,
                              int32_t rate = 22050, int32_t bits = 16, double amplitude = 0.5);
// IMA ADPCM of silence: blocks of 505 frames a channel.
std::vector<uint8_t> imaAdpcmSilenceWav(int32_t rate, int32_t channels, int32_t blocks);
// MS ADPCM of silence: blocks of 256 bytes a channel, with the standard
// coefficient table.
std::vector<uint8_t> msAdpcmSilenceWav(int32_t rate, int32_t channels, int32_t blocks);

// The sounds the client asks for by name, each a tone or noise.
struct NamedSound {
  std::string name;
  std::vector<uint8_t> image;
};
std::vector<NamedSound> sampleSounds();

// Writes every sample sound into dir as a loose file (the sample-world builder
// packs them into SOUNDS.SLB). False when one could not be written.
bool writeSampleSounds(std::string_view dir);

}  // namespace sound_writer
