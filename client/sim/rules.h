// The damage and type rules that the world and the physical objects ask.
// rules_least.cpp holds the first three until the rules module lands.
#pragma once

#include <cstdint>

namespace Rules {
int32_t MaxHullForType(int32_t type);
// The lifetime in ticks of a shot of the kind.
int32_t ProjectileParam(int32_t kind, uint32_t moduleFlags, const void* playerPod);
bool IsDirectFire(int32_t kind);
}  // namespace Rules
