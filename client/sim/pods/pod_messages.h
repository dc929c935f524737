// Shared by the pod list's source files: the MSG_ROBOT handler, the
// network's action-event hook and the pods' tick counter.
#pragma once

#include <cstdint>

#include "client/core/message_kinds.h"

class PhysicalObject;
class Robot;

MsgWord RobotMessageHandler(void* object, int32_t kind, const MsgArgs& args);
void NetActionEvent(PhysicalObject& pod, int32_t a, int32_t b);
void resetPodTicks();
// The class a pod takes its per-class values from (the light class for a
// type code that is no pod class).
int32_t PodClass(const Robot* pod);
