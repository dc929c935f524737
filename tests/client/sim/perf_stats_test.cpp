#include "client/sim/perf_stats.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "client/core/type_codes.h"

namespace {

// Ids 1 (the player) and 2..4 (squad) are pods of team 0; 10.. belong to
// team 1.
struct Roster : PerfWorld {
  bool Multiplayer() override { return multiplayer; }
  int32_t PlayerId() override { return 1; }
  int32_t PlayerTeam() override { return 0; }
  bool Object(int32_t id, int32_t* type, int32_t* team) override {
    auto it = objects.find(id);
    if (it == objects.end()) return false;
    *type = it->second.first;
    *team = it->second.second;
    return true;
  }
  bool multiplayer = false;
  std::map<int32_t, std::pair<int32_t, int32_t>> objects = {
      {1, {E_VORANPOD, 0}}, {2, {E_VORANPOD, 0}}, {3, {E_HTANK, 0}},  {4, {E_TOWER, 0}},
      {10, {E_VORANPOD, 1}}, {11, {E_HTANK, 1}},  {12, {E_BASED, 1}}, {13, {E_AIRD, 1}},
      {14, {E_TOWER, 1}},    {15, {E_RAVEN, 1}}};
};

class PerfStatsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PerfStats::Reset();
    PerfStats::SetWorld(&roster_);
  }
  void TearDown() override {
    PerfStats::SetWorld(nullptr);
    PerfStats::Reset();
  }
  std::string block() {
    std::string out;
    PerfStats::Write(&out);
    return out;
  }
  Roster roster_;
};

TEST_F(PerfStatsTest, HitPercentageFromShotsAndHeavyHits) {
  for (int i = 0; i < 40; ++i) PerfStats::CountShot(1, 0);
  for (int i = 0; i < 10; ++i) {
    const PerfStats::ShotScope shot(PerfStats::NewShot());
    PerfStats::CountDamage(10, 1, 0, 101);
  }
  {
    const PerfStats::ShotScope shot(PerfStats::NewShot());
    PerfStats::CountDamage(10, 1, 0, 100);  // not above 100: no hit
  }
  const std::string out = block();
  EXPECT_NE(out.find("pct_hit_by_player 25\n"), std::string::npos);
  EXPECT_NE(out.find("pct_hit_by_squad 0\n"), std::string::npos);
  EXPECT_NE(out.find("damage_inflicted_by_player 1110\n"), std::string::npos);
}

// A shell that hits one enemy and blasts four more, some of them twice
// over (bomblets of the same pull), is still one hit; damage that comes
// from no shot (a mine, a charge) is damage without a hit.
TEST_F(PerfStatsTest, AShotScoresOneHitHoweverManyObjectsItReaches) {
  PerfStats::CountShot(1, 0);
  PerfStats::CountShot(2, 0);
  const int32_t shell = PerfStats::NewShot();
  const int32_t squadShell = PerfStats::NewShot();
  {
    const PerfStats::ShotScope scope(shell);
    PerfStats::CountDamage(10, 1, 0, 800);  // the direct hit
    for (int32_t victim : {10, 11, 12, 13, 14}) PerfStats::CountDamage(victim, 1, 0, 500);
    {
      // A squad-mate's shell bursting inside the player's blast is its own.
      const PerfStats::ShotScope inner(squadShell);
      PerfStats::CountDamage(11, 2, 0, 300);
    }
    PerfStats::CountDamage(12, 1, 0, 300);
  }
  {
    const PerfStats::ShotScope bomblet(shell);
    PerfStats::CountDamage(13, 1, 0, 300);
  }
  PerfStats::CountDamage(14, 1, 0, 900);  // a mine the player laid
  const PerfStats::Counters& c = PerfStats::Current();
  EXPECT_EQ(c.player.hits, 1);
  EXPECT_EQ(c.squad.hits, 1);
  EXPECT_EQ(c.player.damageInflicted, 800 + 5 * 500 + 300 + 300 + 900);
  const std::string out = block();
  EXPECT_NE(out.find("pct_hit_by_player 100\n"), std::string::npos) << out;
  EXPECT_NE(out.find("pct_hit_by_squad 100\n"), std::string::npos) << out;
}

TEST_F(PerfStatsTest, KillsCountOnlyEnemiesOfPods) {
  PerfStats::CountKill(11, 1);   // tank by the player
  PerfStats::CountKill(12, 2);   // base defence by the squad
  PerfStats::CountKill(13, 2);   // air defence by the squad
  PerfStats::CountKill(10, 1);   // pod
  PerfStats::CountKill(14, 1);   // tower
  PerfStats::CountKill(15, 1);   // a raven is not counted
  PerfStats::CountKill(2, 1);    // friendly
  PerfStats::CountKill(11, 3);   // by a squad tank
  PerfStats::CountKill(99, 1);   // gone
  const PerfStats::Counters& c = PerfStats::Current();
  EXPECT_EQ(c.player.tanks, 1);
  EXPECT_EQ(c.player.voranpods, 1);
  EXPECT_EQ(c.player.towers, 1);
  EXPECT_EQ(c.squad.baseDefences, 2);
  EXPECT_EQ(c.squad.tanks, 0);
}

TEST_F(PerfStatsTest, DamageDropsAndShotsBySide) {
  PerfStats::CountDamage(1, 10, 0, 50);   // taken by the player
  PerfStats::CountDamage(3, 10, 0, 70);   // taken by the squad
  PerfStats::CountDamage(10, 0, 0, 500);  // no attacker id
  PerfStats::CountDamage(10, 3, 0, 500);  // a squad tank inflicts nothing counted
  PerfStats::CountDamage(10, 2, 0, 2147483647);
  PerfStats::CountDamage(10, 2, 0, 2147483647);  // saturates
  PerfStats::CountShot(2, 0);
  PerfStats::CountShot(10, 1);
  PerfStats::CountTowerDrop(1);
  PerfStats::CountTowerDrop(2);
  PerfStats::CountTowerDrop(10);
  const PerfStats::Counters& c = PerfStats::Current();
  EXPECT_EQ(c.player.damageTaken, 50);
  EXPECT_EQ(c.squad.damageTaken, 70);
  EXPECT_EQ(c.squad.damageInflicted, 2147483647);
  EXPECT_EQ(c.squad.shots, 1);
  EXPECT_EQ(c.player.drops, 1);
  EXPECT_EQ(c.squad.drops, 1);
}

TEST_F(PerfStatsTest, TheBlockInOrder) {
  EXPECT_EQ(block(),
            "PERF_START\n"
            "no_destroyed_voranpods_player 0\n"
            "no_destroyed_tanks_player 0\n"
            "no_destroyed_base_defences_player 0\n"
            "no_destroyed_towers_player 0\n"
            "no_destroyed_voranpods_squad 0\n"
            "no_destroyed_tanks_squad 0\n"
            "no_destroyed_base_defences_squad 0\n"
            "no_destroyed_towers_squad 0\n"
            "shots_fired_by_player 0\n"
            "shots_fired_by_squad 0\n"
            "pct_hit_by_player 0\n"
            "pct_hit_by_squad 0\n"
            "no_of_towers_dropped_by_player 0\n"
            "no_of_towers_dropped_by_squad 0\n"
            "damage_inflicted_by_player 0\n"
            "damage_inflicted_by_squad 0\n"
            "damage_taken_by_player 0\n"
            "damage_taken_by_squad 0\n"
            "PERF_END\n");
}

TEST_F(PerfStatsTest, NetworkGamesCountAndWriteNothing) {
  roster_.multiplayer = true;
  PerfStats::CountShot(1, 0);
  PerfStats::CountKill(11, 1);
  PerfStats::CountDamage(10, 1, 0, 500);
  PerfStats::CountTowerDrop(1);
  EXPECT_EQ(block(), "");
  EXPECT_EQ(PerfStats::Current().player.shots, 0);
  EXPECT_EQ(PerfStats::Current().player.tanks, 0);
}

}  // namespace
