// Stand-in for the mission scripts until they are built.
#include "client/core/script_least.h"

#include "client/core/least_layer.h"

int32_t VRLScript::Start(const char*) {
  return leastLayerCall("VRLScript::Start", 1);
}
void VRLScript::PostStart() {
  leastLayerCall("VRLScript::PostStart");
}
void VRLScript::PostTick() {
  leastLayerCall("VRLScript::PostTick");
}
void VRLScript::EndCode(int32_t) {
  leastLayerCall("VRLScript::EndCode");
}
