// Start-up, console, pod and network state that the world and the physical
// objects read, and the few calls they make into the pods, the AI core and
// the network layer. This is where the values live; the calls go to the
// network once it has installed its announcements (InstallNetAnnounce).
#pragma once

#include "client/core/settings.h"

#include <cstdint>

class PhysicalObject;
class Unit;

// The local player's values; the pod list (client/sim/pods/pod_list.cpp)
// owns them. Whether the local player is on the observer team, and its team.
extern bool gPlayerIsObserver;
extern int32_t gPlayerTeam;
// The player's pod (null when there is none) and its id.
extern PhysicalObject* gPlayerPod;
extern int32_t gPlayerId;
// The single-player speed level.
extern int32_t gSpeedLevel;
// The city number of the mission (Part of start-up).
extern int32_t gCityNumber;
// Console switches.
extern bool gEasterEgg;
// Weather: 0 dry, 1 rain, 2 snow.
extern int32_t gWeatherState;
// The squad's orders from the player's radio menu, which its pods follow:
// a single file rather than a V ("Single file formation set."), and towers
// requested as needed ("Requesting towers as needed."). Both start off: the
// squad drops no towers from the team's stock until the player asks.
extern bool gSquadSingleFile;
extern bool gSquadRequestsTowers;

// Resets the values above to a fresh start.
void resetSimState();

// The per-team dropship-to-corner flag.
bool TeamCornerFlag(int32_t team);

namespace Net {
// The create message of a new local object.
void AnnounceCreate(int32_t id, int32_t type, int32_t x, int32_t y, int32_t z, int32_t speed,
                    int32_t heading, int32_t pitch, int32_t subtype, uint32_t status);
// The update message of a local object: where it is and how it moves.
void AnnounceUpdate(int32_t id, int32_t x, int32_t y, int32_t z, int32_t speed, int32_t heading,
                    int32_t pitch, uint32_t status);
// A unit's arrival acknowledged to the server.
void AckServer(int32_t goal, int32_t height);
}  // namespace Net

// Writes the AI core of the object to the debug log.
void DumpAICore(PhysicalObject* object);
// A unit's own core, when it has one.
void DumpAICore(Unit* unit);
