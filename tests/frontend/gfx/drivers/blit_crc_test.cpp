// Thousands of seeded random blits, stretches and keyed puts over small DCs
// of every depth and layout, each checked against a per-pixel model, and a
// CRC of the final images so that any change of output is noticed.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "frontend/gfx/bitmap.h"
#include "frontend/gfx/dc.h"
#include "frontend/gfx/drivers/register.h"
#include "tests/frontend/gfx/drivers/blit_model.h"
#include "tests/frontend/gfx/gfx_fixture.h"

namespace {

using namespace blitmodel;

class BlitCrcTest : public gfxtest::GfxTest {
 protected:
  // Each test runs the base fixture's setup, then initialises the core and registers the packed
  // drivers before any surface is built.
  void SetUp() override {
    GfxTest::SetUp();
    ZVG_initCore(nullptr);
    ZVG_registerPackedDrivers();
  }
};

// Scales n by a 16.16 factor and rounds to the nearest integer; for n = 3 at 1.5 (0x18000),
// (294912 + 32768) >> 16 = 5. Source row j covers destination rows extent(j) up to extent(j + 1).
int64_t extent(int64_t n, int32_t scale) {
  return (n * scale + 0x8000) >> 16;
}

// Gives the m/n ratio in 16.16 fixed point, exact for equal and doubled sizes and otherwise
// truncated: 5 over 3 gives 327680 / 3 = 109226.
int32_t scaleOf(int64_t m, int64_t n) {
  if (m == n) return 0x10000;
  if (m == 2 * n) return 0x20000;
  return int32_t((m << 16) / n);
}

// Half-open test: right and bottom lie outside the rectangle.
bool inside(const ZVGRect& r, int32_t x, int32_t y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The surfaces before an operation (read) and as the model says they must
// be after it (written).
struct World {
  // Owns the surfaces. before holds each surface's bytes at the last snapshot, and expected starts
  // as a copy that the model edits.
  std::vector<std::unique_ptr<Surface>> s;
  std::vector<std::vector<uint8_t>> before, expected;

  // Must run before each operation, so that get reads the old pixels while set and getNew work on
  // the model's result.
  void snapshot() {
    before.clear();
    for (auto& p : s) before.push_back(p->bytes);
    expected = before;
  }
  uint32_t get(size_t k, int32_t x, int32_t y) const {
    const Surface& d = *s[k];
    // Row y starts pitch * (y + 1) bytes into the copy, one pitch past its start.
    return getPx(d.fmt->bits, before[k].data() + size_t(d.pitch) * (y + 1), x);
  }
  // Reads the model's result, so a pixel already written in this operation counts when a raster op
  // combines with the destination.
  uint32_t getNew(size_t k, int32_t x, int32_t y) const {
    const Surface& d = *s[k];
    return getPx(d.fmt->bits, expected[k].data() + size_t(d.pitch) * (y + 1), x);
  }
  void set(size_t k, int32_t x, int32_t y, uint32_t v) {
    const Surface& d = *s[k];
    setPx(d.fmt->bits, expected[k].data() + size_t(d.pitch) * (y + 1), x, v);
  }
};

TEST_F(BlitCrcTest, RandomOperationsMatchTheModel) {
  // A fixed seed makes the sequence, and with it the final CRC, the same on every run.
  Rand rnd(20260101);
  World w;
  std::vector<ZVGPaletteEntry> palA(ZVG_halftonePalette(), ZVG_halftonePalette() + 256);
  std::vector<ZVGPaletteEntry> palB(256);
  for (auto& e : palB) e = {uint8_t(rnd.next()), uint8_t(rnd.next()), uint8_t(rnd.next()), 0};
  // The 4-bit palette is the first 16 halftone entries padded to 256; the 1-bit palette is all
  // black except white at index 1.
  std::vector<ZVGPaletteEntry> pal4(palA.begin(), palA.begin() + 16);
  pal4.resize(256);
  std::vector<ZVGPaletteEntry> pal1(256);
  pal1[1] = {255, 255, 255, 0};

  const auto& fmts = formats();
  // One surface for each format, then six more of randomly chosen formats.
  for (size_t i = 0; i < fmts.size() + 6; i++) {
    const Format& f = fmts[i < fmts.size() ? i : size_t(rnd.range(0, int32_t(fmts.size()) - 1))];
    // The draws are made one statement each: the order of a call's arguments
    // is the compiler's choice, and the sequence must not depend on it.
    const int32_t height = rnd.range(1, 9);
    const int32_t width = rnd.range(1, 33);
    auto surface = std::make_unique<Surface>(f, width, height);
    ASSERT_NE(surface->dc, nullptr) << f.name;
    for (int32_t y = 0; y < surface->height; y++) {
      for (int32_t x = 0; x < surface->rowBytes; x++) surface->row(y)[x] = uint8_t(rnd.next());
    }
    // Eight-bit surfaces get either the halftone or the random palette; other depths get the 4-bit
    // or the 1-bit palette.
    surface->setPalette(f.bits == 8 ? (rnd.next() & 1 ? palA : palB) : f.bits == 4 ? pal4 : pal1);
    w.s.push_back(std::move(surface));
  }
  const int32_t n = int32_t(w.s.size());
  // Counts of bit blits, stretches and keyed puts actually made.
  std::array<int, 3> done{};

  for (int iter = 0; iter < 4000; iter++) {
    w.snapshot();
    int kind = rnd.range(0, 9);
    size_t di = size_t(rnd.range(0, n - 1));
    // One time in five the source is the destination itself.
    size_t si = rnd.range(0, 4) == 0 ? di : size_t(rnd.range(0, n - 1));
    if (kind >= 7) {
      // Keyed puts take a bitmap of the destination's depth from another DC.
      for (int32_t k = 0; k < n; k++) {
        // Walks the other surfaces in turn, starting after di and wrapping. Each one of the same
        // depth replaces si on a coin flip, so the last one accepted wins.
        size_t c = size_t((int32_t(di) + 1 + k) % n);
        if (c != di && w.s[c]->fmt->bits == w.s[di]->fmt->bits && (rnd.next() & 1)) si = c;
      }
    }
    Surface& dst = *w.s[di];
    Surface& src = *w.s[si];
    std::string what = std::string(src.fmt->name) + "->" + dst.fmt->name;
    // A tenth of the iterations only change the current DC or its clip; no pixels move, so the
    // check is skipped.
    if (kind == 9) {
      // Move a clip rectangle, or only make a DC current.
      ZVG_makeCurrentDC(dst.dc);
      if (rnd.next() & 1) {
        int32_t l = rnd.range(-2, dst.width), t = rnd.range(-2, dst.height);
        const int32_t b = t + rnd.range(0, dst.height + 2);
        const int32_t r = l + rnd.range(0, dst.width + 2);
        ZVG_setClipRect(l, t, r, b);
      }
      continue;
    }
    // Both clip rectangles are read before the call, because the model uses them.
    const ZVGRect sc = src.state().clip, dc = dst.state().clip;
    if (kind < 5) {
      done[0]++;
      int32_t l = rnd.range(-3, src.width + 2), t = rnd.range(-3, src.height + 2);
      int32_t r = l + rnd.range(0, src.width + 3), b = t + rnd.range(0, src.height + 3);
      int32_t x = rnd.range(-3, dst.width + 2), y = rnd.range(-3, dst.height + 2);
      int32_t op = rnd.range(0, 3);
      what = "bitBlt " + what + " op " + std::to_string(op);
      ZVG_bitBlt(dst.dc, src.dc, l, t, r, b, x, y, op);
      // A 1-bit source blitted into another surface gets no model, so the check then requires
      // every surface to be unchanged.
      if (src.fmt->bits == 1 && si != di) goto check;
      for (int32_t j = 0; j < b - t; j++) {
        for (int32_t i = 0; i < r - l; i++) {
          // A pixel is written only when its source lies in the source clip and its target in the
          // destination clip.
          if (!inside(sc, l + i, t + j) || !inside(dc, x + i, y + j)) continue;
          uint32_t p = w.get(si, l + i, t + j);
          // Pixels are converted only between different surfaces, using the destination position.
          if (si != di) p = convert(src, dst, p, x + i, y + j);
          w.set(di, x + i, y + j, applyOp(w.getNew(di, x + i, y + j), p, op, dst.fmt->bits));
        }
      }
    } else if (kind < 7) {
      // Stretches stay inside both clip rectangles; their clipping is tested apart.
      if (si == di || src.fmt->bits < 8 || sc.right <= sc.left || sc.bottom <= sc.top ||
          dc.right <= dc.left || dc.bottom <= dc.top) {
        // Skipped iterations also skip the check.
        continue;
      }
      done[1]++;
      // The size bounds keep the source and destination rectangles wholly inside their clips.
      int32_t sw = rnd.range(1, std::min(10, sc.right - sc.left));
      int32_t sh = rnd.range(1, std::min(6, sc.bottom - sc.top));
      int32_t dw = rnd.range(1, std::min(24, dc.right - dc.left));
      int32_t dh = rnd.range(1, std::min(12, dc.bottom - dc.top));
      int32_t l = rnd.range(sc.left, sc.right - sw), t = rnd.range(sc.top, sc.bottom - sh);
      int32_t x = rnd.range(dc.left, dc.right - dw), y = rnd.range(dc.top, dc.bottom - dh);
      what = "stretch " + what + " " + std::to_string(sw) + "x" + std::to_string(sh) + " to " +
             std::to_string(dw) + "x" + std::to_string(dh);
      ZVG_stretchBlt(dst.dc, src.dc, l, t, l + sw, t + sh, x, y, x + dw, y + dh);
      int32_t xs = scaleOf(dw, sw), ys = scaleOf(dh, sh);
      for (int32_t j = 0; j < sh; j++) {
        // Each source pixel fills the block of destination rows and columns its scaled extents
        // give.
        for (int64_t row = extent(j, ys); row < extent(j + 1, ys); row++) {
          for (int32_t i = 0; i < sw; i++) {
            for (int64_t col = extent(i, xs); col < extent(i + 1, xs); col++) {
              int32_t px = x + int32_t(col), py = y + int32_t(row);
              const uint32_t p = w.get(si, l + i, t + j);
              if (dst.fmt->bits == 8 && src.fmt->bits == 24 && src.fmt->pf.redPos == 16) {
                // The stretch's own dither: the table read by the destination
                // byte's address first, then by its row.
                const auto a = int32_t(reinterpret_cast<uintptr_t>(dst.row(py) + px) & 7);
                // The dither index a is the low three bits of the destination byte's address.
                w.set(di, px, py, uint32_t(dither(unpack(src.fmt->pf, p), py, a)));
              } else {
                w.set(di, px, py, convert(src, dst, p, px, py));
              }
            }
          }
        }
      }
    } else {
      // A keyed put of a bitmap over another DC's pixels of the same depth.
      if (dst.fmt->bits < 8 || src.fmt->bits != dst.fmt->bits || si == di) continue;
      done[2]++;
      ZVGPixelFormat pf = src.fmt->pf;
      // A bitmap view over the source surface's pixels and palette, with a copy of its pixel
      // format.
      ZVGBitmap bm = {src.width,      src.height, src.fmt->bits, src.pitch, src.surface(),
                      src.pal.data(), &pf};
      int32_t l = rnd.range(-3, src.width + 2), t = rnd.range(-3, src.height + 2);
      int32_t r = l + rnd.range(0, src.width + 3), b = t + rnd.range(0, src.height + 3);
      int32_t x = rnd.range(-3, dst.width + 2), y = rnd.range(-3, dst.height + 2);
      int32_t flag = rnd.next() & 1;
      // With flag set the key is a source pixel and source pixels other than it are written;
      // otherwise it is a destination pixel and only destination pixels equal to it are replaced.
      Surface& keyed = flag ? src : dst;
      const int32_t ky = rnd.range(0, keyed.height - 1);
      const int32_t kx = rnd.range(0, keyed.width - 1);
      uint32_t key = keyed.get(kx, ky);
      what = "keyed " + what + " flag " + std::to_string(flag);
      ZVG_putBitmapTransparent(dst.dc, l, t, r, b, x, y, &bm, key, flag);
      for (int32_t j = 0; j < b - t; j++) {
        for (int32_t i = 0; i < r - l; i++) {
          int32_t bx = l + i, by = t + j;
          // Bounded by the bitmap's size, not by the source DC's clip.
          if (bx < 0 || by < 0 || bx >= src.width || by >= src.height) continue;
          if (!inside(dc, x + i, y + j)) continue;
          uint32_t s = w.get(si, bx, by);
          bool write = flag ? s != key : w.get(di, x + i, y + j) == key;
          if (write) w.set(di, x + i, y + j, s);
        }
      }
    }
  check:
    for (int32_t k = 0; k < n; k++) {
      // Every surface is compared, so a write outside the destination is caught too.
      if (w.s[k]->bytes != w.expected[k]) {
        FAIL() << "operation " << iter << " (" << what << ") left surface " << k << " ("
               << w.s[k]->fmt->name << ") different from the model";
      }
    }
  }
  // The minimum counts show each kind of operation was really exercised.
  EXPECT_GT(done[0], 1000);
  EXPECT_GT(done[1], 150);
  EXPECT_GT(done[2], 100);
  uint32_t crc = 0;
  // The CRC chains through the surfaces in creation order.
  for (auto& s : w.s) crc = crc32(s->bytes.data(), s->bytes.size(), crc);
  EXPECT_EQ(crc, 0xC1EEAD16u) << std::hex << crc;
  for (auto& s : w.s) ZVG_destroyDC(s->dc);
}

}  // namespace
