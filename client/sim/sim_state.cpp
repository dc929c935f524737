/*
 * Defines the simulation's start-up, console and squad values, together with the reset that clears
 * them. It also sends the network announcements through a table the network installs. Until that
 * table is installed, each announcement call is only recorded through probeObjectCall. The AI core
 * dumps reach a core either by a message to the object or through a unit's own core.
 */
#include "client/sim/sim_state.h"

#include "client/core/message_kinds.h"
#include "client/core/message_system.h"
#include "client/sim/ai_core_link.h"
#include "client/sim/net_announce.h"
#include "client/sim/unit.h"
#include "client/util/call_probe.h"

int32_t gSpeedLevel = 0;
int32_t gCityNumber = 0;
bool gEasterEgg = false;
int32_t gWeatherState = 0;
bool gSquadSingleFile = false;
bool gSquadRequestsTowers = false;

// This also clears the player values defined by the pod list. A gPlayerId of -1 means there is no
// player.
void resetSimState() {
  gPlayerIsObserver = false;
  gPlayerTeam = 0;
  gPlayerPod = nullptr;
  gPlayerId = -1;
  gSpeedLevel = 0;
  gCityNumber = 0;
  gEasterEgg = false;
  gWeatherState = 0;
  gSquadSingleFile = false;
  gSquadRequestsTowers = false;
}

namespace {
// Stays null until InstallNetAnnounce is called, and passing null to it disconnects again. The
// table is only pointed at, not owned.
const NetAnnounceExports* gNet = nullptr;
}  // namespace

void InstallNetAnnounce(const NetAnnounceExports* calls) {
  gNet = calls;
}
bool NetAnnounceConnected() {
  return gNet != nullptr;
}

namespace Net {
void AnnounceCreate(int32_t id, int32_t type, int32_t x, int32_t y, int32_t z, int32_t speed,
                    int32_t heading, int32_t pitch, int32_t subtype, uint32_t status) {
  // With a table installed, the call goes straight through to it; without one, it is only
  // recorded.
  if (gNet) return gNet->create(id, type, x, y, z, speed, heading, pitch, subtype, status);
  probeObjectCall("Net::AnnounceCreate", nullptr);
}
void AnnounceUpdate(int32_t id, int32_t x, int32_t y, int32_t z, int32_t speed, int32_t heading,
                    int32_t pitch, uint32_t status) {
  if (gNet) return gNet->update(id, x, y, z, speed, heading, pitch, status);
  probeObjectCall("Net::AnnounceUpdate", nullptr);
}
void AckServer(int32_t goal, int32_t height) {
  if (gNet) return gNet->ackServer(goal, height);
  probeObjectCall("AckServer", nullptr);
}
}  // namespace Net

void DumpAICore(PhysicalObject* object) {
  // The object's AI core answers for itself; an object without one says 0.
  if (!object) return;
  // The reply word is treated as a pointer to the object's core. A reply of 0 means the object has
  // no core, and nothing is dumped.
  const MsgWord core = MessageSystem::Send(object->handle, MSG_GETAICORE);
  if (core) AICoreLink::Dump(reinterpret_cast<const AICORE*>(core));
}

void DumpAICore(Unit* unit) {
  if (unit) AICoreLink::Dump(unit->aiCore.get());
}
