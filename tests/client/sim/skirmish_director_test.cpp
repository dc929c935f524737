#include "client/sim/skirmish_director.h"

#include <gtest/gtest.h>

#include <string>

#include "client/core/type_codes.h"
#include "tools/mission_files/mission_files.h"

namespace {

SkirmishDirector load(const std::string& text) {
  SkirmishDirector d;
  d.LoadConfigText(text);
  return d;
}

TEST(SkirmishDirectorTest, TheFrontEndsFileFixesCityTeamAndForces) {
  const SkirmishDirector d = load(mission_files::skirmishCfg(mission_files::sampleSkirmish()));
  const SkirmishDirector::Record& r = d.Current();
  EXPECT_EQ(d.CityNumber(), 19);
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

TEST(SkirmishDirectorTest, ValueTables) {
  struct Case {
    int32_t map, city;
  } maps[] = {{105, 5}, {17, 1}, {0, 5}, {12, 11}, {20, 12}, {21, 1}, {-3, 1}, {150, 1}};
  for (const Case& c : maps) EXPECT_EQ(SkirmishDirector::CityOfMap(c.map), c.city) << c.map;
  EXPECT_EQ(SkirmishDirector::EnemyPods(5, 2), 9);
  EXPECT_EQ(SkirmishDirector::EnemyPods(1, 0), 2);
  EXPECT_EQ(SkirmishDirector::EnemyPods(3, 1), 6);
  EXPECT_EQ(SkirmishDirector::EnemyPods(4, 0), 8);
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
  SkirmishDirector d = load(
      "name0 Ace\r\nNAME9 Nine\r\nNAME6 " + std::string(5000, 'x') +
      "\r\nNUMBER_OF_FRIENDLY_VORANPODS -5\r\nNUMBER_OF_ENEMY_TANKS 100000\r\n"
      "NUMBER_OF_FRIENDLY_RAVENS 03\r\nMAP_NAME\r\nPOD_SLOT_BEGIN\r\nENEMY_FORCE 99999999999\n");
  const SkirmishDirector::Record& r = d.Current();
  EXPECT_EQ(r.names[0], "Ace");
  EXPECT_LE(r.names[6].size(), SkirmishDirector::kNameSize);
  EXPECT_EQ(r.friendlyPods, 0);
  EXPECT_EQ(r.enemyTanks, SkirmishDirector::kMaxTanks);
  EXPECT_EQ(r.friendlyRavens, 3);
  EXPECT_EQ(r.mapIndex, 0);
  EXPECT_EQ(r.mode, 2);
  EXPECT_EQ(r.enemyForce, INT32_MAX);

  // NAME0..NAME6 first, then the team's name with the friendly count.
  SkirmishDirector unnamed = load("");
  for (int i = 0; i < 7; ++i) EXPECT_EQ(unnamed.NextPodName(true, 0), "FULL");
  EXPECT_EQ(unnamed.NextPodName(true, 0), "Disciple8");
  EXPECT_EQ(unnamed.NextPodName(false, 8), "Knight1");
  EXPECT_EQ(unnamed.NextPodName(false, 2), "Liberator2");
  EXPECT_EQ(unnamed.NextPodName(false, 3), "Alliance3");
}

}  // namespace
