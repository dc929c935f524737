// The client's table of per-frame statistics: 71 records of up to 60 samples
// with a running total, and the header of the statistics report.
#pragma once

#include <cstdint>
#include <cstdio>

inline constexpr int32_t kStatCount = 71;
inline constexpr int32_t kStatSamples = 60;
// Ids the simulation feeds: the three ray-queue lengths ("RT:Awareness",
// "RT:projectiles", "RT:glows") and the number of glows.
inline constexpr int32_t kStatQueueLength = 51;
inline constexpr int32_t kStatGlows = 65;

struct StatRecord {
  uint32_t samples[kStatSamples];
  int32_t count;
  uint32_t total;
  uint32_t extra[2];
};

namespace StatTable {
// Adds value to statistic id and returns its new total. The per-bucket
// polygon counts (66..70) only grow their total. Ids outside 0..70 are
// ignored (result 0).
uint32_t Add(int32_t id, uint32_t value);
// The statistic's name; "Unknown statistic type" for id 14 and unknown ids.
const char* Name(int32_t id);
// Resets every record's count and totals and writes the column header.
void WriteHeader(std::FILE* out);
const StatRecord& Record(int32_t id);
void Reset();
}  // namespace StatTable

// The profiler keeps nothing to release.
void ProfilerShutdown();
