/*
 * Keeps named cycle measurements in a lazily created pooled list and turns them into per-call and
 * per-second figures. Each entry's Start and Stop add calls and cycles. Report first measures the
 * cost of an empty measurement and subtracts it from each entry's total. It then fills each
 * entry's figures, sorts the same rows twice and logs one table per order. Entries belong to the
 * list, so Shutdown ends every pointer GlobalNew returned.
 */
#include "client/core/profiler.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "client/core/client_services.h"
#include "client/util/cycle_timer.h"
#include "client/util/debug_log.h"
#include "client/util/quick_sort.h"

namespace {

// Converts cycles per call into milliseconds per call.
constexpr double kMsPerCycle = 0.0000037593984;

// Created by the first GlobalNew and destroyed by Shutdown.
std::unique_ptr<PooledList<ProfileEntry>> gEntries;

// The cost of one empty measurement, taken as the cheapest of a few.
uint64_t emptyMeasurementCycles() {
  // The minimum of 16 back-to-back Start and Stop pairs, so one interrupted pair does not inflate
  // the estimate.
  uint64_t best = UINT64_MAX;
  for (int i = 0; i < 16; ++i) {
    CycleTimer timer;
    timer.Start();
    best = std::min(best, timer.Stop());
  }
  return best;
}

struct Order {
  int ByCycles(ProfileEntry* a, ProfileEntry* b) {
    // Sorts in descending order: a larger a gives -1, a smaller a gives 1 and equal values give 0.
    return a->cyclesPerCall > b->cyclesPerCall ? -1 : a->cyclesPerCall < b->cyclesPerCall;
  }
  int ByPercent(ProfileEntry* a, ProfileEntry* b) {
    return a->percentCpu > b->percentCpu ? -1 : a->percentCpu < b->percentCpu;
  }
};

void writeTable(bool byPercent, const char* title, const std::vector<ProfileEntry*>& rows) {
  if (byPercent) {
    DebugPrint("SORTED BY PERCENT CPU : PROFILER OUTPUT: %s\n", title);
  } else {
    DebugPrint("SORTED BY CYCLE COUNT: PROFILER OUTPUT: %s\n", title);
  }
  DebugPrint(" CYCLES/       CYCLES/   AVG/    MS/     PERCENT\n");
  DebugPrint("  CALL         SECOND    SEC    CALL      CPU\n");
  for (const ProfileEntry* e : rows) {
    DebugPrint("%10.0f %10.0f %6d %8.3f %8.3f   ['%s' -> %s:%d]\n", e->cyclesPerCall,
               e->cyclesPerSecond, e->callsPerSecond, e->msPerCall, e->percentCpu, e->name, e->file,
               e->line);
  }
}

}  // namespace

void ProfileEntry::Start() {
  StartAt(readCycleCounter());
}

uint64_t ProfileEntry::Stop() {
  return StopAt(readCycleCounter());
}

void ProfileEntry::StartAt(uint64_t cycles) {
  if (!used) {
    used = true;
    // Only the first Start sets firstTick, so the per-second rates span from the first measurement
    // to the report.
    firstTick = clientServices().GameTicks();
  }
  running = true;
  startCycles = cycles;
}

uint64_t ProfileEntry::StopAt(uint64_t now) {
  // A counter reading before the start counts as 0 cycles but still counts as a call.
  uint64_t cycles = now >= startCycles ? now - startCycles : 0;
  running = false;
  ++calls;
  totalCycles += cycles;
  return cycles;
}

namespace Profiler {

ProfileEntry* GlobalNew(const char* name, const char* file, int32_t line) {
  if (!gEntries) gEntries = std::make_unique<PooledList<ProfileEntry>>(kProfilerListId);
  ProfileEntry* entry = gEntries->NewNode();
  entry->name = name ? name : "";
  entry->file = file ? file : "";
  entry->line = line;
  return entry;
}

void GlobalFree(ProfileEntry* entry) {
  if (gEntries && entry) gEntries->Remove(entry);
}

void Report(const char* title) {
  if (!gEntries) return;
  if (!title) title = "";
  uint64_t overhead = emptyMeasurementCycles();
  uint32_t now = clientServices().GameTicks();
  std::vector<ProfileEntry*> rows;
  for (ProfileEntry* e = gEntries->head(); e; e = PooledList<ProfileEntry>::after(e)) {
    rows.push_back(e);
    // Figures are cleared every report, so an entry with no calls logs zeros.
    e->cyclesPerCall = e->cyclesPerSecond = e->msPerCall = e->percentCpu = 0;
    e->callsPerSecond = 0;
    if (e->calls == 0) continue;
    // E.g. an overhead of 40 cycles over 100 calls with 10000 total cycles gives a net of 6000, or
    // 60 cycles per call. Overhead larger than the total gives 0.
    uint64_t cost = overhead * static_cast<uint64_t>(e->calls);
    uint64_t net = e->totalCycles > cost ? e->totalCycles - cost : 0;
    e->cyclesPerCall = static_cast<double>(net) / e->calls;
    e->msPerCall = e->cyclesPerCall * kMsPerCycle;
    // Ticks are counted at 120 a second, so 600 ticks is 5 seconds.
    double seconds = static_cast<double>(now - e->firstTick) / 120.0;
    // Under 12 ticks, the per-second figures and percentCpu stay 0.
    if (seconds < 0.1) continue;
    // The per-second figures use the gross total, without the overhead subtracted.
    e->cyclesPerSecond = static_cast<double>(e->totalCycles) / seconds;
    e->callsPerSecond = static_cast<int32_t>(e->calls / seconds);
    e->percentCpu = e->cyclesPerSecond / kProfilerCyclesPerSecond * 100.0;
  }
  Order order;
  int32_t count = static_cast<int32_t>(rows.size());
  QuickSortByMember(rows.data(), count, &order, &Order::ByCycles);
  writeTable(false, title, rows);
  // The second sort reorders the same vector, so the cycle table must be written first.
  QuickSortByMember(rows.data(), count, &order, &Order::ByPercent);
  writeTable(true, title, rows);
}

int32_t entryCount() {
  return gEntries ? gEntries->count() : 0;
}

void Shutdown() {
  gEntries.reset();
}

}  // namespace Profiler
