// The client's picture decoders, textured fill and font drawing, each
// beside a reference doing the same work in the same run: giflib and libpng
// for the GIF map picture, libpng (and memcpy as the ceiling, libjpeg-turbo
// as context) for the PCX and LBM panels, pixman and a plain float mapper
// for the turned and scaled blit, and a per-nibble loop for the text.
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <jpeglib.h>
#include <pixman.h>
#include <png.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "client/render/kit/gfont.h"
#include "client/render/kit/image_decoders.h"
#include "client/render/kit/poly_fill.h"
#include "tools/image_writers/fon_writer.h"
#include "tools/image_writers/image_writers.h"

namespace {

using image_writers::Picture;

// A map-like picture: blocks of flat colour crossed by streets, with a
// little noise, as the city maps and panels are drawn.
Picture mapPicture(int32_t w, int32_t h) {
  // Palette entries (768 bytes, 256 RGB triples) and one index byte per pixel, row after row, so
  // pixel (x, y) sits at y * w + x.
  Picture p{w, h, std::vector<uint8_t>(size_t(w) * size_t(h)), std::vector<uint8_t>(768)};
  // A fixed seed gives the same picture on every run, so each decoder and its reference see
  // identical input.
  uint32_t seed = 7;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      // Linear congruential step; uint32_t arithmetic wraps modulo 2^32, which the noise test
      // below relies on.
      seed = seed * 1103515245u + 12345u;
      // Flat blocks 37 pixels wide and 29 high: for x = 40, y = 30 the block term is (1 * 7 + 1 *
      // 13) % 96 = 20, so v = 36, and every index stays in 16..111.
      uint8_t v = uint8_t(16 + ((x / 37) * 7 + (y / 29) * 13) % 96);
      // Streets: the first 4 columns of every 37 and the first 3 rows of every 29 get index 200,
      // overriding the block colour.
      if (x % 37 < 4 || y % 29 < 3) v = 200;
      // About one pixel in 23 becomes noise in 120..159, drawn from higher bits of the seed than
      // the test used.
      if ((seed >> 16) % 23 == 0) v = uint8_t(120 + (seed >> 20) % 40);
      p.pixels[size_t(y) * size_t(w) + size_t(x)] = v;
    }
  // i * 37 >> 2 is truncated to 8 bits: i = 7 gives 259 >> 2 = 64, i = 100 gives 925 and 231.
  for (int i = 0; i < 768; ++i) p.palette[size_t(i)] = uint8_t(i * 37 >> 2);
  return p;
}

// An 8-bit drawing surface owning its own pixel buffer, with a bitmap and a view made over that
// buffer for the kit's drawing calls.
struct Target {
  std::vector<uint8_t> pixels;
  RasterBitmap bitmap;
  RasterView view;
  // pixels is declared first, so the buffer exists before SetSurface is handed its address in the
  // body.
  Target(int32_t w, int32_t h) : pixels(size_t(w) * size_t(h)) {
    RasterView::SetSurface(&bitmap, pixels.data(), w, h);
    RasterView::SetViewport(&view, &bitmap, w, h);
  }
};

// ------------------------------------------------------------- encoders

struct MemoryReader {
  // Not owned; the caller's vector must outlive the reader. at is the offset of the next byte to
  // hand out.
  const std::vector<uint8_t>* bytes;
  size_t at = 0;
};

std::vector<uint8_t> encodePng(const Picture& p) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng calls this lambda with each chunk of output; it appends to the vector passed as the I/O
  // pointer. No flush callback is given.
  png_set_write_fn(
      png, &out,
      [](png_structp s, png_bytep d, png_size_t n) {
        auto* o = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(s));
        o->insert(o->end(), d, d + n);
      },
      nullptr);
  // 8-bit palette image, so each row is the picture's index bytes unchanged.
  png_set_IHDR(png, info, uint32_t(p.width), uint32_t(p.height), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color colours[256];
  // Splits the flat RGB palette into libpng's colour structs, all 256 entries.
  for (int i = 0; i < 256; ++i)
    colours[i] = {p.palette[size_t(3 * i)], p.palette[size_t(3 * i + 1)], p.palette[size_t(3 * i + 2)]};
  png_set_PLTE(png, info, colours, 256);
  png_write_info(png, info);
  for (int32_t y = 0; y < p.height; ++y)
    png_write_row(png, const_cast<uint8_t*>(p.pixels.data() + size_t(y) * size_t(p.width)));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Decodes an 8-bit palette PNG held in memory into out, one index byte per pixel with a row stride
// of w; out must hold w times the image height.
void decodePng(const std::vector<uint8_t>& file, uint8_t* out, int32_t w) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  MemoryReader r{&file};
  // Each read copies n bytes from the current offset and advances it, serving libpng from the
  // vector instead of a file.
  png_set_read_fn(png, &r, [](png_structp s, png_bytep d, png_size_t n) {
    auto* m = static_cast<MemoryReader*>(png_get_io_ptr(s));
    std::memcpy(d, m->bytes->data() + m->at, n);
    m->at += n;
  });
  png_read_info(png, info);
  const uint32_t h = png_get_image_height(png, info);
  // With no transforms requested, each row comes back as raw palette indices, matching the source
  // layout.
  for (uint32_t y = 0; y < h; ++y) png_read_row(png, out + size_t(y) * size_t(w), nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
}

// Expands the indexed picture through its palette to 8-bit RGB and compresses it at quality 90,
// for a decoder that cannot take palettes.
std::vector<uint8_t> encodeJpeg(const Picture& p) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  // jpeg_mem_dest allocates the output buffer itself and reports its address and size through mem
  // and size.
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = JDIMENSION(p.width);
  c.image_height = JDIMENSION(p.height);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(size_t(p.width) * 3);
  // One scanline at a time: each index is replaced by its three palette bytes in row.
  while (c.next_scanline < c.image_height) {
    for (int32_t x = 0; x < p.width; ++x)
      std::memcpy(&row[size_t(x) * 3],
                  &p.palette[3 * size_t(p.pixels[size_t(c.next_scanline) * size_t(p.width) + size_t(x)])], 3);
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  // The bytes are copied out before the compressor is destroyed and the library's buffer freed.
  std::vector<uint8_t> out(mem, mem + size);
  jpeg_destroy_compress(&c);
  free(mem);
  return out;
}

// out must hold w * height * 3 bytes; each decoded scanline is written at its own row.
void decodeJpeg(const std::vector<uint8_t>& file, uint8_t* out, int32_t w) {
  jpeg_decompress_struct d;
  jpeg_error_mgr err;
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, file.data(), (unsigned long)file.size());
  jpeg_read_header(&d, TRUE);
  jpeg_start_decompress(&d);
  while (d.output_scanline < d.output_height) {
    JSAMPROW r = out + size_t(d.output_scanline) * size_t(w) * 3;
    jpeg_read_scanlines(&d, &r, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
}

// ------------------------------------------------------------- decoders

const Picture& gifPicture() {
  // Built on first call and shared by every later call, so the GIF benchmarks decode the same 512
  // x 512 picture.
  static const Picture p = mapPicture(512, 512);
  return p;
}
const std::vector<uint8_t>& gifFile() {
  static const std::vector<uint8_t> f = image_writers::writeGif(gifPicture());
  return f;
}
const Picture& panelPicture() {
  static const Picture p = mapPicture(640, 480);
  return p;
}

// GifState is made once and reused for each decode of the encoded GIF into the 512 x 512 target.
void BM_GifDecode_Kit(benchmark::State& state) {
  Target t(512, 512);
  auto gs = std::make_unique<GifState>();
  for (auto _ : state) {
    GifDecode(t.view, gifFile(), gs.get());
    benchmark::DoNotOptimize(t.pixels.data());
  }
  // Round trip: writeGif then GifDecode must give back the exact index bytes, otherwise the run is
  // marked as an error.
  if (t.pixels != gifPicture().pixels) state.SkipWithError("kit decode differs");
  state.SetBytesProcessed(int64_t(state.iterations()) * 512 * 512);
}

void BM_GifDecode_Giflib(benchmark::State& state) {
  std::vector<uint8_t> check;
  for (auto _ : state) {
    // A fresh reader per iteration, so each decode starts at byte 0.
    MemoryReader r{&gifFile()};
    int error = 0;
    GifFileType* g = DGifOpen(&r,
                              [](GifFileType* f, GifByteType* d, int n) {
                                auto* m = static_cast<MemoryReader*>(f->UserData);
                                // Clamps to the bytes left, so a request past the end returns a
                                // short count rather than reading beyond the vector.
                                const int take = int(std::min<size_t>(size_t(n), m->bytes->size() - m->at));
                                std::memcpy(d, m->bytes->data() + m->at, size_t(take));
                                m->at += size_t(take);
                                return take;
                              },
                              &error);
    // Decodes the whole file into SavedImages; the first image's RasterBits are the index bytes.
    DGifSlurp(g);
    benchmark::DoNotOptimize(g->SavedImages[0].RasterBits);
    // Only the first decode is kept for the check after the loop.
    if (check.empty()) check.assign(g->SavedImages[0].RasterBits, g->SavedImages[0].RasterBits + 512 * 512);
    DGifCloseFile(g, &error);
  }
  if (check != gifPicture().pixels) state.SkipWithError("giflib decode differs");
  state.SetBytesProcessed(int64_t(state.iterations()) * 512 * 512);
}

// Same picture as PNG, encoded before the timed loop so only decoding is measured.
void BM_GifPicture_Libpng(benchmark::State& state) {
  const std::vector<uint8_t> png = encodePng(gifPicture());
  std::vector<uint8_t> out(512 * 512);
  for (auto _ : state) {
    decodePng(png, out.data(), 512);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 512 * 512);
}

void BM_PcxDecode_Kit(benchmark::State& state) {
  const auto file = image_writers::writePcx(panelPicture());
  Target t(640, 480);
  for (auto _ : state) {
    PcxDecode(t.view, file);
    benchmark::DoNotOptimize(t.pixels.data());
  }
  if (t.pixels != panelPicture().pixels) state.SkipWithError("decode differs");
  state.SetBytesProcessed(int64_t(state.iterations()) * 640 * 480);
}

void BM_LbmDecode_Kit(benchmark::State& state) {
  image_writers::LbmOptions o;
  // Argument 0 writes the LBM chunky, 1 planar, so both body layouts are decoded.
  o.planar = state.range(0) != 0;
  const auto file = image_writers::writeLbm(panelPicture(), o);
  Target t(640, 480);
  for (auto _ : state) {
    LbmDecode(t.view, file);
    benchmark::DoNotOptimize(t.pixels.data());
  }
  if (t.pixels != panelPicture().pixels) state.SkipWithError("decode differs");
  state.SetBytesProcessed(int64_t(state.iterations()) * 640 * 480);
}

void BM_PanelPicture_Libpng(benchmark::State& state) {
  const std::vector<uint8_t> png = encodePng(panelPicture());
  std::vector<uint8_t> out(640 * 480);
  for (auto _ : state) {
    decodePng(png, out.data(), 640);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 640 * 480);
}

// Plain copy of the panel's index bytes: the least any decoder of this picture could cost.
void BM_PanelPicture_Memcpy(benchmark::State& state) {
  std::vector<uint8_t> out(640 * 480);
  for (auto _ : state) {
    std::memcpy(out.data(), panelPicture().pixels.data(), out.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 640 * 480);
}

// Lossy and RGB, so its output is not compared with the picture; the byte count still counts
// pixels, not the three output bytes each.
void BM_PanelPicture_LibjpegTurbo(benchmark::State& state) {
  const std::vector<uint8_t> jpg = encodeJpeg(panelPicture());
  std::vector<uint8_t> out(640 * 480 * 3);
  for (auto _ : state) {
    decodeJpeg(jpg, out.data(), 640);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 640 * 480);
}

// ------------------------------------------------------------- turned blit

// The view is filled by the 256 x 256 picture turned by 30 degrees and
// scaled to fit: destination = centre + R * s * (source - 128).
constexpr double kAngle = 30.0 * M_PI / 180.0;

// 256 x 256 source for the turned blits, built once.
const Picture& texturePicture() {
  static const Picture p = mapPicture(256, 256);
  return p;
}

void BM_TurnedBlit_Kit(benchmark::State& state) {
  // Destination side in pixels, 128 or 512 as registered below.
  const int32_t size = int32_t(state.range(0));
  Target t(size, size);
  RasterBitmap tex{const_cast<uint8_t*>(texturePicture().pixels.data()), 255, 255, 0, 0};
  // For size 128, s = 0.6, c = cos 30 * 0.6 = 0.52 and sn = 0.3; the turned square is 256 * 0.6 *
  // (0.87 + 0.5) = 210 pixels across, wider than the view.
  const double s = size / 256.0 * 1.2, c = std::cos(kAngle) * s, sn = std::sin(kAngle) * s;
  PolyVertex quad[4];
  const int corners[4][2] = {{0, 0}, {256, 0}, {256, 256}, {0, 256}};
  for (int i = 0; i < 4; ++i) {
    // Corner (0, 0) with size 128: dx = dy = -128 gives x = 64 - 66.5 + 38.4 = 36 and y = 64 -
    // 38.4 - 66.5 = -41, above the view.
    const double dx = corners[i][0] - 128.0, dy = corners[i][1] - 128.0;
    // Texture coordinates are the source corners scaled by 65536.
    quad[i] = PolyVertex{int32_t(std::lround(size / 2.0 + c * dx - sn * dy)),
                         int32_t(std::lround(size / 2.0 + sn * dx + c * dy)), 0,
                         corners[i][0] * 65536, corners[i][1] * 65536, 0};
  }
  for (auto _ : state) {
    PolyFillTextured(t.view, 4, quad, tex, 0);
    benchmark::DoNotOptimize(t.pixels.data());
  }
  // Counts destination pixels of the view, size * size per frame.
  state.SetItemsProcessed(int64_t(state.iterations()) * size * size);
}

void BM_TurnedBlit_Pixman(benchmark::State& state) {
  const int32_t size = int32_t(state.range(0));
  std::vector<uint8_t> dst(size_t(size) * size_t(size));
  // A copy because pixman takes a non-const buffer.
  std::vector<uint8_t> src(texturePicture().pixels);
  // PIXMAN_a8 stores one byte per pixel, and the last argument is the row stride in bytes; 256,
  // 128 and 512 are all multiples of 4.
  pixman_image_t* si = pixman_image_create_bits(PIXMAN_a8, 256, 256,
                                                reinterpret_cast<uint32_t*>(src.data()), 256);
  pixman_image_t* di = pixman_image_create_bits(PIXMAN_a8, size, size,
                                                reinterpret_cast<uint32_t*>(dst.data()), size);
  // pixman maps destination to source: the inverse of the turn and scale.
  const double s = size / 256.0 * 1.2, c = std::cos(kAngle) / s, sn = std::sin(kAngle) / s;
  pixman_transform_t m;
  const double half = size / 2.0;
  pixman_transform_init_identity(&m);
  m.matrix[0][0] = pixman_double_to_fixed(c);
  m.matrix[0][1] = pixman_double_to_fixed(sn);
  // Row 0 of the inverse: u = c * x + sn * y + 128 - c * half - sn * half, so the view centre
  // (half, half) lands on source 128.
  m.matrix[0][2] = pixman_double_to_fixed(128.0 - c * half - sn * half);
  m.matrix[1][0] = pixman_double_to_fixed(-sn);
  m.matrix[1][1] = pixman_double_to_fixed(c);
  // Row 1: v = -sn * x + c * y + 128 + sn * half - c * half, the same inverse rotation as the
  // float loop below.
  m.matrix[1][2] = pixman_double_to_fixed(128.0 + sn * half - c * half);
  pixman_image_set_transform(si, &m);
  // Nearest sampling, one source texel per destination pixel, as the kit and float versions take.
  pixman_image_set_filter(si, PIXMAN_FILTER_NEAREST, nullptr, 0);
  for (auto _ : state) {
    // PIXMAN_OP_SRC writes every destination pixel; with no repeat set, samples outside the source
    // come out as 0.
    pixman_image_composite32(PIXMAN_OP_SRC, si, nullptr, di, 0, 0, 0, 0, 0, 0, size, size);
    benchmark::DoNotOptimize(dst.data());
  }
  pixman_image_unref(si);
  pixman_image_unref(di);
  state.SetItemsProcessed(int64_t(state.iterations()) * size * size);
}

// The same inverse mapping done per pixel in float with a bounds test, as a plain reference.
void BM_TurnedBlit_NaiveFloat(benchmark::State& state) {
  const int32_t size = int32_t(state.range(0));
  std::vector<uint8_t> dst(size_t(size) * size_t(size));
  const uint8_t* src = texturePicture().pixels.data();
  const double s = size / 256.0 * 1.2;
  // Divided by s: the inverse of the scale, mapping destination offsets to source ones.
  const float c = float(std::cos(kAngle) / s), sn = float(std::sin(kAngle) / s);
  const float half = float(size) / 2.0f;
  for (auto _ : state) {
    for (int32_t y = 0; y < size; ++y)
      for (int32_t x = 0; x < size; ++x) {
        const float dx = float(x) - half, dy = float(y) - half;
        // At the view centre dx = dy = 0, so u = v = 128, the source centre.
        const float u = c * dx + sn * dy + 128.0f, v = -sn * dx + c * dy + 128.0f;
        // Pixels that map outside the source are left as they were, 0 from the vector's
        // construction.
        if (u >= 0 && u < 256 && v >= 0 && v < 256)
          dst[size_t(y) * size_t(size) + size_t(x)] = src[size_t(v) * 256 + size_t(u)];
      }
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * size * size);
}

// ------------------------------------------------------------- text

constexpr const char* kLabel = "Target: Hover tank 42 at 1250 m, heading";  // 40 characters

// A font made once: glyphs for codes 33..126 with pseudo-random bits, written with writeFon.
const std::vector<uint8_t>& fontBytes() {
  static const std::vector<uint8_t> bytes = [] {
    image_writers::FonFont f;
    f.height = 11;
    uint32_t seed = 3;
    for (int c = 33; c < 127; ++c) {
      // Widths 4..8 and heights 9..11 vary by code: 'A' (65) is 4 wide and 11 high with vertical
      // offset 65 % 3 - 1 = 1.
      const int w = 4 + c % 5, h = 9 + c % 3;
      std::vector<bool> bits(size_t(w * h));
      for (size_t i = 0; i < bits.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        // About one bit in three is set.
        bits[i] = (seed >> 16) % 3 == 0;
      }
      f.glyphs[c] = image_writers::fonGlyphFromBits(w, h, bits, int8_t(c % 3 - 1));
    }
    return image_writers::writeFon(f);
  }();
  return bytes;
}

void selectFont() {
  // LoadFromBytes takes ownership of its buffer, so it gets a fresh copy and the shared bytes stay
  // intact for the other benchmark.
  std::unique_ptr<uint8_t[]> b(new uint8_t[fontBytes().size()]);
  std::memcpy(b.get(), fontBytes().data(), fontBytes().size());
  GFont::LoadFromBytes(0, std::move(b), int32_t(fontBytes().size()));
  GFont::Select(0);
}

void BM_DrawText_Kit(benchmark::State& state) {
  // Bytes per pixel of the panel, 1 or 2 as registered.
  const int32_t bpp = int32_t(state.range(0));
  selectFont();
  std::vector<uint8_t> panel(size_t(400) * 40 * size_t(bpp));
  // 400 x 40 panel with pitch 400 * bpp bytes.
  GFont::SetTarget(panel.data(), 400, 40, 400 * bpp, bpp);
  for (auto _ : state) {
    GFont::DrawText(kLabel, 4, 10, 0x1234);
    benchmark::DoNotOptimize(panel.data());
  }
  // Counts the 40 characters of kLabel per iteration.
  state.SetItemsProcessed(int64_t(state.iterations()) * 40);
}

// The reference: every glyph nibble looked at and drawn on its own, with
// the same clip test per pixel.
void BM_DrawText_NaiveNibbles(benchmark::State& state) {
  const int32_t bpp = int32_t(state.range(0));
  const std::vector<uint8_t>& f = fontBytes();
  std::vector<uint8_t> panel(size_t(400) * 40 * size_t(bpp));
  const int32_t W = 400, H = 40, pitch = 400 * bpp;
  for (auto _ : state) {
    int32_t cx = 4;
    for (const char* s = kLabel; *s; ++s) {
      // Only space and codes 33..126 are handled; kLabel holds nothing else.
      const uint8_t c = uint8_t(*s);
      // Space has no glyph and advances 3 pixels.
      if (c == ' ') {
        cx += 3;
        continue;
      }
      // The index starts at byte 1 with 3 bytes per code: a little-endian 16-bit glyph offset,
      // then a signed vertical offset.
      const size_t at = 1 + 3 * size_t(c - 33);
      const size_t off = size_t(f[at]) | size_t(f[at + 1]) << 8;
      // At the glyph's offset: width, height, then the rows.
      const int32_t w = f[off], h = f[off + 1], voff = int8_t(f[at + 2]);
      const uint8_t* rows = &f[off + 2];
      // Two pixels per byte, high nibble first, each row padded to a whole byte: width 5 takes 3
      // bytes.
      const int32_t rowBytes = (w + 1) / 2;
      for (int32_t r = 0; r < h; ++r)
        for (int32_t i = 0; i < w; ++i) {
          const uint8_t b = rows[size_t(r * rowBytes + i / 2)];
          const int nib = (i & 1) ? b & 15 : b >> 4;
          // Row 0 is lowest and each later row one pixel higher; f[0], the file's first byte, and
          // the glyph's offset shift the whole glyph.
          const int32_t x = cx + i, y = 10 + f[0] + voff - r;
          // A pixel is written only when its nibble is 0 and it lies inside the 400 x 40 panel.
          if (nib != 0 || x < 0 || x >= W || y < 0 || y >= H) continue;
          if (bpp == 1) {
            // The low byte of the 0x1234 colour the kit run is given.
            panel[size_t(y * pitch + x)] = 0x34;
          } else {
            const uint16_t v = 0x1234;
            // memcpy stores the 16-bit value at any byte address without an aligned-store
            // assumption.
            std::memcpy(&panel[size_t(y * pitch + 2 * x)], &v, 2);
          }
        }
      // Advance by the glyph's width plus one pixel of gap.
      cx += w + 1;
    }
    benchmark::DoNotOptimize(panel.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 40);
}

}  // namespace

BENCHMARK(BM_GifDecode_Kit);
BENCHMARK(BM_GifDecode_Giflib);
BENCHMARK(BM_GifPicture_Libpng);
BENCHMARK(BM_PcxDecode_Kit);
// Chunky and planar LBM.
BENCHMARK(BM_LbmDecode_Kit)->Arg(0)->Arg(1);
BENCHMARK(BM_PanelPicture_Libpng);
BENCHMARK(BM_PanelPicture_Memcpy);
BENCHMARK(BM_PanelPicture_LibjpegTurbo);
// Destination sides 128 and 512 for each blit.
BENCHMARK(BM_TurnedBlit_Kit)->Arg(128)->Arg(512);
BENCHMARK(BM_TurnedBlit_Pixman)->Arg(128)->Arg(512);
BENCHMARK(BM_TurnedBlit_NaiveFloat)->Arg(128)->Arg(512);
// 8-bit and 16-bit panels.
BENCHMARK(BM_DrawText_Kit)->Arg(1)->Arg(2);
BENCHMARK(BM_DrawText_NaiveNibbles)->Arg(1)->Arg(2);
BENCHMARK_MAIN();
