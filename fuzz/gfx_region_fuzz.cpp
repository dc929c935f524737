// A script of operations on four regions, each result compared with a
// bitmap model; the band structure is checked after every step.
#include <algorithm>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "frontend/gfx/region.h"

namespace {

// The model spans region coordinates -192 to 207 on each axis. Script rectangles lie in -63..63,
// and 48 offset steps of at most 2 add 96, so 159 never reaches the model's edge.
constexpr int kOrigin = 192;  // model pixel (0, 0) is region pixel (-192, -192)
constexpr int kSize = 400;
constexpr size_t kMaxOps = 48;
using Mask = std::bitset<kSize * kSize>;

// Sets the half-open rectangle's pixels, clamped to the model; an empty or inverted rectangle sets
// none.
void paint(Mask& m, const ZVGRect& r) {
  for (int y = std::max(r.top + kOrigin, 0); y < std::min(r.bottom + kOrigin, kSize); y++)
    for (int x = std::max(r.left + kOrigin, 0); x < std::min(r.right + kOrigin, kSize); x++)
      m.set(size_t(y) * kSize + size_t(x));
}

// Rebuilds a model from the region by painting each non-empty rectangle that the traversal
// reports.
Mask maskOf(const ZVGRegion* region) {
  Mask m;
  ZVG_traverseRegionContext(region, &m, [](void* c, const ZVGRect* r) {
    if (r->right > r->left && r->bottom > r->top) paint(*static_cast<Mask*>(c), *r);
  });
  return m;
}

// The expected result of an offset union: the model moved by dx, dy, with pixels that leave it
// dropped.
Mask shifted(const Mask& m, int dx, int dy) {
  Mask out;
  for (int y = 0; y < kSize; y++)
    for (int x = 0; x < kSize; x++)
      if (m.test(size_t(y) * kSize + size_t(x)) && x + dx >= 0 && x + dx < kSize && y + dy >= 0 &&
          y + dy < kSize)
        out.set(size_t(y + dy) * kSize + size_t(x + dx));
  return out;
}

void check(bool ok) {
  if (!ok) std::abort();
}

// Spans must rise strictly in y, segments strictly in x, and each span must hold an even number of
// segments.
void checkShape(const ZVGRegion* r) {
  if (!r->spans) return;
  for (const ZVGSpan* s = r->spans; s; s = s->next) {
    if (s->next) check(s->next->y > s->y);
    int n = 0;
    for (const ZVGSegment* g = s->segments; g; g = g->next, n++) {
      if (g->next) check(g->next->x > g->x);
    }
    check(n % 2 == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ZVGRegion* r[4];
  Mask m[4];
  for (ZVGRegion*& x : r) x = ZVG_newRegion();
  size_t pos = 0;
  // Each step takes six bytes: an operation, three 2-bit region indices and four rectangle bytes.
  // At most 48 steps run, and a trailing partial step is ignored.
  for (size_t op = 0; op < kMaxOps && pos + 6 <= size; op++, pos += 6) {
    const uint8_t* p = data + pos;
    int i = p[1] & 3, j = (p[1] >> 2) & 3, k = (p[1] >> 4) & 3;
    ZVGRect q = {int8_t(p[2]) % 64, int8_t(p[3]) % 64, int8_t(p[4]) % 64, int8_t(p[5]) % 64};
    // The offset reuses the first two rectangle bytes and lies in -2..2; for example, p[2] = 7
    // gives 7 % 5 - 2 = 0.
    int dx = int(p[2] % 5) - 2, dy = int(p[3] % 5) - 2;
    Mask mq;
    paint(mq, q);
    switch (p[0] % 8) {
      case 0: {
        ZVGRegion* rr = ZVG_newRectRegion(q.left, q.top, q.right, q.bottom);
        ZVG_unionRegion(r[i], rr);
        ZVG_freeRegion(rr);
        m[i] |= mq;
        break;
      }
      case 1:
        ZVG_diffRegionRect(r[i], &q);
        m[i] &= ~mq;
        break;
      case 2: {
        ZVGRegion* s = ZVG_sectRegionRect(r[j], &q);
        ZVG_freeRegion(r[i]);
        r[i] = s;
        m[i] = m[j] & mq;
        break;
      }
      case 3: {
        Mask moved = shifted(m[j], dx, dy);
        ZVG_unionRegionOffset(r[i], r[j], dx, dy);
        m[i] |= moved;
        break;
      }
      case 4:
        ZVG_diffRegion(r[i], r[j]);
        m[i] &= ~m[j];
        break;
      case 5: {
        ZVGRegion* s = ZVG_sectRegion(r[i], r[j]);
        ZVG_freeRegion(r[k]);
        r[k] = s;
        m[k] = m[i] & m[j];
        // The intersection was written to r[k], so i follows it and the checks below test the
        // region that changed.
        i = k;
        break;
      }
      case 6: {
        ZVGRegion* c = ZVG_copyRegion(r[j]);
        ZVG_freeRegion(r[i]);
        r[i] = c;
        m[i] = m[j];
        break;
      }
      default:
        ZVG_clearRegion(r[i]);
        m[i].reset();
        break;
    }
    // Only the region just written is checked; every other region is unchanged since its own
    // check.
    checkShape(r[i]);
    check(maskOf(r[i]) == m[i]);
  }
  for (ZVGRegion* x : r) ZVG_freeRegion(x);
  return 0;
}
