// Stand-ins for the services the mission script calls, until they are built.
#include "client/script/script_least.h"

#include "client/sim/least_calls.h"

namespace Awareness {
void AreaAlert(int32_t, const int32_t*, int32_t, uint32_t, int32_t) {
  leastCall("Awareness::AreaAlert", nullptr);
}
}  // namespace Awareness

void ReceiveChatText(int32_t, int32_t, const char* text) {
  leastCall("ReceiveChatText", const_cast<char*>(text));
}
void SetTimeOfDay(int32_t) {
  leastCall("SetTimeOfDay", nullptr);
}
