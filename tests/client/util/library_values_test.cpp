// Game values packed the way the data ships: VALUES.CFG compressed into
// "values.cmp" by cmptool and stored in a library by slbtool.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "client/util/game_values.h"
#include "client/util/slapi.h"
#include "platform/os/file.h"
#include "platform/os/path.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(LibraryValues, ValuesLoadFromCompressedLibraryMember) {
  const std::filesystem::path bin = test_support::binDir();
  const auto slbtool = bin / "slbtool";
  const auto cmptool = bin / "cmptool";
  ASSERT_TRUE(std::filesystem::exists(slbtool) && std::filesystem::exists(cmptool));

  test_support::TempDir dir;
  std::string text = "# game values\r\n";
  // Forty repeated lines give the encoder something to compress. The last line has no line feed,
  // so it also checks that a final unterminated line is read.
  for (int i = 0; i < 40; ++i) text += "# padding line that compresses well\r\n";
  text += "gravity 33\r\nTOWER_RANGE 1234\r\nstart_credits 77";
  dir.write("src/values.cfg", text);
  // Each tool runs inside src, so the file names passed to it are relative to that directory.
  auto run = [&](const std::filesystem::path& tool, std::vector<std::string> args) {
    auto result = test_support::runProgram(tool, args, dir.path() / "src", {});
    EXPECT_EQ(result.exitCode, 0) << result.stderrText;
  };
  run(cmptool, {"encode", "1", "values.cfg", "values.cmp"});
  // Only values.cmp goes into the library; values.cfg itself is never packed, so the values
  // checked below must come from the decoded twin.
  run(slbtool, {"pack", (dir.path() / "GAME.SLB").string(), "values.cmp"});

  std::string old = platform::currentDirectory().value_or(".");
  std::filesystem::create_directories(dir.path() / "run");
  // The run directory is empty, which leaves the logged library as the only place the values can
  // be found.
  ASSERT_TRUE(platform::setCurrentDirectory((dir.path() / "run").string()));
  ResetGameValues();
  ASSERT_TRUE(SLAPI::Init(20, 1));
  EXPECT_GE(SLAPI::LogLib((dir.path() / "GAME.SLB").string()), 0);
  EXPECT_TRUE(LoadConfigValues(true, false));
  EXPECT_EQ(gValues.gravity, 33);
  EXPECT_EQ(gValues.tower_range, 1234);
  EXPECT_EQ(gValues.start_credits, 77);
  // maxspeed is not in the file, so it keeps its default of 100.
  EXPECT_EQ(gValues.maxspeed, 100);
  SLAPI::Shutdown();
  ResetGameValues();
  platform::setCurrentDirectory(old);
}

}  // namespace
