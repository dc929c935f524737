/*
 * Answers three questions about codes from the shared game values in gValues: how much hull an
 * object type has, how many ticks a shot kind lives, and whether a shot kind is direct fire. The
 * functions keep no state of their own, so the same code always gives the same answer until
 * gValues changes.
 */
#include "client/core/type_codes.h"
#include "client/sim/rules.h"
#include "client/util/game_values.h"

namespace Rules {

// Codes 36 through 107 are settled before the switch and never reach it. Codes 55 and 88 get four
// times module_health, so a module_health of 100 gives them 400. Codes 56 and 59 have their own
// values, and every other code in that range gets module_health.
int32_t MaxHullForType(int32_t type) {
  const GameValues& v = gValues;
  if (type >= 36 && type <= 107) {
    if (type == 55 || type == 88) return 4 * v.module_health;
    if (type == 56) return v.detonator_health;
    if (type == 59) return v.bomb_health;
    return v.module_health;
  }
  switch (type) {
    case E_MODULE:
      return v.module_health;
    case E_RAVEN:
      return v.guppy_health;
    case E_HTANK:
      return v.htank_health;
    case E_MINE1:
    case E_MINE2:
      return v.mine_health;
    case E_BASED:
      return v.based_health;
    case E_MONOD:
      return v.monod_health;
    case E_DUALD:
      return v.duald_health;
    case E_AIRD:
      return v.aird_health;
    case E_TRANSPORT:
      return v.transport_health;
    case E_HUMAN:
      return v.human_health;
    case E_SPACESHIP:
      return v.spaceship_health;
    case E_OUTPOST:
      return v.outpost_health;
    case E_MARKER:
      return 0x7FFFFFFF;
    case E_HFREIGHT:
      return v.hfreight_health;
    case E_AFREIGHT:
      return v.afreight_health;
    case E_DROPSHIP:
      return v.dropship_health;
    case E_VORANPOD:
      return v.pod_health;
    // Codes 20 to 23 all share tower_health.
    case 20:
    case 21:
    case 22:
    case 23:
      return v.tower_health;
    case E_JAMMER:
    case E_RADARSTATION:
      return v.jammer_health;
    case E_ELEVATOR:
    case E_NUKE:
      // Elevators and nukes, like markers, get the int32 maximum, so no damage amount can empty
      // them.
      return 0x7FFFFFFF;
    // Any code not listed falls back to the module value.
    default:
      return v.module_health;
  }
}

// The third parameter is ignored; the values always come from gValues. Bit 2 of the module flags
// doubles only the kinds wrapped in twice. For example, a blaster_time of 30 becomes 60.
int32_t ProjectileParam(int32_t kind, uint32_t moduleFlags, const void*) {
  const GameValues& v = gValues;
  const bool doubled = (moduleFlags & 2) != 0;
  auto twice = [&](int32_t value) { return doubled ? 2 * value : value; };
  switch (kind) {
    case 108:
    case 109:
    case 110:
    case 111:
    case 113:
    case 115:
      return twice(v.blaster_time);
    case 112:
      return twice(v.pulse_time);
    case 114:
      return twice(v.phalanx_time);
    case 116:
      return v.cluster_time;
    case 117:
      return v.bomblet_time;
    case 118:
    case 136:
      // These kinds are doubled whatever the flags say; kind 168 is multiplied by eight.
      return 2 * v.rockeye_time;
    case 119:
    case 134:
    case 135:
      return v.mortar_time;
    case 120:
    case 121:
    case 122:
    case 123:
      return v.grenade_time;
    case 124:
    case 125:
    case 126:
    case 127:
      return v.roller_time;
    case 129:
      return twice(v.mass_time);
    case 130:
      return twice(v.plasma_time);
    case 131:
      return twice(v.proton_time);
    case 132:
      return twice(v.gauss_time);
    case 168:
      return 8 * v.rockeye_time;
    default:
      // Any kind not listed lives 450 ticks.
      return 450;
  }
}

// Kinds 114 and 116 through 127 are left out, so they do not count as direct fire.
bool IsDirectFire(int32_t kind) {
  return (kind >= 108 && kind <= 113) || kind == 115 || (kind >= 128 && kind <= 133);
}

}  // namespace Rules
