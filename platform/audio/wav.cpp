#include "platform/audio/wav.h"

#include <SDL.h>

#include <algorithm>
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

// Largest format chunk we accept; real ones are 16 to 50 bytes.
constexpr uint32_t kMaxFormatBytes = 1024;

std::nullopt_t reject(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return std::nullopt;
}

uint32_t read32(std::span<const uint8_t> b, size_t at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 |
         uint32_t{b[at + 3]} << 24;
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void putChunk(std::vector<uint8_t>& out, const char* id, std::span<const uint8_t> body) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(id[i]));
  put32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  if (body.size() & 1) out.push_back(0);
}

bool knownCodec(uint16_t tag) {
  switch (tag) {
    case 0x0001:  // PCM
    case 0x0002:  // MS ADPCM
    case 0x0003:  // IEEE float
    case 0x0006:  // A-law
    case 0x0007:  // mu-law
    case 0x0011:  // IMA ADPCM
    case 0xFFFE:  // extensible
      return true;
    default:
      return false;
  }
}

// Walks the chunks with every length checked against the image, and
// rebuilds a minimal image of the format, fact and data chunks. A data chunk
// that runs past the end of the image is cut to what is there (files cut
// short still play what they hold).
std::optional<std::vector<uint8_t>> cleanImage(std::span<const uint8_t> image, std::string* error) {
  std::optional<std::span<const uint8_t>> format, fact, data;
  size_t at = 12;
  while (at + 8 <= image.size() && !data) {
    const uint8_t* id = image.data() + at;
    const uint32_t length = read32(image, at + 4);
    at += 8;
    const size_t available = image.size() - at;
    if (std::memcmp(id, "data", 4) == 0) {
      if (!format) return reject(error, "data chunk before the format chunk");
      data = image.subspan(at, std::min<size_t>(length, available));
      break;
    }
    if (length > available) return reject(error, "chunk runs past the end");
    const auto body = image.subspan(at, length);
    if (std::memcmp(id, "fmt ", 4) == 0) {
      if (format) return reject(error, "second format chunk");
      format = body;
    } else if (std::memcmp(id, "fact", 4) == 0) {
      fact = body;
    }
    at += length + (length & 1);
  }
  if (!format) return reject(error, "no format chunk");
  if (format->size() < 16 || format->size() > kMaxFormatBytes)
    return reject(error, "bad format chunk");
  const uint16_t tag = static_cast<uint16_t>((*format)[0] | (*format)[1] << 8);
  if (!knownCodec(tag)) return reject(error, "unknown codec");
  if (!data || data->empty()) return reject(error, "no sound data");

  std::vector<uint8_t> body;
  body.insert(body.end(), {'W', 'A', 'V', 'E'});
  putChunk(body, "fmt ", *format);
  if (fact) putChunk(body, "fact", *fact);
  putChunk(body, "data", *data);
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
  put32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

struct SdlBuffer {
  Uint8* data = nullptr;
  ~SdlBuffer() { SDL_FreeWAV(data); }
};

}  // namespace

std::optional<PcmSound> decodeWav(std::span<const uint8_t> image, std::string* error) {
  if (image.size() < 12) return reject(error, "too short for a RIFF header");
  if (image.size() > kMaxImageBytes) return reject(error, "image too large");
  if (std::memcmp(image.data(), "RIFF", 4) != 0 || std::memcmp(image.data() + 8, "WAVE", 4) != 0)
    return reject(error, "not a RIFF WAVE image");
  const auto clean = cleanImage(image, error);
  if (!clean) return std::nullopt;
  SDL_RWops* rw = SDL_RWFromConstMem(clean->data(), static_cast<int>(clean->size()));
  if (!rw) return reject(error, SDL_GetError());
  SDL_AudioSpec loaded{};
  SdlBuffer buffer;
  Uint32 length = 0;
  if (!SDL_LoadWAV_RW(rw, 1, &loaded, &buffer.data, &length)) return reject(error, SDL_GetError());
  if (loaded.freq <= 0 || loaded.channels == 0 || length == 0) return reject(error, "empty sound");

  PcmSound out;
  out.rate = loaded.freq;
  const bool direct =
      (loaded.format == AUDIO_U8 || loaded.format == AUDIO_S16SYS) && loaded.channels <= 2;
  if (direct) {
    out.channels = loaded.channels;
    out.bits = loaded.format == AUDIO_U8 ? 8 : 16;
    out.data.assign(buffer.data, buffer.data + length);
  } else {
    const Uint8 channels = loaded.channels == 1 ? 1 : 2;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, loaded.format, loaded.channels, loaded.freq, AUDIO_S16SYS, channels,
                          loaded.freq) < 0)
      return reject(error, SDL_GetError());
    const uint64_t need = uint64_t{length} * static_cast<uint64_t>(cvt.len_mult);
    if (need > kMaxPcmBytes || need > std::numeric_limits<int>::max())
      return reject(error, "sound too long");
    out.data.resize(need);
    std::memcpy(out.data.data(), buffer.data, length);
    cvt.buf = out.data.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) return reject(error, SDL_GetError());
    out.data.resize(static_cast<size_t>(cvt.needed ? cvt.len_cvt : cvt.len));
    out.channels = channels;
    out.bits = 16;
  }
  out.data.resize(out.data.size() / out.frameBytes() * out.frameBytes());
  if (out.data.empty()) return reject(error, "empty sound");
  return out;
}

}  // namespace platform
