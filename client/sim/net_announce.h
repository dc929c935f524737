// What the world tells the server in a network game: new local objects,
// a unit's halt and a unit's arrival (the player's own explosions go from
// the pods, PodExplosionForce). The
// network layer sits above the simulation and installs its senders here at
// start-up; until then (and in tests) the calls report themselves through
// the call probe and send nothing. Every sender keeps its own
// multi-player guard.
#pragma once

#include <cstdint>

struct NetAnnounceExports {
  void (*create)(int32_t id, int32_t type, int32_t x, int32_t y, int32_t z, int32_t speed,
                 int32_t heading, int32_t pitch, int32_t subtype, uint32_t status);
  void (*update)(int32_t id, int32_t x, int32_t y, int32_t z, int32_t speed, int32_t heading,
                 int32_t pitch, uint32_t status);
  void (*ackServer)(int32_t ackId, int32_t value);
};
// Null puts the reporting stand-ins back. The caller keeps the calls alive.
void InstallNetAnnounce(const NetAnnounceExports* calls);
bool NetAnnounceConnected();
