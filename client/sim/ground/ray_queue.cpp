#include "client/sim/ground/ray_queue.h"

#include <vector>

#include "client/core/message_system.h"
#include "client/core/type_codes.h"
#include "client/sim/least_calls.h"
#include "client/sim/world.h"

namespace {
struct Queue {
  std::vector<RayRecord> records;
  std::vector<RayRecord*> free;
  RayRecord* head = nullptr;
  RayRecord* tail = nullptr;
  RayRecord* cursor = nullptr;
  int32_t count = 0;
};
Queue gQueues[RayQueue::kKinds];

void unlink(Queue& q, RayRecord* r) {
  if (q.cursor == r) q.cursor = r->next;
  if (r->prev) r->prev->next = r->next; else q.head = r->next;
  if (r->next) r->next->prev = r->prev; else q.tail = r->prev;
  r->next = r->prev = nullptr;
  r->inUse = false;
  --q.count;
  q.free.push_back(r);
}
}  // namespace

namespace RayQueue {

void Init() {
  for (int32_t k = 0; k < kKinds; ++k) {
    Queue& q = gQueues[k];
    q = Queue{};
    q.records.resize(static_cast<size_t>(kCapacity[k]));
    for (auto it = q.records.rbegin(); it != q.records.rend(); ++it) q.free.push_back(&*it);
  }
  MessageSystem::setRayQueueReceiver(&OnBroadcast);
}

void Shutdown() {
  for (Queue& q : gQueues) q = Queue{};
  MessageSystem::setRayQueueReceiver(nullptr);
}

bool Request(int32_t ownerId, int32_t replyHandle, const WorldPoint& from, const WorldPoint& to,
             MsgWord a, MsgWord b, MsgWord c, int32_t kind, RayRecord** out) {
  if (kind < 0 || kind >= kKinds) return false;
  Queue& q = gQueues[kind];
  if (q.free.empty()) return false;
  RayRecord* r = q.free.back();
  q.free.pop_back();
  r->trace.Init(from, to, kind == 2 ? 0 : 1);
  r->start = from;
  r->ownerId = ownerId;
  r->replyHandle = replyHandle;
  r->a = a;
  r->b = b;
  r->c = c;
  r->kind = kind;
  r->inUse = true;
  r->next = nullptr;
  r->prev = q.tail;
  if (q.tail) q.tail->next = r; else q.head = r;
  q.tail = r;
  ++q.count;
  if (out) *out = r;
  return true;
}

void Update() {
  for (int32_t k = 0; k < kKinds; ++k) {
    Queue& q = gQueues[k];
    RayRecord* r = q.cursor ? q.cursor : q.head;
    int32_t stepped = 0;
    while (r && stepped < kBudget[k]) {
      RayRecord* next = r->next;
      ++stepped;
      const int32_t result = r->trace.Step();
      if (result == 1) {
        // Shots and distance tests want the distance from the ray's start;
        // the glows' tests divide by nothing they need.
        const int32_t distance = k == 2 ? 0 : IntDistance(r->start, r->trace.hitPoint);
        const int32_t handle = r->replyHandle;
        const MsgWord a = r->a, b = r->b, c = r->c;
        const MsgWord hit = reinterpret_cast<MsgWord>(r->trace.hit);
        q.cursor = next;
        unlink(q, r);
        MessageSystem::Send(handle, MSG_RAYHIT, a, b, distance, c, hit);
      } else if (result == 2) {
        const int32_t handle = r->replyHandle;
        const MsgWord a = r->a, b = r->b, c = r->c;
        q.cursor = next;
        unlink(q, r);
        MessageSystem::Send(handle, MSG_RAYMISS, a, b, c);
      }
      // A reply may have purged rays, the noted next among them.
      r = (next && next->inUse) ? next : nullptr;
      q.cursor = r;
    }
  }
}

MsgWord OnBroadcast(void*, int32_t kind, const MsgArgs& args) {
  if (kind != MSG_OBJECTGONE) return 0;
  const int32_t id = static_cast<int32_t>(args[0]);
  for (int32_t k = 0; k < 2; ++k) {
    Queue& q = gQueues[k];
    for (RayRecord* r = q.head; r;) {
      RayRecord* next = r->next;
      if (r->ownerId == id) unlink(q, r);
      r = next;
    }
  }
  return 0;
}

void Cancel(RayRecord* record) {
  if (!record || !record->inUse || record->kind != 2) return;
  unlink(gQueues[2], record);
}

void Counts(int32_t out[kKinds]) {
  for (int32_t k = 0; k < kKinds; ++k) out[k] = gQueues[k].count;
}
}  // namespace RayQueue

namespace Weather {
void CreateSun() {
  World::SpawnEffect(E_SUN, 4000, -100000, 3000, 0, 0);
}
}  // namespace Weather
