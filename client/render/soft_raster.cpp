/*
 * Builds a span buffer each frame from projected polygons and reports which polygons came to own
 * any span. Begin resets the fixed pools. Add (the pipe's sink once Attach runs) and AddPolygon
 * store each polygon's rounded corners and rasterise it at once unless it is see-through,
 * splitting or replacing spans wherever the new depth wins. Query links each row's spans into
 * per-polygon chains, marks each owner, and tests the deferred see-through polygons against the
 * finished buffer without changing it.
 */
#include "client/render/soft_raster.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "client/render/obj3d/mesh.h"
#include "client/render/pipe/pipe_clip.h"

namespace SoftRaster {

namespace {

struct Vertex {
  int32_t x, y;
  int32_t key;
};

// All frame storage. polygons and spans are sized once in allocate and never resized, so pointers
// into them stay valid. vertices is addressed by index, so its growth does no harm. Each rows
// entry heads a list sorted by xStart in which no two spans overlap.
struct State {
  bool allocated = false;
  std::vector<Polygon> polygons;
  std::vector<Vertex> vertices;
  std::vector<Span> spans;
  std::vector<Span*> rows;
  std::vector<Polygon*> deferred;
  int32_t width = 640;
  int32_t height = 480;
  int32_t polygonCount = 0;
  int32_t spanCount = 0;
  int32_t dropped = 0;
  bool exhausted = false;
  int32_t reciprocal[1024] = {};
};

State gState;

void allocate() {
  State& s = gState;
  if (s.allocated) return;
  s.polygons.resize(kMaxPolygons);
  s.spans.resize(kMaxSpans);
  s.rows.resize(kMaxHeight + 1);
  s.deferred.reserve(kMaxPolygons);
  s.vertices.reserve(kMaxPolygons * 4);
  // Entry i holds 2^30 / i. Entry 0 is filled so the table holds no division by zero.
  s.reciprocal[0] = 1 << 30;
  for (int32_t i = 1; i < 1024; ++i) s.reciprocal[i] = (1 << 30) / i;
  s.allocated = true;
}

int32_t depthKey(float z) {
  // A depth that is not a number is as far as can be.
  if (!std::isfinite(z)) return INT32_MIN;
  // For positive z the integer bit pattern grows with the float, so comparing keys compares
  // depths.
  return std::bit_cast<int32_t>(z * 134217728.0f);
}

// a / b for b >= 1 by the reciprocal table where it reaches.
int64_t divide(int64_t a, int32_t b) {
  if (b < 1024) {
    // Multiplies by the 2^30-scaled reciprocal and shifts back down, which can land one below the
    // exact quotient: 300 / 3 gives (300 x 357913941) >> 30 = 99.
    const __int128 q = (static_cast<__int128>(a) * gState.reciprocal[b]) >> 30;
    return static_cast<int64_t>(std::clamp<__int128>(q, INT64_MIN / 4, INT64_MAX / 4));
  }
  return a / b;
}

int32_t clampKey(int64_t key) {
  return static_cast<int32_t>(std::clamp<int64_t>(key, INT32_MIN, INT32_MAX));
}

int32_t keyAt(const Span& s, int32_t x) {
  return clampKey(static_cast<int64_t>(s.keyStart) + static_cast<int64_t>(s.step) * (x - s.xStart));
}

// A bump allocator over the span pool. When the pool runs out it sets exhausted, and rasterise
// then stops after the current row.
Span* newSpan() {
  State& s = gState;
  if (s.spanCount >= kMaxSpans) {
    s.exhausted = true;
    return nullptr;
  }
  return &s.spans[static_cast<size_t>(s.spanCount++)];
}

void setKeys(Span& span, int32_t keyStart, int32_t step) {
  span.keyStart = keyStart;
  span.step = step;
  span.keyEnd = keyAt(span, span.xEnd);
}

// Whether the new span, over [a, b], is nearer than the old one there.
bool wins(int32_t newA, int32_t newB, const Span& old, int32_t a, int32_t b) {
  // Decides by the new span's mean key. Below both old end keys it loses, above both it wins, and
  // otherwise it is weighed against the old key at the middle pixel. Example: old keys 10 at a = 0
  // and 30 at b = 10 (step 2); new keys 18 and 24 give a mean of 21 against an old middle key of
  // 20, so the new span wins.
  const int64_t mean = (static_cast<int64_t>(newA) + newB) / 2;
  const int32_t oldA = keyAt(old, a);
  const int32_t oldB = keyAt(old, b);
  if (mean <= std::min(oldA, oldB)) return false;
  if (mean >= std::max(oldA, oldB)) return true;
  return mean > keyAt(old, a + (b - a) / 2);
}

// Lays the span [xs, xe] of a polygon into the row; with testOnly nothing
// changes and the result says whether any part would win.
bool insertSpan(int32_t row, int32_t xs, int32_t xe, int32_t keyStart, int32_t step,
                Polygon* owner, bool testOnly) {
  State& s = gState;
  Span* prev = nullptr;
  // prev trails cur so that link can splice a new span between them; link then makes the new span
  // prev.
  Span* cur = s.rows[static_cast<size_t>(row)];
  int32_t x = xs;
  auto newKey = [&](int32_t at) {
    return clampKey(static_cast<int64_t>(keyStart) + static_cast<int64_t>(step) * (at - xs));
  };
  auto link = [&](int32_t from, int32_t to) -> Span* {
    Span* n = newSpan();
    if (n == nullptr) return nullptr;
    n->xStart = from;
    n->xEnd = to;
    n->row = row;
    n->owner = owner;
    n->nextOfPolygon = nullptr;
    setKeys(*n, newKey(from), step);
    n->nextInRow = cur;
    if (prev != nullptr) {
      prev->nextInRow = n;
    } else {
      s.rows[static_cast<size_t>(row)] = n;
    }
    prev = n;
    return n;
  };
  bool any = false;
  while (x <= xe) {
    while (cur != nullptr && cur->xEnd < x) {
      prev = cur;
      cur = cur->nextInRow;
    }
    // Nothing further overlaps, so the rest [x, xe] is free and goes to the new polygon whole.
    if (cur == nullptr || cur->xStart > xe) {
      if (testOnly) return true;
      link(x, xe);
      return true;
    }
    if (cur->xStart > x) {
      if (testOnly) return true;
      any = true;
      if (link(x, cur->xStart - 1) == nullptr) return any;
      x = cur->xStart;
      continue;
    }
    const int32_t a = x;
    const int32_t b = std::min(xe, cur->xEnd);
    if (!wins(newKey(a), newKey(b), *cur, a, b)) {
      x = b + 1;
      prev = cur;
      cur = cur->nextInRow;
      continue;
    }
    if (testOnly) return true;
    any = true;
    // The old span keeps what lies left and right of [a, b].
    Span* right = nullptr;
    // The right remainder is a copy of the old span that starts at b + 1. Its keys come from the
    // old span's line, so its depth does not change.
    if (cur->xEnd > b) {
      right = newSpan();
      if (right == nullptr) return any;
      *right = *cur;
      right->xStart = b + 1;
      setKeys(*right, keyAt(*cur, b + 1), cur->step);
      right->nextInRow = cur->nextInRow;
    }
    Span* after = right != nullptr ? right : cur->nextInRow;
    if (cur->xStart < a) {
      cur->xEnd = a - 1;
      cur->keyEnd = keyAt(*cur, cur->xEnd);
      cur->nextInRow = after;
      prev = cur;
    } else {
      // Wholly covered: unlink it (its pool slot stays until the frame ends).
      if (prev != nullptr) {
        prev->nextInRow = after;
      } else {
        s.rows[static_cast<size_t>(row)] = after;
      }
    }
    cur = after;
    // A failed allocation returns what was won so far; pieces already spliced stay in the row.
    if (link(a, b) == nullptr) return any;
    x = b + 1;
  }
  return any;
}

// Walks the polygon's rows; true when any span was (or, testing, would be)
// won.
bool rasterise(const Vertex* v, int32_t n, Polygon* owner, bool testOnly) {
  State& s = gState;
  if (n < 3) return false;
  int32_t top = INT32_MAX, bottom = INT32_MIN;
  for (int32_t i = 0; i < n; ++i) {
    top = std::min(top, v[i].y);
    bottom = std::max(bottom, v[i].y);
  }
  top = std::max(top, 0);
  bottom = std::min(bottom, s.height);
  bool any = false;
  for (int32_t row = top; row < bottom; ++row) {
    // Left and right crossings of the row's top edge, 16.16, and their keys.
    int64_t left = INT64_MAX, right = INT64_MIN;
    int32_t leftKey = 0, rightKey = 0;
    for (int32_t i = 0; i < n; ++i) {
      const Vertex& p = v[i];
      const Vertex& q = v[(i + 1) % n];
      if (p.y == q.y) continue;
      const Vertex& hi = p.y < q.y ? p : q;
      const Vertex& lo = p.y < q.y ? q : p;
      if (row < hi.y || row >= lo.y) continue;
      const int32_t dy = lo.y - hi.y;
      const int64_t t = row - hi.y;
      // Crossing x in 16.16, interpolated along the edge. An edge from (0, 0) to (10, 10) at row 4
      // gives t = 4, dy = 10 and x just under 4 << 16.
      const int64_t x = (static_cast<int64_t>(hi.x) << 16) +
                        divide((static_cast<int64_t>(lo.x - hi.x) << 16) * t, dy);
      const int32_t key = clampKey(
          hi.key + divide((static_cast<int64_t>(lo.key) - hi.key) * t, dy));
      if (x < left) {
        left = x;
        leftKey = key;
      }
      if (x > right) {
        right = x;
        rightKey = key;
      }
    }
    if (left > right) continue;
    // Pixels whose left edge lies in [left, right).
    int32_t xs = static_cast<int32_t>((left + 0xFFFF) >> 16);
    int32_t xe = static_cast<int32_t>((right + 0xFFFF) >> 16) - 1;
    if (xe < xs) continue;
    const int32_t width = std::max<int32_t>(1, xe - xs + 1);
    const int32_t step = clampKey(divide(static_cast<int64_t>(rightKey) - leftKey, width));
    int32_t startKey = leftKey;
    // Left of the screen, the key is carried forward -xs steps so that pixel 0 stays on the same
    // depth line. For example, xs = -3 with step 2 adds 6.
    if (xs < 0) {
      startKey = clampKey(static_cast<int64_t>(leftKey) - static_cast<int64_t>(step) * xs);
      xs = 0;
    }
    xe = std::min(xe, s.width - 1);
    if (xe < xs) continue;
    if (insertSpan(row, xs, xe, startKey, step, owner, testOnly)) {
      any = true;
      if (testOnly) return true;
    }
    if (s.exhausted) return any;
  }
  return any;
}

// Past kMaxPolygons the polygon is only counted in dropped. Otherwise its corners are appended to
// the shared vertices vector and found again by vertexStart.
Polygon* takePolygon(int32_t count, const Corner* corners, int32_t meshPolygon, bool seeThrough) {
  State& s = gState;
  if (s.polygonCount >= kMaxPolygons) {
    ++s.dropped;
    return nullptr;
  }
  Polygon* p = &s.polygons[static_cast<size_t>(s.polygonCount++)];
  p->vertexStart = static_cast<int32_t>(s.vertices.size());
  p->vertexCount = std::max(0, count);
  p->meshPolygon = meshPolygon;
  p->head = p->tail = nullptr;
  p->deferred = seeThrough;
  for (int32_t i = 0; i < count; ++i) {
    // Far outside the screen a corner's exact place no longer matters.
    const float x = std::isfinite(corners[i].x) ? std::clamp(corners[i].x, -65536.0f, 65536.0f) : 0.0f;
    const float y = std::isfinite(corners[i].y) ? std::clamp(corners[i].y, -65536.0f, 65536.0f) : 0.0f;
    s.vertices.push_back({static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y)),
                          depthKey(corners[i].z)});
  }
  return p;
}

void raster(Polygon* p) {
  rasterise(gState.vertices.data() + p->vertexStart, p->vertexCount, p, false);
}

void sink(int32_t count, RenderPipe::PolyRecord* const* records) {
  Add(count, records);
}

}  // namespace

void Begin(int32_t width, int32_t height) {
  allocate();
  State& s = gState;
  s.width = std::clamp(width, 1, kMaxWidth);
  s.height = std::clamp(height, 1, kMaxHeight);
  // Nulling every row head drops all spans at once, and the span pool restarts at slot 0.
  std::fill(s.rows.begin(), s.rows.end(), nullptr);
  s.vertices.clear();
  s.deferred.clear();
  s.polygonCount = 0;
  s.spanCount = 0;
  s.dropped = 0;
  s.exhausted = false;
}

void Add(int32_t count, RenderPipe::PolyRecord* const* records) {
  // Without a Begin, the frame starts on the default 640 x 480 viewport.
  if (!gState.allocated) Begin();
  Corner corners[RenderPipe::kMaxClipVertices];
  for (int32_t i = 0; i < count; ++i) {
    const RenderPipe::PolyRecord* r = records[i];
    if (r == nullptr) continue;
    // Corners past kMaxClipVertices are left out. A record without a source gets index -1, which
    // Query counts but never sets a bit for.
    const int32_t n =
        static_cast<int32_t>(std::min<uint32_t>(r->count, RenderPipe::kMaxClipVertices));
    for (int32_t k = 0; k < n; ++k) {
      corners[k] = {r->vertices[k].x, r->vertices[k].y, r->vertices[k].z};
    }
    const int32_t index = r->source != nullptr ? r->source->faceIndex : -1;
    AddPolygon(n, corners, index, (r->flags & kSeeThroughFlags) != 0);
  }
}

void AddPolygon(int32_t count, const Corner* corners, int32_t meshPolygon, bool seeThrough) {
  if (!gState.allocated) Begin();
  Polygon* p = takePolygon(count, corners, meshPolygon, seeThrough);
  if (p == nullptr) return;
  // See-through polygons are set aside and never take spans, so they never hide anything.
  if (seeThrough) {
    gState.deferred.push_back(p);
  } else {
    raster(p);
  }
}

int32_t Query(uint8_t* bits, int32_t bitCount, int32_t* total) {
  State& s = gState;
  if (!s.allocated) Begin();
  int32_t marked = 0;
  auto mark = [&](Polygon& p) {
    ++marked;
    if (bits != nullptr && p.meshPolygon >= 0 && p.meshPolygon < bitCount)
      bits[p.meshPolygon >> 3] |= static_cast<uint8_t>(1u << (p.meshPolygon & 7));
  };
  // Heads are cleared so each chain is rebuilt from the current rows and each owner is marked
  // once, at its first span.
  for (int32_t i = 0; i < s.polygonCount; ++i) s.polygons[static_cast<size_t>(i)].head = nullptr;
  for (int32_t row = 0; row < s.height; ++row) {
    for (Span* span = s.rows[static_cast<size_t>(row)]; span != nullptr; span = span->nextInRow) {
      Polygon& p = *span->owner;
      span->nextOfPolygon = nullptr;
      if (p.head == nullptr) {
        p.head = span;
        mark(p);
      } else {
        p.tail->nextOfPolygon = span;
      }
      p.tail = span;
    }
  }
  // Deferred polygons run in test mode: they are marked if any part would win, and the buffer
  // stays as it is.
  for (Polygon* p : s.deferred) {
    if (rasterise(s.vertices.data() + p->vertexStart, p->vertexCount, p, true)) mark(*p);
  }
  if (total != nullptr) *total = s.polygonCount;
  return marked;
}

const Span* SpanAt(int32_t x, int32_t row) {
  const State& s = gState;
  if (!s.allocated || row < 0 || row >= s.height) return nullptr;
  const Span* found = nullptr;
  for (const Span* span = s.rows[static_cast<size_t>(row)]; span != nullptr; span = span->nextInRow) {
    if (span->xStart <= x && x <= span->xEnd) found = span;
  }
  return found;
}

int32_t DroppedPolygons() {
  return gState.dropped;
}
bool PoolExhausted() {
  return gState.exhausted;
}
int32_t SpansUsed() {
  return gState.spanCount;
}

void Release() {
  // A fresh State frees the pools and clears allocated, so the next Begin or Add allocates again.
  gState = State{};
}

void Attach() {
  RenderPipe::SetRasterSink(&sink);
}

}  // namespace SoftRaster
