/*
 * Exercises the in-process module table. registerLibrary maps a file name to exported symbols, and
 * loadLibrary finds a handle by base name, ignoring case and folders. getProcAddress looks
 * exported names up exactly. resetLibraries empties the table, so the test calls it first and last
 * to stay independent of other tests.
 */
#include "platform/os/library.h"

#include <gtest/gtest.h>

namespace {

void one() {}
void two() {}

TEST(Library, RegisteredModulesLoadByFileNameWithoutRegardToCaseOrFolder) {
  platform::resetLibraries();
  EXPECT_EQ(platform::loadLibrary("thing.dll"), nullptr);
  platform::registerLibrary("Thing.DLL", {{"_one@0", &one}, {"_two@4", &two}});
  for (const char* name :
       {"thing.dll", "THING.dll", "c:\\windows\\system\\thing.dll", "x/Thing.dll"}) {
    platform::Library lib = platform::loadLibrary(name);
    ASSERT_NE(lib, nullptr) << name;
    EXPECT_EQ(platform::getProcAddress(lib, "_one@0"), &one);
  }
  platform::Library lib = platform::loadLibrary("thing.dll");
  // Exported names are exact.
  EXPECT_EQ(platform::getProcAddress(lib, "_ONE@0"), nullptr);
  // A decorated name without its suffix is a different name, so there is no stem or prefix match.
  EXPECT_EQ(platform::getProcAddress(lib, "_one"), nullptr);
  EXPECT_EQ(platform::getProcAddress(nullptr, "_one@0"), nullptr);
  EXPECT_EQ(platform::getProcAddress(lib, nullptr), nullptr);

  // A replaced module leaves the old handle usable; the new one is loaded.
  platform::registerLibrary("thing.dll", {{"_two@4", &two}});
  EXPECT_EQ(platform::getProcAddress(lib, "_one@0"), &one);
  EXPECT_EQ(platform::getProcAddress(platform::loadLibrary("thing.dll"), "_one@0"), nullptr);
  platform::unregisterLibrary("THING.DLL");
  EXPECT_EQ(platform::loadLibrary("thing.dll"), nullptr);
  EXPECT_EQ(platform::loadLibrary(nullptr), nullptr);
  platform::resetLibraries();
}

}  // namespace
