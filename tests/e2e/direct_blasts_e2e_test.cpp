// Blasts in real runs of the client: the player's pod lays a mine that an
// enemy pod sets off by coming near, or lobs a mortar shell that comes down
// on a tower. Each mission's script watches an enemy the player never hits
// and says when the player hurts it; only the blast can reach it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/e2e/city_world.h"
#include "tests/e2e/console_input.h"
#include "tests/support/temp_dir.h"
#include "tools/mission_files/mission_files.h"
#include "tools/slb/slb_writer.h"
#include "tools/vrxasm/vrxasm.h"

namespace {

// The mission: the player's team 0 in the sample city; `place` creates the
// objects and leaves the watched one's id in `watched`. The player's hurting
// it is the victory.
std::string mission(const std::string& place) {
  return R"(
.team 0
.city 7
.stack 64
.memory 512
.player player
.tick tick
.pods pods
.tanks tanks

        PUSHSTR "create_voranpod"
        CONFIG
)" + place +
         R"(
        PUSH 3                  ; report its damage
        PUSH watched
        LOAD
        NOTIFYWHEN
        HANDLER hurt_end, hurt, 8
        PUSH watched
        LOAD
        PUSH player
        LOAD
        ISDAMAGED
        HALT
hurt:   PUSHSTR "The player's blast hurt the watched enemy."
        TEXTSTR
        SHOWTEXT
        VICTORY
        HALT
hurt_end:
        HALT

watched: .word -1
player: .word -1
tick:   .word 0
pods:   .word 0
tanks:  .word 0
)";
}

struct Blast {
  const char* name;
  const char* module;  // the player's only bay
  std::string place;
  const char* keys;
};

// An enemy pod 4000 ahead of the player, who lays a mine just ahead
// once the pod has come down to the ground, and fires nothing.
const char* const kRaider = R"(
        PUSH 0
        PUSH 0
        PUSH 4000
        PUSH 0
        PUSH 1
        PUSHSTR "Raider"
        CREATEPOD
        PUSH watched
        STORE
)";

// Two enemy towers far ahead: the player's mortar aims at the nearer one
// (T takes the nearest object); the watched one stands 3000 to its side,
// out of the shell's path.
const char* const kTowers = R"(
        PUSH 0
        PUSH 0
        PUSH 40000
        PUSH 0
        PUSH 1
        PUSH 20                 ; E_TOWER
        CREATE
        DROP
        PUSH 3000
        PUSH 0
        PUSH 40500
        PUSH 0
        PUSH 1
        PUSH 20
        CREATE
        PUSH watched
        STORE
)";

TEST(DirectBlastsE2e, AMineAndAMortarShellHurtAnEnemyTheyNeverHit) {
  const Blast blasts[] = {
      {"mine", "M_MINES", kRaider, "200 key 1\n"},
      {"mortar", "M_MORTAR", kTowers, "190 key T\n200 key 1\n220 keydown SPACE\n240 keyup SPACE\n"},
  };
  test_support::TempDir dir;
  ASSERT_TRUE(e2e::buildCityWorld(dir));
  dir.write("GAME.CFG", "logfile 1\r\nMouse_Enable 0\r\nAutoHeadTracking 0\r\n");
  for (const Blast& b : blasts) {
    SCOPED_TRACE(b.name);
    std::filesystem::remove(dir / "GamesOut.cfg");
    ASSERT_TRUE(slb_writer::writeLibrary(
        (dir / "TEST.SLB").string(), {{"TEST.VRX", vrxasm::assembleOrThrow(mission(b.place))}}));
    // The pilot's pod slot: the player's pod carries the one module.
    mission_files::PilotSlot pilot;
    pilot.name = "Vale";
    pilot.price = 4.25;
    pilot.bravery = 90;
    pilot.gunnery = 95;
    pilot.model = 3;
    pilot.fixedModules = {b.module};
    mission_files::PodSlotFile slots;
    slots.slots = {pilot};
    dir.write("TEST.CFG", mission_files::podSlotFile(slots));
    // Nothing needs drawing: the run is the simulation's. The close only
    // stops a run that never ends.
    dir.write("keys.txt",
              e2e::console(10, "/wobbin") + e2e::console(20, "/world") + b.keys + "1500 close\n");
    const auto run =
        test_support::runProgram(test_support::binDir() / "direct", {"notimer", "script", "TEST"},
                                 dir.path(), {"VORANTIS_INPUT=" + (dir / "keys.txt").string()});
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    const std::string log = test_support::readText(dir / "bug.lst");
    EXPECT_NE(log.find("Adding module " + std::string(b.module) + " for Vale"), std::string::npos)
        << log;
    EXPECT_NE(log.find("GameMessage: The player's blast hurt the watched enemy."),
              std::string::npos)
        << log;
    const std::string results = test_support::readText(dir / "GamesOut.cfg");
    EXPECT_NE(results.find("PRIMARY_END_GAME=1\r\n"), std::string::npos);
    // The blast's damage is the player's in the performance block.
    const std::string key = "damage_inflicted_by_player ";
    const size_t at = results.find(key);
    ASSERT_NE(at, std::string::npos) << results;
    EXPECT_GT(std::atoi(results.c_str() + at + key.size()), 0) << results;
    // The shell hits the nearer tower and its blast reaches both: still one
    // shot, and at most one hit.
    const std::string pct = "pct_hit_by_player ";
    const size_t p = results.find(pct);
    ASSERT_NE(p, std::string::npos) << results;
    EXPECT_LE(std::atoi(results.c_str() + p + pct.size()), 100) << results;
  }
}

}  // namespace
