/*
 * Gives each registered object a 32-bit handle and delivers messages through it to the handler
 * installed for the object's receiver class. Register pops a slot off a free list and stamps it
 * with the running serial; Release checks that serial before pushing the slot back. sendArgs
 * checks the handle against its slot on every send, so a stale handle reaches nothing. The
 * broadcasts walk the slot array directly and go through sendArgs for each live slot. Init must
 * run before Register, and Shutdown drops every registration but keeps the serial counter and the
 * handlers.
 */
#include "client/core/message_system.h"

#include <memory>

#include "client/core/shutdown.h"
#include "client/util/debug_log.h"

namespace {

// Serials run 1..31999, below 2^15, so serial << 16 stays under 2^31 and every real handle is
// non-negative, leaving the negatives for the fixed receivers.
constexpr int32_t kSerialLimit = 32000;

// One registration; link is only read while the slot sits on the free list.
struct Slot {
  Slot* link = nullptr;  // next free slot
  int32_t number = 0;
  // gSerial is never 0, so a live slot always has a non-zero serial.
  int32_t serial = 0;  // 0: free
  int32_t receiverClass = MSG_NULL;
  void* object = nullptr;
};

struct Table {
  Slot slots[MessageSystem::kSlotCount];
  Slot* freeHead = nullptr;
  int32_t inUse = 0;
};

// Null before Init and after Shutdown; lookups then find no slot and Register finds no free one.
std::unique_ptr<Table> gTable;
int32_t gSerial = 1;
// Indexed by receiver class; setHandler never writes index 0 or anything outside 1..MSG_LAST-1.
MessageHandler gHandlers[MSG_LAST] = {};
MessageHandler gRayQueueReceiver = nullptr;
MessageHandler gPodBroadcastReceiver = nullptr;

// Chains the slots in index order, so a fresh table hands out slot 0, then 1, and so on.
void initFreeList(Table& table) {
  for (int32_t i = 0; i < MessageSystem::kSlotCount; ++i) {
    table.slots[i].link = i + 1 < MessageSystem::kSlotCount ? &table.slots[i + 1] : nullptr;
  }
  table.freeHead = &table.slots[0];
}

MsgArgs argsOf(MsgWord a1, MsgWord a2, MsgWord a3, MsgWord a4, MsgWord a5, MsgWord a6, MsgWord a7,
               MsgWord a8, MsgWord a9, MsgWord a10) {
  return MsgArgs{a1, a2, a3, a4, a5, a6, a7, a8, a9, a10};
}

// The slot a well-formed handle names, or null.
Slot* slotOf(int32_t handle) {
  if (!gTable || handle < 0) return nullptr;
  // The low 16 bits pick the slot, e.g. (5 << 16) | 7 = 327687 names slot 7. The serial is left
  // for the caller to compare.
  int32_t number = handle & 0xFFFF;
  if (number >= MessageSystem::kSlotCount) return nullptr;
  return &gTable->slots[number];
}

}  // namespace

namespace MessageSystem {

void Init() {
  gTable = std::make_unique<Table>();
  // Slot numbers are set once here; Release never clears them.
  for (int32_t i = 0; i < kSlotCount; ++i) gTable->slots[i].number = i;
  initFreeList(*gTable);
}

void Shutdown() {
  gTable.reset();
}

bool initialised() {
  return gTable != nullptr;
}

int32_t Register(int32_t receiverClass, void* object) {
  Slot* slot = gTable ? gTable->freeHead : nullptr;
  if (!slot) {
    ShutdownGame(nullptr, "failed to allocate message", "GameClient\\game\\msg", 81);
    return kNullHandle;  // only when a shutdown is already under way
  }
  // Pop the head of the free list.
  gTable->freeHead = slot->link;
  slot->link = nullptr;
  slot->receiverClass = receiverClass;
  slot->object = object;
  slot->serial = gSerial;
  ++gTable->inUse;
  // With gSerial 3 and slot 12 the handle is (3 << 16) | 12 = 196620.
  int32_t handle = (gSerial << 16) | slot->number;
  // After 31999 the counter goes back to 1, never to 0, which would mark the slot free.
  if (++gSerial >= kSerialLimit) gSerial = 1;
  return handle;
}

void Release(int32_t handle) {
  Slot* slot = slotOf(handle);
  // The serial == 0 test is needed because a handle with serial bits 0 would otherwise match a
  // free slot's serial of 0.
  if (!slot || slot->serial == 0 || slot->serial != (handle >> 16)) {
    DebugPrint("Message release refused: handle %d is not in use.\n", handle);
    return;
  }
  slot->serial = 0;
  slot->receiverClass = MSG_NULL;
  slot->object = nullptr;
  // Released slots go on the head of the list, so the most recently freed slot is reused first.
  slot->link = gTable->freeHead;
  gTable->freeHead = slot;
  --gTable->inUse;
}

MsgWord sendArgs(int32_t handle, int32_t kind, const MsgArgs& args) {
  if (handle < 0) {
    // Only the ray queue's handle is routed among the negatives.
    if (handle == kRayQueueHandle) {
      return gRayQueueReceiver ? gRayQueueReceiver(nullptr, kind, args) : 0;
    }
    return 0;  // the null receiver and every other negative handle
  }
  Slot* slot = slotOf(handle);
  int32_t handleSerial = handle >> 16;
  // The serial comparison is what turns away a handle whose slot has been released and
  // re-registered.
  if (!slot || slot->serial != handleSerial || !slot->object || slot->receiverClass == 0) {
    DebugPrint("Message send failed!\n");
    DebugPrint("Message id %d ref: %d\n", slot ? slot->serial : 0, handleSerial);
    // Only whether the object is there means anything on a 64-bit build.
    DebugPrint("Message source: %d\n",
               slot ? static_cast<int32_t>(reinterpret_cast<intptr_t>(slot->object)) : 0);
    if (slot && slot->receiverClass == MSG_BASED) {
      DebugPrint("Is base defense message type at least.\n");
    }
    DebugPrint("Message type %d\n", slot ? slot->receiverClass : 0);
    return 0;
  }
  int32_t receiverClass = slot->receiverClass;
  // The class is range-checked before it indexes gHandlers.
  MessageHandler handler =
      receiverClass > 0 && receiverClass < MSG_LAST ? gHandlers[receiverClass] : nullptr;
  // MSG_PROTECT and MSG_XENTRY are refused even when a handler is installed for them.
  if (!handler || receiverClass == MSG_PROTECT || receiverClass == MSG_XENTRY) {
    DebugPrint("Unknown message type!!!\n");
    return 0;
  }
  return handler(slot->object, kind, args);
}

MsgWord Send(int32_t handle, int32_t kind, MsgWord a1, MsgWord a2, MsgWord a3, MsgWord a4,
             MsgWord a5, MsgWord a6, MsgWord a7, MsgWord a8, MsgWord a9, MsgWord a10) {
  return sendArgs(handle, kind, argsOf(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10));
}

MsgWord BroadcastToClass(int32_t receiverClass, int32_t kind, MsgWord a1, MsgWord a2, MsgWord a3,
                         MsgWord a4, MsgWord a5, MsgWord a6, MsgWord a7, MsgWord a8, MsgWord a9,
                         MsgWord a10) {
  // Built once and shared by every receiver of the broadcast.
  MsgArgs args = argsOf(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10);
  MsgWord first = 0;
  // Handlers may register, release or even shut the table down mid-walk, so
  // the table is looked up afresh for every slot.
  for (int32_t i = 0; i < kSlotCount && gTable; ++i) {
    const Slot& slot = gTable->slots[i];
    if (slot.serial == 0 || slot.receiverClass != receiverClass) continue;
    // Rebuilds the slot's own handle, so sendArgs checks the slot again at delivery time.
    MsgWord result = sendArgs((slot.serial << 16) | i, kind, args);
    // Zero results never set first, and once it is set, later results are ignored.
    if (first == 0) first = result;
  }
  return first;
}

MsgWord BroadcastAll(int32_t kind, MsgWord a1, MsgWord a2, MsgWord a3, MsgWord a4, MsgWord a5,
                     MsgWord a6, MsgWord a7, MsgWord a8, MsgWord a9, MsgWord a10) {
  MsgArgs args = argsOf(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10);
  for (int32_t i = 0; i < kSlotCount && gTable; ++i) {
    const Slot& slot = gTable->slots[i];
    if (slot.serial == 0) continue;
    sendArgs((slot.serial << 16) | i, kind, args);
  }
  // After the slots: the ray queue, then the null handle, which answers 0, then the pods'
  // receiver, called directly with a null object.
  sendArgs(kRayQueueHandle, kind, args);
  sendArgs(kNullHandle, kind, args);
  if (gPodBroadcastReceiver) gPodBroadcastReceiver(nullptr, kind, args);
  return 0;
}

void setHandler(int32_t receiverClass, MessageHandler handler) {
  // A class outside the range is silently ignored.
  if (receiverClass > 0 && receiverClass < MSG_LAST) gHandlers[receiverClass] = handler;
}

void setRayQueueReceiver(MessageHandler handler) {
  gRayQueueReceiver = handler;
}
void setPodBroadcastReceiver(MessageHandler handler) {
  gPodBroadcastReceiver = handler;
}

// Leaves the table and its registrations alone.
void clearHandlers() {
  for (auto& handler : gHandlers) handler = nullptr;
  gRayQueueReceiver = nullptr;
  gPodBroadcastReceiver = nullptr;
}

void* objectOf(int32_t handle) {
  Slot* slot = slotOf(handle);
  // The same liveness test as Release, so a stale handle yields null.
  if (!slot || slot->serial == 0 || slot->serial != (handle >> 16)) return nullptr;
  return slot->object;
}

int32_t inUseCount() {
  return gTable ? gTable->inUse : 0;
}

int32_t nextSerial() {
  return gSerial;
}

void setNextSerial(int32_t serial) {
  // An out-of-range value resets the counter to 1, e.g. both 0 and 32000 give 1.
  gSerial = serial >= 1 && serial < kSerialLimit ? serial : 1;
}

}  // namespace MessageSystem
