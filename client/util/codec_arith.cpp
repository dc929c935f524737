// Order-0 arithmetic coding: a header of scaled byte counts, then a 16-bit
// coder with underflow handling over the cumulative totals.
#include <algorithm>
#include <array>

#include "client/util/codec_bits.h"
#include "client/util/codecs.h"

namespace codec {
namespace {

// Symbol 256 marks the end and is coded after the data, with a width of 1.
constexpr int kEnd = 256;
// The coder keeps 16 bits of range, so the totals must stay below 2^14.
constexpr uint32_t kMaxScale = 16383;

using Counts = std::array<uint32_t, 256>;
using Totals = std::array<uint32_t, 258>;

// Each count is divided by largest/256+1 to fit a byte: a largest count of 1000 gives divisor 4,
// so 1000 becomes 250 and 2 becomes 0, then 1. The total starts at 1 for the end symbol, and
// counts are halved, or quartered above 32511, until the total is at most 16383.
Counts scaledCounts(std::span<const uint8_t> src) {
  Counts counts{};
  for (uint8_t b : src) ++counts[b];
  uint32_t largest = 0;
  for (uint32_t c : counts) largest = std::max(largest, c);
  const uint32_t divisor = largest / 256 + 1;
  Counts scaled{};
  uint32_t total = 1;
  for (int i = 0; i < 256; ++i) {
    scaled[i] = counts[i] / divisor;
    if (scaled[i] == 0 && counts[i] != 0) scaled[i] = 1;
    total += scaled[i];
  }
  uint32_t shrink = total > 32511 ? 4 : total > kMaxScale ? 2 : 1;
  // A value that occurs must keep a count, or it could not be coded at
  // all; the ones kept may need one more halving.
  while (shrink > 1) {
    total = 1;
    for (int i = 0; i < 256; ++i) {
      if (scaled[i] == 0) continue;
      scaled[i] = std::max<uint32_t>(1, scaled[i] / shrink);
      total += scaled[i];
    }
    shrink = total > kMaxScale ? 2 : 1;
  }
  return scaled;
}

// Runs of counts; a run carries on across up to 3 zero counts.
bool writeCounts(const Counts& counts, MsbBitWriter& out) {
  int first = 0;
  while (first < 255 && counts[first] == 0) ++first;
  int next = 0;
  for (; first < 256; first = next) {
    int last = first + 1;
    for (;;) {
      while (last < 256 && counts[last] != 0) ++last;
      --last;
      for (next = last + 1; next < 256 && counts[next] == 0; ++next) {
      }
      if (next > 255 || next - last - 1 > 3) break;
      last = next;
    }
    if (!out.putByte(static_cast<uint8_t>(first)) || !out.putByte(static_cast<uint8_t>(last)))
      return false;
    for (int i = first; i <= last; ++i)
      if (!out.putByte(static_cast<uint8_t>(counts[i]))) return false;
  }
  return out.putByte(0);
}

// The first run is read unconditionally; after that, a zero first byte ends the list. Runs must
// ascend without overlap.
bool readCounts(MsbBitReader& in, Counts& counts) {
  counts.fill(0);
  int first = in.byte();
  int last = in.byte();
  int previousLast = -1;
  for (;;) {
    if (first < 0 || last < 0 || first > last || first <= previousLast) return false;
    for (int i = first; i <= last; ++i) {
      const int c = in.byte();
      if (c < 0) return false;
      counts[i] = static_cast<uint32_t>(c);
    }
    previousLast = last;
    first = in.byte();
    if (first < 0) return false;
    if (first == 0) break;
    last = in.byte();
  }
  return true;
}

// totals[i] is the sum of the counts below symbol i, and the end symbol takes the last slot, of
// width 1.
Totals totalsOf(const Counts& counts) {
  Totals totals{};
  for (int i = 0; i < 256; ++i) totals[i + 1] = totals[i] + counts[i];
  totals[257] = totals[256] + 1;
  return totals;
}

}  // namespace

int32_t arithEncode(std::span<const uint8_t> src, std::span<uint8_t> dst) {
  MsbBitWriter out(dst.data(), dst.size());
  const Counts counts = scaledCounts(src);
  if (!writeCounts(counts, out)) return 0;  // "ARITH::Error writing byte counts"
  const Totals totals = totalsOf(counts);
  const uint32_t scale = totals[257];

  uint32_t low = 0;
  uint32_t high = 0xFFFF;
  uint32_t underflow = 0;
  // The range is narrowed to the symbol's share, then matching top bits are shifted out. While low
  // starts 01 and high starts 10, the middle is widened and an opposite bit is held back as
  // underflow.
  auto encode = [&](int symbol) {
    const uint32_t range = high - low + 1;
    high = low + range * totals[symbol + 1] / scale - 1;
    low = low + range * totals[symbol] / scale;
    for (;;) {
      if ((high & 0x8000) == (low & 0x8000)) {
        const uint32_t bit = (high >> 15) & 1u;
        if (!out.putBit(bit)) return false;
        for (; underflow > 0; --underflow)
          if (!out.putBit(bit ^ 1u)) return false;
      } else if ((low & 0x4000) && !(high & 0x4000)) {
        ++underflow;
        low &= 0x3FFF;
        high |= 0x4000;
      } else {
        return true;
      }
      low = (low << 1) & 0xFFFF;
      high = ((high << 1) | 1) & 0xFFFF;
    }
  };
  for (uint8_t b : src)
    if (!encode(b)) return 0;
  if (!encode(kEnd)) return 0;
  // Bit 14 of low, followed by its opposite for each pending underflow and once more, picks a
  // point inside the final range.
  const uint32_t bit = (low >> 14) & 1u;
  if (!out.putBit(bit)) return 0;
  for (uint32_t i = 0; i <= underflow; ++i)
    if (!out.putBit(bit ^ 1u)) return 0;
  // Sixteen zero bits let the decoder prime its full 16-bit code.
  if (!out.put(0, 16) || !out.close()) return 0;
  return static_cast<int32_t>(out.size());
}

bool arithDecode(std::span<const uint8_t> src, std::span<uint8_t> dst) {
  MsbBitReader in(src.data(), src.size());
  Counts counts;
  if (!readCounts(in, counts)) return false;  // "ARITH::Error reading byte counts"
  const Totals totals = totalsOf(counts);
  const uint32_t scale = totals[257];
  if (scale > kMaxScale) return false;

  // Maps every cumulative count to the symbol that owns it.
  std::array<uint16_t, kMaxScale> symbolAt;
  for (int s = 0; s <= kEnd; ++s)
    for (uint32_t t = totals[s]; t < totals[s + 1]; ++t) symbolAt[t] = static_cast<uint16_t>(s);

  uint32_t code = 0;
  for (int i = 0; i < 16; ++i) {
    const int b = in.bit();
    if (b < 0) return false;
    code = code << 1 | static_cast<uint32_t>(b);
  }
  uint32_t low = 0;
  uint32_t high = 0xFFFF;
  size_t out = 0;
  for (;;) {
    const uint32_t range = high - low + 1;
    if (code < low || code > high) return false;
    // Inverts the encoder's narrowing to find where the code falls among the totals.
    const uint32_t count = ((code - low + 1) * scale - 1) / range;
    if (count >= scale) return false;
    const int symbol = symbolAt[count];
    if (symbol == kEnd) break;
    if (out >= dst.size()) return false;
    dst[out++] = static_cast<uint8_t>(symbol);
    high = low + range * totals[symbol + 1] / scale - 1;
    low = low + range * totals[symbol] / scale;
    for (;;) {
      if ((high & 0x8000) == (low & 0x8000)) {
      } else if ((low & 0x4000) && !(high & 0x4000)) {
        // Mirrors the encoder's underflow step on the code.
        code ^= 0x4000;
        low &= 0x3FFF;
        high |= 0x4000;
      } else {
        break;
      }
      const int b = in.bit();
      if (b < 0) return false;  // "Fatal error in InputBit!"
      low = (low << 1) & 0xFFFF;
      high = ((high << 1) | 1) & 0xFFFF;
      code = ((code << 1) | static_cast<uint32_t>(b)) & 0xFFFF;
    }
  }
  // Decoding succeeds only when the output exactly fills dst.
  return out == dst.size();
}

}  // namespace codec
