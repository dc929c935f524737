// The message system: every simulated object, AI part, the mission script
// and the skirmish director register once and are then reached by a 32-bit
// handle, never by pointer. A handle carries the registration's serial in
// bits 16-30 and the slot in bits 0-15; once its slot is released the handle
// is stale and messages to it are refused, even after the slot is reused.
#pragma once

#include <cstdint>

#include "client/core/message_kinds.h"

// A receiver class's handler: the registered object (null for the fixed
// receivers), the kind and the ten arguments.
using MessageHandler = MsgWord (*)(void* object, int32_t kind, const MsgArgs& args);

namespace MessageSystem {

inline constexpr int32_t kSlotCount = 2000;
inline constexpr int32_t kNullHandle = -2;      // ignores everything, answers 0
inline constexpr int32_t kRayQueueHandle = -3;  // the ray queue's broadcast receiver

void Init();
void Shutdown();
bool initialised();

// A handle for the object. A full table is fatal.
int32_t Register(int32_t receiverClass, void* object);
// Frees the handle's slot. A stale, released or malformed handle is logged
// and ignored, so it can never free another object's slot.
void Release(int32_t handle);

MsgWord Send(int32_t handle, int32_t kind, MsgWord a1 = -1, MsgWord a2 = -1, MsgWord a3 = -1,
             MsgWord a4 = -1, MsgWord a5 = -1, MsgWord a6 = -1, MsgWord a7 = -1, MsgWord a8 = -1,
             MsgWord a9 = -1, MsgWord a10 = -1);
MsgWord sendArgs(int32_t handle, int32_t kind, const MsgArgs& args);

// To every in-use slot of the class, in slot order; the first non-zero result.
MsgWord BroadcastToClass(int32_t receiverClass, int32_t kind, MsgWord a1 = -1, MsgWord a2 = -1,
                         MsgWord a3 = -1, MsgWord a4 = -1, MsgWord a5 = -1, MsgWord a6 = -1,
                         MsgWord a7 = -1, MsgWord a8 = -1, MsgWord a9 = -1, MsgWord a10 = -1);
// To every in-use slot, then the ray queue's, the null and the pods' broadcast
// receivers; always 0.
MsgWord BroadcastAll(int32_t kind, MsgWord a1 = -1, MsgWord a2 = -1, MsgWord a3 = -1,
                     MsgWord a4 = -1, MsgWord a5 = -1, MsgWord a6 = -1, MsgWord a7 = -1,
                     MsgWord a8 = -1, MsgWord a9 = -1, MsgWord a10 = -1);

// The owners of the receiver classes and of the two fixed broadcast
// receivers install their handlers; a class without one answers as unknown.
void setHandler(int32_t receiverClass, MessageHandler handler);
void setRayQueueReceiver(MessageHandler handler);
void setPodBroadcastReceiver(MessageHandler handler);
void clearHandlers();

// The registered object of a live handle, or null.
void* objectOf(int32_t handle);
int32_t inUseCount();

// The serial counter survives Shutdown and Init; tests may move it.
int32_t nextSerial();
void setNextSerial(int32_t serial);

}  // namespace MessageSystem
