// Row loops of the stand-in's fills and copies: whole vector words where the
// machine has them, the rest pixel by pixel. Pixels are little-endian words
// of 2 or 4 bytes; no alignment is assumed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <climits>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#define VORANTIS_ROWS_AVX2 1
#endif

namespace platform::pixel_rows {

#if VORANTIS_ROWS_AVX2
// Wider words where the processor has them (asked once).
inline bool haveAvx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}

// fillWords for rows of 64 bytes or more, 32 bytes at a time.
__attribute__((target("avx2"))) inline void fillWordsAvx2(uint8_t* row, size_t total,
                                                          size_t bytes, uint32_t pixel) {
  const __m256i w =
      bytes == 2 ? _mm256_set1_epi16(int16_t(pixel)) : _mm256_set1_epi32(int32_t(pixel));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(row), w);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + total - 32), w);
  const size_t skew = reinterpret_cast<uintptr_t>(row) & 31;
  uint8_t* const end = row + total - 32;
  if (skew % bytes == 0) {
    uint8_t* p = row + ((32 - skew) & 31);
    for (; p + 128 <= end; p += 128) {
      _mm256_store_si256(reinterpret_cast<__m256i*>(p), w);
      _mm256_store_si256(reinterpret_cast<__m256i*>(p + 32), w);
      _mm256_store_si256(reinterpret_cast<__m256i*>(p + 64), w);
      _mm256_store_si256(reinterpret_cast<__m256i*>(p + 96), w);
    }
    for (; p < end; p += 32) _mm256_store_si256(reinterpret_cast<__m256i*>(p), w);
  } else {
    for (uint8_t* p = row + 32; p < end; p += 32) _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), w);
  }
}

// The lanes inside the key, as keyInside (below) does it for 16 bytes.
template <int Bits, bool Single>
__attribute__((target("avx2"))) inline __m256i keyInsideAvx2(__m256i v, __m256i lo, __m256i hi,
                                                              __m256i bias) {
  if constexpr (Single) {
    return Bits == 16 ? _mm256_cmpeq_epi16(v, lo) : _mm256_cmpeq_epi32(v, lo);
  } else {
    const __m256i b = _mm256_xor_si256(v, bias);
    const __m256i out =
        Bits == 16 ? _mm256_or_si256(_mm256_cmpgt_epi16(lo, b), _mm256_cmpgt_epi16(b, hi))
                   : _mm256_or_si256(_mm256_cmpgt_epi32(lo, b), _mm256_cmpgt_epi32(b, hi));
    return _mm256_andnot_si256(out, _mm256_set1_epi32(-1));
  }
}

// keyedRuns (below) 128 bytes at a time; the number of pixels done.
template <int Bits, bool Single>
__attribute__((target("avx2"))) inline size_t keyedRunsAvx2(uint8_t* dst, const uint8_t* src,
                                                             size_t n, uint32_t low,
                                                             uint32_t high) {
  constexpr size_t kLanes = Bits == 16 ? 16 : 8;
  const __m256i bias =
      Bits == 16 ? _mm256_set1_epi16(int16_t(0x8000)) : _mm256_set1_epi32(INT32_MIN);
  __m256i lo = Bits == 16 ? _mm256_set1_epi16(int16_t(low)) : _mm256_set1_epi32(int32_t(low));
  __m256i hi = Bits == 16 ? _mm256_set1_epi16(int16_t(high)) : _mm256_set1_epi32(int32_t(high));
  if constexpr (!Single) {
    lo = _mm256_xor_si256(lo, bias);
    hi = _mm256_xor_si256(hi, bias);
  }
  size_t i = 0;
  for (; i + 4 * kLanes <= n; i += 4 * kLanes) {
    const __m256i* sp = reinterpret_cast<const __m256i*>(src + Bits / 8 * i);
    __m256i* dp = reinterpret_cast<__m256i*>(dst + Bits / 8 * i);
    const __m256i s0 = _mm256_loadu_si256(sp), s1 = _mm256_loadu_si256(sp + 1);
    const __m256i s2 = _mm256_loadu_si256(sp + 2), s3 = _mm256_loadu_si256(sp + 3);
    const __m256i k0 = keyInsideAvx2<Bits, Single>(s0, lo, hi, bias);
    const __m256i k1 = keyInsideAvx2<Bits, Single>(s1, lo, hi, bias);
    const __m256i k2 = keyInsideAvx2<Bits, Single>(s2, lo, hi, bias);
    const __m256i k3 = keyInsideAvx2<Bits, Single>(s3, lo, hi, bias);
    if (_mm256_testz_si256(_mm256_or_si256(_mm256_or_si256(k0, k1), _mm256_or_si256(k2, k3)),
                           _mm256_set1_epi32(-1))) {
      _mm256_storeu_si256(dp, s0);
      _mm256_storeu_si256(dp + 1, s1);
      _mm256_storeu_si256(dp + 2, s2);
      _mm256_storeu_si256(dp + 3, s3);
      continue;
    }
    _mm256_storeu_si256(dp, _mm256_blendv_epi8(s0, _mm256_loadu_si256(dp), k0));
    _mm256_storeu_si256(dp + 1, _mm256_blendv_epi8(s1, _mm256_loadu_si256(dp + 1), k1));
    _mm256_storeu_si256(dp + 2, _mm256_blendv_epi8(s2, _mm256_loadu_si256(dp + 2), k2));
    _mm256_storeu_si256(dp + 3, _mm256_blendv_epi8(s3, _mm256_loadu_si256(dp + 3), k3));
  }
  return i;
}

// copyRect (below) for rows of 32 bytes or more: whole words, the last one
// ending at the row's end.
__attribute__((target("avx2"))) inline void copyRectAvx2(uint8_t* dst, size_t dstPitch,
                                                         const uint8_t* src, size_t srcPitch,
                                                         size_t total, size_t rows) {
  for (size_t y = 0; y < rows; ++y, dst += dstPitch, src += srcPitch) {
    size_t i = 0;
    for (; i + 64 <= total; i += 64) {
      const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
      const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + 32));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), a);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 32), b);
    }
    if (i + 32 <= total) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i)));
      i += 32;
    }
    if (i < total)
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + total - 32),
                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + total - 32)));
  }
}

// One 32-byte word of keyedRectAvx2.
template <int Bits, bool Single>
__attribute__((target("avx2"))) inline void keyedWordAvx2(uint8_t* d, const uint8_t* sp,
                                                          __m256i lo, __m256i hi, __m256i bias) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sp));
  const __m256i k = keyInsideAvx2<Bits, Single>(v, lo, hi, bias);
  __m256i* dp = reinterpret_cast<__m256i*>(d);
  if (_mm256_testz_si256(k, k))
    _mm256_storeu_si256(dp, v);
  else
    _mm256_storeu_si256(dp, _mm256_blendv_epi8(v, _mm256_loadu_si256(dp), k));
}

// keyedRect (below) for rows of at least one 32-byte word: whole words, then
// one more word ending at the row's end (its pixels come out the same when
// written twice), the broadcasts set up once for the whole rectangle.
template <int Bits, bool Single>
__attribute__((target("avx2"))) inline void keyedRectAvx2(uint8_t* dst, size_t dstPitch,
                                                          const uint8_t* src, size_t srcPitch,
                                                          size_t n, size_t rows, uint32_t low,
                                                          uint32_t high) {
  constexpr size_t kBytes = Bits / 8;
  const __m256i bias =
      Bits == 16 ? _mm256_set1_epi16(int16_t(0x8000)) : _mm256_set1_epi32(INT32_MIN);
  __m256i lo = Bits == 16 ? _mm256_set1_epi16(int16_t(low)) : _mm256_set1_epi32(int32_t(low));
  __m256i hi = Bits == 16 ? _mm256_set1_epi16(int16_t(high)) : _mm256_set1_epi32(int32_t(high));
  if constexpr (!Single) {
    lo = _mm256_xor_si256(lo, bias);
    hi = _mm256_xor_si256(hi, bias);
  }
  const size_t total = n * kBytes;
  auto word = [&](uint8_t* d, const uint8_t* sp) __attribute__((target("avx2"))) {
    keyedWordAvx2<Bits, Single>(d, sp, lo, hi, bias);
  };
  for (size_t y = 0; y < rows; ++y, dst += dstPitch, src += srcPitch) {
    size_t i = 0;
    for (; i + 64 <= total; i += 64) {
      const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
      const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + 32));
      const __m256i k0 = keyInsideAvx2<Bits, Single>(v0, lo, hi, bias);
      const __m256i k1 = keyInsideAvx2<Bits, Single>(v1, lo, hi, bias);
      __m256i* dp = reinterpret_cast<__m256i*>(dst + i);
      const __m256i any = _mm256_or_si256(k0, k1);
      if (_mm256_testz_si256(any, any)) {
        _mm256_storeu_si256(dp, v0);
        _mm256_storeu_si256(dp + 1, v1);
      } else {
        _mm256_storeu_si256(dp, _mm256_blendv_epi8(v0, _mm256_loadu_si256(dp), k0));
        _mm256_storeu_si256(dp + 1, _mm256_blendv_epi8(v1, _mm256_loadu_si256(dp + 1), k1));
      }
    }
    if (i + 32 <= total) {
      word(dst + i, src + i);
      i += 32;
    }
    if (i < total) word(dst + total - 32, src + total - 32);
  }
}
#endif

// Fills n pixels of `bytes` (2 or 4) bytes with the pixel. Rows of 16 bytes
// or more go by vector words only: one unaligned word at each end and
// aligned words between (overlapping stores write the same pixels).
inline void fillWords(uint8_t* row, size_t n, size_t bytes, uint32_t pixel) {
  const size_t total = n * bytes;
#if VORANTIS_ROWS_AVX2
  if (total >= 64 && haveAvx2()) {
    fillWordsAvx2(row, total, bytes, pixel);
    return;
  }
#endif
#if defined(__SSE2__)
  if (total >= 16) {
    const __m128i w = bytes == 2 ? _mm_set1_epi16(int16_t(pixel)) : _mm_set1_epi32(int32_t(pixel));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row), w);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + total - 16), w);
    // Aligned words keep the pixels' phase only when the row starts on a
    // pixel boundary of the word; otherwise all go unaligned.
    const size_t skew = reinterpret_cast<uintptr_t>(row) & 15;
    if (skew % bytes == 0) {
      uint8_t* p = row + ((16 - skew) & 15);
      uint8_t* const end = row + total - 16;
      for (; p + 64 <= end; p += 64) {
        _mm_store_si128(reinterpret_cast<__m128i*>(p), w);
        _mm_store_si128(reinterpret_cast<__m128i*>(p + 16), w);
        _mm_store_si128(reinterpret_cast<__m128i*>(p + 32), w);
        _mm_store_si128(reinterpret_cast<__m128i*>(p + 48), w);
      }
      for (; p < end; p += 16) _mm_store_si128(reinterpret_cast<__m128i*>(p), w);
    } else {
      for (size_t i = 16; i + 16 < total; i += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), w);
    }
    return;
  }
#endif
  for (size_t i = 0; i < total; i += bytes) std::memcpy(row + i, &pixel, bytes);
}

inline void fill16(uint8_t* row, size_t n, uint16_t v) {
  fillWords(row, n, 2, v);
}

inline void fill32(uint8_t* row, size_t n, uint32_t v) {
  fillWords(row, n, 4, v);
}

// Copies n bytes of a row: short rows by whole vector words inline (a call
// per row costs more than the copy), longer ones by the library.
inline void copyBytes(uint8_t* dst, const uint8_t* src, size_t n) {
#if defined(__SSE2__)
  if (n <= 128) {
    size_t i = 0;
    for (; i + 16 <= n; i += 16)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)));
    for (; i + 4 <= n; i += 4) {
      uint32_t v;
      std::memcpy(&v, src + i, 4);
      std::memcpy(dst + i, &v, 4);
    }
    for (; i < n; ++i) dst[i] = src[i];
    return;
  }
#endif
  std::memcpy(dst, src, n);
}

#if defined(__SSE2__)
// The lanes of s (16- or 32-bit) that lie inside lo..hi, unsigned: one
// equality test for a single key value, otherwise a signed compare of values
// whose top bit is flipped (lo and hi come flipped already).
template <int Bits, bool Single>
inline __m128i keyInside(__m128i s, __m128i lo, __m128i hi, __m128i bias) {
  if constexpr (Single) {
    return Bits == 16 ? _mm_cmpeq_epi16(s, lo) : _mm_cmpeq_epi32(s, lo);
  } else {
    const __m128i b = _mm_xor_si128(s, bias);
    const __m128i out = Bits == 16 ? _mm_or_si128(_mm_cmplt_epi16(b, lo), _mm_cmpgt_epi16(b, hi))
                                   : _mm_or_si128(_mm_cmplt_epi32(b, lo), _mm_cmpgt_epi32(b, hi));
    return _mm_andnot_si128(out, _mm_set1_epi32(-1));
  }
}

// Whole 64-byte runs of keyedWords; the number of pixels done. Runs without
// a keyed pixel are stored without reading the destination.
template <int Bits, bool Single>
inline size_t keyedRuns(uint8_t* dst, const uint8_t* src, size_t n, uint32_t low, uint32_t high) {
  constexpr size_t kLanes = Bits == 16 ? 8 : 4;
  const __m128i bias = Bits == 16 ? _mm_set1_epi16(int16_t(0x8000)) : _mm_set1_epi32(INT32_MIN);
  __m128i lo = Bits == 16 ? _mm_set1_epi16(int16_t(low)) : _mm_set1_epi32(int32_t(low));
  __m128i hi = Bits == 16 ? _mm_set1_epi16(int16_t(high)) : _mm_set1_epi32(int32_t(high));
  if constexpr (!Single) {
    lo = _mm_xor_si128(lo, bias);
    hi = _mm_xor_si128(hi, bias);
  }
  size_t i = 0;
  for (; i + 4 * kLanes <= n; i += 4 * kLanes) {
    const __m128i* sp = reinterpret_cast<const __m128i*>(src + Bits / 8 * i);
    __m128i* dp = reinterpret_cast<__m128i*>(dst + Bits / 8 * i);
    const __m128i s0 = _mm_loadu_si128(sp), s1 = _mm_loadu_si128(sp + 1);
    const __m128i s2 = _mm_loadu_si128(sp + 2), s3 = _mm_loadu_si128(sp + 3);
    const __m128i k0 = keyInside<Bits, Single>(s0, lo, hi, bias);
    const __m128i k1 = keyInside<Bits, Single>(s1, lo, hi, bias);
    const __m128i k2 = keyInside<Bits, Single>(s2, lo, hi, bias);
    const __m128i k3 = keyInside<Bits, Single>(s3, lo, hi, bias);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(k0, k1), _mm_or_si128(k2, k3))) == 0) {
      _mm_storeu_si128(dp, s0);
      _mm_storeu_si128(dp + 1, s1);
      _mm_storeu_si128(dp + 2, s2);
      _mm_storeu_si128(dp + 3, s3);
      continue;
    }
    auto blend = [](__m128i k, __m128i s, __m128i* d) {
      _mm_storeu_si128(d, _mm_or_si128(_mm_andnot_si128(k, s), _mm_and_si128(k, _mm_loadu_si128(d))));
    };
    blend(k0, s0, dp);
    blend(k1, s1, dp + 1);
    blend(k2, s2, dp + 2);
    blend(k3, s3, dp + 3);
  }
  return i;
}
#endif

// Copies the source pixels (Bits 16 or 32) whose value lies outside
// low..high (unsigned).
template <int Bits, typename Word>
inline void keyedWords(uint8_t* dst, const uint8_t* src, size_t n, Word low, Word high) {
  constexpr size_t kBytes = Bits / 8;
  size_t i = 0;
#if VORANTIS_ROWS_AVX2
  if (haveAvx2())
    i = low == high ? keyedRunsAvx2<Bits, true>(dst, src, n, low, high)
                    : keyedRunsAvx2<Bits, false>(dst, src, n, low, high);
#endif
#if defined(__SSE2__)
  const size_t at = kBytes * i;
  i += low == high ? keyedRuns<Bits, true>(dst + at, src + at, n - i, low, high)
                   : keyedRuns<Bits, false>(dst + at, src + at, n - i, low, high);
#endif
  for (; i < n; ++i) {
    Word v;
    std::memcpy(&v, src + kBytes * i, kBytes);
    if (v < low || v > high) std::memcpy(dst + kBytes * i, &v, kBytes);
  }
}

// Copies a rectangle of rows, total bytes each. Source and destination rows
// must not overlap.
inline void copyRect(uint8_t* dst, size_t dstPitch, const uint8_t* src, size_t srcPitch,
                     size_t total, size_t rows) {
#if VORANTIS_ROWS_AVX2
  if (total >= 32 && total <= 4096 && haveAvx2()) {
    copyRectAvx2(dst, dstPitch, src, srcPitch, total, rows);
    return;
  }
#endif
  for (size_t y = 0; y < rows; ++y, dst += dstPitch, src += srcPitch) copyBytes(dst, src, total);
}

// Copies a rectangle of n pixels by rows (Bits 16 or 32), keeping the
// destination where the source lies inside low..high (unsigned). Source and
// destination rows must not overlap.
template <int Bits, typename Word>
inline void keyedRect(uint8_t* dst, size_t dstPitch, const uint8_t* src, size_t srcPitch,
                      size_t n, size_t rows, Word low, Word high) {
#if VORANTIS_ROWS_AVX2
  if (n * (Bits / 8) >= 32 && haveAvx2()) {
    if (low == high)
      keyedRectAvx2<Bits, true>(dst, dstPitch, src, srcPitch, n, rows, low, high);
    else
      keyedRectAvx2<Bits, false>(dst, dstPitch, src, srcPitch, n, rows, low, high);
    return;
  }
#endif
  for (size_t y = 0; y < rows; ++y, dst += dstPitch, src += srcPitch)
    keyedWords<Bits, Word>(dst, src, n, low, high);
}

}  // namespace platform::pixel_rows
