#include "frontend/gfx/region.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>

#include "frontend/gfx/memory.h"
#include "frontend/gfx/startup.h"

namespace {

// A pool used before start-up (or after shutdown) makes its first block on
// first use.
ZVGPool gSegments{nullptr, 0, 500, sizeof(ZVGSegment), nullptr};
ZVGPool gSpans{nullptr, 0, 500, sizeof(ZVGSpan), nullptr};
ZVGPool gRegions{nullptr, 0, 100, sizeof(ZVGRegion), nullptr};

static_assert(offsetof(ZVGSegment, next) == 0, "segment lists double as free chains");

// Items start after one link word, kept at the items' alignment.
constexpr size_t kBlockHeader = alignof(std::max_align_t);

void* blockItems(void* block) {
  return static_cast<uint8_t*>(block) + kBlockHeader;
}

void* allocBlock(const ZVGPool* pool) {
  size_t bytes = size_t(pool->itemsPerBlock) * pool->itemSize + kBlockHeader;
  return ZVG_malloc(bytes);
}

void* nextOf(void* item) {
  void* next;
  std::memcpy(&next, item, sizeof next);
  return next;
}

void setNext(void* item, void* next) {
  std::memcpy(item, &next, sizeof next);
}

[[gnu::noinline]] void refill(ZVGPool* pool) {
  if (!pool->chain) {
    ZVG_poolCreate(pool, pool->itemsPerBlock, pool->itemSize);
  } else {
    ZVG_poolGrow(pool);
  }
  pool->freeList = ZVG_poolLinkFree(pool);
}

inline void* take(ZVGPool* pool) {
  if (!pool->freeList) refill(pool);
  void* item = pool->freeList;
  pool->freeList = nextOf(item);
  return item;
}

void give(ZVGPool* pool, void* item) {
  setNext(item, pool->freeList);
  pool->freeList = item;
}

// Region edges are 16-bit; values beyond that range stick to its ends rather
// than wrapping round and unsorting an edge list.
int16_t clamp16(int64_t v) {
  return static_cast<int16_t>(std::clamp<int64_t>(v, std::numeric_limits<int16_t>::min(),
                                                  std::numeric_limits<int16_t>::max()));
}

int32_t clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

bool rectEmpty(const ZVGRect& r) {
  return r.bottom <= r.top || r.right <= r.left;
}

bool simpleEmpty(const ZVGRegion* r) {
  return !r->spans && rectEmpty(r->rect);
}

ZVGRect offsetRect(const ZVGRect& r, int32_t dx, int32_t dy) {
  return {clamp32(int64_t{r.left} + dx), clamp32(int64_t{r.top} + dy),
          clamp32(int64_t{r.right} + dx), clamp32(int64_t{r.bottom} + dy)};
}

ZVGSpan* makeSpan(int16_t y, ZVGSegment* segments) {
  ZVGSpan* s = ZVG_newSpan();
  s->next = nullptr;
  s->segments = segments;
  s->y = y;
  return s;
}

ZVGSegment* lastOf(ZVGSegment* g) {
  while (g->next) g = g->next;
  return g;
}

// Gives spans back as ZVG_freeSpan does, one after the other, with both
// free-list heads held locally for the length of the list. Splicing a row
// needs its last segment, found by a chain of dependent loads: the rows of
// two spans are walked side by side, so that their loads overlap.
void freeSpanList(ZVGSpan* s) {
  void* segments = gSegments.freeList;
  void* spans = gSpans.freeList;
  auto giveBack = [&](ZVGSpan* span, ZVGSegment* last) {
    if (last) {
      last->next = static_cast<ZVGSegment*>(segments);
      segments = span->segments;
    }
    setNext(span, spans);
    spans = span;
  };
  while (s) {
    ZVGSpan* t = s->next;
    ZVGSegment* p = s->segments;
    if (!t || !p || !t->segments) {
      giveBack(s, p ? lastOf(p) : nullptr);
      s = t;
      continue;
    }
    ZVGSpan* after = t->next;
    ZVGSegment* q = t->segments;
    while (p->next && q->next) {
      p = p->next;
      q = q->next;
    }
    giveBack(s, lastOf(p));
    giveBack(t, lastOf(q));
    s = after;
  }
  gSegments.freeList = segments;
  gSpans.freeList = spans;
}

// Builds one segment list. The pool's free-list head is held here while the
// list grows and put back by finish(): popping through the global would make
// every take wait for the previous one's store. Nothing else may take or give
// segments between construction and finish().
struct SegmentList {
  ZVGSegment* head = nullptr;
  ZVGSegment** tail = &head;
  void* free = gSegments.freeList;
  void add(int16_t x) {
    if (!free) {
      gSegments.freeList = nullptr;
      refill(&gSegments);
      free = gSegments.freeList;
    }
    auto* s = static_cast<ZVGSegment*>(free);
    free = s->next;
    s->x = x;
    *tail = s;
    tail = &s->next;
  }
  ZVGSegment* finish() {
    *tail = nullptr;
    gSegments.freeList = free;
    return head;
  }
};

struct SpanList {
  ZVGSpan* head = nullptr;
  ZVGSpan** tail = &head;
  void add(ZVGSpan* s) {
    s->next = nullptr;
    *tail = s;
    tail = &s->next;
  }
  void link(ZVGSpan* rest) { *tail = rest; }
};

// A simple region viewed as the two spans it would have, without allocating.
struct RectSpans {
  ZVGSpan first, end;
  ZVGSegment left, right;
  explicit RectSpans(const ZVGRect& r) {
    right = {nullptr, clamp16(r.right)};
    left = {&right, clamp16(r.left)};
    end = {nullptr, nullptr, clamp16(r.bottom)};
    first = {&end, &left, clamp16(r.top)};
  }
};

enum class Op { Union, Sect, Diff };

template <Op op>
constexpr bool crosses(int before, int after) {
  if constexpr (op == Op::Union) return after == 0 || before == 0;
  if constexpr (op == Op::Sect) return after == 3 || before == 3;
  return after == 1 || before == 1;
}

// Intersects two rows a pair of edges at a time, each step going straight to
// the next pair that can overlap. This reads the same as the edge walk only
// while each row's edges strictly increase: a zero-width pair (edges clamped
// to 16 bits can meet) or an odd edge count makes it give up, as does a pool
// that would have to grow. Giving up leaves everything as it was (the
// segments taken so far are still chained from the untouched free-list head)
// and the caller does the row with the edge walk.
bool sectPairs(const ZVGSegment* a, const ZVGSegment* b, ZVGSegment*& row) {
  const ZVGSegment* an = a->next;
  const ZVGSegment* bn = b->next;
  if (!an || !bn) return false;
  int a0 = a->x, a1 = an->x, b0 = b->x, b1 = bn->x;
  if (a0 >= a1 || b0 >= b1) return false;
  ZVGSegment* head = nullptr;
  ZVGSegment** tail = &head;
  auto* free = static_cast<ZVGSegment*>(gSegments.freeList);
  for (;;) {
    int lo = std::max(a0, b0), hi = std::min(a1, b1);
    if (lo < hi) {
      if (!free || !free->next) return false;
      ZVGSegment* right = free->next;
      free->x = static_cast<int16_t>(lo);
      right->x = static_cast<int16_t>(hi);
      *tail = free;
      tail = &right->next;
      free = right->next;
    }
    int end = a1;
    if (a1 <= b1) {
      a = an->next;
      if (!a) break;
      an = a->next;
      if (!an) return false;
      a0 = a->x;
      a1 = an->x;
      if (a0 <= end || a1 <= a0) return false;
    }
    if (b1 <= end) {
      b = bn->next;
      if (!b) break;
      bn = b->next;
      if (!bn) return false;
      int prev = b1;
      b0 = b->x;
      b1 = bn->x;
      if (b0 <= prev || b1 <= b0) return false;
    }
  }
  *tail = nullptr;
  gSegments.freeList = free;
  row = head;
  return true;
}

// a minus b under the same terms as sectPairs: each pair of a is cut by the
// pairs of b that overlap it; once b runs out the rest of a is copied as the
// edge walk copies it. Either way a is read to its end, and its last segment
// is passed back in lastA.
bool diffPairs(const ZVGSegment* a, const ZVGSegment* b, ZVGSegment*& row,
               const ZVGSegment*& lastA) {
  const ZVGSegment* an = a->next;
  const ZVGSegment* bn = b->next;
  if (!an || !bn) return false;
  int a0 = a->x, a1 = an->x, b0 = b->x, b1 = bn->x;
  if (a0 >= a1 || b0 >= b1) return false;
  ZVGSegment* head = nullptr;
  ZVGSegment** tail = &head;
  auto* free = static_cast<ZVGSegment*>(gSegments.freeList);
  auto put = [&](int x) {
    if (!free) return false;
    free->x = static_cast<int16_t>(x);
    *tail = free;
    tail = &free->next;
    free = free->next;
    return true;
  };
  // Moves a to its next pair; false at the end of a's row.
  auto nextA = [&](bool& bad) {
    a = an->next;
    if (!a) return false;
    an = a->next;
    int end = a1;
    if (!an || (a0 = a->x) <= end || (a1 = an->x) <= a0) bad = true;
    return !bad;
  };
  auto nextB = [&](bool& bad) {
    b = bn->next;
    if (!b) return false;
    bn = b->next;
    int end = b1;
    if (!bn || (b0 = b->x) <= end || (b1 = bn->x) <= b0) bad = true;
    return !bad;
  };
  bool bad = false;
  int from = a0;  // what is left of a's pair is [from, a1)
  const ZVGSegment* last;
  for (;;) {
    if (b1 <= from) {
      if (!nextB(bad)) break;
      continue;
    }
    if (b0 >= a1) {
      if (!put(from) || !put(a1)) return false;
      if (!nextA(bad)) {
        if (bad) return false;
        last = an;
        goto done;
      }
      from = a0;
      continue;
    }
    if (b0 > from && (!put(from) || !put(b0))) return false;
    if (b1 < a1) {
      from = b1;
      if (!nextB(bad)) break;
      continue;
    }
    bool both = b1 == a1;
    if (!nextA(bad)) {
      if (bad) return false;
      last = an;
      goto done;
    }
    from = a0;
    if (both && !nextB(bad)) break;
  }
  // b ran out (or stopped making sense): the rest of a as it stands.
  if (bad) return false;
  if (!put(from) || !put(a1)) return false;
  last = an;
  for (a = an->next; a; a = a->next) {
    if (!put(a->x)) return false;
    last = a;
  }
done:
  *tail = nullptr;
  gSegments.freeList = free;
  row = head;
  lastA = last;
  return true;
}

// A copy of a non-empty row; its last segment is passed back in lastA.
ZVGSegment* copyRow(const ZVGSegment* a, const ZVGSegment*& lastA) {
  SegmentList out;
  for (; a; a = a->next) {
    out.add(a->x);
    lastA = a;
  }
  return out.finish();
}

// One output row from the rows of a and b (b's edges moved by dx). Union and
// difference read a to its end and pass its last segment back in lastA, so
// that the row can be given back without walking it again.
template <Op op, bool offset>
ZVGSegment* mergeRowAs(const ZVGSegment* a, const ZVGSegment* b, int32_t dx,
                       const ZVGSegment*& lastA) {
  auto moved = [dx](int16_t x) { return offset ? clamp16(int64_t{x} + dx) : x; };
  if constexpr (op == Op::Union) {
    if (!a) return ZVG_copySegmentsOffset(b, dx);
    if (!b) return copyRow(a, lastA);
  } else if constexpr (op == Op::Diff) {
    if (!a) return nullptr;
    if (!b) return copyRow(a, lastA);
    ZVGSegment* row;
    if (diffPairs(a, b, row, lastA)) return row;
  } else {
    if (!a || !b) return nullptr;
    ZVGSegment* row;
    if (sectPairs(a, b, row)) return row;
  }
  SegmentList out;
  int state = 0;
  while (a && b) {
    if constexpr (op == Op::Sect) {
      // Outside both rows, a pair ending before the other row's next edge
      // touches nothing of it: passing its two edges writes none.
      if (state == 0) {
        if (a->next && a->next->x < b->x) {
          a = a->next->next;
          continue;
        }
        if (b->next && b->next->x < a->x) {
          b = b->next->next;
          continue;
        }
      }
    }
    int16_t xa = a->x;
    int16_t xb = moved(b->x);
    int before = state;
    int16_t x = xa;
    if (xa <= xb) {
      state ^= 1;
      if constexpr (op != Op::Sect) lastA = a;
      a = a->next;
    }
    if (xb <= xa) {
      x = xb;
      state ^= 2;
      b = b->next;
    }
    if (crosses<op>(before, state)) out.add(x);
  }
  if constexpr (op != Op::Sect) {
    for (; a; a = a->next) {
      out.add(a->x);
      lastA = a;
    }
  }
  if constexpr (op == Op::Union) {
    for (; b; b = b->next) out.add(moved(b->x));
  }
  return out.finish();
}

// The shared sweep over two span lists. a's passed spans are given back to
// the pools when the operation consumes a (union, difference); the one that
// supplies a's current row is kept until the cursor passes the next.
struct Sweep {
  Op op;
  ZVGSpan* a;
  const ZVGSpan* b;
  const ZVGSegment* rowA = nullptr;
  const ZVGSegment* rowB = nullptr;
  ZVGSpan* heldA = nullptr;
  bool consumeA;
  int32_t dx, dy;
  // The last segment of heldA's row once a merge has read that far. The row
  // is a's, which the sweep consumes, so it may be relinked.
  const ZVGSegment* lastA = nullptr;

  // Gives heldA back as ZVG_freeSpan does, splicing its row straight onto
  // the free list when its last segment is known.
  void releaseHeld() {
    if (consumeA && heldA) {
      if (heldA->segments && lastA) {
        const_cast<ZVGSegment*>(lastA)->next = static_cast<ZVGSegment*>(gSegments.freeList);
        gSegments.freeList = heldA->segments;
        heldA->segments = nullptr;
      }
      ZVG_freeSpan(heldA);
    }
    heldA = nullptr;
    lastA = nullptr;
  }

  void run(SpanList& out, bool& outEmpty) {
    switch (op) {
      case Op::Union:
        return dx || dy ? runAs<Op::Union, true>(out, outEmpty)
                        : runAs<Op::Union, false>(out, outEmpty);
      case Op::Sect:
        return runAs<Op::Sect, false>(out, outEmpty);
      case Op::Diff:
        return runAs<Op::Diff, false>(out, outEmpty);
    }
  }

  // The sweep for one operation, b moved when offset.
  template <Op kOp, bool offset>
  void runAs(SpanList& out, bool& outEmpty) {
    while (a && b) {
      int16_t ya = a->y;
      int16_t yb = offset ? clamp16(int64_t{b->y} + dy) : b->y;
      int16_t y = std::min(ya, yb);
      if (ya == y) {
        releaseHeld();
        heldA = a;
        rowA = a->segments;
        a = a->next;
      }
      if (yb == y) {
        rowB = b->segments;
        b = b->next;
      }
      ZVGSegment* row = mergeRowAs<kOp, offset>(rowA, rowB, dx, lastA);
      if (kOp != Op::Union && !row && outEmpty) continue;
      out.add(makeSpan(y, row));
      outEmpty = false;
    }
  }
};

ZVGRect boundOf(const ZVGRect& a, const ZVGRect& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

int32_t unionRegion(ZVGRegion* a, const ZVGRegion* b, int32_t dx, int32_t dy) {
  if (simpleEmpty(a)) {
    ZVG_clearRegion(a);
    a->rect = offsetRect(b->rect, dx, dy);
    a->spans = ZVG_copySpansOffset(b->spans, dx, dy);
    if (a->spans) return 1;
    return rectEmpty(a->rect) ? 0 : 1;
  }
  if (simpleEmpty(b)) {
    if (a->spans) return 1;
    return rectEmpty(a->rect) ? 0 : 1;
  }
  ZVG_rectToSpans(a);
  RectSpans view(b->rect);
  const ZVGSpan* bs = b->spans ? b->spans : &view.first;

  Sweep sweep{Op::Union, a->spans, bs, nullptr, nullptr, nullptr, true, dx, dy};
  SpanList out;
  int16_t bTop = clamp16(int64_t{bs->y} + dy);
  if (bTop > sweep.a->y) {
    // Bands of a above b are a's alone: relink them as they are.
    while (sweep.a && sweep.a->y < bTop) {
      ZVGSpan* next = sweep.a->next;
      sweep.rowA = sweep.a->segments;
      out.add(sweep.a);
      sweep.a = next;
    }
  } else if (bTop < sweep.a->y) {
    while (sweep.b && clamp16(int64_t{sweep.b->y} + dy) < sweep.a->y) {
      out.add(ZVG_newSpanOffset(sweep.b, dx, dy));
      sweep.rowB = sweep.b->segments;
      sweep.b = sweep.b->next;
    }
  }
  bool outEmpty = false;
  sweep.run(out, outEmpty);
  sweep.releaseHeld();
  if (!sweep.a) {
    for (const ZVGSpan* s = sweep.b; s; s = s->next) out.add(ZVG_newSpanOffset(s, dx, dy));
  } else {
    out.link(sweep.a);
  }
  a->spans = out.head;
  a->rect = boundOf(a->rect, offsetRect(b->rect, dx, dy));
  return 1;
}

int32_t diffRegion(ZVGRegion* a, const ZVGRegion* b) {
  if (simpleEmpty(a)) {
    ZVG_clearRegion(a);
    return 0;
  }
  if (simpleEmpty(b)) return 1;
  ZVG_rectToSpans(a);
  RectSpans view(b->rect);
  const ZVGSpan* bs = b->spans ? b->spans : &view.first;
  a->rect.top = std::min<int32_t>(a->spans->y, bs->y);

  Sweep sweep{Op::Diff, a->spans, bs, nullptr, nullptr, nullptr, true, 0, 0};
  SpanList out;
  bool outEmpty = true;
  if (bs->y > sweep.a->y) {
    while (sweep.a && sweep.a->y < bs->y) {
      ZVGSpan* next = sweep.a->next;
      sweep.rowA = sweep.a->segments;
      out.add(sweep.a);
      outEmpty = false;
      sweep.a = next;
    }
  } else if (bs->y < sweep.a->y) {
    while (sweep.b && sweep.b->y < sweep.a->y) {
      sweep.rowB = sweep.b->segments;
      sweep.b = sweep.b->next;
    }
  }
  sweep.run(out, outEmpty);
  sweep.releaseHeld();
  out.link(sweep.a);
  a->spans = out.head;
  if (!a->spans) a->rect = {0, 0, 0, 0};
  return 1;
}

ZVGRegion* sectRegion(const ZVGRegion* a, const ZVGRegion* b) {
  ZVGRegion* r = ZVG_newRegion();
  if (simpleEmpty(a) || simpleEmpty(b)) return r;
  r->rect = {std::max(a->rect.left, b->rect.left), std::max(a->rect.top, b->rect.top),
             std::min(a->rect.right, b->rect.right), std::min(a->rect.bottom, b->rect.bottom)};
  if (!a->spans && !b->spans) return r;
  RectSpans viewA(a->rect), viewB(b->rect);
  // The sweep only reads a here: it is not consumed.
  ZVGSpan* as = a->spans ? a->spans : &viewA.first;
  const ZVGSpan* bs = b->spans ? b->spans : &viewB.first;
  Sweep sweep{Op::Sect, as, bs, nullptr, nullptr, nullptr, false, 0, 0};
  SpanList out;
  bool outEmpty = true;
  sweep.run(out, outEmpty);
  r->spans = out.head;
  if (!r->spans) r->rect = {0, 0, 0, 0};
  return r;
}

}  // namespace

void ZVG_poolCreate(ZVGPool* pool, uint32_t count, uint32_t size) {
  pool->itemsPerBlock = count;
  pool->itemSize = size;
  pool->freeList = nullptr;
  pool->chain = allocBlock(pool);
  if (!pool->chain) ZVG_fatalError("Not enough memory to create memory pool!");
  setNext(pool->chain, nullptr);
  pool->blocks = 1;
}

void* ZVG_poolLinkFree(ZVGPool* pool) {
  auto* items = static_cast<uint8_t*>(blockItems(pool->chain));
  for (uint32_t i = 0; i < pool->itemsPerBlock; i++) {
    uint8_t* item = items + size_t(i) * pool->itemSize;
    setNext(item, i + 1 < pool->itemsPerBlock ? item + pool->itemSize : nullptr);
  }
  return items;
}

void ZVG_poolGrow(ZVGPool* pool) {
  void* block = allocBlock(pool);
  if (!block) ZVG_fatalError("Not enough memory to resize memory pool!");
  setNext(block, pool->chain);
  pool->chain = block;
  pool->blocks++;
}

void ZVG_poolDestroy(ZVGPool* pool) {
  void* block = pool->chain;
  while (block) {
    void* older = nextOf(block);
    ZVG_free(block);
    block = older;
  }
  pool->chain = nullptr;
  pool->blocks = 0;
  pool->freeList = nullptr;
}

void ZVG_createRegionPools() {
  ZVG_poolCreate(&gSegments, 500, sizeof(ZVGSegment));
  gSegments.freeList = ZVG_poolLinkFree(&gSegments);
  ZVG_poolCreate(&gSpans, 500, sizeof(ZVGSpan));
  gSpans.freeList = ZVG_poolLinkFree(&gSpans);
  ZVG_poolCreate(&gRegions, 100, sizeof(ZVGRegion));
  gRegions.freeList = ZVG_poolLinkFree(&gRegions);
}

void ZVG_destroyRegionPools() {
  ZVG_poolDestroy(&gSegments);
  ZVG_poolDestroy(&gSpans);
  ZVG_poolDestroy(&gRegions);
}

const ZVGPool& ZVG_segmentPool() {
  return gSegments;
}
const ZVGPool& ZVG_spanPool() {
  return gSpans;
}
const ZVGPool& ZVG_regionPool() {
  return gRegions;
}

ZVGSegment* ZVG_newSegment() {
  return static_cast<ZVGSegment*>(take(&gSegments));
}
void ZVG_freeSegment(ZVGSegment* segment) {
  give(&gSegments, segment);
}
ZVGSpan* ZVG_newSpan() {
  return static_cast<ZVGSpan*>(take(&gSpans));
}
void ZVG_freeSpanItem(ZVGSpan* span) {
  give(&gSpans, span);
}

ZVGSegment* ZVG_copySegments(const ZVGSegment* list) {
  return ZVG_copySegmentsOffset(list, 0);
}

ZVGSegment* ZVG_copySegmentsOffset(const ZVGSegment* list, int32_t dx) {
  SegmentList out;
  if (dx == 0) {
    for (; list; list = list->next) out.add(list->x);
  } else {
    for (; list; list = list->next) out.add(clamp16(int64_t{list->x} + dx));
  }
  return out.finish();
}

ZVGSpan* ZVG_newSpanOffset(const ZVGSpan* span, int32_t dx, int32_t dy) {
  return makeSpan(clamp16(int64_t{span->y} + dy), ZVG_copySegmentsOffset(span->segments, dx));
}

ZVGSpan* ZVG_copySpans(const ZVGSpan* list) {
  return ZVG_copySpansOffset(list, 0, 0);
}

ZVGSpan* ZVG_copySpansOffset(const ZVGSpan* list, int32_t dx, int32_t dy) {
  SpanList out;
  for (; list; list = list->next) out.add(ZVG_newSpanOffset(list, dx, dy));
  return out.head;
}

void ZVG_freeSpan(ZVGSpan* span) {
  // A segment list is chained through the same first word as the free list:
  // it goes back whole, its last item linked to the old head.
  if (ZVGSegment* s = span->segments) {
    while (s->next) s = s->next;
    setNext(s, gSegments.freeList);
    gSegments.freeList = span->segments;
  }
  ZVG_freeSpanItem(span);
}

ZVGRegion* ZVG_newRegion() {
  auto* r = static_cast<ZVGRegion*>(take(&gRegions));
  *r = {};
  return r;
}

ZVGRegion* ZVG_newRectRegion(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  ZVGRegion* r = ZVG_newRegion();
  r->rect = {left, top, right, bottom};
  return r;
}

ZVGRegion* ZVG_copyRegion(const ZVGRegion* region) {
  ZVGRegion* r = ZVG_newRegion();
  r->rect = region->rect;
  r->spans = ZVG_copySpans(region->spans);
  return r;
}

void ZVG_freeRegion(ZVGRegion* region) {
  if (!region) return;
  freeSpanList(region->spans);
  give(&gRegions, region);
}

void ZVG_clearRegion(ZVGRegion* region) {
  freeSpanList(region->spans);
  *region = {};
}

int32_t ZVG_isEmptyRect(const ZVGRect* rect) {
  return rectEmpty(*rect) ? 1 : 0;
}

int32_t ZVG_isEmptyRect(const ZVGRegion* region) {
  return ZVG_isEmptyRect(&region->rect);
}

ZVGSpan* ZVG_rectToSpans(ZVGRegion* region) {
  if (region->spans) return region->spans;
  const ZVGRect& r = region->rect;
  SegmentList row;
  row.add(clamp16(r.left));
  row.add(clamp16(r.right));
  ZVGSpan* first = makeSpan(clamp16(r.top), row.finish());
  first->next = makeSpan(clamp16(r.bottom), nullptr);
  region->spans = first;
  return first;
}

int32_t ZVG_unionRegionOffset(ZVGRegion* a, const ZVGRegion* b, int32_t dx, int32_t dy) {
  if (a == b) {
    // The sweep frees a's spans as it passes them; an operand that is also
    // the result is read from a copy.
    ZVGRegion* copy = ZVG_copyRegion(b);
    int32_t result = unionRegion(a, copy, dx, dy);
    ZVG_freeRegion(copy);
    return result;
  }
  return unionRegion(a, b, dx, dy);
}

int32_t ZVG_unionRegion(ZVGRegion* a, const ZVGRegion* b) {
  return ZVG_unionRegionOffset(a, b, 0, 0);
}

ZVGRegion* ZVG_sectRegion(const ZVGRegion* a, const ZVGRegion* b) {
  return sectRegion(a, b);
}

ZVGRegion* ZVG_sectRegionRect(const ZVGRegion* a, const ZVGRect* rect) {
  ZVGRegion simple{*rect, nullptr};
  return sectRegion(a, &simple);
}

int32_t ZVG_diffRegion(ZVGRegion* a, const ZVGRegion* b) {
  if (a == b) {
    ZVGRegion* copy = ZVG_copyRegion(b);
    int32_t result = diffRegion(a, copy);
    ZVG_freeRegion(copy);
    return result;
  }
  return diffRegion(a, b);
}

int32_t ZVG_diffRegionRect(ZVGRegion* a, const ZVGRect* rect) {
  ZVGRegion simple{*rect, nullptr};
  return diffRegion(a, &simple);
}

void ZVG_traverseRegionContext(const ZVGRegion* region, void* context,
                               void (*callback)(void* context, const ZVGRect* rect)) {
  if (!region->spans) {
    ZVGRect r = region->rect;
    callback(context, &r);
    return;
  }
  for (const ZVGSpan* s = region->spans; s->next; s = s->next) {
    for (const ZVGSegment* g = s->segments; g && g->next; g = g->next->next) {
      ZVGRect r = {g->x, s->y, g->next->x, s->next->y};
      callback(context, &r);
    }
  }
}

void ZVG_traverseRegion(const ZVGRegion* region, void (*callback)(const ZVGRect* rect)) {
  ZVG_traverseRegionContext(region, reinterpret_cast<void*>(callback),
                            [](void* context, const ZVGRect* rect) {
                              reinterpret_cast<void (*)(const ZVGRect*)>(context)(rect);
                            });
}
