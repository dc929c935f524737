// Stand-ins for the services the mission script calls, until they are built.
#include "client/script/script_least.h"

#include "client/sim/least_calls.h"

namespace Awareness {
void AreaAlert(int32_t, const int32_t*, int32_t, uint32_t, int32_t) {
  leastCall("Awareness::AreaAlert", nullptr);
}
}  // namespace Awareness

int32_t AppAddMenuCommand(const char* text, int32_t) {
  return leastCall("AppAddMenuCommand", const_cast<char*>(text), false) ? 1069 : 0;
}
void AppRemoveMenuCommand(int32_t) {
  leastCall("AppRemoveMenuCommand", nullptr);
}
void ReceiveChatText(int32_t, int32_t, const char* text) {
  leastCall("ReceiveChatText", const_cast<char*>(text));
}
void SetTimeOfDay(int32_t) {
  leastCall("SetTimeOfDay", nullptr);
}
