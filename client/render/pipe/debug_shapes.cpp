/*
 * Keeps one queue of debug segments in a pooled list whose 1000 nodes live in a vector. AddSegment
 * builds the storage, pool and list on its first call. Draw projects, draws and ages every queued
 * segment. Reset tears all three down, so the next AddSegment builds them again.
 */
#include "client/render/pipe/debug_shapes.h"

#include <memory>

#include "client/render/pipe/render_pipe.h"
#include "client/render/renderer.h"

namespace DebugShapes {
namespace {
// The list holds the pool's address and the pool links nodes inside storage, so the three are kept
// together in one static object.
struct Queue {
  std::vector<DebugSegment> storage;
  NodeFreeList pool;
  std::unique_ptr<PooledList<DebugSegment>> list;
};
Queue& queue() {
  static Queue q;
  return q;
}
}  // namespace

void AddSegment(const int32_t start[3], const int32_t end[3], uint32_t colour, int32_t frames,
                uint8_t flag) {
  Queue& q = queue();
  if (!q.list) {
    PooledList45::InitPool(q.storage, q.pool, kPoolSize);
    q.list = std::make_unique<PooledList<DebugSegment>>(kListId, &q.pool);
  }
  DebugSegment* s = PooledList45::Alloc(*q.list);
  // Once 1000 segments are queued, further ones are dropped without notice.
  if (!s) return;
  s->colour = colour;
  s->frames = frames;
  for (int i = 0; i < 3; ++i) {
    s->start[i] = start[i];
    s->end[i] = end[i];
  }
  s->flag = flag;
}

void AddQuadOutline(const int32_t a[3], const int32_t b[3], const int32_t c[3], const int32_t d[3]) {
  AddSegment(a, b, 0xFFFF00, 1, 0);
  AddSegment(b, c, 0xFFFF00, 1, 0);
  AddSegment(c, d, 0xFFFF00, 1, 0);
  AddSegment(d, a, 0xFFFF00, 1, 0);
}

void AddBoxOutline(const int32_t box[6]) {
  int32_t p[8][3];
  for (int i = 0; i < 8; ++i) {
    // Bit 0 of the corner number picks min or max x, bit 1 picks y and bit 2 picks z: corner 5
    // (binary 101) is (max x, min y, max z).
    p[i][0] = box[(i & 1) ? 3 : 0];
    p[i][1] = box[(i & 2) ? 4 : 1];
    p[i][2] = box[(i & 4) ? 5 : 2];
  }
  // Each face lists its corners in order round its rim. Each of the 12 edges is drawn once for
  // each of its two faces, so one box queues 24 segments.
  static constexpr int kFaces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                       {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
  for (const auto& f : kFaces) AddQuadOutline(p[f[0]], p[f[1]], p[f[2]], p[f[3]]);
}

void Draw() {
  Queue& q = queue();
  if (!q.list) return;
  Renderer& r = ActiveRenderer();
  r.SetUntexturedMode(1);
  q.list->First();
  while (DebugSegment* s = q.list->Next()) {
    const float a[3] = {float(s->start[0]), float(s->start[1]), float(s->start[2])};
    const float b[3] = {float(s->end[0]), float(s->end[1]), float(s->end[2])};
    RenderPipe::ScreenPoint pa, pb;
    // A segment with an endpoint that does not project is not drawn, but it still ages.
    if (RenderPipe::ProjectPoint(a, &pa, false) && RenderPipe::ProjectPoint(b, &pb, false))
      r.DrawLine(s->colour, pa.x, pa.y, pb.x, pb.y);
    // A segment queued with frames 1 is drawn by two calls: the first takes it to 0, the second to
    // -1 and removes it.
    if (--s->frames < 0) q.list->Remove(s);
  }
  r.SetUntexturedMode(0);
}

int32_t Count() {
  const Queue& q = queue();
  return q.list ? q.list->count() : 0;
}

void Reset() {
  Queue& q = queue();
  // The list goes before the storage its nodes live in, and the pool head is cleared so that it
  // keeps no pointer into the emptied vector.
  q.list.reset();
  q.storage.clear();
  q.pool.head = nullptr;
}
}  // namespace DebugShapes
