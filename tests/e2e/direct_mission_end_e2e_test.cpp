// The end of a mission in a real run: a victory typed on the console writes
// the results file the front end reads, the pod-slot file goes, and the
// client ends by itself; a skirmish writes its outcome or ends for want of
// a navigation graph.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/console_input.h"
#include "tests/e2e/fixed_clock.h"
#include "tests/support/temp_dir.h"
#include "tools/mission_files/mission_files.h"
#include "tools/sample_world/sample_world.h"

namespace {

// A console line typed at the pass.
using e2e::console;

TEST(DirectMissionEndE2e, AVictoryWritesTheResultsAndTheClientEnds) {
  test_support::TempDir dir;
  ASSERT_TRUE(sample_world::build(dir.str()));
  dir.write("GAME.CFG", "logfile 1\r\n");
  mission_files::PodSlotFile squad = mission_files::sampleSquad();
  // The front end writes the player's name whole, blanks and all.
  squad.slots[0].name = "Commander Vale";
  dir.write("CITY.CFG", mission_files::podSlotFile(squad));
  std::string input;
  input += console(10, "/wobbin");
  input += console(20, "/victory");
  // Far beyond the four seconds the end takes: the client is gone by then.
  input += console(1500, "/pos");
  input += "3000 close\n";
  dir.write("keys.txt", input);
  const auto run =
      test_support::runProgram(test_support::binDir() / "direct", {"notimer"}, dir.path(),
                               {"VORANTIS_INPUT=" + (dir / "keys.txt").string()});
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  const std::string log = test_support::readText(dir / "bug.lst");
  EXPECT_EQ(log.find("Shutdown reason"), std::string::npos) << log;
  const std::string results = test_support::readText(dir / "GamesOut.cfg");
  const std::vector<std::string> perf = {
      "PERF_START",
      "no_destroyed_voranpods_player 0",
      "no_destroyed_tanks_player 0",
      "no_destroyed_base_defences_player 0",
      "no_destroyed_towers_player 0",
      "no_destroyed_voranpods_squad 0",
      "no_destroyed_tanks_squad 0",
      "no_destroyed_base_defences_squad 0",
      "no_destroyed_towers_squad 0",
      "shots_fired_by_player 0",
      "shots_fired_by_squad 0",
      "pct_hit_by_player 0",
      "pct_hit_by_squad 0",
      "no_of_towers_dropped_by_player 0",
      "no_of_towers_dropped_by_squad 0",
      "damage_inflicted_by_player 0",
      "damage_inflicted_by_squad 0",
      "damage_taken_by_player 0",
      "damage_taken_by_squad 0",
      "PERF_END"};
  size_t at = 0;
  for (const std::string& line : perf) {
    const size_t next = results.find(line + "\r\n", at);
    ASSERT_NE(next, std::string::npos) << line << "\n" << results;
    at = next + line.size();
  }
  // The player's pod comes home under the player's own name, the one the
  // front end keeps out of the salvaged pilots.
  EXPECT_NE(results.find("ADD_PILOT_TO_SALVAGE=Commander Vale,"), std::string::npos) << results;
  EXPECT_NE(results.find("ADD_SALVAGE_BEGIN\r\n"), std::string::npos) << results;
  EXPECT_NE(results.find("ADD_SALVAGE_END\r\n"), std::string::npos) << results;
  const std::string end = "END_GAMESOUT.CFG\r\n";
  ASSERT_GE(results.size(), end.size()) << results;
  EXPECT_EQ(results.substr(results.size() - end.size()), end) << results;
  EXPECT_FALSE(std::filesystem::exists(dir / "CITY.CFG"));
  // Ended by its end timer, long before the window's close.
  EXPECT_NE(log.find("GameMessage: Wobbin mode enabled."), std::string::npos) << log;
  EXPECT_EQ(log.find("GameMessage: Pos:"), std::string::npos) << log;
}

// Shift counts as it was when Q was typed, however soon it is let go: a
// quick Shift-Q destroys the pod and the client ends by itself, where Q
// alone only says how to quit.
TEST(DirectMissionEndE2e, AQuickShiftQQuitsAndQAloneOnlyWarns) {
  struct Case {
    const char* keys;
    bool quits;
  };
  const Case cases[] = {
      {"30 keydown SHIFT\n31 key Q\n32 keyup SHIFT\n", true},
      {"31 key Q\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    test_support::TempDir dir;
    ASSERT_TRUE(sample_world::build(dir.str()));
    dir.write("GAME.CFG", "logfile 1\r\n");
    // A quit's end timer ends the client long before the position asked for
    // here; the close only stops a run that goes on.
    dir.write("keys.txt", console(10, "/wobbin") + c.keys +
                              (c.quits ? console(3000, "/pos") + "3100 close\n" : "100 close\n"));
    const auto run =
        test_support::runProgram(test_support::binDir() / "direct", {"notimer"}, dir.path(),
                                 {"VORANTIS_INPUT=" + (dir / "keys.txt").string()});
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    const std::string log = test_support::readText(dir / "bug.lst");
    EXPECT_NE(log.find("GameMessage: Wobbin mode enabled."), std::string::npos) << log;
    const auto has = [&](const char* line) { return log.find(line) != std::string::npos; };
    EXPECT_EQ(has("GameMessage: Press Shift-Q to quit game."), !c.quits) << log;
    EXPECT_EQ(has("GameMessage: player killed himself."), c.quits) << log;
    EXPECT_FALSE(has("GameMessage: Pos:")) << log;
  }
}

TEST(DirectMissionEndE2e, ASkirmishStartsInTheSampleWorld) {
  test_support::TempDir dir;
  ASSERT_TRUE(sample_world::build(dir.str()));
  dir.write("GAME.CFG", "logfile 1\r\n");
  std::string input;
  input += console(10, "/wobbin");
  input += console(20, "/victory");
  input += "3000 close\n";
  dir.write("keys.txt", input);
  const auto run = test_support::runProgram(test_support::binDir() / "direct",
                                            {"notimer", "skirmish"}, dir.path(),
                                            {"VORANTIS_INPUT=" + (dir / "keys.txt").string(),
                                             e2e::kFixedClock});
  // On this date the director finds a node near the centre it draws. The
  // results say the skirmish is over and that it was won, and end as the
  // front end waits for.
  const std::string results = test_support::readText(dir / "GamesOut.cfg");
  EXPECT_EQ(results.rfind("Skirmish Complete\r\nPRIMARY_END_GAME=1\r\n", 0), 0u)
      << results << run.stderrText;
  EXPECT_NE(results.find("PERF_START\r\n"), std::string::npos) << results;
  const std::string end = "END_GAMESOUT.CFG\r\n";
  ASSERT_GE(results.size(), end.size()) << results;
  EXPECT_EQ(results.substr(results.size() - end.size()), end);
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
}

// The campaign's random skirmish: skirmish.cfg brings the squad's pod
// slots before its keys, so the client plays it as a mission of the
// campaign and its results carry the end-game codes (and end as the front
// end waits for), not the one line of a skirmish.
TEST(DirectMissionEndE2e, ACampaignSkirmishWithItsSquadWritesFullResults) {
  test_support::TempDir dir;
  ASSERT_TRUE(sample_world::build(dir.str()));
  dir.write("GAME.CFG", "logfile 1\r\n");
  const std::string cfg = mission_files::podSlotFile(mission_files::sampleSquad()) +
                          "MAP_NAME 9\r\nPLAYER_CLAN 0\r\nENEMY_CLAN 1\r\nENEMY_FORCE 0\r\n";
  dir.write("skirmish.cfg", cfg);
  std::string input;
  input += console(10, "/wobbin");
  input += console(20, "/victory");
  input += "3000 close\n";
  dir.write("keys.txt", input);
  const auto run = test_support::runProgram(test_support::binDir() / "direct",
                                            {"notimer", "skirmish"}, dir.path(),
                                            {"VORANTIS_INPUT=" + (dir / "keys.txt").string(),
                                             e2e::kFixedClock});
  const std::string results = test_support::readText(dir / "GamesOut.cfg");
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_NE(results.find("PRIMARY_END_GAME=1\r\n"), std::string::npos) << results;
  const std::string end = "END_GAMESOUT.CFG\r\n";
  ASSERT_GE(results.size(), end.size()) << results;
  EXPECT_EQ(results.substr(results.size() - end.size()), end) << results;
  EXPECT_TRUE(std::filesystem::exists(dir / "skirmish.cfg")) << "the front end's file stays";
}

}  // namespace
