// The rules and weather that received packets reach, by the
// names those modules give their operations. game_link_least.cpp stands in
// until they are built: every call does nothing (and reports itself, see
// least_layer.h); the shot speed is 0.
#pragma once

#include <cstdint>

namespace Rules {
// The weapon values of a shot of the projectile type with the value.
void PodWeaponValues(int32_t projectileType, int32_t value, int32_t* first, int32_t* second);
}  // namespace Rules
