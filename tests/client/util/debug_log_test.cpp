/*
 * Tests the debug log that DebugPrint appends to bug.lst in the current directory. The fixture
 * runs each test in a fresh temporary directory and resets the log before and after, and clears
 * gLogFile at the end, so no test sees another's file or setting. The tests show that output
 * appears only while gLogFile is nonzero, that lines are cut, and that a reset starts a new file.
 */
#include "client/util/debug_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

class DebugLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    debugLogReset();
  }
  void TearDown() override {
    debugLogReset();
    gLogFile = 0;
    std::filesystem::current_path(old_);
  }
  std::string log() const { return test_support::readText(dir_ / "bug.lst"); }

  test_support::TempDir dir_;
  std::filesystem::path old_;
};

TEST_F(DebugLogTest, WritesNothingWhileTheSettingIsOff) {
  gLogFile = 0;
  DebugPrint("line %d\n", 1);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "bug.lst"));
}

TEST_F(DebugLogTest, EveryLineIsOnDiskAndANewRunStartsAfresh) {
  gLogFile = 1;
  DebugPrint("first %d\n", 1);
  EXPECT_EQ(log(), "first 1\r\n");  // the log is a text-mode file
  DebugPrint("second %s\n", "x");
  EXPECT_EQ(log(), "first 1\r\nsecond x\r\n");

  gLogFile = 0;
  DebugPrint("dropped\n");
  EXPECT_EQ(log(), "first 1\r\nsecond x\r\n");

  debugLogReset();  // as a second run of the client
  gLogFile = 1;
  DebugPrint("again\n");
  EXPECT_EQ(log(), "again\r\n");
}

TEST_F(DebugLogTest, LongLinesAreCut) {
  gLogFile = 1;
  std::string detail(2000, 'x');
  DebugPrint("%s", detail.c_str());
  // 2000 characters go in and 511 come out, with no line ending added.
  EXPECT_EQ(log(), std::string(511, 'x'));
}

}  // namespace
