// What the pods' equipment asks of the damage and type rules and of the
// spoken damage warnings, in the pod's own terms, over the pod's power
// record.
#pragma once

#include <cstdint>

class Robot;

namespace PodRules {
// The status word with the module's flags added (fitting) or taken off;
// with noEffects the pod's power values are left alone.
uint32_t ModuleFlags(Robot& pod, int32_t moduleType, uint32_t status, bool fitting,
                     bool noEffects = false);
// Toggles the modifier's bit of the pod's status word; the bay's new active
// flag.
bool Toggle(Robot& pod, int32_t moduleType, bool active);
// Applies the damage to the pod's shield and hull sections; false when the
// pod is destroyed.
bool ApplyDamage(Robot& pod, int32_t kind, int32_t amount, int32_t section, uint32_t attackerFlags);
// Starts the repair (M_REPAIR) or the reserve power (M_RESERVE).
void StartRepair(Robot& pod, int32_t moduleType);
// Speaks warning 0..14 for the player's pod.
void SayWarning(int32_t index);
}  // namespace PodRules
