// The implode stream: two header bytes (literal mode 0 = binary, dictionary
// size as 4, 5 or 6 bits of low distance), then a bit stream read from the
// least significant bit of each byte. A 0 bit is followed by an 8-bit
// literal; a 1 bit by a length code, its extra bits, a distance code and the
// distance's low bits. Length 519 ends the stream. The length and distance
// codes are fixed prefix codes, sent as their bitwise complement, first bit
// first.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>

#include "client/util/codecs.h"

namespace codec {
namespace {

static_assert(std::endian::native == std::endian::little, "the bit reader loads words");

constexpr int kLengthSymbols = 16;
constexpr int kDistanceSymbols = 64;
constexpr int kEndLength = 519;
constexpr int kMaxMatch = 518;
constexpr int kDictBits = 4;  // 1024-byte dictionary
constexpr int kDictSize = 64 << kDictBits;

constexpr std::array<uint16_t, kLengthSymbols> kLengthBase = {3,  2,  4,  5,  6,  7,  8,   9,
                                                              10, 12, 16, 24, 40, 72, 136, 264};
constexpr std::array<uint8_t, kLengthSymbols> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0,
                                                              1, 2, 3, 4, 5, 6, 7, 8};
constexpr std::array<uint8_t, kLengthSymbols> kLengthCodeBits = {2, 3, 3, 3, 4, 4, 4, 5,
                                                                 5, 5, 5, 6, 6, 6, 7, 7};

constexpr std::array<uint8_t, kDistanceSymbols> distanceCodeBits() {
  std::array<uint8_t, kDistanceSymbols> bits{};
  int i = 0;
  const int runs[][2] = {{1, 2}, {2, 4}, {4, 5}, {15, 6}, {26, 7}, {16, 8}};
  for (const auto& run : runs)
    for (int k = 0; k < run[0]; ++k) bits[i++] = static_cast<uint8_t>(run[1]);
  return bits;
}
constexpr std::array<uint8_t, kDistanceSymbols> kDistanceCodeBits = distanceCodeBits();

// A code as it appears in the stream: `bits` holds its first bit in bit 0.
struct StreamCode {
  uint16_t bits;
  uint8_t length;
};

// Canonical codes (shorter first, then by symbol), complemented and
// reversed into stream order.
template <size_t N>
constexpr std::array<StreamCode, N> streamCodes(const std::array<uint8_t, N>& lengths) {
  std::array<StreamCode, N> codes{};
  uint32_t code = 0;
  for (int len = 1; len <= 8; ++len) {
    for (size_t s = 0; s < N; ++s) {
      if (lengths[s] != len) continue;
      uint16_t bits = 0;
      for (int i = 0; i < len; ++i)
        if (!((code >> (len - 1 - i)) & 1u)) bits = static_cast<uint16_t>(bits | (1u << i));
      codes[s] = {bits, static_cast<uint8_t>(len)};
      ++code;
    }
    code <<= 1;
  }
  return codes;
}
constexpr auto kLengthCodes = streamCodes(kLengthCodeBits);
constexpr auto kDistanceCodes = streamCodes(kDistanceCodeBits);

// Decoding tables indexed by the next 8 stream bits: symbol and code length.
struct DecodeEntry {
  uint8_t symbol;
  uint8_t length;
};
template <size_t N>
constexpr std::array<DecodeEntry, 256> decodeTable(const std::array<StreamCode, N>& codes) {
  std::array<DecodeEntry, 256> table{};
  for (size_t s = 0; s < N; ++s)
    for (uint32_t hi = 0; hi < (256u >> codes[s].length); ++hi)
      table[codes[s].bits | (hi << codes[s].length)] = {static_cast<uint8_t>(s), codes[s].length};
  return table;
}
constexpr auto kLengthTable = decodeTable(kLengthCodes);
constexpr auto kDistanceTable = decodeTable(kDistanceCodes);

// Length -> length symbol, for the encoder.
constexpr std::array<uint8_t, kEndLength + 1> lengthSymbols() {
  std::array<uint8_t, kEndLength + 1> table{};
  for (int s = 0; s < kLengthSymbols; ++s)
    for (int k = 0; k < (1 << kLengthExtra[s]); ++k)
      if (kLengthBase[s] + k <= kEndLength) table[kLengthBase[s] + k] = static_cast<uint8_t>(s);
  return table;
}
constexpr auto kLengthSymbolOf = lengthSymbols();

class BitWriter {
 public:
  explicit BitWriter(std::span<uint8_t> dst) : dst_(dst) {}
  bool put(uint32_t value, int count) {
    acc_ |= static_cast<uint64_t>(value) << bits_;
    bits_ += count;
    while (bits_ >= 8) {
      if (!putByte(static_cast<uint8_t>(acc_))) return false;
      acc_ >>= 8;
      bits_ -= 8;
    }
    return true;
  }
  bool putByte(uint8_t b) {
    // The stream counts as full once it reaches the capacity.
    if (out_ + 1 >= dst_.size()) return false;
    dst_[out_++] = b;
    return true;
  }
  bool flush() { return bits_ == 0 || putByte(static_cast<uint8_t>(acc_)); }
  size_t size() const { return out_; }

 private:
  std::span<uint8_t> dst_;
  size_t out_ = 0;
  uint64_t acc_ = 0;
  int bits_ = 0;
};

// Match finder state: hash chains over 3-byte prefixes within the
// dictionary, and the last place of every byte pair for 2-byte matches.
struct MatchState {
  static constexpr int kHashBits = 13;
  std::array<int32_t, 1 << kHashBits> head;
  std::array<int32_t, kDictSize> prev;
  std::array<int32_t, 65536> lastPair;
};

inline uint32_t hash3(const uint8_t* p) {
  const uint32_t v = static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
  return (v * 2654435761u) >> (32 - MatchState::kHashBits);
}

}  // namespace

int32_t implode(std::span<const uint8_t> src, std::span<uint8_t> dst) {
  BitWriter out(dst);
  if (!out.putByte(0) || !out.putByte(kDictBits)) return 0;

  auto state = std::make_unique<MatchState>();
  state->head.fill(-1);
  state->lastPair.fill(-1);
  const uint8_t* data = src.data();
  const int32_t n = static_cast<int32_t>(src.size());
  constexpr int kMaxChain = 48;

  auto insert = [&](int32_t p) {
    if (p + 2 < n) {
      const uint32_t h = hash3(data + p);
      state->prev[p & (kDictSize - 1)] = state->head[h];
      state->head[h] = p;
    }
    if (p + 1 < n) state->lastPair[data[p] << 8 | data[p + 1]] = p;
  };

  int32_t p = 0;
  while (p < n) {
    int32_t bestLen = 0;
    int32_t bestDist = 0;
    const int32_t maxLen = std::min<int32_t>(kMaxMatch, n - p);
    if (maxLen >= 3) {
      int32_t cand = state->head[hash3(data + p)];
      for (int chain = 0; chain < kMaxChain && cand >= 0 && p - cand <= kDictSize; ++chain) {
        if (data[cand + bestLen] == data[p + bestLen]) {
          int32_t len = 0;
          while (len < maxLen && data[cand + len] == data[p + len]) ++len;
          if (len > bestLen) {
            bestLen = len;
            bestDist = p - cand;
            if (len == maxLen) break;
          }
        }
        const int32_t next = state->prev[cand & (kDictSize - 1)];
        if (next >= cand) break;
        cand = next;
      }
    }
    if (bestLen < 3) {
      bestLen = 0;
      if (maxLen >= 2) {
        const int32_t cand = state->lastPair[data[p] << 8 | data[p + 1]];
        if (cand >= 0 && p - cand <= 256) {
          bestLen = 2;
          bestDist = p - cand;
        }
      }
    }

    if (bestLen == 0) {
      if (!out.put(static_cast<uint32_t>(data[p]) << 1, 9)) return 0;
      insert(p);
      ++p;
      continue;
    }

    const int sym = kLengthSymbolOf[bestLen];
    const StreamCode lc = kLengthCodes[sym];
    if (!out.put(1u | static_cast<uint32_t>(lc.bits) << 1, 1 + lc.length) ||
        !out.put(static_cast<uint32_t>(bestLen - kLengthBase[sym]), kLengthExtra[sym]))
      return 0;
    const uint32_t d = static_cast<uint32_t>(bestDist - 1);
    const int lowBits = bestLen == 2 ? 2 : kDictBits;
    const StreamCode dc = kDistanceCodes[d >> lowBits];
    if (!out.put(dc.bits, dc.length) || !out.put(d & ((1u << lowBits) - 1), lowBits)) return 0;
    for (int32_t k = 0; k < bestLen; ++k) insert(p + k);
    p += bestLen;
  }

  const StreamCode end = kLengthCodes[kLengthSymbols - 1];
  if (!out.put(1u | static_cast<uint32_t>(end.bits) << 1, 1 + end.length) ||
      !out.put(kEndLength - kLengthBase[kLengthSymbols - 1], kLengthExtra[kLengthSymbols - 1]) ||
      !out.flush())
    return 0;
  return static_cast<int32_t>(out.size());
}

bool explode(std::span<const uint8_t> src, std::span<uint8_t> dst) {
  if (src.size() < 2) return false;
  // Only binary literals are written by our encoder and read here.
  if (src[0] != 0) return false;
  const int dictBits = src[1];
  if (dictBits < 4 || dictBits > 6) return false;

  const uint8_t* in = src.data() + 2;
  const uint8_t* const inEnd = src.data() + src.size();
  uint8_t* const base = dst.data();
  const size_t size = dst.size();
  size_t out = 0;
  uint64_t acc = 0;
  int bits = 0;

  // One token needs at most 1 + 7 + 8 + 8 + 6 = 30 bits.
  auto refill = [&] {
    if (inEnd - in >= 8 && bits <= 56) {
      uint64_t word;
      std::memcpy(&word, in, 8);
      acc |= word << bits;
      const int take = (63 - bits) >> 3;
      in += take;
      bits += take * 8;
      acc &= bits == 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
    } else {
      while (bits <= 56 && in < inEnd) {
        acc |= static_cast<uint64_t>(*in++) << bits;
        bits += 8;
      }
    }
  };

  for (;;) {
    refill();
    // Literals make up most of poorly compressible data: take all the
    // buffer holds before refilling.
    while (bits >= 36 && !(acc & 0x8040201) && size - out >= 4) {
      base[out] = static_cast<uint8_t>(acc >> 1);
      base[out + 1] = static_cast<uint8_t>(acc >> 10);
      base[out + 2] = static_cast<uint8_t>(acc >> 19);
      base[out + 3] = static_cast<uint8_t>(acc >> 28);
      out += 4;
      acc >>= 36;
      bits -= 36;
    }
    while (bits >= 9 && !(acc & 1)) {
      if (out >= size) return false;
      base[out++] = static_cast<uint8_t>(acc >> 1);
      acc >>= 9;
      bits -= 9;
    }
    // A literal or a copy whose bits may not all be in the buffer yet (an
    // empty buffer reads as a literal).
    if (!(acc & 1) || bits < 30) {
      if (in != inEnd) continue;
      if (!(acc & 1)) return false;
    }
    acc >>= 1;
    bits -= 1;
    const DecodeEntry le = kLengthTable[acc & 0xFF];
    const int extra = kLengthExtra[le.symbol];
    if (bits < le.length + extra) return false;
    acc >>= le.length;
    bits -= le.length;
    const size_t len = kLengthBase[le.symbol] + (acc & ((1u << extra) - 1));
    acc >>= extra;
    bits -= extra;
    if (len == kEndLength) break;

    const DecodeEntry de = kDistanceTable[acc & 0xFF];
    const int lowBits = len == 2 ? 2 : dictBits;
    if (bits < de.length + lowBits) return false;
    acc >>= de.length;
    bits -= de.length;
    const size_t dist =
        (static_cast<size_t>(de.symbol) << lowBits) + (acc & ((1u << lowBits) - 1)) + 1;
    acc >>= lowBits;
    bits -= lowBits;

    if (dist > out || len > size - out) return false;
    uint8_t* to = base + out;
    const uint8_t* from = to - dist;
    if (dist >= len) {
      std::memcpy(to, from, len);
    } else if (dist == 1) {
      std::memset(to, *from, len);
    } else {
      for (size_t k = 0; k < len; ++k) to[k] = from[k];
    }
    out += len;
  }
  return out == size;
}

}  // namespace codec
