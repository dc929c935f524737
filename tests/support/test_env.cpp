// Linked into every test program: tests run headless, whatever the shell
// that started them has set, unless a variable is already given.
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
  }
} gTestEnvironment;

}  // namespace
