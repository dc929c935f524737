// The random skirmish a campaign can fight between missions: the map, the
// forces and the turrets drawn from the campaign's progress, written with
// the squad's loadout as one "skirmish.cfg".
#pragma once

#include <cstdint>
#include <string>

class CampaignState;

struct RandomSkirmish {
  int32_t mapName = 0;
  int32_t playerClan = 0;
  int32_t friendlyPowerGrid = 0;
  int32_t enemyForce = 0;
  int32_t friendlyVoranpods = 0;
  int32_t friendlyRavens = 0;
  int32_t friendlyTanks = 0;
  int32_t friendlyTurrets = 0;
  int32_t friendlyTurretType = 0;
  int32_t enemyClan = 0;
  int32_t enemyTurretType = 0;
  int32_t enemyArmamentLevel = 0;
  int32_t enemyPowerGrid = 0;
  int32_t enemyRavens = 1;
  int32_t enemyTanks = 0;
  int32_t enemyTurrets = 0;
};

// Draws a skirmish from the client's generator and counts the launch. A
// campaign that has barely begun (level 0 or below) gets the first level's
// settings.
RandomSkirmish DrawRandomSkirmish(CampaignState& campaign);

// The skirmish's "KEY value" lines (CR LF, as the loadout above them) in
// the order the client reads them.
std::string RandomSkirmishKeys(const RandomSkirmish& skirmish);

// Draws a skirmish and writes the loadout and its keys to path, whole or
// not at all.
bool WriteRandomSkirmish(CampaignState& campaign, const std::string& path);
