// What the pods' equipment asks of the damage and type rules and of the
// spoken damage warnings, in the pod's own terms. pod_rules_least.cpp
// answers until the rules module is wired in behind these calls.
#pragma once

#include <cstdint>

class Robot;

namespace PodRules {
// The status word with the module's flags added (fitting) or taken off;
// with noEffects the pod's power values are left alone.
uint32_t ModuleFlags(Robot& pod, int32_t moduleType, uint32_t status, bool fitting,
                     bool noEffects = false);
// The active flag a toggled modifier takes for the pod's status and energy.
bool Toggle(Robot& pod, int32_t moduleType, bool active);
// Applies the damage to the pod's shield and hull sections; false when the
// pod is destroyed.
bool ApplyDamage(Robot& pod, int32_t kind, int32_t amount, int32_t section, uint32_t attackerFlags);
// Starts the repair (M_REPAIR) or the reserve power (M_RESERVE).
void StartRepair(Robot& pod, int32_t moduleType);
// Speaks warning 0..14 for the player's pod.
void SayWarning(int32_t index);
}  // namespace PodRules
