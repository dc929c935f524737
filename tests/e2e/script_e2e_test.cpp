// Mission scripts in real runs of the client: the sample world's city
// script, a test mission's texts, and hostile scripts that must end the game
// with their error text, never with a crash or a hang.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"
#include "tools/sample_world/sample_world.h"
#include "tools/slb/slb_writer.h"
#include "tools/vrxasm/vrxasm.h"

namespace {

struct DirectRun {
  int exitCode;
  std::string log;
  std::string results;
};

// Runs `direct` in the sample world (with TEST.SLB holding `source` when
// given) until the window closes at pass 40.
DirectRun runDirect(const std::vector<std::string>& args, const char* source = nullptr) {
  // Each run gets a fresh folder, so the log and results read back come only from this run.
  test_support::TempDir dir;
  EXPECT_TRUE(sample_world::build(dir.str()));
  // Without a source, only the sample world's own scripts run. With one, it is assembled into
  // TEST.VRX inside TEST.SLB, and assembleOrThrow throws on bad source.
  if (source) {
    EXPECT_TRUE(slb_writer::writeLibrary((dir / "TEST.SLB").string(),
                                         {{"TEST.VRX", vrxasm::assembleOrThrow(source)}}));
  }
  // The replayed input closes the window at pass 40, which bounds every run, even one whose script
  // never ends.
  dir.write("close.txt", "40 close\n");
  dir.write("GAME.CFG", "logfile 1\r\n");
  const auto run = test_support::runProgram(test_support::binDir() / "direct", args, dir.path(),
                                            {"VORANTIS_INPUT=" + (dir / "close.txt").string()});
  DirectRun result{run.exitCode, "", ""};
  // A missing log or results file leaves its string empty, so later finds fail with a message
  // instead of throwing.
  if (std::filesystem::exists(dir / "bug.lst")) result.log = test_support::readText(dir / "bug.lst");
  if (std::filesystem::exists(dir / "gamesout.cfg"))
    result.results = test_support::readText(dir / "gamesout.cfg");
  return result;
}

TEST(ScriptE2e, SampleCityScriptShowsItsStartText) {
  const DirectRun run = runDirect({"notimer"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.log.find("GameMessage: Welcome to the city, pilot. Hold it for three minutes."),
            std::string::npos)
      << run.log;
}

// INT_MIN divided by -1 overflows. The script must go on and show the wrapped value -2147483648 as
// its second text, not crash.
TEST(ScriptE2e, TestMissionShowsItsTexts) {
  const DirectRun run = runDirect({"notimer", "script", "TEST"},
                            "PUSHSTR \"First line\"\nTEXTSTR\nSHOWTEXT\n"
                            "PUSH -2147483648\nPUSH -1\nDIV\nTEXTNUM\nSHOWTEXT\nHALT\n");
  EXPECT_EQ(run.exitCode, 0);
  const size_t first = run.log.find("GameMessage: First line");
  const size_t second = run.log.find("GameMessage: -2147483648");
  ASSERT_NE(first, std::string::npos) << run.log;
  ASSERT_NE(second, std::string::npos) << run.log;
  // Both texts appear, and in the order the script showed them.
  EXPECT_LT(first, second);
}

// The name is the test's name, the source is assembled into TEST.VRX, and the text must follow
// "USERMSG=" in the results.
struct Hostile {
  const char* name;
  const char* source;
  const char* text;
};

class HostileScriptE2e : public ::testing::TestWithParam<Hostile> {};

// A hostile script ends the game normally (exit 0) and reports its error in gamesout.cfg.
TEST_P(HostileScriptE2e, EndsWithItsErrorInTheResults) {
  const DirectRun run = runDirect({"notimer", "script", "TEST"}, GetParam().source);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.results.find(std::string("USERMSG=") + GetParam().text), std::string::npos)
      << run.results;
}

// Covered cases: an address that wraps past the end, a group added to itself, unbounded stack
// growth, a text with no end in a 4-word memory, an endless jump, endless group creation, and a
// file that is not a valid script.
const Hostile kHostile[] = {
    {"store3Wrapped", "PUSH 1\nPUSH 2\nPUSH 3\nPUSH 0xFFFFFFFE\nSTORE3\nHALT\n", "Illegal Address"},
    {"groupHoldsItself",
     ".memory 512\nNEWGROUP\nDUP\nPUSH 300\nSTORE\nPUSH 300\nGROUPADD\nEXPLODE\nHALT\n",
     "invalid group index"},
    {"stackOverflowLoop", ".stack 16\nl: PUSH 1\nJMP l\n", "Stack Overflow"},
    {"textWithoutEnd", ".memory 4\n.player 2\n.tick 3\n.pods 2\n.tanks 3\nPUSH 2\nTEXTSTR\nHALT\n",
     "Illegal Address"},
    {"endlessLoop", "l: JMP l\n", "Script Timeout"},
    {"groupGrowth", "l: NEWGROUP\nDROP\nJMP l\n", "Script Limit: groups (65536)"},
    {"badFile", ".memory 1\n.word 0x0B\n", "TEST.vrx: Invalid File"},
};

// Test names come from each entry's name, so these must be valid gtest name characters and unique.
INSTANTIATE_TEST_SUITE_P(Scripts, HostileScriptE2e, ::testing::ValuesIn(kHostile),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
