/*
 * Forwards kill and damage counts to the counters installed by InstallPerfCounters, and drops them
 * while none are installed.
 */
#include "client/core/perf_link.h"

namespace {
const PerfCounterCalls* gCounters = nullptr;
}  // namespace

void InstallPerfCounters(const PerfCounterCalls* calls) {
  gCounters = calls;
}

namespace PerfLink {
void CountKill(int32_t victimId, int32_t killerId) {
  if (gCounters) gCounters->countKill(victimId, killerId);
}
void CountDamage(int32_t victimId, int32_t attackerId, int32_t kind, int32_t amount) {
  if (gCounters) gCounters->countDamage(victimId, attackerId, kind, amount);
}
}  // namespace PerfLink
