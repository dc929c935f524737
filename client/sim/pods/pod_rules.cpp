// The pods' equipment over the damage and type rules: each call hands the
// pod's power record and status word to the rules with the game values.
#include "client/sim/pods/pod_rules.h"

#include "client/sim/damage_warnings.h"
#include "client/sim/pods/pod_list.h"
#include "client/sim/pods/robot.h"
#include "client/sim/rules.h"
#include "client/util/game_values.h"

namespace PodRules {

uint32_t ModuleFlags(Robot& pod, int32_t moduleType, uint32_t status, bool fitting,
                     bool noEffects) {
  return Rules::ModuleFlags(pod.power, gValues, moduleType, status, fitting, pod.podType, noEffects,
                            PodTicks());
}

bool Toggle(Robot& pod, int32_t moduleType, bool /*active*/) {
  // The status bit is the module's state; a type without one stays off.
  return Rules::ModuleFlagBit(moduleType, &pod.status, &pod.power, gValues);
}

bool ApplyDamage(Robot& pod, int32_t kind, int32_t amount, int32_t section,
                 uint32_t attackerFlags) {
  return Rules::ApplyDamage(kind, amount, pod.power.shields, pod.power.hulls, gValues,
                            attackerFlags, section, pod.status) != 0;
}

void StartRepair(Robot& pod, int32_t moduleType) {
  Rules::StartRepair(moduleType, pod.power, gValues);
}

void SayWarning(int32_t index) {
  DamageWarnings::Say(index);
}

}  // namespace PodRules
