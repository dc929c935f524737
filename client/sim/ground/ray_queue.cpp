#include "client/sim/ground/ray_queue.h"

#include <memory>

#include "client/core/console.h"
#include "client/core/message_system.h"
#include "client/core/type_codes.h"
#include "client/render/stat_table.h"
#include "client/sim/node_pool.h"
#include "client/sim/ray_display.h"
#include "client/sim/world.h"
#include "client/util/call_probe.h"

namespace {
// Each queue is a pooled list over its own pool of records; the list's
// cursor is the next record to step, kept from tick to tick.
struct Queue {
  NodePool<RayRecord> pool;
  std::unique_ptr<PooledList<RayRecord>> list;
};
Queue gQueues[RayQueue::kKinds];

bool alive(const RayRecord* r, int32_t kind) {
  return r && r->tag == (kNodeAliveTag | static_cast<uint32_t>(RayQueue::kListId[kind]));
}

void remove(int32_t kind, RayRecord* r) {
  Queue& q = gQueues[kind];
  if (q.list) q.pool.Delete(*q.list, r);
}
}  // namespace

namespace RayQueue {

void Init() {
  for (int32_t k = 0; k < kKinds; ++k) {
    Queue& q = gQueues[k];
    q.list.reset();
    q.pool.Create(kCapacity[k]);
    q.list = std::make_unique<PooledList<RayRecord>>(kListId[k], q.pool.FreeList());
  }
  MessageSystem::setRayQueueReceiver(&OnBroadcast);
}

void Shutdown() {
  for (Queue& q : gQueues) {
    q.list.reset();
    q.pool.Destroy();
  }
  MessageSystem::setRayQueueReceiver(nullptr);
}

bool Request(int32_t ownerId, int32_t replyHandle, const WorldPoint& from, const WorldPoint& to,
             MsgWord a, MsgWord b, MsgWord c, int32_t kind, RayRecord** out) {
  if (kind < 0 || kind >= kKinds || !gQueues[kind].list) return false;
  RayRecord* r = NodePool<RayRecord>::New(*gQueues[kind].list);
  if (!r) return false;
  r->trace.Init(from, to, kind == 2 ? 0 : 1);
  r->start = from;
  r->ownerId = ownerId;
  r->replyHandle = replyHandle;
  r->a = a;
  r->b = b;
  r->c = c;
  r->kind = kind;
  if (out) *out = r;
  return true;
}

namespace {
// The ray display's line of a finished ray: from its start to where it hit,
// or along its whole length when it missed.
constexpr int32_t kRayLineTicks = 8;
constexpr float kRayLineWidth = 8.0f;
void showRay(const RayRecord& r, bool hit) {
  const WorldPoint& to = hit ? r.trace.hitPoint : r.trace.end;
  const float a[3] = {float(r.start.x), float(r.start.y), float(r.start.z)};
  const float b[3] = {float(to.x), float(to.y), float(to.z)};
  RayDisplay::AddLine(hit ? E_RAYHIT : E_RAYMISS, kRayLineTicks, a, b, kRayLineWidth,
                      kRayLineWidth);
}
}  // namespace

void Update() {
  // The statistics' per-tick queue lengths: awareness, projectile, glow.
  int32_t lengths[kKinds];
  Counts(lengths);
  for (int32_t k = 0; k < kKinds; ++k) StatTable::Add(kStatQueueLength + k, uint32_t(lengths[k]));
  for (int32_t k = 0; k < kKinds; ++k) {
    PooledList<RayRecord>* list = gQueues[k].list.get();
    if (!list) continue;
    // The cursor rests on the next record; past the end it starts again at
    // the head, on the next tick.
    if (!list->cursor()) list->First();
    for (int32_t stepped = 0; stepped < kBudget[k]; ++stepped) {
      RayRecord* r = list->Next();
      if (!r) break;
      const int32_t result = r->trace.Step();
      if (result == 0) continue;
      const int32_t handle = r->replyHandle;
      const MsgWord a = r->a, b = r->b, c = r->c;
      if (gConsole.rays) showRay(*r, result == 1);
      if (result == 1) {
        // Shots and distance tests want the distance from the ray's start;
        // the glows' tests divide by nothing they need.
        const int32_t distance = k == 2 ? 0 : IntDistance(r->start, r->trace.hitPoint);
        const MsgWord hit = reinterpret_cast<MsgWord>(r->trace.hit);
        remove(k, r);
        MessageSystem::Send(handle, MSG_RAYHIT, a, b, distance, c, hit);
      } else {
        remove(k, r);
        MessageSystem::Send(handle, MSG_RAYMISS, a, b, c);
      }
    }
  }
}

MsgWord OnBroadcast(void*, int32_t kind, const MsgArgs& args) {
  if (kind != MSG_OBJECTGONE) return 0;
  const int32_t id = static_cast<int32_t>(args[0]);
  for (int32_t k = 0; k < 2; ++k) {
    PooledList<RayRecord>* list = gQueues[k].list.get();
    if (!list) continue;
    for (RayRecord* r = list->head(); r;) {
      RayRecord* next = PooledList<RayRecord>::after(r);
      if (r->ownerId == id) remove(k, r);
      r = next;
    }
  }
  return 0;
}

void Cancel(RayRecord* record) {
  if (!alive(record, 2)) return;
  remove(2, record);
}

bool Pending(const RayRecord* record) {
  for (int32_t k = 0; k < kKinds; ++k)
    if (alive(record, k)) return true;
  return false;
}

void Counts(int32_t out[kKinds]) {
  for (int32_t k = 0; k < kKinds; ++k) out[k] = gQueues[k].list ? gQueues[k].list->count() : 0;
}
}  // namespace RayQueue

namespace Weather {
void CreateSun() {
  World::SpawnEffect(E_SUN, 4000, -100000, 3000, 0, 0);
}
}  // namespace Weather
