/*
 * Adapts the client core's city set-up calls to World: elevators, effects, static objects and the
 * environment. They are reached through one constant table that Exports returns.
 */
#include "client/sim/city_world_entry.h"

#include "client/core/city_link.h"
#include "client/core/seams/sim_seam.h"
#include "client/core/type_codes.h"
#include "client/sim/world.h"

namespace {

int32_t createElevator(int32_t type, int32_t heading, int32_t x, int32_t y, int32_t z,
                       int32_t secondHeight, int32_t team) {
  // The other stop travels as the spawn's status word.
  return World::CreateEntity(E_ELEVATOR, type, -1, x, y, z, heading, 0, 0, 0,
                             static_cast<uint32_t>(secondHeight), team);
}

void createEffect(int32_t type, int32_t x, int32_t y, int32_t z) {
  // Types from E_BLACKSMOKERING to E_WHITESMOKERING inclusive go to the smoke spawner; all others
  // are plain effects.
  if (type >= E_BLACKSMOKERING && type <= E_WHITESMOKERING)
    World::SpawnSmoke(type, x, y, z, 0);
  else
    World::SpawnEffect(type, x, y, z, 0, 0);
}

void createStatic(int32_t type, int32_t maxHull, int32_t value, int32_t team) {
  // The object is placed at the origin, and type is passed both as its type and as the second
  // argument.
  World::CreateStaticObject(type, type, WorldPoint{0, 0, 0}, maxHull, static_cast<uint32_t>(value),
                            team);
}

void environment(int32_t colour, int32_t a, int32_t b, int32_t c, int32_t flag) {
  // The colour's bits pass unchanged into the unsigned parameter.
  World::SetEnvironment(static_cast<uint32_t>(colour), a, b, c, flag);
}

constexpr CityWorldExports kEntries{&createElevator, &createEffect, &createStatic, &environment};

}  // namespace

namespace CityWorldEntry {
const CityWorldExports& Exports() {
  return kEntries;
}
}  // namespace CityWorldEntry
