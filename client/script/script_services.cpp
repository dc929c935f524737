// The services the mission script calls, passed on to the simulation.
#include "client/script/script_services.h"

#include "client/sim/pods/pod_list.h"
#include "client/sim/weather.h"

void ReceiveChatText(int32_t sender, int32_t, const char* text) {
  ::ReceiveChatText(sender, text);
}
void SetTimeOfDay(int32_t seconds) {
  Weather::SetTimeOfDay(seconds);
}
