// The sample campaign's missions played to their end by keys alone, as a
// player would: no console victory. The landing is won by walking to its
// beacon, the crossing by holding it, the north ridge by shooting its relay
// tower down. Standing still in the landing, or quitting with Shift-Q,
// loses the pod and the mission.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/city_world.h"
#include "tests/e2e/console_input.h"
#include "tests/support/temp_dir.h"

namespace {

struct Mission {
  const char* name;
  const char* keys;
  const char* ending;  // the script's own line as the mission ends
  const char* result;  // lines the results file must hold
};

const Mission kMissions[] = {
    // Straight up the road past the raiders to the beacon.
    {"terall24", "60 keydown UP\n", "Beacon reached.", "PRIMARY_END_GAME=1\r\n"},
    // Twenty seconds of game time standing at the crossing.
    {"terall61", "", "The crossing is held. Well done.", "PRIMARY_END_GAME=1\r\n"},
    // T takes the nearest object (the wingman beside the pod), Tab the next
    // one (the tower ahead); the wingman takes the leader's target.
    {"terall60", "40 key T\n50 key TAB\n60 key 1\n80 keydown SPACE\n", "The relay tower is down.",
     "PRIMARY_END_GAME=1\r\n"},
    // Shift held across the Q: the pod is destroyed and the mission lost.
    {"terall61", "60 keydown SHIFT\n62 key Q\n80 keyup SHIFT\n", "Your pod is down.",
     "PRIMARY_END_GAME=2\r\n"},
    // Standing where the pod lands: the raiders come to it and shoot it
    // down, though it never fires back.
    {"terall24", "", "You $5were destroyed by $2Raider", "PRIMARY_END_GAME=2\r\n"},
};

TEST(DirectMissionsE2e, EachSampleMissionIsWonOrLostByPlayingIt) {
  test_support::TempDir dir;
  // The city's streets: the road north, the crossing and the ridge.
  ASSERT_TRUE(e2e::buildCityWorld(dir));
  dir.write("GAME.CFG", "logfile 1\r\nMouse_Enable 0\r\nAutoHeadTracking 0\r\n");
  for (const Mission& m : kMissions) {
    SCOPED_TRACE(m.name);
    std::filesystem::remove(dir / "GamesOut.cfg");
    // The client leaves by itself a few seconds after the end; the close
    // only stops a run that never ends.
    // Nothing needs drawing: the run is the simulation's.
    dir.write("keys.txt",
              e2e::console(10, "/wobbin") + e2e::console(20, "/world") + m.keys + "30000 close\n");
    const auto run =
        test_support::runProgram(test_support::binDir() / "direct", {"script", m.name, "notimer"},
                                 dir.path(), {"VORANTIS_INPUT=" + (dir / "keys.txt").string()});
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    const std::string log = test_support::readText(dir / "bug.lst");
    EXPECT_NE(log.find(m.ending), std::string::npos) << log;
    const std::string results = test_support::readText(dir / "GamesOut.cfg");
    EXPECT_NE(results.find(m.result), std::string::npos) << results;
    // The ridge's tower is brought down with the pilot's own gun too.
    if (std::string(m.name) == "terall60")
      EXPECT_EQ(results.find("damage_inflicted_by_player 0\r\n"), std::string::npos) << results;
  }
}

}  // namespace
