/*
 * Checks that a random skirmish drawn for a campaign's level, mission + launchCount − 3, gives
 * fixed settings once the generator is seeded. Writing the file adds one to launchCount and marks
 * the mission launched. The file is the campaign's client loadout text followed by the drawn keys.
 * A sweep over 300 seeds checks that the map is never 5 to 8, and which draws stay fixed at level
 * 7.
 */
#include "frontend/screens/random_skirmish.h"

#include <gtest/gtest.h>

#include <string>

#include "client/util/random.h"
#include "tests/frontend/screens/campaign/campaign_fixture.h"

namespace campaigntest {
namespace {

class RandomSkirmishTest : public CampaignTest {
 protected:
  // A campaign of clan 2 at level mission + launchCount - 3.
  void atLevel(int32_t mission, int32_t launchCount) {
    // The friendly raven and tank counts in the file echo the 3 and 2 set here.
    state->clan = 2;
    state->mission = mission;
    state->launchCount = launchCount;
    state->ravenCount = 3;
    state->tankCount = 2;
  }
};

// Each case reseeds with 1, so the draws repeat: 1 + 9 − 3 = 7, 20 + 13 − 3 = 30, and 1 − 1 − 3 =
// −3, which takes the first level's settings.
TEST_F(RandomSkirmishTest, SeededDrawsGiveTheKnownFiles) {
  struct Case {
    int32_t mission, launchCount;
    const char* keys;
  };
  const Case cases[] = {
      {1, 9,  // level 7
       "MAP_NAME 21\r\n"
       "PLAYER_CLAN 1\r\n"
       "FRIENDLY_POWER_GRID 3\r\n"
       "ENEMY_FORCE 1\r\n"
       "NUMBER_OF_FRIENDLY_VORANPODS -1\r\n"
       "NUMBER_OF_FRIENDLY_RAVENS 3\r\n"
       "NUMBER_OF_FRIENDLY_TANKS 2\r\n"
       "NUMBER_OF_FRIENDLY_TURRETS 1\r\n"
       "FRIENDLY_TURRET_TYPE 3\r\n"
       "ENEMY_CLAN 0\r\n"
       "ENEMY_TURRET_TYPE 3\r\n"
       "ENEMY_ARMAMENT_LEVEL 0\r\n"
       "ENEMY_POWER_GRID 0\r\n"
       "NUMBER_OF_ENEMY_RAVENS 1\r\n"
       "NUMBER_OF_ENEMY_TANKS 4\r\n"
       "NUMBER_OF_ENEMY_TURRETS 6\r\n"},
      {20, 13,  // level 30
       "MAP_NAME 21\r\n"
       "PLAYER_CLAN 1\r\n"
       "FRIENDLY_POWER_GRID 0\r\n"
       "ENEMY_FORCE 4\r\n"
       "NUMBER_OF_FRIENDLY_VORANPODS -1\r\n"
       "NUMBER_OF_FRIENDLY_RAVENS 3\r\n"
       "NUMBER_OF_FRIENDLY_TANKS 2\r\n"
       "NUMBER_OF_FRIENDLY_TURRETS 5\r\n"
       "FRIENDLY_TURRET_TYPE 3\r\n"
       "ENEMY_CLAN 0\r\n"
       "ENEMY_TURRET_TYPE 3\r\n"
       "ENEMY_ARMAMENT_LEVEL 5\r\n"
       "ENEMY_POWER_GRID 0\r\n"
       "NUMBER_OF_ENEMY_RAVENS 1\r\n"
       "NUMBER_OF_ENEMY_TANKS 4\r\n"
       "NUMBER_OF_ENEMY_TURRETS 6\r\n"},
      {1, -1,  // level -3: the first level's settings
       "MAP_NAME 21\r\n"
       "PLAYER_CLAN 1\r\n"
       "FRIENDLY_POWER_GRID 4\r\n"
       "ENEMY_FORCE 0\r\n"
       "NUMBER_OF_FRIENDLY_VORANPODS -1\r\n"
       "NUMBER_OF_FRIENDLY_RAVENS 3\r\n"
       "NUMBER_OF_FRIENDLY_TANKS 2\r\n"
       "NUMBER_OF_FRIENDLY_TURRETS 0\r\n"
       "FRIENDLY_TURRET_TYPE 0\r\n"
       "ENEMY_CLAN 3\r\n"
       "ENEMY_TURRET_TYPE 0\r\n"
       "ENEMY_ARMAMENT_LEVEL 0\r\n"
       "ENEMY_POWER_GRID 0\r\n"
       "NUMBER_OF_ENEMY_RAVENS 1\r\n"
       "NUMBER_OF_ENEMY_TANKS 0\r\n"
       "NUMBER_OF_ENEMY_TURRETS 0\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mission + c.launchCount - 3);
    randomSeed(1);
    atLevel(c.mission, c.launchCount);
    ASSERT_TRUE(WriteRandomSkirmish(*state, "skirmish.cfg"));
    EXPECT_EQ(state->launchCount, c.launchCount + 1);
    EXPECT_TRUE(state->MissionLaunched());
    const std::string text = test_support::readText(dir.path() / "skirmish.cfg");
    EXPECT_EQ(text, state->ClientLoadoutText() + c.keys);
  }
}

// At level 7, every seed gives power grid 3, enemy force 1, turret type 3, one or two friendly
// turrets, player clan 1, one enemy raven, and an enemy clan other than the player's.
TEST_F(RandomSkirmishTest, MapIsNeverFiveToEightAndLevelSevenKeepsItsBands) {
  atLevel(1, 9);
  for (uint32_t seed = 1; seed <= 300; seed++) {
    randomSeed(seed);
    // launchCount is set back to 9 on each round, so the level stays 7 whatever the draw does to
    // it.
    state->launchCount = 9;
    const RandomSkirmish s = DrawRandomSkirmish(*state);
    ASSERT_TRUE(s.mapName >= 1 && s.mapName <= 21 && (s.mapName < 5 || s.mapName > 8)) << s.mapName;
    ASSERT_EQ(s.friendlyPowerGrid, 3);
    ASSERT_EQ(s.enemyForce, 1);
    ASSERT_EQ(s.friendlyTurretType, 3);
    ASSERT_TRUE(s.friendlyTurrets == 1 || s.friendlyTurrets == 2);
    ASSERT_EQ(s.playerClan, 1);
    ASSERT_NE(s.enemyClan, 1);
    ASSERT_EQ(s.enemyRavens, 1);
  }
}

}  // namespace
}  // namespace campaigntest
