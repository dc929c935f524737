// Line-of-sight and shot tests against the ground, spread over ticks: rays
// wait in three queues and each tick steps a bounded number of them one
// step; the requester hears MSG_RAYHIT or MSG_RAYMISS when a ray ends.
#pragma once

#include <cstdint>

#include "client/core/message_kinds.h"
#include "client/sim/ground/ground_hash.h"
#include "client/util/pooled_list.h"

struct RayRecord : ListNode {
  Trajectory trace;
  WorldPoint start{0, 0, 0};
  int32_t ownerId = -1;
  int32_t replyHandle = 0;
  MsgWord a = 0, b = 0, c = 0;
  int32_t kind = 0;
};

namespace RayQueue {
inline constexpr int32_t kKinds = 3;
inline constexpr int32_t kCapacity[kKinds] = {100, 40, 200};
inline constexpr int32_t kBudget[kKinds] = {40, 80, 10};
inline constexpr int32_t kListId[kKinds] = {31, 32, 33};

void Init();
void Shutdown();
bool Request(int32_t ownerId, int32_t replyHandle, const WorldPoint& from, const WorldPoint& to,
             MsgWord a, MsgWord b, MsgWord c, int32_t kind, RayRecord** out);
void Update();
MsgWord OnBroadcast(void* object, int32_t kind, const MsgArgs& args);
void Cancel(RayRecord* record);
// Whether the record is a pending ray.
bool Pending(const RayRecord* record);
void Counts(int32_t out[kKinds]);
}  // namespace RayQueue

namespace Weather {
void CreateSun();
}  // namespace Weather
