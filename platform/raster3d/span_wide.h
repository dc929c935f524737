// The span loops eight pixels at a time in 256-bit registers, for machines
// with AVX2. Only the functions here carry the AVX2 target, so the shared
// inline code of the other headers stays plain wherever it is emitted; the
// files that include this one are compiled without -mavx2 and the loops are
// chosen at run time (span.cpp).
//
// An eight-pixel block is two four-pixel blocks of the SSE2 loop side by
// side: the low 128 bits of every register hold the first four pixels in
// the layout that loop uses, the high 128 bits the next four. Every value
// of a pixel therefore comes from the same operations on the same inputs,
// and the picture is the same byte for byte. The last pixels of a span
// (fewer than eight) go through the SSE2 loop, starting from exactly the
// values it would have reached.
//
// Included by one source file per colour format.

#pragma once

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VORANTIS_RASTER_WIDE 1

#include <immintrin.h>

#include <bit>

#include "platform/raster3d/span_loops.h"

// Both attributes together mean these helpers can only be inlined into functions that also carry
// the avx2 target, such as spanWide; a call from a plain function fails to compile rather than
// quietly running AVX2 code on a machine that may lack it.
#define WIDE_FN [[gnu::always_inline]] inline __attribute__((target("avx2")))

namespace platform::raster3d::detail::wide {

// The four-pixel loop out of line: short spans and the ends of long ones.
template <ColorFormat F, int TEX, DepthFormat D, bool BLEND, bool FOG, bool PLAIN, bool COMMON,
          bool AFFINE>
[[gnu::noinline]] uint64_t spanNarrow(const Ctx& ctx, const Span& s) {
  // The noinline wrapper keeps spanBody's code out of spanWide's body, so that code is not
  // compiled under spanWide's avx2 target.
  return spanBody<F, TEX, D, BLEND, FOG, PLAIN, COMMON, AFFINE>(ctx, s);
}

using V = __m256i;

WIDE_FN V splat16(int x) {
  return _mm256_set1_epi16(short(x));
}
WIDE_FN V add16(V a, V b) {
  return _mm256_add_epi16(a, b);
}
WIDE_FN V sub16(V a, V b) {
  return _mm256_sub_epi16(a, b);
}
WIDE_FN V mullo16(V a, V b) {
  return _mm256_mullo_epi16(a, b);
}
WIDE_FN V min16(V a, V b) {
  return _mm256_min_epi16(a, b);
}
WIDE_FN V or16(V a, V b) {
  return _mm256_or_si256(a, b);
}
// (x + (x >> 8)) >> 8 of the SSE2 loop is (x * 257) >> 16 for every x
// below 65536: one high multiply in place of two shifts and an add.
WIDE_FN V div255(V x) {
  return _mm256_mulhi_epu16(x, _mm256_set1_epi16(257));
}
WIDE_FN V alpha8(V a) {
  // Copies lane 3 of each group of four 16-bit lanes over the whole group, giving each pixel's
  // alpha in all four of its channel lanes.
  return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(a, 0xFF), 0xFF);
}
// Colour lanes from c, alpha lanes (3 and 7 of each half) from a.
WIDE_FN V withAlpha8(V c, V a) {
  return _mm256_blend_epi16(c, a, 0x88);
}
WIDE_FN V noAlpha8(V a) {
  return _mm256_blend_epi16(a, _mm256_setzero_si256(), 0x88);
}
WIDE_FN V keepAlpha8() {
  // 255 in every alpha lane and 0 in every colour lane.
  return _mm256_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255);
}

// The stages of the SSE2 loop at this width.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
#include "platform/raster3d/lane_stages.inc"
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

// Two four-lane halves: lo in the low 128 bits.
WIDE_FN __m256 halves(float lo, float hi) {
  // _mm256_set_m128 takes the high half first, so lo lands in lanes 0..3 and hi in lanes 4..7.
  return _mm256_set_m128(_mm_set1_ps(hi), _mm_set1_ps(lo));
}
// ramp4 of each half.
// The steps of ramp4 in each half.
WIDE_FN __m256 steps8(float step) {
  // Gives [0, step, 2*step, 3*step] in both halves; added to a running pair it yields the
  // per-pixel values of both four-pixel blocks.
  return _mm256_mul_ps(_mm256_set1_ps(step), _mm256_setr_ps(0, 1, 2, 3, 0, 1, 2, 3));
}
// floorFixed4 on eight values.
WIDE_FN V floorFixed8(__m256 t) {
  // The clamp to plus or minus 2^30 keeps the truncating conversion inside the int32 range.
  // Example: t = -1.5 truncates to -1, and -1.0 > -1.5 makes the compare all ones (-1), so the
  // result is -2, the floor; for t = 1.5 the compare is 0 and 1 stays.
  t = _mm256_min_ps(t, _mm256_set1_ps(1073741824.0f));
  t = _mm256_max_ps(t, _mm256_set1_ps(-1073741824.0f));
  V i = _mm256_cvttps_epi32(t);
  __m256 back = _mm256_cvtepi32_ps(i);
  return _mm256_add_epi32(i, _mm256_castps_si256(_mm256_cmp_ps(back, t, _CMP_GT_OQ)));
}
// colorOf of the SSE2 loop.
WIDE_FN V colorOf8(__m256 cq, __m256 w) {
  __m256 v = _mm256_mul_ps(cq, w);
  // Clamping to [0, 255] before truncating keeps each channel within 8 bits, so the later
  // packs_epi32 never saturates.
  v = _mm256_max_ps(_mm256_min_ps(v, _mm256_set1_ps(255.0f)), _mm256_setzero_ps());
  return _mm256_cvttps_epi32(v);
}
WIDE_FN __m256 splatLane(__m256 w, int k) {
  // Lane k is broadcast within each 128-bit half separately, so pixel k of the low block and pixel
  // k + 4 of the high block each get their own w; any k above 2 is treated as lane 3.
  switch (k) {
    case 0:
      return _mm256_permute_ps(w, 0x00);
    case 1:
      return _mm256_permute_ps(w, 0x55);
    case 2:
      return _mm256_permute_ps(w, 0xAA);
    default:
      return _mm256_permute_ps(w, 0xFF);
  }
}
// Masks of the live pixels: 16-bit lanes (one per pixel) and 32-bit lanes.
WIDE_FN __m128i mask16(unsigned live) {
  const __m128i bits = _mm_setr_epi16(1, 2, 4, 8, 16, 32, 64, 128);
  // Lane k is all ones when bit k of live is set. Example: live = 0b00000101 sets lanes 0 and 2
  // and clears the other six.
  return _mm_cmpeq_epi16(_mm_and_si128(_mm_set1_epi16(short(live)), bits), bits);
}
WIDE_FN V mask32(unsigned live) {
  const V bits = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
  // Same mapping on 32-bit lanes: live = 0b10000001 sets lanes 0 and 7 only.
  return _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(int(live)), bits), bits);
}
// Eight unsigned 32-bit values below 65536 as eight 16-bit ones.
WIDE_FN __m128i narrow16(V v) {
  // Per 128-bit lane the pack gives [v0..v3 v0..v3 | v4..v7 v4..v7]; the qword permute picks
  // qwords 0 and 2, so the low 128 bits hold v0..v7 in order. Inputs above 65535 saturate to
  // 65535.
  V p = _mm256_packus_epi32(v, v);
  return _mm256_castsi256_si128(_mm256_permute4x64_epi64(p, 0x08));
}
// spread4 of each half.
WIDE_FN void spread8(V v, V& lo, V& hi) {
  // Per half: pack to [v0..v3 ...], unpacklo_epi16 gives [v0 v0 v1 v1 v2 v2 v3 v3], then each
  // 32-bit unpack doubles again, so lo holds v0 four times then v1 four times and hi holds v2 and
  // v3. This matches the c01/c23 layout, one value per channel lane of a pixel.
  V p = _mm256_packs_epi32(v, v);
  p = _mm256_unpacklo_epi16(p, p);
  lo = _mm256_unpacklo_epi32(p, p);
  hi = _mm256_unpackhi_epi32(p, p);
}
WIDE_FN V lerp256(V a, V b, V f, V g) {
  // (a*g + b*f) >> 8 with f in 0..255 and g = 256 - f. The sum is at most 255 * 256 = 65280, so it
  // fits an unsigned 16-bit lane. Example: a = 100, b = 200, f = 64 gives (100*192 + 200*64) >> 8
  // = 32000 >> 8 = 125.
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, g), _mm256_mullo_epi16(b, f)),
                           8);
}
// bilerp4 of each half.
WIDE_FN void bilerp8(V t00, V t10, V t01, V t11, V fx, V fy, V& out01, V& out23) {
  // fx and fy hold one 8-bit weight per pixel in 32-bit lanes; spread8 repeats each weight over
  // the pixel's four channel lanes so one multiply handles all channels.
  const V zero = _mm256_setzero_si256(), c256 = _mm256_set1_epi16(256);
  V fxl, fxh, fyl, fyh;
  spread8(fx, fxl, fxh);
  spread8(fy, fyl, fyh);
  const V gxl = _mm256_sub_epi16(c256, fxl), gxh = _mm256_sub_epi16(c256, fxh);
  const V gyl = _mm256_sub_epi16(c256, fyl), gyh = _mm256_sub_epi16(c256, fyh);
  // unpacklo_epi8 widens texels of pixels 0, 1 (4, 5 in the high half) to 16-bit channels, and
  // unpackhi_epi8 widens pixels 2, 3 (6, 7), giving the same split as c01 and c23.
  V top = lerp256(_mm256_unpacklo_epi8(t00, zero), _mm256_unpacklo_epi8(t10, zero), fxl, gxl);
  V bot = lerp256(_mm256_unpacklo_epi8(t01, zero), _mm256_unpacklo_epi8(t11, zero), fxl, gxl);
  out01 = lerp256(top, bot, fyl, gyl);
  top = lerp256(_mm256_unpackhi_epi8(t00, zero), _mm256_unpackhi_epi8(t10, zero), fxh, gxh);
  bot = lerp256(_mm256_unpackhi_epi8(t01, zero), _mm256_unpackhi_epi8(t11, zero), fxh, gxh);
  out23 = lerp256(top, bot, fyh, gyh);
}
// Eight texels, one per pixel. Plain loads: gather instructions are no
// faster here, and far slower on some processors.
WIDE_FN V gather8(const uint32_t* texels, V idx) {
  alignas(32) int32_t ix[8];
  // The indices go through memory so each lane can be read as a plain int; every index must lie
  // inside texels, and nothing here checks that.
  _mm256_store_si256(reinterpret_cast<V*>(ix), idx);
  __m128i lo = _mm_cvtsi32_si128(int(texels[ix[0]]));
  __m128i hi = _mm_cvtsi32_si128(int(texels[ix[4]]));
  lo = _mm_insert_epi32(lo, int(texels[ix[1]]), 1);
  hi = _mm_insert_epi32(hi, int(texels[ix[5]]), 1);
  lo = _mm_insert_epi32(lo, int(texels[ix[2]]), 2);
  hi = _mm_insert_epi32(hi, int(texels[ix[6]]), 2);
  lo = _mm_insert_epi32(lo, int(texels[ix[3]]), 3);
  hi = _mm_insert_epi32(hi, int(texels[ix[7]]), 3);
  return _mm256_set_m128i(hi, lo);
}
// Two adjacent texels from each of two pixels: [l0 r0 l1 r1].
WIDE_FN __m128i pairs2(const uint32_t* texels, int32_t i0, int32_t i1) {
  // Reads texels[i0] and texels[i0 + 1] as one 64-bit load, then the pair at i1, so i0 + 1 and i1
  // + 1 must also be inside the array.
  const __m128d lo = _mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(texels + i0)));
  return _mm_castpd_si128(_mm_loadh_pd(lo, reinterpret_cast<const double*>(texels + i1)));
}
// Two horizontally adjacent texels per pixel: the left ones in a, the
// right ones in b, each in pixel order.
WIDE_FN void gatherPairs8(const uint32_t* texels, V idx, V& a, V& b) {
  alignas(32) int32_t ix[8];
  _mm256_store_si256(reinterpret_cast<V*>(ix), idx);
  // Pixels 0, 1, 4, 5 and 2, 3, 6, 7: after the in-lane shuffles below
  // the halves come out in pixel order.
  const __m256 g1 = _mm256_castsi256_ps(
      _mm256_set_m128i(pairs2(texels, ix[4], ix[5]), pairs2(texels, ix[0], ix[1])));
  const __m256 g2 = _mm256_castsi256_ps(
      _mm256_set_m128i(pairs2(texels, ix[6], ix[7]), pairs2(texels, ix[2], ix[3])));
  // Lane by lane, g1 holds [l0 r0 l1 r1 | l4 r4 l5 r5] and g2 holds [l2 r2 l3 r3 | l6 r6 l7 r7];
  // taking elements 0 and 2 of each gives [l0 l1 l2 l3 | l4 l5 l6 l7], and elements 1 and 3 give
  // the right texels in the same order.
  a = _mm256_castps_si256(_mm256_shuffle_ps(g1, g2, _MM_SHUFFLE(2, 0, 2, 0)));
  b = _mm256_castps_si256(_mm256_shuffle_ps(g1, g2, _MM_SHUFFLE(3, 1, 3, 1)));
}
// wrapCoord on eight coordinates where it needs no division: clamped, or
// wrapped to a power of two.
WIDE_FN V wrap8(V i, int size, bool clamp) {
  // Only the clamp mode is correct for any size; the mask branch is correct only when size is a
  // power of two. Example with size 8 and i = -3: clamping gives 0, masking gives -3 & 7 = 5.
  if (clamp)
    return _mm256_min_epi32(_mm256_max_epi32(i, _mm256_setzero_si256()),
                            _mm256_set1_epi32(size - 1));
  return _mm256_and_si256(i, _mm256_set1_epi32(size - 1));
}
// fogFromTable4 on eight values of w.
WIDE_FN V fogFromTable8(const uint32_t* pairs, __m256 w) {
  const V bits = _mm256_castps_si256(w);
  // The table index comes from the exponent and top mantissa bits of w's float bits, offset by
  // kFogBase, and frac is the next 8 mantissa bits, so entries step in fractions of an octave of
  // w.
  V idx = _mm256_sub_epi32(_mm256_srli_epi32(bits, 23 - kFogOctaveBits),
                           _mm256_set1_epi32(int(kFogBase)));
  V frac = _mm256_and_si256(_mm256_srli_epi32(bits, 15 - kFogOctaveBits), _mm256_set1_epi32(255));
  // Indices below 0 become entry 0 and indices past kFogEntries - 1 become entry kFogEntries, both
  // with frac 0, so the table is read up to index kFogEntries inclusive.
  const V low = _mm256_cmpgt_epi32(_mm256_setzero_si256(), idx);
  const V high = _mm256_cmpgt_epi32(idx, _mm256_set1_epi32(kFogEntries - 1));
  idx = _mm256_andnot_si256(low, idx);
  idx = _mm256_or_si256(_mm256_andnot_si256(high, idx),
                        _mm256_and_si256(high, _mm256_set1_epi32(kFogEntries)));
  frac = _mm256_andnot_si256(_mm256_or_si256(low, high), frac);
  const V p = gather8(pairs, idx);
  // madd multiplies each entry's low 16 bits by 0 and its high 16 bits by frac, so the result is
  // low16 + (high16 * frac) >> 8: a base value plus a signed slope scaled by the fraction.
  const V prod = _mm256_madd_epi16(p, _mm256_slli_epi32(frac, 16));
  return _mm256_add_epi32(_mm256_and_si256(p, _mm256_set1_epi32(0xFFFF)),
                          _mm256_srai_epi32(prod, 8));
}
// Eight stored pixels in the channel layout: pixels 0, 1, 4, 5 in d01 and
// 2, 3, 6, 7 in d23, as loadDest16 of each half.
template <ColorFormat F>
WIDE_FN void loadDest8(const uint8_t* p, V& d01, V& d23) {
  // 32 bytes are eight pixels; the byte unpacks work per 128-bit lane, so d01 gets pixels 0, 1 and
  // 4, 5 and d23 gets pixels 2, 3 and 6, 7.
  if constexpr (F == ColorFormat::Xrgb8888) {
    V v = _mm256_loadu_si256(reinterpret_cast<const V*>(p));
    d01 = _mm256_unpacklo_epi8(v, _mm256_setzero_si256());
    d23 = _mm256_unpackhi_epi8(v, _mm256_setzero_si256());
  } else {
    V v = _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    // After the permute, the unpacks below repeat each 16-bit pixel over four channel lanes, as in
    // spread8.
    v = _mm256_permute4x64_epi64(v, 0x50);  // pixels 0..3 low, 4..7 high
    v = _mm256_unpacklo_epi16(v, v);
    V lo = _mm256_unpacklo_epi32(v, v), hi = _mm256_unpackhi_epi32(v, v);
    V up, mask, scale;
    if constexpr (F == ColorFormat::Rgb565) {
      // The multiply by up moves each channel's field to the top of its 16-bit lane, the mask
      // keeps only that field, and the high multiply by scale brings it down to 0..255. Example: a
      // full five-bit field 31 becomes 31 << 11 = 63488, and 63488 * 264 >> 16 = 255. Alpha lanes
      // are multiplied and scaled by 0.
      up = _mm256_setr_epi16(1 << 11, 1 << 5, 1, 0, 1 << 11, 1 << 5, 1, 0, 1 << 11, 1 << 5, 1, 0,
                             1 << 11, 1 << 5, 1, 0);
      mask = _mm256_setr_epi16(short(0xF800), short(0xFC00), short(0xF800), 0, short(0xF800),
                               short(0xFC00), short(0xF800), 0, short(0xF800), short(0xFC00),
                               short(0xF800), 0, short(0xF800), short(0xFC00), short(0xF800), 0);
      scale = _mm256_setr_epi16(264, 260, 264, 0, 264, 260, 264, 0, 264, 260, 264, 0, 264, 260,
                                264, 0);
    } else {
      // This layout has fields at bits 0..4, 5..9 and 10..14, all five bits wide, so one mask and
      // one scale serve all three channels.
      up = _mm256_setr_epi16(1 << 11, 1 << 6, 1 << 1, 0, 1 << 11, 1 << 6, 1 << 1, 0, 1 << 11,
                             1 << 6, 1 << 1, 0, 1 << 11, 1 << 6, 1 << 1, 0);
      mask = _mm256_set1_epi16(short(0xF800));
      scale = _mm256_setr_epi16(264, 264, 264, 0, 264, 264, 264, 0, 264, 264, 264, 0, 264, 264,
                                264, 0);
    }
    d01 = _mm256_mulhi_epu16(_mm256_and_si256(_mm256_mullo_epi16(lo, up), mask), scale);
    d23 = _mm256_mulhi_epu16(_mm256_and_si256(_mm256_mullo_epi16(hi, up), mask), scale);
  }
}
// The alpha channel of each pixel, in pixel order.
WIDE_FN void alphas8(V c01, V c23, int out[8]) {
  // Alpha is lane 3 of each pixel's group of four; the low half of c01 holds pixels 0 and 1 and
  // its high half pixels 4 and 5, hence this order of extracts.
  out[0] = _mm256_extract_epi16(c01, 3);
  out[1] = _mm256_extract_epi16(c01, 7);
  out[2] = _mm256_extract_epi16(c23, 3);
  out[3] = _mm256_extract_epi16(c23, 7);
  out[4] = _mm256_extract_epi16(c01, 11);
  out[5] = _mm256_extract_epi16(c01, 15);
  out[6] = _mm256_extract_epi16(c23, 11);
  out[7] = _mm256_extract_epi16(c23, 15);
}

// One span in blocks of eight pixels; the template arguments are those of
// spanBody.
template <ColorFormat F, int TEX, DepthFormat D, bool BLEND, bool FOG, bool PLAIN, bool COMMON,
          bool AFFINE>
__attribute__((target("avx2"), noinline)) uint64_t spanWide(const Ctx& ctx, const Span& s) {
  // The 16-bit colour formats take 2 bytes per pixel.
  constexpr int kBpp = F == ColorFormat::Xrgb8888 ? 4 : 2;
  // COMMON forces the perspective and depth-test path and AFFINE turns off reading the per-state
  // flags, so each flag below is constant within an instantiation and the unused paths fold away.
  const bool needW = COMMON || (!AFFINE && ctx.needW);
  const bool perspective = COMMON || (!AFFINE && ctx.perspective);
  const bool perspColor = COMMON || (!AFFINE && ctx.perspectiveColor);
  const bool specular = !PLAIN && !COMMON && (AFFINE || ctx.specular);
  const bool depthTest = COMMON || AFFINE || ctx.depthTest, depthWrite = ctx.depthWrite;
  const bool depthW = !AFFINE && ctx.depthW;
  const bool alphaTest = !PLAIN && !COMMON && !AFFINE && ctx.alphaTest;
  const int alphaRef = ctx.alphaRef;
  const ColorOp colorOp = PLAIN ? ColorOp::Modulate : ctx.colorOp;
  const AlphaOp alphaOp = ctx.alphaOp;
  const bool colorKey = !PLAIN && !COMMON && !AFFINE && ctx.colorKey, keyRgb = ctx.keyRgb;
  const uint32_t keyValue = ctx.keyValue;
  const BlendFactor srcBlend = ctx.srcBlend, dstBlend = ctx.dstBlend;
  const bool vertexFog = ctx.fog == Fog::Vertex;
  [[maybe_unused]] const uint32_t* fogPairs = ctx.fogPairs;
  const TextureData* tex = ctx.tex;
  const uint32_t* texels = tex ? tex->argb.data() : nullptr;
  const uint32_t* raws = tex ? tex->raw.data() : nullptr;
  const int tw = ctx.texW, th = ctx.texH;
  const bool clampU = !COMMON && !AFFINE && ctx.clampU;
  const bool clampV = !COMMON && !AFFINE && ctx.clampV;
  // COMMON and AFFINE treat the texture as power-of-two sized without reading tex->pow2.
  const bool pow2 = COMMON || AFFINE || (tex ? tex->pow2 : false);
  // Wrapping on both axes with power-of-two sizes lets coordinates be wrapped by an AND mask, with
  // rows addressed by a shift.
  const bool fastWrap = TEX != kNoTex && pow2 && !clampU && !clampV;
  // Texel addresses in vector registers: every case but wrapping a side
  // that is not a power of two.
  const bool vecWrap = TEX != kNoTex && (clampU || pow2) && (clampV || pow2);
  // For a power-of-two width this is its log2 (tw = 256 gives 8); it is used only as a row shift,
  // and a width of 0 or below gives 0.
  const int wShift = std::countr_zero(unsigned(tw > 0 ? tw : 1));

  // cp and dp point at the span's first pixel and advance only through i0 and the per-block step.
  uint8_t* cp = ctx.color + s.y * ctx.pitch + std::ptrdiff_t(s.x) * kBpp;
  uint8_t* dp = nullptr;
  if constexpr (D == DepthFormat::U16)
    dp = ctx.depth + s.y * ctx.depthPitch + std::ptrdiff_t(s.x) * 2;
  if constexpr (D == DepthFormat::F32)
    dp = ctx.depth + s.y * ctx.depthPitch + std::ptrdiff_t(s.x) * 4;

  // The running values are those of the SSE2 loop at the start of each of
  // its four-pixel blocks, stepped the same way.
  const float q = s.q, u = s.u, v = s.v, z = s.z;
  const float dq = s.dq, du = s.du, dv = s.dv, dz = s.dz;
  const float dq4 = 4.0f * dq, du4 = 4.0f * du, dv4 = 4.0f * dv, dz4 = 4.0f * dz;
  const __m128 cfD = _mm_loadu_ps(s.cf), cfS = _mm_loadu_ps(s.cf + 4);
  const __m128 dcfD1 = _mm_loadu_ps(s.dcf), dcfS1 = _mm_loadu_ps(s.dcf + 4);
  // (d + d) + (d + d) is exactly 4 * d in floating point, since each doubling and the final
  // equal-operand sum are exact.
  const __m128 dcfD4 = _mm_add_ps(_mm_add_ps(dcfD1, dcfD1), _mm_add_ps(dcfD1, dcfD1));
  const __m128 dcfS4 = _mm_add_ps(_mm_add_ps(dcfS1, dcfS1), _mm_add_ps(dcfS1, dcfS1));
  const __m128i ciD = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.c));
  const __m128i ciS = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.c + 4));
  const __m128i dciD1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.dc));
  const __m128i dciS1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.dc + 4));
  const __m128i dciD4 = _mm_add_epi32(_mm_add_epi32(dciD1, dciD1), _mm_add_epi32(dciD1, dciD1));
  const __m128i dciS4 = _mm_add_epi32(_mm_add_epi32(dciS1, dciS1), _mm_add_epi32(dciS1, dciS1));
  const __m256 dcfD = _mm256_set_m128(dcfD1, dcfD1), dcfS = _mm256_set_m128(dcfS1, dcfS1);
  const V dciD = _mm256_set_m128i(dciD1, dciD1), dciS = _mm256_set_m128i(dciS1, dciS1);

  // compareBits yields bit 0 for less, bit 1 for equal and bit 2 for greater; each becomes an
  // all-ones or zero mask so one compare of each kind, ANDed and ORed, evaluates any compare
  // function.
  const unsigned depthBits = compareBits(ctx.depthFunc), alphaBits = compareBits(ctx.alphaFunc);
  const __m128i depthLess = _mm_set1_epi32((depthBits & 1) ? -1 : 0);
  const __m128i depthEqual = _mm_set1_epi32((depthBits & 2) ? -1 : 0);
  const __m128i depthGreater = _mm_set1_epi32((depthBits & 4) ? -1 : 0);
  // Blue, green, red, then 0 in the alpha lane, the same channel order as the lanes of c01 and
  // c23.
  const V fogColor = _mm256_setr_epi16(
      short(ctx.fogB), short(ctx.fogG), short(ctx.fogR), 0, short(ctx.fogB), short(ctx.fogG),
      short(ctx.fogR), 0, short(ctx.fogB), short(ctx.fogG), short(ctx.fogR), 0, short(ctx.fogB),
      short(ctx.fogG), short(ctx.fogR), 0);
  const bool modulateBoth = colorOp == ColorOp::Modulate && alphaOp == AlphaOp::Modulate;
  const bool blendSrcAlpha =
      srcBlend == BlendFactor::SrcAlpha && dstBlend == BlendFactor::InvSrcAlpha;
  // Specular channels are also needed for vertex fog, whose factor is read from the specular
  // alpha.
  const bool wantSpec = specular || (FOG && vertexFog);

  // Each running value is kept for the two halves of a block: [a | a + step4].
  // Adding step4 twice gives the next block's pair with the additions the
  // SSE2 loop makes, [a + step4 | (a + step4) + step4].
  __m256 q8 = halves(q, q + dq4), u8 = halves(u, u + du4), v8 = halves(v, v + dv4),
         z8 = halves(z, z + dz4);
  const __m256 dq8 = _mm256_set1_ps(dq4), du8 = _mm256_set1_ps(du4), dv8 = _mm256_set1_ps(dv4),
               dz8 = _mm256_set1_ps(dz4);
  const __m256 rq = steps8(dq), ru = steps8(du), rv = steps8(dv), rz = steps8(dz);
  __m256 cfD8 = _mm256_set_m128(_mm_add_ps(cfD, dcfD4), cfD);
  __m256 cfS8 = _mm256_set_m128(_mm_add_ps(cfS, dcfS4), cfS);
  V ciD8 = _mm256_set_m128i(_mm_add_epi32(ciD, dciD4), ciD);
  V ciS8 = _mm256_set_m128i(_mm_add_epi32(ciS, dciS4), ciS);
  const __m256 dcfD8 = _mm256_set_m128(dcfD4, dcfD4), dcfS8 = _mm256_set_m128(dcfS4, dcfS4);
  const V dciD8 = _mm256_set_m128i(dciD4, dciD4), dciS8 = _mm256_set_m128i(dciS4, dciS4);

  uint64_t written = 0;
  const int n = s.n;
  int i0 = 0;
  // Each iteration covers eight pixels; the remainder, fewer than eight, is left for the
  // four-pixel loop after the loop ends.
  for (; n - i0 >= 8; i0 += 8) {
    __m256 w8 = _mm256_set1_ps(1.0f);
    // w is 1/q per pixel; when no stage needs it, it stays 1 and the multiplies by w leave values
    // unchanged.
    if (needW) w8 = _mm256_div_ps(_mm256_set1_ps(1.0f), _mm256_add_ps(q8, rq));
    V fu, fv, tidx = _mm256_setzero_si256();
    if constexpr (TEX != kNoTex) {
      __m256 uu = _mm256_add_ps(u8, ru), vv = _mm256_add_ps(v8, rv);
      if (perspective) {
        uu = _mm256_mul_ps(uu, w8);
        vv = _mm256_mul_ps(vv, w8);
      }
      // fu and fv are fixed point with 8 fraction bits: fu >> 8 is the texel column and fu & 255
      // the position within it.
      fu = floorFixed8(uu);
      fv = floorFixed8(vv);
      if (TEX == kPoint && fastWrap) {
        // Example: tw = 64 and fu = 70000 give 70000 >> 8 = 273, and 273 & 63 = 17.
        const V x = _mm256_and_si256(_mm256_srai_epi32(fu, 8), _mm256_set1_epi32(tw - 1));
        const V y = _mm256_and_si256(_mm256_srai_epi32(fv, 8), _mm256_set1_epi32(th - 1));
        tidx = _mm256_or_si256(x, _mm256_sll_epi32(y, _mm_cvtsi32_si128(wShift)));
      }
    }

    // All eight pixels start live; the depth test, colour key and alpha test each clear bits, and
    // only the bits still set are stored.
    unsigned live = 255;
    __m128i dnew16 = _mm_setzero_si128();
    V dnew32 = _mm256_setzero_si256();
    if constexpr (D == DepthFormat::U16) {
      __m256 dd;
      if (depthW) {
        dd = w8;
      } else {
        // Adding 0.5 before truncating rounds to nearest: z = 0.5 gives 32768.0, which stays 32768
        // after the clamp.
        dd = _mm256_add_ps(_mm256_mul_ps(_mm256_add_ps(z8, rz), _mm256_set1_ps(65535.0f)),
                           _mm256_set1_ps(0.5f));
      }
      dd = _mm256_max_ps(_mm256_min_ps(dd, _mm256_set1_ps(65535.0f)), _mm256_setzero_ps());
      dnew16 = narrow16(_mm256_cvttps_epi32(dd));
      if (depthTest) {
        const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dp + i0 * 2));
        // SSE has only signed 16-bit compares; flipping the top bit maps 0..65535 onto
        // -32768..32767 in the same order, so 0xFFFF becomes 0x7FFF and 0 becomes -32768.
        const __m128i flip = _mm_set1_epi16(short(0x8000));
        const __m128i a = _mm_xor_si128(dnew16, flip), b = _mm_xor_si128(old, flip);
        const __m128i pass =
            _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_cmplt_epi16(a, b), depthLess),
                                      _mm_and_si128(_mm_cmpeq_epi16(a, b), depthEqual)),
                         _mm_and_si128(_mm_cmpgt_epi16(a, b), depthGreater));
        // Packing to bytes leaves one 0 or -1 byte per pixel in the low eight bytes and zeros
        // above, so movemask gives exactly bits 0..7.
        live = unsigned(_mm_movemask_epi8(_mm_packs_epi16(pass, _mm_setzero_si128())));
      }
    } else if constexpr (D == DepthFormat::F32) {
      const __m256 dd = depthW ? w8 : _mm256_add_ps(z8, rz);
      dnew32 = _mm256_castps_si256(dd);
      if (depthTest) {
        const __m256 old = _mm256_loadu_ps(reinterpret_cast<const float*>(dp + i0 * 4));
        // The ordered compares are all false when either value is NaN, so such a pixel fails every
        // depth function.
        const __m256 pass = _mm256_or_ps(
            _mm256_or_ps(_mm256_and_ps(_mm256_cmp_ps(dd, old, _CMP_LT_OQ),
                                       _mm256_castsi256_ps(_mm256_set_m128i(depthLess, depthLess))),
                         _mm256_and_ps(_mm256_cmp_ps(dd, old, _CMP_EQ_OQ),
                                       _mm256_castsi256_ps(_mm256_set_m128i(depthEqual, depthEqual)))),
            _mm256_and_ps(_mm256_cmp_ps(dd, old, _CMP_GT_OQ),
                          _mm256_castsi256_ps(_mm256_set_m128i(depthGreater, depthGreater))));
        live = unsigned(_mm256_movemask_ps(pass));
      }
    }

    // When the depth test kills all eight pixels, no colour or texture work is done, but the
    // running values are still stepped after this block.
    if (live) {
      // Interpolated colours: pixel k of each half in c[k].
      V c01, c23, s01 = _mm256_setzero_si256(), s23 = _mm256_setzero_si256();
      if (perspColor) {
        __m256 cd = cfD8, cs = cfS8;
        V c[4], sp[4];
#pragma GCC unroll 4
        // cd holds channel values for pixel k of each half; its lanes are multiplied by that
        // pixel's w, then it steps by one pixel's deltas.
        for (int k = 0; k < 4; ++k) {
          const __m256 wk = splatLane(w8, k);
          c[k] = colorOf8(cd, wk);
          cd = _mm256_add_ps(cd, dcfD);
          if (wantSpec) {
            sp[k] = colorOf8(cs, wk);
            cs = _mm256_add_ps(cs, dcfS);
          }
        }
        // Per half, packing c[0] with c[1] gives pixels 0 and 1 (4 and 5 above), the layout texels
        // and destinations use.
        c01 = _mm256_packs_epi32(c[0], c[1]);
        c23 = _mm256_packs_epi32(c[2], c[3]);
        if (wantSpec) {
          s01 = _mm256_packs_epi32(sp[0], sp[1]);
          s23 = _mm256_packs_epi32(sp[2], sp[3]);
        }
      } else {
        V cd = ciD8, cs = ciS8;
        V c[4], sp[4];
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) {
          // The integer colours are 16.16 fixed point; the shift keeps the integer part, so
          // 0x00804000 gives 128. Specular is stepped here without checking wantSpec.
          c[k] = _mm256_srai_epi32(cd, 16);
          sp[k] = _mm256_srai_epi32(cs, 16);
          cd = _mm256_add_epi32(cd, dciD);
          cs = _mm256_add_epi32(cs, dciS);
        }
        c01 = _mm256_packs_epi32(c[0], c[1]);
        c23 = _mm256_packs_epi32(c[2], c[3]);
        s01 = _mm256_packs_epi32(sp[0], sp[1]);
        s23 = _mm256_packs_epi32(sp[2], sp[3]);
      }

      if constexpr (TEX != kNoTex) {
        V t01, t23;
        alignas(32) int32_t ufix[8], vfix[8];
        // Lanes are copied to memory only when wrapping needs the scalar wrapCoord, which can
        // divide.
        if (!vecWrap) {
          _mm256_store_si256(reinterpret_cast<V*>(ufix), fu);
          _mm256_store_si256(reinterpret_cast<V*>(vfix), fv);
        }
        // The texel nearest the sample point: point sampling reads it, and
        // the colour key is decided by it in both filters.
        if (vecWrap && (colorKey || (TEX == kPoint && !fastWrap))) {
          // tidx computed here replaces the one set earlier, using the wrap rules of clamped or
          // power-of-two sides.
          const V x = wrap8(_mm256_srai_epi32(fu, 8), tw, clampU);
          const V y = wrap8(_mm256_srai_epi32(fv, 8), th, clampV);
          tidx = _mm256_add_epi32(_mm256_mullo_epi32(y, _mm256_set1_epi32(tw)), x);
        }
        if (colorKey && vecWrap) {
          // With keyRgb the key is compared with the low 24 bits of the converted texel; otherwise
          // with the raw texel value.
          V key = gather8(keyRgb ? texels : raws, tidx);
          if (keyRgb) key = _mm256_and_si256(key, _mm256_set1_epi32(0xFFFFFF));
          const V hit = _mm256_cmpeq_epi32(key, _mm256_set1_epi32(int(keyValue)));
          // The compare mask gives one bit per pixel whose texel matches the key, and those pixels
          // are removed from live.
          live &= ~unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(hit)));
        } else if (colorKey) {
#pragma GCC unroll 8
          for (int k = 0; k < 8; ++k) {
            // The same key test one pixel at a time, through wrapCoord for sides that need a
            // division.
            const std::size_t idx = std::size_t(wrapCoord(vfix[k] >> 8, th, clampV, pow2)) * tw +
                                    std::size_t(wrapCoord(ufix[k] >> 8, tw, clampU, pow2));
            if ((keyRgb ? (texels[idx] & 0xFFFFFFu) : raws[idx]) == keyValue)
              live &= ~(1u << k);
          }
        }
        if constexpr (TEX == kPoint) {
          if (!vecWrap) {
            alignas(32) int32_t idx[8];
#pragma GCC unroll 8
            for (int k = 0; k < 8; ++k)
              idx[k] = wrapCoord(vfix[k] >> 8, th, clampV, pow2) * tw +
                       wrapCoord(ufix[k] >> 8, tw, clampU, pow2);
            tidx = _mm256_load_si256(reinterpret_cast<const V*>(idx));
          }
          // Each texel is widened to 16-bit channels: pixels 0, 1 (4, 5) in t01 and 2, 3 (6, 7) in
          // t23.
          const V t8 = gather8(texels, tidx);
          t01 = _mm256_unpacklo_epi8(t8, _mm256_setzero_si256());
          t23 = _mm256_unpackhi_epi8(t8, _mm256_setzero_si256());
        } else {
          const V c128 = _mm256_set1_epi32(128), c255 = _mm256_set1_epi32(255);
          // Subtracting half a texel puts the sample between the four nearest texel centres.
          // Example: fu = 1152 gives bu = 1024, so texel 4 with weight fx = 0 puts all weight on
          // texel 4.
          const V bu = _mm256_sub_epi32(fu, c128), bv = _mm256_sub_epi32(fv, c128);
          const V fx = _mm256_and_si256(bu, c255), fy = _mm256_and_si256(bv, c255);
          V b00, b10, b01, b11;
          bool adjacent;
          if (fastWrap) {
            const V wm = _mm256_set1_epi32(tw - 1), hm = _mm256_set1_epi32(th - 1);
            const V one = _mm256_set1_epi32(1);
            const __m128i shift = _mm_cvtsi32_si128(wShift);
            const V x0 = _mm256_and_si256(_mm256_srai_epi32(bu, 8), wm);
            V y0 = _mm256_srai_epi32(bv, 8);
            const V y1 = _mm256_sll_epi32(_mm256_and_si256(_mm256_add_epi32(y0, one), hm), shift);
            y0 = _mm256_sll_epi32(_mm256_and_si256(y0, hm), shift);
            // The right neighbour is next in memory unless x0 is the last column, where x1 wraps
            // to 0; a movemask of 0 means no pixel is in that column.
            adjacent = _mm256_movemask_epi8(_mm256_cmpeq_epi32(x0, wm)) == 0;
            b00 = _mm256_or_si256(y0, x0);
            b01 = _mm256_or_si256(y1, x0);
            const V x1 = _mm256_and_si256(_mm256_add_epi32(x0, one), wm);
            b10 = _mm256_or_si256(y0, x1);
            b11 = _mm256_or_si256(y1, x1);
          } else if (vecWrap) {
            const V one = _mm256_set1_epi32(1), w = _mm256_set1_epi32(tw);
            const V bx = _mm256_srai_epi32(bu, 8), by = _mm256_srai_epi32(bv, 8);
            const V x0 = wrap8(bx, tw, clampU), x1 = wrap8(_mm256_add_epi32(bx, one), tw, clampU);
            const V y0 = _mm256_mullo_epi32(wrap8(by, th, clampV), w);
            const V y1 = _mm256_mullo_epi32(wrap8(_mm256_add_epi32(by, one), th, clampV), w);
            // A clamped right edge gives x1 == x0, so adjacency is checked lane by lane; a
            // movemask of -1 means all 32 byte bits are set, so every lane is adjacent.
            adjacent = _mm256_movemask_epi8(
                           _mm256_cmpeq_epi32(x1, _mm256_add_epi32(x0, one))) == -1;
            b00 = _mm256_add_epi32(y0, x0);
            b10 = _mm256_add_epi32(y0, x1);
            b01 = _mm256_add_epi32(y1, x0);
            b11 = _mm256_add_epi32(y1, x1);
          } else {
            alignas(32) int32_t a00[8], a10[8], a01[8], a11[8];
            adjacent = true;
#pragma GCC unroll 8
            for (int k = 0; k < 8; ++k) {
              const int bx = (ufix[k] - 128) >> 8, by = (vfix[k] - 128) >> 8;
              const int x0 = wrapCoord(bx, tw, clampU, pow2);
              const int x1 = wrapCoord(bx + 1, tw, clampU, pow2);
              const int y0 = wrapCoord(by, th, clampV, pow2) * tw;
              const int y1 = wrapCoord(by + 1, th, clampV, pow2) * tw;
              // One non-adjacent pixel is enough to send all eight through the separate gathers.
              adjacent = adjacent && x1 == x0 + 1;
              a00[k] = y0 + x0;
              a10[k] = y0 + x1;
              a01[k] = y1 + x0;
              a11[k] = y1 + x1;
            }
            b00 = _mm256_load_si256(reinterpret_cast<const V*>(a00));
            b10 = _mm256_load_si256(reinterpret_cast<const V*>(a10));
            b01 = _mm256_load_si256(reinterpret_cast<const V*>(a01));
            b11 = _mm256_load_si256(reinterpret_cast<const V*>(a11));
          }
          V t00v, t10v, t01v, t11v;
          // Adjacent pairs read b00 and b00 + 1 in one 64-bit load per pixel, halving the loads;
          // b10 and b11 are then not read.
          if (adjacent) {
            gatherPairs8(texels, b00, t00v, t10v);
            gatherPairs8(texels, b01, t01v, t11v);
          } else {
            t00v = gather8(texels, b00);
            t10v = gather8(texels, b10);
            t01v = gather8(texels, b01);
            t11v = gather8(texels, b11);
          }
          bilerp8(t00v, t10v, t01v, t11v, fx, fy, t01, t23);
        }
        combineTexture<PLAIN>(colorOp, alphaOp, modulateBoth, t01, t23, c01, c23);
      }

      // Specular is added after texturing and before the alpha test and fog.
      if (specular) addSpecular(s01, s23, c01, c23);

      if (alphaTest) {
        // The alpha test runs one pixel at a time on alphas extracted after texturing and
        // specular.
        int av[8];
        alphas8(c01, c23, av);
        for (int k = 0; k < 8; ++k)
          if (!passes(alphaBits, av[k], alphaRef)) live &= ~(1u << k);
      }

      if constexpr (FOG) {
        V f01, f23;
        if (vertexFog) {
          // Vertex fog takes each pixel's factor from its specular alpha; table fog takes it from
          // w through the fog table.
          f01 = alpha8(s01);
          f23 = alpha8(s23);
        } else {
          spread8(fogFromTable8(fogPairs, w8), f01, f23);
        }
        applyFog(f01, f23, fogColor, c01, c23);
      }

      if constexpr (BLEND) {
        V d01, d23;
        // All eight destination pixels are read, live or not, since the blend runs across the
        // whole block.
        loadDest8<F>(cp, d01, d23);
        blendStored(d01, d23, blendSrcAlpha, srcBlend, dstBlend, c01, c23);
      }

      // The colour key or alpha test may have cleared every bit still set after depth, in which
      // case nothing is stored.
      if (live) {
        // Per 128-bit lane the saturating pack gives pixels 0..3 then 4..7, one B, G, R, A byte
        // each, so argb holds the eight pixels in memory order.
        const V argb = _mm256_packus_epi16(c01, c23);  // pixel order
        if constexpr (F == ColorFormat::Xrgb8888) {
          // Every stored pixel of this format gets its alpha byte set to 0xFF.
          V out = _mm256_or_si256(argb, _mm256_set1_epi32(int(0xFF000000u)));
          if (live != 255) {
            const V old = _mm256_loadu_si256(reinterpret_cast<const V*>(cp));
            // On a partial block, dead pixels keep the bytes already stored there.
            out = _mm256_blendv_epi8(old, out, mask32(live));
          }
          _mm256_storeu_si256(reinterpret_cast<V*>(cp), out);
        } else {
          V px;
          if constexpr (F == ColorFormat::Rgb565) {
            // From 0xAARRGGBB: red bits 19..23 move to 11..15, green bits 10..15 to 5..10, blue
            // bits 3..7 to 0..4; white 0xFFFFFFFF becomes 0xFFFF.
            px = _mm256_or_si256(
                _mm256_or_si256(
                    _mm256_and_si256(_mm256_srli_epi32(argb, 8), _mm256_set1_epi32(0xF800)),
                    _mm256_and_si256(_mm256_srli_epi32(argb, 5), _mm256_set1_epi32(0x07E0))),
                _mm256_and_si256(_mm256_srli_epi32(argb, 3), _mm256_set1_epi32(0x001F)));
          } else {
            // Red bits 19..23 move to 10..14, green bits 11..15 to 5..9, blue bits 3..7 to 0..4,
            // with bit 15 left at 0.
            px = _mm256_or_si256(
                _mm256_or_si256(
                    _mm256_and_si256(_mm256_srli_epi32(argb, 9), _mm256_set1_epi32(0x7C00)),
                    _mm256_and_si256(_mm256_srli_epi32(argb, 6), _mm256_set1_epi32(0x03E0))),
                _mm256_and_si256(_mm256_srli_epi32(argb, 3), _mm256_set1_epi32(0x001F)));
          }
          // Each packed value fits 16 bits, so narrowing leaves all eight pixels in order in 128
          // bits.
          __m128i out = narrow16(px);
          if (live != 255) {
            const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cp));
            out = _mm_blendv_epi8(old, out, mask16(live));
          }
          _mm_storeu_si128(reinterpret_cast<__m128i*>(cp), out);
        }
        if constexpr (D == DepthFormat::U16) {
          // Depth is written only for pixels still live after every test, so a pixel removed by
          // the colour key or alpha test leaves its depth unchanged.
          if (depthWrite) {
            uint8_t* p = dp + i0 * 2;
            __m128i out = dnew16;
            if (live != 255) {
              const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
              out = _mm_blendv_epi8(old, out, mask16(live));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p), out);
          }
        } else if constexpr (D == DepthFormat::F32) {
          if (depthWrite) {
            uint8_t* p = dp + i0 * 4;
            V out = dnew32;
            if (live != 255) {
              const V old = _mm256_loadu_si256(reinterpret_cast<const V*>(p));
              out = _mm256_blendv_epi8(old, out, mask32(live));
            }
            _mm256_storeu_si256(reinterpret_cast<V*>(p), out);
          }
        }
        // The count covers pixels stored in this block and is added to the tail's count below.
        written += unsigned(std::popcount(live));
      }
    }
    // The colour pointer advances even for blocks where nothing was stored; dp stays fixed and is
    // indexed by i0.
    cp += 8 * kBpp;
    // Two adds of the four-pixel step, not one add of eight steps, so each half rounds exactly as
    // the SSE2 loop does.
    q8 = _mm256_add_ps(_mm256_add_ps(q8, dq8), dq8);
    u8 = _mm256_add_ps(_mm256_add_ps(u8, du8), du8);
    v8 = _mm256_add_ps(_mm256_add_ps(v8, dv8), dv8);
    z8 = _mm256_add_ps(_mm256_add_ps(z8, dz8), dz8);
    // Only the colour form in use is stepped; the other is not read, including by the tail.
    if (perspColor) {
      cfD8 = _mm256_add_ps(_mm256_add_ps(cfD8, dcfD8), dcfD8);
      cfS8 = _mm256_add_ps(_mm256_add_ps(cfS8, dcfS8), dcfS8);
    } else {
      ciD8 = _mm256_add_epi32(_mm256_add_epi32(ciD8, dciD8), dciD8);
      ciS8 = _mm256_add_epi32(_mm256_add_epi32(ciS8, dciS8), dciS8);
    }
  }
  if (i0 < n) {
    // The rest through the four-pixel loop, from the values it would have
    // reached there.
    Span r = s;
    // The low halves of the running registers hold the values at pixel i0, where the SSE2 loop
    // would start its next block. The deltas stay those of s.
    r.x = s.x + i0;
    r.n = n - i0;
    r.q = _mm256_cvtss_f32(q8);
    r.u = _mm256_cvtss_f32(u8);
    r.v = _mm256_cvtss_f32(v8);
    r.z = _mm256_cvtss_f32(z8);
    _mm_storeu_ps(r.cf, _mm256_castps256_ps128(cfD8));
    _mm_storeu_ps(r.cf + 4, _mm256_castps256_ps128(cfS8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(r.c), _mm256_castsi256_si128(ciD8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(r.c + 4), _mm256_castsi256_si128(ciS8));
    written += spanNarrow<F, TEX, D, BLEND, FOG, PLAIN, COMMON, AFFINE>(ctx, r);
  }
  return written;
}

}  // namespace platform::raster3d::detail::wide

namespace platform::raster3d::detail {

// Spans of eight pixels or more take the wide loop; shorter ones stay in
// the four-pixel loop.
template <ColorFormat F, int TEX, DepthFormat D, bool BLEND, bool FOG, bool PLAIN, bool COMMON,
          bool AFFINE>
uint64_t spanWideOrNarrow(const Ctx& ctx, const Span& s) {
  // A span of fewer than eight pixels would go entirely through the tail, so it takes spanBody
  // directly without setting up the wide loop.
  if (s.n >= 8) return wide::spanWide<F, TEX, D, BLEND, FOG, PLAIN, COMMON, AFFINE>(ctx, s);
  return spanBody<F, TEX, D, BLEND, FOG, PLAIN, COMMON, AFFINE>(ctx, s);
}

}  // namespace platform::raster3d::detail

#undef WIDE_FN

#endif
