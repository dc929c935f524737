#include "client/core/timed_messages.h"

#include <memory>

#include "client/core/client_services.h"
#include "client/core/message_system.h"
#include "client/util/pooled_list.h"

namespace {

struct TimedNode : ListNode {
  int32_t serial = 0;
  uint32_t due = 0;
  int32_t handle = 0;
  MsgWord value1 = 0;
  MsgWord value2 = 0;
  bool dueThisWalk = false;  // due when the current delivery began
  bool delivering = false;   // its handler is running
  bool cancelled = false;    // cancelled while its handler ran
};

std::unique_ptr<PooledList<TimedNode>> gList;
int32_t gSerial = 1;  // never reset
bool gDelivering = false;
bool gShutdownPending = false;  // asked for by a handler during delivery

PooledList<TimedNode>& list() {
  if (!gList) gList = std::make_unique<PooledList<TimedNode>>(kTimedMessageListId);
  return *gList;
}

bool reached(uint32_t now, uint32_t due) {
  return static_cast<int32_t>(now - due) >= 0;
}

}  // namespace

namespace TimedMessages {

void Init() {
  list();
}

void Shutdown() {
  // A handler that shuts the timers down mid-delivery leaves the list to
  // the delivery, which drops every message scheduled so far when it ends.
  if (gDelivering) {
    for (TimedNode* n = gList->head(); n; n = PooledList<TimedNode>::after(n)) n->cancelled = true;
    gShutdownPending = true;
    return;
  }
  gList.reset();
}

int32_t Schedule(int32_t delay, int32_t handle, MsgWord value1, MsgWord value2) {
  TimedNode* node = list().NewNode();
  node->serial = gSerial;
  gSerial = gSerial == INT32_MAX ? 1 : gSerial + 1;
  node->due = clientServices().GameTicks() + static_cast<uint32_t>(delay);
  node->handle = handle;
  node->value1 = value1;
  node->value2 = value2;
  return node->serial;
}

bool Cancel(int32_t serial) {
  if (!gList) return false;
  for (TimedNode* n = gList->head(); n; n = PooledList<TimedNode>::after(n)) {
    if (n->serial != serial || n->cancelled) continue;
    if (n->delivering) {
      n->cancelled = true;  // removed once its handler returns
    } else {
      gList->Remove(n);
    }
    return true;
  }
  return false;
}

void DeliverDue() {
  if (!gList || gDelivering) return;
  PooledList<TimedNode>& pending = *gList;
  uint32_t now = clientServices().GameTicks();
  for (TimedNode* n = pending.head(); n; n = PooledList<TimedNode>::after(n)) {
    n->dueThisWalk = reached(now, n->due);
  }

  gDelivering = true;
  // The list's cursor moves on when a handler removes the node under it.
  pending.First();
  while (TimedNode* node = pending.Next()) {
    if (!node->dueThisWalk || node->cancelled) continue;
    node->dueThisWalk = false;
    node->delivering = true;
    MsgWord result =
        MessageSystem::Send(node->handle, MSG_TEVENT, node->serial, node->value1, node->value2);
    node->delivering = false;
    if (result != 0 && !node->cancelled) {
      node->due = clientServices().GameTicks() + static_cast<uint32_t>(result);
    } else {
      pending.Remove(node);
    }
  }
  gDelivering = false;

  if (gShutdownPending) {
    gShutdownPending = false;
    // Messages scheduled after the shutdown belong to the next run and stay.
    for (TimedNode* n = pending.head(); n;) {
      TimedNode* next = PooledList<TimedNode>::after(n);
      if (n->cancelled) pending.Remove(n);
      n = next;
    }
    if (pending.count() == 0) gList.reset();
  }
}

int32_t pendingCount() {
  return gList ? gList->count() : 0;
}

}  // namespace TimedMessages
