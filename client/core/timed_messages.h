// Messages delivered after a delay in game ticks, as MSG_TEVENT (serial,
// first value, second value). A receiver that answers r > 0 gets the same
// serial again r ticks later; an answer of 0 (also a failed send) ends it.
#pragma once

#include <cstdint>

#include "client/core/message_kinds.h"

namespace TimedMessages {

void Init();
// Drops every pending message. Called by a handler during delivery, it takes
// effect when the delivery ends; messages the handler schedules after it
// are kept.
void Shutdown();

// Returns the message's serial.
int32_t Schedule(int32_t delay, int32_t handle, MsgWord value1, MsgWord value2);
// Removes the first pending message with the serial; false when none.
bool Cancel(int32_t serial);
// Delivers the messages that are due when it is called, in the order they
// were scheduled. Handlers may schedule, cancel (themselves included) and
// re-arm freely: only messages due at the start are delivered, each at most
// once per call.
void DeliverDue();

int32_t pendingCount();

}  // namespace TimedMessages
