/*
 * Checks that profiler entries count Start/Stop spans, and that Report fills per-call and
 * per-second figures and writes two sorted tables to bug.lst in the current directory while
 * gLogFile is set.
 */
#include "client/core/profiler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "client/util/debug_log.h"
#include "tests/client/core/fake_services.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(Profiler, ReportsBothTablesToTheDebugLog) {
  test_support::TempDir dir;
  auto old = std::filesystem::current_path();
  // The log opens relative to the current directory, so the test moves into a temporary one and
  // restores it only after reading the file.
  std::filesystem::current_path(dir.path());
  debugLogReset();
  gLogFile = 1;
  // FakeServices supplies the tick clock, so first calls are stamped with its starting 1000.
  FakeServices services;

  ProfileEntry* slow = Profiler::GlobalNew("slow", "world.cpp", 10);
  ProfileEntry* fast = Profiler::GlobalNew("fast", "pod.cpp", 20);
  ProfileEntry* gone = Profiler::GlobalNew("gone", "x.cpp", 1);
  Profiler::GlobalFree(gone);
  EXPECT_EQ(Profiler::entryCount(), 2);
  EXPECT_EQ(slow->tag, kNodeAliveTag | kProfilerListId);

  for (int i = 0; i < 3; ++i) {
    slow->Start();
    volatile double x = 0;
    for (int k = 0; k < 200000; ++k) x = x + k;
    slow->Stop();
    fast->Start();
    fast->Stop();
  }
  EXPECT_EQ(slow->calls, 3);
  EXPECT_EQ(slow->firstTick, 1000u);
  // That makes 120 ticks a second, and callsPerSecond truncates 1.5 to 1.
  services.ticks += 240;  // two seconds of game time
  Profiler::Report("game");
  EXPECT_GT(slow->cyclesPerCall, fast->cyclesPerCall);
  EXPECT_EQ(slow->callsPerSecond, 1);  // 3 calls in 2 seconds
  EXPECT_NEAR(slow->msPerCall, slow->cyclesPerCall * 0.0000037593984, 1e-9);
  Profiler::Shutdown();
  gLogFile = 0;
  debugLogReset();

  std::istringstream log(test_support::readText(dir / "bug.lst"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(log, line);) lines.push_back(line);
  std::filesystem::current_path(old);

  // Each table takes five lines, slowest entry first in the cycle-sorted one; getline keeps the
  // '\r' of each CRLF.
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], "SORTED BY CYCLE COUNT: PROFILER OUTPUT: game\r");
  EXPECT_EQ(lines[1], " CYCLES/       CYCLES/   AVG/    MS/     PERCENT\r");
  EXPECT_NE(lines[3].find("['slow' -> world.cpp:10]"), std::string::npos);
  EXPECT_NE(lines[4].find("['fast' -> pod.cpp:20]"), std::string::npos);
  EXPECT_EQ(lines[5], "SORTED BY PERCENT CPU : PROFILER OUTPUT: game\r");
}

}  // namespace
