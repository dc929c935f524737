// Least forms of the rules the pods' equipment calls: each reports itself
// through the least-call seam and changes nothing.
#include "client/sim/least_calls.h"
#include "client/sim/pods/pod_rules.h"

namespace PodRules {
uint32_t ModuleFlags(Robot& pod, int32_t, uint32_t status, bool, bool) {
  leastCall("Rules::ModuleFlags", &pod);
  return status;
}
bool Toggle(Robot& pod, int32_t, bool active) {
  return leastCall("Rules::Toggle", &pod, !active);
}
bool ApplyDamage(Robot& pod, int32_t, int32_t, int32_t, uint32_t) {
  return leastCall("Rules::ApplyDamage", &pod, true);
}
void StartRepair(Robot& pod, int32_t) {
  leastCall("Rules::StartRepair", &pod);
}
void SayWarning(int32_t) {
  leastCall("DamageWarnings::Say", nullptr);
}
}  // namespace PodRules
