#include "platform/audio/wav.h"

#include <SDL.h>

#include <cstring>
#include <limits>

namespace platform {
namespace {

// Images are whole files loaded from libraries; anything larger than this is
// not a sound effect or a voice line but damage.
constexpr size_t kMaxImageBytes = size_t{256} << 20;
// Ceiling for the decoded form, so that a small ADPCM header cannot ask for
// an enormous buffer.
constexpr uint64_t kMaxPcmBytes = uint64_t{1} << 30;

std::optional<PcmSound> fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return std::nullopt;
}

struct SdlBuffer {
  Uint8* data = nullptr;
  ~SdlBuffer() { SDL_FreeWAV(data); }
};

}  // namespace

std::optional<PcmSound> decodeWav(std::span<const uint8_t> image, std::string* error) {
  if (image.size() < 12) return fail(error, "too short for a RIFF header");
  if (image.size() > kMaxImageBytes) return fail(error, "image too large");
  if (std::memcmp(image.data(), "RIFF", 4) != 0 || std::memcmp(image.data() + 8, "WAVE", 4) != 0)
    return fail(error, "not a RIFF WAVE image");
  SDL_RWops* rw = SDL_RWFromConstMem(image.data(), static_cast<int>(image.size()));
  if (!rw) return fail(error, SDL_GetError());
  SDL_AudioSpec spec{};
  SdlBuffer buffer;
  Uint32 length = 0;
  if (!SDL_LoadWAV_RW(rw, 1, &spec, &buffer.data, &length)) return fail(error, SDL_GetError());
  if (spec.freq <= 0 || spec.channels == 0 || length == 0) return fail(error, "empty sound");

  PcmSound out;
  out.rate = spec.freq;
  const bool direct =
      (spec.format == AUDIO_U8 || spec.format == AUDIO_S16SYS) && spec.channels <= 2;
  if (direct) {
    out.channels = spec.channels;
    out.bits = spec.format == AUDIO_U8 ? 8 : 16;
    out.data.assign(buffer.data, buffer.data + length);
  } else {
    const Uint8 channels = spec.channels == 1 ? 1 : 2;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, channels,
                          spec.freq) < 0)
      return fail(error, SDL_GetError());
    const uint64_t need = uint64_t{length} * static_cast<uint64_t>(cvt.len_mult);
    if (need > kMaxPcmBytes || need > std::numeric_limits<int>::max())
      return fail(error, "sound too long");
    out.data.resize(need);
    std::memcpy(out.data.data(), buffer.data, length);
    cvt.buf = out.data.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) return fail(error, SDL_GetError());
    out.data.resize(static_cast<size_t>(cvt.needed ? cvt.len_cvt : cvt.len));
    out.channels = channels;
    out.bits = 16;
  }
  out.data.resize(out.data.size() / out.frameBytes() * out.frameBytes());
  if (out.data.empty()) return fail(error, "empty sound");
  return out;
}

}  // namespace platform
