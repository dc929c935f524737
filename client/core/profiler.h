// Named cycle measurements of code sections, kept in one global list and
// reported as two tables at game end.
#pragma once

#include <cstdint>

#include "client/util/pooled_list.h"

struct ProfileEntry : ListNode {
  const char* name = "";
  const char* file = "";
  int32_t line = 0;
  uint64_t startCycles = 0;
  int32_t calls = 0;
  uint64_t totalCycles = 0;
  uint32_t firstTick = 0;
  bool running = false;
  bool used = false;
  // Figures of the last report.
  double cyclesPerCall = 0;
  double cyclesPerSecond = 0;
  int32_t callsPerSecond = 0;
  double msPerCall = 0;
  double percentCpu = 0;

  void Start();
  // Cycles since Start, 0 when the counter went backwards; added to the total.
  uint64_t Stop();
  // The same at a counter value the caller has read: one reading can end
  // one section and start the next.
  void StartAt(uint64_t cycles);
  uint64_t StopAt(uint64_t cycles);
};

namespace Profiler {

// Appends an entry to the global list, creating the list on first use.
ProfileEntry* GlobalNew(const char* name, const char* file, int32_t line);
void GlobalFree(ProfileEntry* entry);
// Writes the two tables to the debug log.
void Report(const char* title);
int32_t entryCount();
void Shutdown();

}  // namespace Profiler
