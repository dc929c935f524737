// JPEG pictures through the JPEG library, with a data source that reads
// through the file hooks and never past the picture's length, an error exit
// that returns to the loader, and the library's memory back end, which takes
// every block the decoder uses from the allocator hooks.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "frontend/gfx/bitmap.h"
#include "frontend/gfx/file_read.h"
#include "frontend/gfx/image.h"
#include "frontend/gfx/memory.h"
#include "frontend/gfx/startup.h"

// ---- the JPEG library's memory back end ----
//
// The library is linked in statically and these definitions take the place
// of its own back end, so the pools of its memory manager (the manager
// itself included) are filled and emptied through the allocator hooks.
// Every picture is decoded in memory: the space available is always all
// that is asked for, and there is no backing store.
struct backing_store_struct;

extern "C" {

void* jpeg_get_small(j_common_ptr, size_t size) {
  return ZVG_malloc(size);
}
void jpeg_free_small(j_common_ptr, void* object, size_t) {
  ZVG_free(object);
}
void* jpeg_get_large(j_common_ptr, size_t size) {
  return ZVG_malloc(size);
}
void jpeg_free_large(j_common_ptr, void* object, size_t) {
  ZVG_free(object);
}
size_t jpeg_mem_available(j_common_ptr, size_t, size_t maxBytesNeeded, size_t) {
  return maxBytesNeeded;
}
void jpeg_open_backing_store(j_common_ptr cinfo, backing_store_struct*, long) {
  ERREXIT(cinfo, JERR_NO_BACKING_STORE);
}
long jpeg_mem_init(j_common_ptr) {
  return 0;
}
void jpeg_mem_term(j_common_ptr) {}

}  // extern "C"

namespace {

constexpr size_t kSourceBuffer = 4096;

// Every picture the front end shows fits this side; a larger header is a
// hostile or broken file, not a screen.
constexpr int64_t kMaxSide = 4096;
// Every 8x8 block of a baseline or progressive picture costs at least one
// bit of entropy-coded data, so a file cannot honestly describe more than
// 512 pixels per byte. A tiny file claiming a huge frame would otherwise be
// "decoded" from the decoder's fill after the inserted end marker.
constexpr int64_t kMaxPixelsPerByte = 8 * 64;

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

[[noreturn]] void errorExit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

struct Source {
  jpeg_source_mgr pub;
  void* file;
  long left;  // bytes of the picture not yet read
  JOCTET* buffer;
  boolean atStart;
};

void initSource(j_decompress_ptr cinfo) {
  reinterpret_cast<Source*>(cinfo->src)->atStart = TRUE;
}

boolean fillInput(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<Source*>(cinfo->src);
  size_t want =
      src->left > long(kSourceBuffer) ? kSourceBuffer : size_t(src->left > 0 ? src->left : 0);
  size_t got = want ? ZVG_readBytes(src->file, src->buffer, want) : 0;
  src->left -= long(got);
  if (got == 0) {
    if (src->atStart) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    // An inserted end-of-image marker lets the decoder finish the picture.
    src->buffer[0] = 0xFF;
    src->buffer[1] = JPEG_EOI;
    got = 2;
  }
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = got;
  src->atStart = FALSE;
  return TRUE;
}

void skipInput(j_decompress_ptr cinfo, long count) {
  auto* src = reinterpret_cast<Source*>(cinfo->src);
  if (count <= 0) return;
  while (count > long(src->pub.bytes_in_buffer)) {
    count -= long(src->pub.bytes_in_buffer);
    fillInput(cinfo);
  }
  src->pub.next_input_byte += count;
  src->pub.bytes_in_buffer -= size_t(count);
}

void termSource(j_decompress_ptr) {}

void useSource(j_decompress_ptr cinfo, void* file, long length) {
  if (!cinfo->src) {
    cinfo->src = static_cast<jpeg_source_mgr*>(cinfo->mem->alloc_small(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(Source)));
    reinterpret_cast<Source*>(cinfo->src)->buffer = static_cast<JOCTET*>(cinfo->mem->alloc_small(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kSourceBuffer));
  }
  auto* src = reinterpret_cast<Source*>(cinfo->src);
  src->pub.init_source = initSource;
  src->pub.fill_input_buffer = fillInput;
  src->pub.skip_input_data = skipInput;
  src->pub.resync_to_restart = jpeg_resync_to_restart;
  src->pub.term_source = termSource;
  src->pub.bytes_in_buffer = 0;
  src->pub.next_input_byte = nullptr;
  src->file = file;
  src->left = length;
}

constexpr ZVGPixelFormat kFormat24 = {255, 255, 255, 0, 16, 0, 8, 0, 0, 0, 0, 0};

// The decoder's state for one call. The loader works on it through a
// pointer so nothing it changes lives in a register across the error jump.
struct Job {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  ZVGBitmap* bitmap;
  int32_t failCode;
};
static_assert(std::is_trivially_destructible_v<Job>);

// A zeroed job from the allocator hooks, like the decoder's own memory.
Job* newJob() {
  void* p = ZVG_calloc(1, sizeof(Job));
  return p ? new (p) Job{} : nullptr;
}

// Header stage of both calls: false (with the result set) on a bad file.
bool openPicture(Job* job, void* file, long offset, long length) {
  if (!ZVG_seekTo(file, offset) || length <= 0) return false;
  useSource(&job->cinfo, file, length);
  jpeg_read_header(&job->cinfo, TRUE);
  return job->cinfo.num_components == 1 || job->cinfo.num_components == 3;
}

// Whether the frame the header declares is one this loader will decode from
// a file of the given length: checked before anything is allocated.
bool plausibleFrame(const jpeg_decompress_struct& cinfo, long length) {
  const int64_t w = cinfo.image_width, h = cinfo.image_height;
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return false;
  // The original decoder has no arithmetic decoding, and with it a few bytes
  // could stand for any number of blocks.
  if (cinfo.arith_code) return false;
  return w * h <= int64_t{length} * kMaxPixelsPerByte;
}

// A bitmap of 8 (palette), 16 (pixels in the format pf) or 24 bits.
ZVGBitmap* allocBitmap(Job* job, int32_t bits, int64_t rows, const ZVGPixelFormat& pf = kFormat24) {
  const int64_t w = job->cinfo.image_width, h = rows;
  const int64_t bpl = w * (bits / 8);
  const int64_t extra = bits > 8 ? int64_t(sizeof(ZVGPixelFormat)) : 1024;
  const int64_t total = bpl * h + extra + int64_t(sizeof(ZVGBitmap));
  if (w <= 0 || h <= 0 || total > std::numeric_limits<int32_t>::max()) {
    job->failCode = ZVG_RESULT_INVALID_BITMAP;
    return nullptr;
  }
  auto* bmp = static_cast<ZVGBitmap*>(ZVG_calloc(1, size_t(total)));
  if (!bmp) {
    job->failCode = ZVG_RESULT_NO_MEMORY;
    return nullptr;
  }
  auto* after = reinterpret_cast<uint8_t*>(bmp + 1);
  bmp->width = int32_t(w);
  bmp->height = int32_t(h);
  bmp->bitsPerPixel = bits;
  bmp->bytesPerLine = int32_t(bpl);
  if (bits > 8) {
    bmp->pf = reinterpret_cast<ZVGPixelFormat*>(after);
    *bmp->pf = pf;
  } else {
    bmp->pal = reinterpret_cast<ZVGPaletteEntry*>(after);
  }
  bmp->surface = after + extra;
  return bmp;
}

bool is565(const ZVGPixelFormat& pf) {
  return pf.redPos == 11 && pf.greenPos == 5 && pf.bluePos == 0 && pf.redMask == 0x1F &&
         pf.greenMask == 0x3F && pf.blueMask == 0x1F;
}

// Packs n pixels of 32-bit words 0xXXRRGGBB into 5-6-5 words.
void packRow565(uint8_t* out, const uint8_t* in, int32_t n) {
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128i red = _mm_set1_epi32(0xF800), green = _mm_set1_epi32(0x07E0);
  const __m128i blue = _mm_set1_epi32(0x001F);
  auto pack4 = [&](__m128i p) {
    const __m128i v = _mm_or_si128(
        _mm_or_si128(_mm_and_si128(_mm_srli_epi32(p, 8), red), _mm_and_si128(_mm_srli_epi32(p, 5), green)),
        _mm_and_si128(_mm_srli_epi32(p, 3), blue));
    // Sign-extended, the words survive the signed saturating pack unchanged.
    return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16);
  };
  for (; i + 8 <= n; i += 8) {
    const __m128i a = pack4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * i)));
    const __m128i b = pack4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * i + 16)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_packs_epi32(a, b));
  }
#endif
  for (; i < n; i++) {
    uint32_t p;
    std::memcpy(&p, in + 4 * i, 4);
    const uint16_t v = uint16_t(((p >> 8) & 0xF800) | ((p >> 5) & 0x07E0) | ((p >> 3) & 0x001F));
    std::memcpy(out + 2 * i, &v, 2);
  }
}

// Rows decoded at a time when a picture goes straight into a DC.
constexpr int64_t kBandRows = 16;

// Where a picture goes instead of a new bitmap: bands of rows are drawn
// into the DC as they are decoded, so no whole-picture buffer is made.
struct Target {
  ZVGDC* dc;
  int32_t x, y;
};

// Runs with the error jump armed; returns the bitmap or null with failCode.
void decode(Job* job, void* file, long offset, long length, int32_t numColors,
            const Target* into = nullptr) {
  jpeg_decompress_struct* cinfo = &job->cinfo;
  if (!openPicture(job, file, offset, length)) return;
  if (!plausibleFrame(*cinfo, length)) return;
  const bool colour = cinfo->num_components == 3;
  if (colour && numColors > 0) {
    cinfo->out_color_space = JCS_RGB;
    cinfo->quantize_colors = TRUE;
    cinfo->desired_number_of_colors = numColors;
    cinfo->two_pass_quantize = TRUE;
    cinfo->dither_mode = JDITHER_FS;
  } else if (colour) {
#ifdef JCS_EXTENSIONS
    // Rows come out in the bitmap's byte order, saving a pass over them.
    cinfo->out_color_space = JCS_EXT_BGR;
#else
    cinfo->out_color_space = JCS_RGB;
#endif
  } else {
    cinfo->out_color_space = JCS_GRAYSCALE;
  }
  int32_t bits = colour && numColors == 0 ? 24 : 8;
  // A 5-6-5 DC gets bands in its own format: each row is decoded as 32-bit
  // words and packed at once (keeping the top bits of each channel, as the
  // 24-bit copy does), so the bands go in by plain row copies.
  JSAMPROW wide = nullptr;
#ifdef JCS_EXTENSIONS
  if (into && bits == 24 && into->dc->bitsPerPixel == 16 && is565(into->dc->pf)) {
    cinfo->out_color_space = JCS_EXT_BGRX;
    bits = 16;
    wide = static_cast<JSAMPROW>(cinfo->mem->alloc_small(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, size_t(cinfo->image_width) * 4));
  }
#endif
  const int64_t band = into ? std::min<int64_t>(kBandRows, cinfo->image_height) : 0;
  job->bitmap = allocBitmap(job, bits, into ? band : cinfo->image_height,
                            bits == 16 ? into->dc->pf : kFormat24);
  if (!job->bitmap) return;
  jpeg_start_decompress(cinfo);
  ZVGBitmap* bmp = job->bitmap;
  if (int64_t(cinfo->output_width) != bmp->width ||
      (!into && int64_t(cinfo->output_height) != bmp->height)) {
    job->failCode = ZVG_RESULT_INVALID_BITMAP;
    return;
  }
  if (into && !colour) {
    for (int i = 0; i < 256; i++) bmp->pal[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
  }
  auto* rows = static_cast<uint8_t*>(bmp->surface);
  while (cinfo->output_scanline < cinfo->output_height) {
    const int64_t at = into ? int64_t(cinfo->output_scanline) % band : cinfo->output_scanline;
    JSAMPROW row = rows + size_t(at) * size_t(bmp->bytesPerLine);
    if (wide) {
      jpeg_read_scanlines(cinfo, &wide, 1);
      packRow565(row, wide, bmp->width);
    } else {
      jpeg_read_scanlines(cinfo, &row, 1);
    }
#ifndef JCS_EXTENSIONS
    if (bits == 24) {
      for (int32_t x = 0; x < bmp->width; x++) std::swap(row[3 * x], row[3 * x + 2]);
    }
#endif
    const bool bandDone = at + 1 == band || cinfo->output_scanline == cinfo->output_height;
    if (into && bandDone) {
      const int32_t full = bmp->height;
      bmp->height = int32_t(at + 1);
      ZVG_putBitmap(into->dc, into->x, into->y + int32_t(cinfo->output_scanline - (at + 1)), bmp,
                    0);
      bmp->height = full;
    }
  }
  if (bits == 8 && !into) {
    if (!colour) {
      for (int i = 0; i < 256; i++) {
        bmp->pal[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
      }
    } else {
      for (int i = 0; i < cinfo->actual_number_of_colors && i < 256; i++) {
        bmp->pal[i] = {cinfo->colormap[2][i], cinfo->colormap[1][i], cinfo->colormap[0][i], 0};
      }
    }
  }
  jpeg_finish_decompress(cinfo);
  job->failCode = ZVG_RESULT_OK;
}

}  // namespace

int32_t ZVG_getJPEGInfo(void* file, long offset, long length, int32_t* width, int32_t* height,
                        int32_t* bitsPerPixel, ZVGPixelFormat* pf) {
  ZVG_setResult(ZVG_RESULT_OK);
  Job* job = newJob();
  if (!job) {
    ZVG_setResult(ZVG_RESULT_NO_MEMORY);
    return 0;
  }
  job->cinfo.err = jpeg_std_error(&job->err.pub);
  job->err.pub.error_exit = errorExit;
  int32_t ok = 0;
  if (setjmp(job->err.jump) == 0) {
    jpeg_create_decompress(&job->cinfo);
    // A frame the loader would refuse is not reported either: callers size
    // their own buffers by it.
    if (openPicture(job, file, offset, length) && plausibleFrame(job->cinfo, length)) {
      if (width) *width = int32_t(job->cinfo.image_width);
      if (height) *height = int32_t(job->cinfo.image_height);
      if (bitsPerPixel) *bitsPerPixel = 24;
      if (pf) *pf = kFormat24;
      ok = 1;
    }
  }
  jpeg_destroy_decompress(&job->cinfo);
  ZVG_free(job);
  if (!ok) ZVG_setResult(ZVG_RESULT_INVALID_BITMAP);
  return ok;
}

namespace {

// One decode with the error jump armed around it: the bitmap made (null in
// a DC) and the result code, which is also left as the library's result.
std::pair<ZVGBitmap*, int32_t> runDecode(void* file, long offset, long length, int32_t numColors,
                                         const Target* into) {
  Job* job = newJob();
  if (!job) {
    ZVG_setResult(ZVG_RESULT_NO_MEMORY);
    return {nullptr, ZVG_RESULT_NO_MEMORY};
  }
  job->cinfo.err = jpeg_std_error(&job->err.pub);
  job->err.pub.error_exit = errorExit;
  job->failCode = ZVG_RESULT_INVALID_BITMAP;
  if (setjmp(job->err.jump) == 0) {
    jpeg_create_decompress(&job->cinfo);
    decode(job, file, offset, length, numColors, into);
  } else {
    job->failCode = ZVG_RESULT_INVALID_BITMAP;
  }
  jpeg_destroy_decompress(&job->cinfo);
  ZVGBitmap* bmp = job->bitmap;
  const int32_t code = job->failCode;
  ZVG_free(job);
  if (code != ZVG_RESULT_OK || into) {
    ZVG_free(bmp);
    bmp = nullptr;
  }
  if (code != ZVG_RESULT_OK) ZVG_setResult(code);
  return {bmp, code};
}

}  // namespace

int32_t ZVG_loadJPEGIntoDC(ZVGDC* dc, void* file, long offset, long length, int32_t x, int32_t y) {
  ZVG_setResult(ZVG_RESULT_OK);
  if (!dc) {
    ZVG_setResult(ZVG_RESULT_INVALID_DEVICE);
    return 0;
  }
  const Target into{dc, x, y};
  return runDecode(file, offset, length, 0, &into).second == ZVG_RESULT_OK ? 1 : 0;
}

ZVGBitmap* ZVG_loadJPEG(void* file, long offset, long length, int32_t numColors) {
  ZVG_setResult(ZVG_RESULT_OK);
  return runDecode(file, offset, length, numColors < 0 ? 0 : numColors, nullptr).first;
}
