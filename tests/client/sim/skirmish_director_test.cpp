/*
 * Checks SkirmishDirector, which parses skirmish config text into a Record of clans, forces, names
 * and mode, answers lookups from static tables, and drives a SkirmishWorld to build the battle.
 * Most tests load text with LoadConfigText, read Current and the derived city and team numbers,
 * then hand a recording world to Setup. Setup places the player, creates and names pods, spawns
 * towers, turrets and escorts, fills inventories and schedules a timed event whose handle comes
 * from Register. One test goes through the SkirmishEntry exports instead, which read skirmish.cfg
 * from the current directory and write the mode into gGame.skirmish.
 */
#include "client/sim/skirmish_director.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/core/game.h"
#include "client/core/seams/sim_seam.h"
#include "client/core/type_codes.h"
#include "platform/os/file.h"
#include "tests/support/temp_dir.h"
#include "tools/mission_files/mission_files.h"

namespace {

// Parses text straight into a fresh director, with no file involved.
SkirmishDirector load(const std::string& text) {
  SkirmishDirector d;
  d.LoadConfigText(text);
  return d;
}

TEST(SkirmishDirectorTest, TheFrontEndsFileFixesCityTeamAndForces) {
  const SkirmishDirector d = load(mission_files::skirmishCfg(mission_files::sampleSkirmish()));
  const SkirmishDirector::Record& r = d.Current();
  EXPECT_EQ(d.CityNumber(), 19);
  // The config's clan numbers are one more than the team numbers returned here.
  EXPECT_EQ(d.PlayerTeam(), 0);  // clan 1, stored 2
  EXPECT_EQ(d.EnemyTeam(), 1);
  EXPECT_EQ(r.timeOfDay, 2);
  EXPECT_EQ(r.friendlyArmament, 2);  // as written
  EXPECT_EQ(r.friendlyPods, 2);
  EXPECT_EQ(r.names[0], "Commander");
  EXPECT_EQ(r.names[1], "Hawk");
  EXPECT_EQ(r.names[2], "FULL");
  EXPECT_EQ(r.mode, 1);
  EXPECT_TRUE(d.TeamFlag(0));  // city 19
}

// The game's own load sets the game mode word: a file that brings the
// squad (the campaign's random skirmish) makes a skirmish of mode 2, whose
// results carry the end-game codes the campaign reads back.
TEST(SkirmishDirectorTest, AFileWithPodSlotsRaisesTheGameMode) {
  // loadConfig reads skirmish.cfg from the current directory, so the test moves into a temporary
  // one and moves back at the end.
  test_support::TempDir dir;
  const std::string old = platform::currentDirectory().value_or(".");
  ASSERT_TRUE(platform::setCurrentDirectory(dir.str()));
  const SkirmishExports& entry = SkirmishEntry::Exports();
  struct Case {
    const char* file;
    int32_t mode;
  };
  // A file with only MAP_NAME keeps mode 1, and a POD_SLOT block raises the mode to 2.
  for (const Case& c : {Case{"MAP_NAME 3\r\n", 1},
                        Case{"POD_SLOT_BEGIN\r\nPILOT=Kell,1.0,1,1,1,1,1,1,0\r\n"
                             "POD_SLOT_END\r\nMAP_NAME 3\r\n",
                             2}}) {
    dir.write("skirmish.cfg", c.file);
    gGame.skirmish = 1;
    ASSERT_TRUE(entry.create());
    ASSERT_TRUE(entry.loadConfig());
    EXPECT_EQ(gGame.skirmish, c.mode) << c.file;
  }
  // Without the file, loadConfig fails and leaves the mode it found.
  platform::deleteFile("skirmish.cfg");
  gGame.skirmish = 1;
  EXPECT_FALSE(entry.loadConfig());
  EXPECT_EQ(gGame.skirmish, 1);
  // gGame is global, so it is put back to 0 for the tests that follow.
  gGame.skirmish = 0;
  platform::setCurrentDirectory(old);
}

TEST(SkirmishDirectorTest, ValueTables) {
  struct Case {
    int32_t map, city;
  } maps[] = {{105, 5}, {17, 1}, {0, 5}, {12, 11}, {20, 12}, {21, 1}, {-3, 1}, {150, 1}};
  for (const Case& c : maps) EXPECT_EQ(SkirmishDirector::CityOfMap(c.map), c.city) << c.map;
  EXPECT_EQ(SkirmishDirector::EnemyPods(5, 2), 9);
  EXPECT_EQ(SkirmishDirector::EnemyPods(1, 0), 2);
  EXPECT_EQ(SkirmishDirector::EnemyPods(3, 1), 6);
  EXPECT_EQ(SkirmishDirector::EnemyPods(4, 0), 8);
  // However large the second argument, the count stops at kMaxPods.
  EXPECT_EQ(SkirmishDirector::EnemyPods(5, 1000000), SkirmishDirector::kMaxPods);
  EXPECT_EQ(SkirmishDirector::TowerCount(3), 8);
  EXPECT_EQ(SkirmishDirector::TowerCount(1), 0);
  EXPECT_EQ(SkirmishDirector::TowerCount(5), 32);
  EXPECT_EQ(SkirmishDirector::TeamOfClan(4), 2);
  EXPECT_EQ(SkirmishDirector::TeamOfClan(9), 3);
  EXPECT_EQ(SkirmishDirector::PodClass(1), E_POD_MK1);
  EXPECT_EQ(SkirmishDirector::PodClass(0), E_POD_MK2);
  EXPECT_EQ(SkirmishDirector::TurretType(4), E_AIRD);
  EXPECT_EQ(SkirmishDirector::TurretType(7), E_BASED);
}

TEST(SkirmishDirectorTest, NamesAndBadValues) {
  // The bad values here: a lower-case key, a name of 5000 characters, a negative count, an
  // oversized count, a leading zero, a key with no value, and a number beyond 32 bits on a line
  // ending in a bare newline.
  SkirmishDirector d = load(
      "name0 Ace\r\nNAME9 Nine\r\nNAME6 " + std::string(5000, 'x') +
      "\r\nNUMBER_OF_FRIENDLY_VORANPODS -5\r\nNUMBER_OF_ENEMY_TANKS 100000\r\n"
      "NUMBER_OF_FRIENDLY_RAVENS 03\r\nMAP_NAME\r\nPOD_SLOT_BEGIN\r\nENEMY_FORCE 99999999999\n");
  const SkirmishDirector::Record& r = d.Current();
  EXPECT_EQ(r.names[0], "Ace");
  EXPECT_LE(r.names[6].size(), SkirmishDirector::kNameSize);
  // A negative count becomes 0, and an oversized one is clipped to kMaxTanks.
  EXPECT_EQ(r.friendlyPods, 0);
  EXPECT_EQ(r.enemyTanks, SkirmishDirector::kMaxTanks);
  EXPECT_EQ(r.friendlyRavens, 3);
  EXPECT_EQ(r.mapIndex, 0);
  EXPECT_EQ(r.mode, 2);
  // ENEMY_FORCE saturates instead of wrapping.
  EXPECT_EQ(r.enemyForce, INT32_MAX);

  // NAME0..NAME6 first, then the team's name with the friendly count.
  SkirmishDirector unnamed = load("");
  // An empty config leaves all seven names at "FULL".
  for (int i = 0; i < 7; ++i) EXPECT_EQ(unnamed.NextPodName(true, 0), "FULL");
  EXPECT_EQ(unnamed.NextPodName(true, 0), "Disciple8");
  EXPECT_EQ(unnamed.NextPodName(false, 8), "Knight1");
  EXPECT_EQ(unnamed.NextPodName(false, 2), "Liberator2");
  EXPECT_EQ(unnamed.NextPodName(false, 3), "Alliance3");
}

// A world of records: every node request is answered at the band's lower
// edge along +x from the asked point, unless the graph is empty.
class ScriptedSkirmish : public SkirmishWorld {
 public:
  uint32_t Ticks() override { return 1234; }
  void LocalTime(int32_t out[9]) override {
    for (int i = 0; i < 9; ++i) out[i] = i + 1;
  }
  // Answers at the lower edge of the band along +x, with y at 0. That is why the player's y of
  // -100 reads as 100 above the node.
  bool PickNode(const int32_t point[3], int32_t min, int32_t, int32_t out[3]) override {
    if (!nodes) return false;
    out[0] = point[0] + min;
    out[1] = 0;
    out[2] = point[2];
    return true;
  }
  int32_t PlayerId() override { return 1; }
  // A null name means the director keeps the existing one, and it is recorded as "(kept)".
  void PlacePlayer(const int32_t at[3], int32_t podType, const char* name) override {
    player = {at[0], at[1], at[2], podType};
    playerName = name ? name : "(kept)";
  }
  // Ids count up from 100, so the pods of the first test are 100 and 101 for friends and 102 to
  // 110 for the enemy.
  int32_t CreatePod(const int32_t at[3], int32_t podType, const char* name, int32_t team) override {
    pods.push_back({name ? name : "(kept)", team, podType, at[1]});
    return nextId++;
  }
  int32_t Spawn(int32_t type, const int32_t at[3], int32_t team) override {
    ++spawned[{type, team}];
    heights[type] = at[1];
    return nextId++;
  }
  void ScriptEvent(int32_t id, int32_t a, int32_t b, int32_t c) override {
    events.push_back({id, a, b, c});
  }
  void ApplyArmament(int32_t id, int32_t) override { armed.push_back(id); }
  void AddInventory(int32_t team, int32_t type, int32_t count) override {
    inventory[{team, type}] += count;
  }
  bool SendOneToAttack(int32_t) override { return idleEnemy; }
  // The handle the director passes on to Schedule and returns from Handle.
  int32_t Register() override { return 77; }
  void SetTeamFlag(int32_t team, bool on) override { teamFlags[team] = on; }
  void Schedule(int32_t handle, int32_t delay) override { scheduled = {handle, delay}; }
  // Throws instead of ending the process, so a test can catch the message.
  [[noreturn]] void Fatal(const char* text) override { throw std::runtime_error(text); }

  struct Pod {
    std::string name;
    int32_t team, type, y;
  };
  bool nodes = true;
  bool idleEnemy = true;
  std::vector<int32_t> player;
  std::string playerName;
  std::vector<Pod> pods;
  std::map<std::pair<int32_t, int32_t>, int32_t> spawned, inventory;
  std::map<int32_t, int32_t> heights;
  std::map<int32_t, bool> teamFlags;
  std::vector<std::vector<int32_t>> events;
  std::vector<int32_t> armed;
  std::pair<int32_t, int32_t> scheduled;
  int32_t nextId = 100;
};

TEST(SkirmishSetupTest, ForcesNamesTowersAndEscorts) {
  // Clan 1 (team 0) against clan 2 (team 1); 2 friendly pods and force 4.
  SkirmishDirector d = load(
      "PLAYER_CLAN 1\r\nENEMY_CLAN 2\r\nNUMBER_OF_FRIENDLY_VORANPODS 2\r\nENEMY_FORCE 4\r\n"
      "FRIENDLY_POWER_GRID 2\r\nENEMY_POWER_GRID 1\r\nNUMBER_OF_FRIENDLY_TANKS 2\r\n"
      "NUMBER_OF_ENEMY_TANKS 1\r\nNUMBER_OF_FRIENDLY_RAVENS 1\r\nNUMBER_OF_FRIENDLY_TURRETS 3\r\n"
      "FRIENDLY_TURRET_TYPE 2\r\nPLAYER_VORANPOD_TYPE 2\r\nNAME0 Ace\r\nNAME1 Hawk\r\n");
  ScriptedSkirmish w;
  // A successful setup returns 1 and schedules handle 77 to fire after 3600.
  EXPECT_EQ(d.Setup(&w), 1);
  EXPECT_EQ(w.scheduled, (std::pair<int32_t, int32_t>{77, 3600}));
  EXPECT_EQ(d.Handle(), 77);
  EXPECT_EQ(w.teamFlags.size(), 4u);
  EXPECT_TRUE(w.teamFlags[0]);  // city 5
  ASSERT_EQ(w.player.size(), 4u);
  EXPECT_EQ(w.player[1], -100);  // 100 above the node
  EXPECT_EQ(w.player[3], E_POD_MK3);
  EXPECT_EQ(w.playerName, "Ace");
  // Two friendly pods and nine enemy pods, created in that order.
  ASSERT_EQ(w.pods.size(), 2u + 9u);
  EXPECT_EQ(w.pods[0].name, "Hawk");
  EXPECT_EQ(w.pods[1].name, "FULL");
  EXPECT_EQ(w.pods[1].team, 0);
  EXPECT_EQ(w.pods[2].name, "Knight1");
  EXPECT_EQ(w.pods[10].name, "Knight9");
  EXPECT_EQ(w.pods[10].team, 1);
  // Power grid 2: 8 towers, and the special kinds in the inventory.
  EXPECT_EQ((w.spawned[{E_TOWER, 0}]), 8);
  // The friendly inventory gets 32 towers and 8 of each special kind.
  EXPECT_EQ((w.inventory[{0, E_TOWER}]), 32);
  EXPECT_EQ((w.inventory[{0, E_LEECHTOWER}]), 8);
  EXPECT_EQ((w.inventory[{0, E_MEGATOWER}]), 8);
  EXPECT_EQ((w.inventory[{0, E_SHIELDTOWER}]), 8);
  // Enemy grid 1 (stored 2): 4 towers near its pods, 16 in its inventory.
  EXPECT_EQ((w.spawned[{E_TOWER, 1}]), 4);
  EXPECT_EQ((w.inventory[{1, E_TOWER}]), 16);
  EXPECT_EQ((w.inventory[{1, E_LEECHTOWER}]), 0);
  EXPECT_EQ((w.spawned[{E_DUALD, 0}]), 3);
  EXPECT_EQ((w.spawned[{E_RAVEN, 0}]), 1);
  // The raven is placed at y -4000.
  EXPECT_EQ(w.heights[E_RAVEN], -4000);
  // Friendly pods follow the player; tanks escort the player or an enemy pod.
  int32_t escortsOfPlayer = 0, escortsOfEnemy = 0;
  for (const auto& e : w.events) {
    // Event 18 is counted as an escort order, and its last argument is the escorted id: 1 for the
    // player, or the id of one of the enemy pods.
    if (e[1] == 18 && e[3] == 1) ++escortsOfPlayer;
    if (e[1] == 18 && e[3] >= 102 && e[3] <= 110) ++escortsOfEnemy;
  }
  // Both friendly pods and both friendly tanks follow the player.
  EXPECT_EQ(escortsOfPlayer, 2 + 2);
  EXPECT_EQ(escortsOfEnemy, 1);
  // The player, the two friends and the nine enemies are each armed once.
  EXPECT_EQ(w.armed.size(), 1u + 2u + 9u);
}

TEST(SkirmishSetupTest, PodSlotModeKeepsNamesAndSlots) {
  SkirmishDirector d = load("POD_SLOT_BEGIN\r\nNUMBER_OF_FRIENDLY_VORANPODS 1\r\nENEMY_FORCE 0\r\n"
                            "FRIENDLY_POWER_GRID 4\r\n");
  ScriptedSkirmish w;
  d.Setup(&w);
  EXPECT_EQ(w.playerName, "(kept)");
  // Force 0 with one friendly pod still produces two enemy pods.
  ASSERT_EQ(w.pods.size(), 1u + 2u);  // force 0 with one friend: at least 2
  EXPECT_EQ(w.pods[0].name, "(kept)");
  // Only the enemy is armed; no towers in the inventory in this mode.
  EXPECT_EQ(w.armed.size(), 2u);
  // In slot mode, power grid 4 spawns 32 towers under team 3.
  EXPECT_EQ((w.spawned[{E_TOWER, 3}]), 32);
  EXPECT_TRUE(w.inventory.empty());
}

TEST(SkirmishSetupTest, NoNodeIsFatalAndTheEventRetasks) {
  SkirmishDirector d = load("");
  ScriptedSkirmish w;
  w.nodes = false;
  // Setup fails through Fatal when PickNode finds no node, and the message is checked before it is
  // rethrown.
  EXPECT_THROW(
      {
        try {
          d.Setup(&w);
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "No circle database to work from.");
          throw;
        }
      },
      std::runtime_error);
  // The timed event asks for the next call 3600 later, whether or not an enemy was free to attack.
  EXPECT_EQ(d.OnTimedEvent(&w), 3600);
  w.idleEnemy = false;
  EXPECT_EQ(d.OnTimedEvent(&w), 3600);
}

}  // namespace
