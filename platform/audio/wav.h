// WAV images as the resource libraries hold them, decoded to plain PCM.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

// Interleaved PCM: 8-bit unsigned or 16-bit signed native-endian samples, one
// or two channels.
struct PcmSound {
  int32_t rate = 0;
  int32_t channels = 0;
  int32_t bits = 0;
  std::vector<uint8_t> data;

  uint32_t frameBytes() const { return static_cast<uint32_t>(channels * bits / 8); }
  uint32_t frames() const {
    return frameBytes() ? static_cast<uint32_t>(data.size()) / frameBytes() : 0;
  }
  uint32_t lengthMs() const {
    return rate > 0 ? static_cast<uint32_t>(uint64_t{frames()} * 1000 / static_cast<uint64_t>(rate))
                    : 0;
  }
};

// Decodes a RIFF WAVE image (PCM 8/16/24/32-bit and float, IMA and MS ADPCM,
// A-law and mu-law). Anything else, a broken chunk structure or an empty
// sound gives nothing, with the reason in *error. Sounds of more than two
// channels or of other sample sizes are converted to 16-bit stereo.
std::optional<PcmSound> decodeWav(std::span<const uint8_t> image, std::string* error = nullptr);

}  // namespace platform
