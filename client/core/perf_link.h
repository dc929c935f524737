// The performance statistics of a single-player mission live in the
// simulation, which installs its counters here at start-up; until then the
// kills and damage the id registry reports are not counted.
#pragma once

#include <cstdint>

struct PerfCounterCalls {
  void (*countKill)(int32_t victimId, int32_t killerId);
  void (*countDamage)(int32_t victimId, int32_t attackerId, int32_t kind, int32_t amount);
};
// Null puts the do-nothing counters back. The caller keeps the calls alive.
void InstallPerfCounters(const PerfCounterCalls* calls);

namespace PerfLink {
void CountKill(int32_t victimId, int32_t killerId);
void CountDamage(int32_t victimId, int32_t attackerId, int32_t kind, int32_t amount);
}  // namespace PerfLink
