// A skirmish fought in a real run: the player's pod fires at the enemy it
// picks, the squad and the enemy's pods come to the fight and shoot, units
// fall, and the results file the front end reads counts it all.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "tests/e2e/city_world.h"
#include "tests/e2e/console_input.h"
#include "tests/e2e/fixed_clock.h"
#include "tests/support/temp_dir.h"
#include "tools/mission_files/mission_files.h"

namespace {

using e2e::console;

mission_files::PilotSlot pilot(const char* name, std::vector<std::string> modules) {
  mission_files::PilotSlot s;
  s.name = name;
  s.price = 4.25;
  s.bravery = 90;
  s.gunnery = 95;
  s.model = 3;
  s.fixedModules = std::move(modules);
  return s;
}

// The "name value" lines of the results' performance block.
std::map<std::string, int> performance(const std::string& results) {
  std::map<std::string, int> out;
  const size_t start = results.find("PERF_START");
  const size_t end = results.find("PERF_END");
  if (start == std::string::npos || end == std::string::npos) return out;
  size_t at = results.find('\n', start);
  while (at != std::string::npos && at < end) {
    char name[64];
    int value = 0;
    if (std::sscanf(results.c_str() + at + 1, "%63s %d", name, &value) == 2) out[name] = value;
    at = results.find('\n', at + 1);
  }
  return out;
}

// The front end's campaign skirmish: the player and a squad of three come
// with their pod slots, against the fewest pods the director places (two,
// unarmed) and two hover tanks with them. The squad's slots make the
// results the full campaign kind, with the performance block. It is fought
// in a city where the forces start where the director places them, and in
// the front end's default city, where every pod and tank but the player's
// is flown in from its team's corner and set down by the script's dropships.
struct SkirmishCity {
  const char* map;
  const char* city;
  // The pass by which the fight is over: the dropships take a minute of
  // game time to bring the forces in.
  int passes;
  // Whether the player's spinning gun is sure of a shot. Where the enemy is
  // flown in, the gun cannot pitch up to a pod still in its dropship, and
  // the squad brings the landed pods down before the gun comes round.
  bool playerFires;
};

class DirectSkirmishE2e : public ::testing::TestWithParam<SkirmishCity> {};

TEST_P(DirectSkirmishE2e, AShortSkirmishIsFoughtAndTheResultsCountTheFight) {
  const SkirmishCity where = GetParam();
  test_support::TempDir dir;
  ASSERT_TRUE(e2e::buildCityWorld(dir));
  // The city has the sample city's streets, as `make world` lays them.
  for (const char* ext : {".3DB", ".ALT", ".PVZ", ".glo"})
    std::filesystem::copy_file(dir / (std::string("city7") + ext),
                               dir / (std::string(where.city) + ext));
  // Keys aim the gun; the lowest difficulty keeps the player's side standing.
  dir.write("GAME.CFG",
            "logfile 1\r\ndifficulty 0\r\nMouse_Enable 0\r\nAutoHeadTracking 0\r\n");
  mission_files::PodSlotFile squad;
  squad.slots = {pilot("Vale", {"M_PULSE", "M_PLASMA"})};
  for (const char* name : {"Hawk", "Kite", "Wren"})
    squad.slots.push_back(pilot(name, {"M_GRENADES", "M_GAUSS", "M_PLASMA"}));
  dir.write("skirmish.cfg", mission_files::podSlotFile(squad) +
                                mission_files::skirmishCfg({{"MAP_NAME", where.map},
                                                            {"PLAYER_CLAN", "1"},
                                                            {"ENEMY_CLAN", "2"},
                                                            {"ENEMY_FORCE", "0"},
                                                            {"ENEMY_ARMAMENT_LEVEL", "9"},
                                                            {"NUMBER_OF_FRIENDLY_VORANPODS", "3"},
                                                            {"NUMBER_OF_ENEMY_TANKS", "2"}}));
  std::string input;
  input += console(10, "/wobbin");
  // Nothing needs drawing: the run is the simulation's.
  input += console(20, "/world");
  input += console(30, "/thing");
  input += console(40, "/tazo");
  // The first bay's pulse gun, fired while the pod turns on the spot: the
  // nearest enemy and the next one by turns are the target, and each turn
  // of the pod the gun is raised, level or lowered (centred, then moved).
  input += "50 key 1\n100 keydown SPACE\n100 keydown LEFT\n";
  for (int pass = 120; pass < where.passes; pass += 60)
    input += std::to_string(pass) + ((pass / 60) % 2 ? " key E\n" : " key TAB\n");
  const char* const nod[] = {"A", nullptr, "Z"};
  for (int pass = 370, turn = 0; pass < where.passes; pass += 90, ++turn) {
    input += std::to_string(pass) + " keydown MULTIPLY\n" + std::to_string(pass + 3) +
             " keyup MULTIPLY\n";
    if (const char* key = nod[turn % 3])
      input += std::to_string(pass + 12) + " keydown " + key + "\n" + std::to_string(pass + 20) +
               " keyup " + key + "\n";
  }
  // The battle ends by itself well before; should it not, the victory here
  // still writes the results. The client is gone long before the close.
  input += console(where.passes, "/victory");
  input += std::to_string(where.passes + 1500) + " close\n";
  dir.write("keys.txt", input);
  const auto run = test_support::runProgram(test_support::binDir() / "direct",
                                            {"notimer", "skirmish"}, dir.path(),
                                            {"VORANTIS_INPUT=" + (dir / "keys.txt").string(),
                                             e2e::kFixedClock});
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  const std::string results = test_support::readText(dir / "GamesOut.cfg");
  ASSERT_NE(results.find("PRIMARY_END_GAME=1\r\n"), std::string::npos) << results;
  std::map<std::string, int> perf = performance(results);
  if (where.playerFires) EXPECT_GT(perf["shots_fired_by_player"], 0) << results;
  EXPECT_GT(perf["shots_fired_by_squad"], 0) << results;
  EXPECT_GT(perf["damage_inflicted_by_player"] + perf["damage_inflicted_by_squad"], 0) << results;
  EXPECT_GT(perf["damage_taken_by_player"] + perf["damage_taken_by_squad"], 0) << results;
  int destroyed = 0;
  for (const auto& [name, value] : perf)
    if (name.rfind("no_destroyed_", 0) == 0) destroyed += value;
  EXPECT_GT(destroyed, 0) << results;
  const std::string log = test_support::readText(dir / "bug.lst");
  EXPECT_EQ(log.find("Shutdown reason"), std::string::npos) << log;
  EXPECT_NE(log.find("Enemy forces defeated!!"), std::string::npos)
      << "the battle was ended by the console, not by the enemy's last pod falling";
  // The director's tanks are the script's: its counter of fallen tanks runs
  // whenever the fight brought one down before the last enemy pod fell.
  const int tanks = perf["no_destroyed_tanks_player"] + perf["no_destroyed_tanks_squad"];
  if (tanks > 0)
    EXPECT_NE(log.find("GameMessage: Enemy tanks destroyed: 1"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Cities, DirectSkirmishE2e,
                         ::testing::Values(SkirmishCity{"9", "city9", 1500, true},
                                           SkirmishCity{"119", "city19", 4000, false}),
                         [](const auto& info) { return std::string(info.param.city); });

}  // namespace
