// Linked into every test program: tests run headless, on a fixed date,
// whatever the shell that started them has set, unless a variable is
// already given.
#include <cstdlib>

namespace {

struct TestEnvironment {
  TestEnvironment() {
    ::setenv("VORANTIS_HEADLESS", "1", 0);
    ::setenv("VORANTIS_BIN_DIR", VORANTIS_TEST_BIN_DIR, 0);
    ::setenv("VORANTIS_SOURCE_DIR", VORANTIS_TEST_SOURCE_DIR, 0);
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    // The clock of the day stands still: what the programs draw from the
    // date (a skirmish's start, a holiday's pods) is the same on every run.
    ::setenv("VORANTIS_LOCAL_TIME", "2026-12-14 12:00:00", 0);
  }
} gTestEnvironment;

}  // namespace
