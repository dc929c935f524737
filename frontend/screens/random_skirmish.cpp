/*
 * DrawRandomSkirmish turns the campaign's mission and launch count into one level. It derives
 * every count and type from that level with the client's random generator, using byBand for
 * stepped values and drawFloored for bounded draws. RandomSkirmishKeys prints the result as key
 * lines, and WriteRandomSkirmish puts them after the loadout text in a single file write.
 */
#include "frontend/screens/random_skirmish.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "client/util/random.h"
#include "frontend/screens/campaign/campaign_state.h"
#include "platform/os/file.h"

namespace {

// A band of levels: up to `last` gives `value`.
struct Band {
  int32_t last;
  int32_t value;
};

// Bands are checked in order, so their limits must rise: with {{5, 4}, {10, 3}}, level 7 passes
// the first band and gives 3.
int32_t byBand(int32_t level, std::initializer_list<Band> bands, int32_t above) {
  for (const Band& b : bands) {
    if (level <= b.last) return b.value;
  }
  return above;
}

// 0 without a range; else a draw below range, raised to `floor` when it
// lands at or under it by a second draw. offset moves both draws.
int32_t drawFloored(int32_t range, int32_t floor, int32_t offset) {
  if (range <= 0) return 0;
  // Example: range 2 with floor 3 draws 0 or 1, both at or under the floor, so the result is
  // always 3.
  const int32_t r = randomNext() % range + offset;
  return r <= floor ? floor : randomNext() % range + offset;
}

int32_t playerClanOf(int32_t clan) {
  switch (clan) {
    case 1:
      return 2;
    case 2:
      return 1;
    case 3:
      return 3;
    default:
      return 0;
  }
}

}  // namespace

RandomSkirmish DrawRandomSkirmish(CampaignState& campaign) {
  RandomSkirmish s;
  // Example: mission 2 with 4 launches gives level 3; any result under 0 is held at 0.
  const int32_t level = std::max(campaign.mission + campaign.launchCount - 3, 0);
  // Map numbers are drawn from 1 to 21 and redrawn while they fall in 5 to 8.
  do {
    s.mapName = randomNext() % 21 + 1;
  } while (s.mapName >= 5 && s.mapName <= 8);
  // The launch is counted after the level has been taken, so it only raises the level of later
  // draws.
  campaign.MarkMissionLaunched();
  s.friendlyPowerGrid = byBand(level, {{5, 4}, {10, 3}, {15, 2}, {20, 1}}, 0);
  s.enemyForce = byBand(level, {{4, 0}, {8, 1}, {12, 2}, {16, 3}}, 4);
  const int32_t a = level / 6;
  s.friendlyTurretType = drawFloored(a, 3, 0);
  const int32_t b = level / 3;
  // With b of 0 there are no friendly turrets; otherwise the count is 1 to b.
  s.friendlyTurrets = b == 0 ? 0 : randomNext() % b + 1;
  s.playerClan = playerClanOf(campaign.clan);
  // The draw repeats until it differs, so the enemy clan is one of the values 0 to 3 that the
  // player's clan does not use.
  do {
    s.enemyClan = randomNext() % 4;
  } while (s.enemyClan == s.playerClan);
  const int32_t c = level / 4;
  s.enemyTurretType = drawFloored(c, 3, 0);
  // Both draws are offset by a. At level 24, a is 4 and c is 6, so the first draw is 4 or 5: a 4
  // returns the floor, while a 5 takes a second draw of 4 or 5.
  s.enemyArmamentLevel = drawFloored(c - a, 4, a);
  const int32_t e = level / 5;
  // Below level 5, the enemy power grid and enemy tanks keep their defaults of 0.
  if (e > 0) {
    s.enemyPowerGrid = randomNext() % e;
    s.enemyTanks = drawFloored(e, 4, 0);
  }
  s.enemyTurrets = drawFloored(b, 6, 0);
  // One used pod slot is left out of the friendly VoranPod count.
  s.friendlyVoranpods = campaign.UsedPodSlots() - 1;
  s.friendlyRavens = campaign.ravenCount;
  s.friendlyTanks = campaign.tankCount;
  return s;
}

std::string RandomSkirmishKeys(const RandomSkirmish& s) {
  const std::pair<const char*, int32_t> keys[] = {
      {"MAP_NAME", s.mapName},
      {"PLAYER_CLAN", s.playerClan},
      {"FRIENDLY_POWER_GRID", s.friendlyPowerGrid},
      {"ENEMY_FORCE", s.enemyForce},
      {"NUMBER_OF_FRIENDLY_VORANPODS", s.friendlyVoranpods},
      {"NUMBER_OF_FRIENDLY_RAVENS", s.friendlyRavens},
      {"NUMBER_OF_FRIENDLY_TANKS", s.friendlyTanks},
      {"NUMBER_OF_FRIENDLY_TURRETS", s.friendlyTurrets},
      {"FRIENDLY_TURRET_TYPE", s.friendlyTurretType},
      {"ENEMY_CLAN", s.enemyClan},
      {"ENEMY_TURRET_TYPE", s.enemyTurretType},
      {"ENEMY_ARMAMENT_LEVEL", s.enemyArmamentLevel},
      {"ENEMY_POWER_GRID", s.enemyPowerGrid},
      {"NUMBER_OF_ENEMY_RAVENS", s.enemyRavens},
      {"NUMBER_OF_ENEMY_TANKS", s.enemyTanks},
      {"NUMBER_OF_ENEMY_TURRETS", s.enemyTurrets},
  };
  std::string out;
  char line[80];
  for (const auto& [key, value] : keys) {
    std::snprintf(line, sizeof line, "%s %d\r\n", key, value);
    out += line;
  }
  return out;
}

bool WriteRandomSkirmish(CampaignState& campaign, const std::string& path) {
  const RandomSkirmish s = DrawRandomSkirmish(campaign);
  // The draw counts a launch even when the write that follows fails.
  return platform::writeFileAtomic(path, campaign.ClientLoadoutText() + RandomSkirmishKeys(s));
}
