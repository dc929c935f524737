/*
 * Builds RIFF WAVE file images in memory. put16, put32 and tag write little-endian fields and
 * four-character codes, and riff wraps a format chunk, an optional extra chunk and a data chunk
 * under a header with the sizes RIFF needs. pcmWav encodes interleaved samples as 8- or 16-bit
 * PCM, and toneWav and noiseWav make samples and pass them to it. The two ADPCM writers build
 * their own format and fact chunks around blocks of silence. sampleSounds merges the client's
 * effect names with a fixed list, drops names that differ only in case, and gives each name a tone
 * or a noise burst; writeSampleSounds saves every one to a directory.
 */
#include "tools/sample_sounds/sound_writer.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <set>

#include "client/core/sfx_names.h"
#include "platform/os/file.h"

namespace sound_writer {
namespace {

// Writes the low 16 bits of v, low byte first; the byte casts drop any higher bits.
void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

// A little-endian 32-bit value, written as two 16-bit halves with the low half first.
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// Copies exactly four characters and no terminator, so every code passed here must be four bytes
// long.
void tag(std::vector<uint8_t>& out, const char* fourcc) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(fourcc[i]));
}

// The RIFF size counts everything after its own 8-byte header: "WAVE" (4), the fmt header (8) and
// body, the extra chunk bytes as given (these must carry their own header), the data header (8)
// and data, and one pad byte when data is odd. For example, 220 bytes of 8-bit mono with a 16-byte
// fmt give 4 + 8 + 16 + 8 + 220 = 256.
std::vector<uint8_t> riff(const std::vector<uint8_t>& fmt, const std::vector<uint8_t>& data,
                          const std::vector<uint8_t>& extraChunk = {}) {
  std::vector<uint8_t> out;
  tag(out, "RIFF");
  put32(out, static_cast<uint32_t>(4 + 8 + fmt.size() + extraChunk.size() + 8 + data.size() +
                                   (data.size() & 1)));
  tag(out, "WAVE");
  tag(out, "fmt ");
  put32(out, static_cast<uint32_t>(fmt.size()));
  out.insert(out.end(), fmt.begin(), fmt.end());
  out.insert(out.end(), extraChunk.begin(), extraChunk.end());
  tag(out, "data");
  put32(out, static_cast<uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  // The pad byte keeps the data chunk at an even length; it is counted in the RIFF size but not in
  // the data chunk's own size.
  if (data.size() & 1) out.push_back(0);
  return out;
}

// The sample-world generator's own small LCG: the sounds must come out the
// same on every build.
struct Noise {
  uint32_t state;
  // Returns the top 16 bits of the state read as signed, so samples cover the full -32768..32767
  // range.
  int16_t next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<int16_t>(state >> 16);
  }
};

}  // namespace

std::vector<uint8_t> pcmWav(int32_t rate, int32_t channels, int32_t bits,
                            const std::vector<int16_t>& samples) {
  std::vector<uint8_t> fmt;
  // Bytes per frame: for example, 2 channels of 16 bits give 4.
  const uint32_t blockAlign = static_cast<uint32_t>(channels * bits / 8);
  // Format tag 1 is plain PCM; this 16-byte fmt body has no extension-size field.
  put16(fmt, 1);
  put16(fmt, static_cast<uint32_t>(channels));
  put32(fmt, static_cast<uint32_t>(rate));
  put32(fmt, static_cast<uint32_t>(rate) * blockAlign);
  put16(fmt, blockAlign);
  put16(fmt, static_cast<uint32_t>(bits));
  std::vector<uint8_t> data;
  for (int16_t s : samples) {
    // 8-bit PCM is unsigned, so the top byte plus 128 maps -32768 to 0, 0 to 128 and 32767 to 255;
    // any other bits value is written as 16-bit.
    if (bits == 8)
      data.push_back(static_cast<uint8_t>((s >> 8) + 128));
    else
      put16(data, static_cast<uint16_t>(s));
  }
  return riff(fmt, data);
}

std::vector<uint8_t> toneWav(double frequency, int32_t ms, int32_t rate, int32_t bits,
                             int32_t channels, double amplitude) {
  // Widening to int64 keeps rate * ms from overflowing; 22050 Hz for 20 ms gives 441 frames.
  const int32_t frames = static_cast<int32_t>(int64_t{rate} * ms / 1000);
  // Keeping fade at least 1 avoids dividing by zero for very short tones.
  const int32_t fade = std::max(frames / 5, 1);
  std::vector<int16_t> samples;
  samples.reserve(static_cast<size_t>(frames * channels));
  for (int32_t i = 0; i < frames; ++i) {
    double v = std::sin(2 * std::numbers::pi * frequency * i / rate) * amplitude;
    // Over the last fade frames the gain falls linearly. With 441 frames, fade is 88, and frames
    // 354..440 are scaled by (441 - i) / 88, from 87/88 down to 1/88.
    if (i > frames - fade) v *= static_cast<double>(frames - i) / fade;
    // Every channel gets the same value, so stereo output interleaves identical pairs.
    for (int32_t c = 0; c < channels; ++c) samples.push_back(static_cast<int16_t>(v * 32767));
  }
  return pcmWav(rate, channels, bits, samples);
}

std::vector<uint8_t> noiseWav(uint32_t seed, int32_t ms, double decayPerSecond, int32_t rate,
                              int32_t bits, double amplitude) {
  const int32_t frames = static_cast<int32_t>(int64_t{rate} * ms / 1000);
  Noise noise{seed};
  std::vector<int16_t> samples;
  samples.reserve(static_cast<size_t>(frames));
  for (int32_t i = 0; i < frames; ++i) {
    // The envelope is amplitude * e^(-decay * t), with t in seconds; at decay 6 it drops to about
    // 9% after 0.4 s. An amplitude of at most 1 keeps each product inside int16.
    const double envelope = amplitude * std::exp(-decayPerSecond * i / rate);
    samples.push_back(static_cast<int16_t>(noise.next() * envelope));
  }
  // Noise is always written as mono.
  return pcmWav(rate, 1, bits, samples);
}

std::vector<uint8_t> imaAdpcmSilenceWav(int32_t rate, int32_t channels, int32_t blocks) {
  // 505 frames is one header sample plus 252 data bytes at two 4-bit samples each (1 + 252 * 2),
  // which fills a 256-byte block per channel.
  constexpr uint32_t kFramesPerBlock = 505;
  const uint32_t blockAlign = 256 * static_cast<uint32_t>(channels);
  std::vector<uint8_t> fmt;
  // Tag 0x11 is IMA ADPCM; it is followed by 4 bits per sample and a 2-byte extension that holds
  // the frames per block.
  put16(fmt, 0x11);
  put16(fmt, static_cast<uint32_t>(channels));
  put32(fmt, static_cast<uint32_t>(rate));
  // The byte rate is computed in uint32 and rounded down: 22050 Hz mono gives 22050 * 256 / 505 =
  // 11177.
  put32(fmt, static_cast<uint32_t>(rate) * blockAlign / kFramesPerBlock);
  put16(fmt, blockAlign);
  put16(fmt, 4);
  put16(fmt, 2);
  put16(fmt, kFramesPerBlock);
  // The fact chunk records the total frame count; riff places it between fmt and data.
  std::vector<uint8_t> fact;
  tag(fact, "fact");
  put32(fact, 4);
  put32(fact, kFramesPerBlock * static_cast<uint32_t>(blocks));
  // The data is blockAlign * blocks zero bytes.
  std::vector<uint8_t> data(blockAlign * static_cast<uint32_t>(blocks), 0);
  return riff(fmt, data, fact);
}

std::vector<uint8_t> msAdpcmSilenceWav(int32_t rate, int32_t channels, int32_t blocks) {
  constexpr int16_t kCoefficients[7][2] = {{256, 0}, {512, -256}, {0, 0},     {192, 64},
                                           {240, 0}, {460, -208}, {392, -232}};
  const uint32_t ch = static_cast<uint32_t>(channels);
  const uint32_t blockAlign = 256 * ch;
  // Each channel's 256 bytes hold a 7-byte header, then two 4-bit samples per byte, plus the two
  // samples in the header. For stereo: (512 - 14) * 8 / 8 + 2 = 500, and mono also gives 500.
  const uint32_t framesPerBlock = (blockAlign - 7 * ch) * 8 / (4 * ch) + 2;
  std::vector<uint8_t> fmt;
  put16(fmt, 0x02);
  put16(fmt, ch);
  put32(fmt, static_cast<uint32_t>(rate));
  // For 11025 Hz stereo: 11025 * 512 / 500 = 11289 bytes a second, rounded down.
  put32(fmt, static_cast<uint32_t>(rate) * blockAlign / framesPerBlock);
  put16(fmt, blockAlign);
  put16(fmt, 4);
  // The extension size 32 is 2 (frames per block) + 2 (coefficient count) + 7 pairs * 4 bytes.
  put16(fmt, 32);
  put16(fmt, framesPerBlock);
  put16(fmt, 7);
  for (const auto& c : kCoefficients) {
    // Negative coefficients are written as their 16-bit two's complement.
    put16(fmt, static_cast<uint16_t>(c[0]));
    put16(fmt, static_cast<uint16_t>(c[1]));
  }
  std::vector<uint8_t> fact;
  tag(fact, "fact");
  put32(fact, 4);
  put32(fact, framesPerBlock * static_cast<uint32_t>(blocks));
  std::vector<uint8_t> data;
  for (int32_t b = 0; b < blocks; ++b) {
    // Block header: predictor of each channel, then delta, second and first
    // sample of each channel; the nibbles after it are all zero.
    const size_t start = data.size();
    // Predictor index 0 selects the first coefficient pair, {256, 0}.
    for (uint32_t c = 0; c < ch; ++c) data.push_back(0);
    // Each channel gets a delta of 16.
    for (uint32_t c = 0; c < ch; ++c) put16(data, 16);
    for (uint32_t c = 0; c < 2 * ch; ++c) put16(data, 0);
    // Pads from start, past the 7-byte-per-channel header, to a full block of zero nibbles.
    data.resize(start + blockAlign, 0);
  }
  return riff(fmt, data, fact);
}

std::vector<NamedSound> sampleSounds() {
  // The sound-effect table, then the spoken warnings and the squad's answers.
  static constexpr const char* kNames[] = {
      "lshield.wav",  "rgshield.wav",
      "fshield.wav",  "rshield.wav",  "lhull.wav",    "rghull.wav",   "fhull.wav",
      "rhull.wav",    "plow.wav",     "blow.wav",     "tdestroy.wav", "tselect.wav",
      "rdone.wav",    "deplete.wav",
      // Squad mates' answers to orders.
      "ano-a1.wav",   "ano-b1.wav",   "ano-c1.wav",   "ano-d1.wav",   "ano-e1.wav",
      "ano-f1.wav",   "ano-g1.wav",   "ayes-a1.wav",  "ayes-a2.wav",  "ayes-a3.wav",
      "ayes-a4.wav",  "ayes-b1.wav",  "ayes-b2.wav",  "ayes-b3.wav",  "ayes-b4.wav",
      "ayes-c1.wav",  "ayes-c2.wav",  "ayes-c3.wav",  "ayes-c4.wav",  "ayes-d1.wav",
      "ayes-d2.wav",  "ayes-d3.wav",  "ayes-d4.wav",  "ayes-e1.wav",  "ayes-e2.wav",
      "ayes-e3.wav",  "ayes-e4.wav",  "ayes-f1.wav",  "ayes-f2.wav",  "ayes-f3.wav",
      "ayes-f4.wav",  "ayes-g1.wav",  "ayes-g2.wav",  "ayes-g3.wav",  "ayes-g4.wav",
      "adoing1.wav",  "adoing2.wav",  "adoing3.wav",  "adoing4.wav",  "adoing5.wav",
      "adoing6.wav",  "adoing7.wav",  "doing-a1.wav", "doing-b1.wav", "doing-c1.wav",
      "doing-d1.wav", "dno-a2.wav",   "dno-b2.wav",   "dno-c2.wav",   "dno-d2.wav",
      "dyes-a3.wav",  "dyes-b3.wav",  "dyes-c3.wav",  "dyes-d3.wav"};
  static constexpr const char* kNoisy[] = {"BOOM",    "EXPL",   "BIGEXP", "THUN", "THUD", "RAIN",
                                           "GRENADE", "MORTAR", "HIT",    "wind", "drip", "glass",
                                           "collide", "bump",   "step",   "walk", "rain"};
  std::vector<NamedSound> out;
  std::set<std::string> seen;  // file names are case-insensitive
  uint32_t index = 0;
  // The client's effect names come first, so when two names differ only in case, the client's
  // spelling is kept and the fixed list's copy is dropped.
  std::vector<const char*> names(std::begin(kSfxNames), std::end(kSfxNames));
  names.insert(names.end(), std::begin(kNames), std::end(kNames));
  for (const char* name : names) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // index advances only for kept names, so the first kept name gets 1 and skipped duplicates use
    // no index.
    if (!seen.insert(lower).second) continue;
    ++index;
    const std::string n(name);
    // Matching is a case-sensitive substring search, which is why some words appear in both cases;
    // any name containing "EXPL" becomes noise.
    const bool noisy = std::any_of(std::begin(kNoisy), std::end(kNoisy),
                                   [&](const char* k) { return n.find(k) != std::string::npos; });
    NamedSound s{n, {}};
    // Noise is 400 ms of 8-bit 11025 Hz (4410 frames), seeded with index * 7919. A tone is 250 ms
    // of mono 8-bit at 220 + 20 * (index % 40) Hz, so index 3 gives 280 Hz and pitches cycle
    // through 220..1000 Hz.
    if (noisy)
      s.image = noiseWav(index * 7919u, 400, 6.0, 11025, 8, 0.6);
    else
      s.image = toneWav(220.0 + 20.0 * (index % 40), 250, 11025, 8, 1, 0.4);
    out.push_back(std::move(s));
  }
  return out;
}

bool writeSampleSounds(std::string_view dir) {
  bool ok = true;
  for (const NamedSound& s : sampleSounds()) {
    const std::string path = std::string(dir) + "/" + s.name;
    // The write comes before &&, so one failed write does not stop the later ones; each name is
    // used as-is as the file name inside dir.
    ok = platform::writeFileAtomic(path, s.image) && ok;
  }
  return ok;
}

}  // namespace sound_writer
