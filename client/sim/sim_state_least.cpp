/*
 * Holds the simulation values, including a zoom switch, and a reset that clears them along with
 * the player values. The network calls and the object core dump only report their own name through
 * leastCall. A unit's core is still dumped directly.
 */
#include "client/sim/sim_state_least.h"

#include "client/sim/least_calls.h"
#include "client/sim/unit.h"

int32_t gSpeedLevel = 0;
int32_t gCityNumber = 0;
bool gEasterEgg = false;
bool gZoomMode = false;
int32_t gWeatherState = 0;

// A gPlayerId of -1 means there is no player.
void resetSimStateLeast() {
  gPlayerIsObserver = false;
  gPlayerTeam = 0;
  gPlayerPod = nullptr;
  gPlayerId = -1;
  gSpeedLevel = 0;
  gCityNumber = 0;
  gEasterEgg = false;
  gZoomMode = false;
  gWeatherState = 0;
}

namespace Net {
void AnnounceCreate(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                    uint32_t) {
  leastCall("Net::AnnounceCreate", nullptr);
}
void AnnounceUpdate(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t) {
  leastCall("Net::AnnounceUpdate", nullptr);
}
void AckServer(int32_t, int32_t) {
  leastCall("AckServer", nullptr);
}
}  // namespace Net

// Only reported by name; this never asks the object for its core.
void DumpAICore(PhysicalObject* object) {
  leastCall("AICORE::Dump", object);
}

void DumpAICore(Unit* unit) {
  if (unit) AICoreLink::Dump(unit->aiCore.get());
}
