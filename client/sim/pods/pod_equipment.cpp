/*
 * Keeps a pod's modules and what follows from them. Table lookups give each module's AI capability
 * bits and the status bit that a switched-on modifier keeps. Spending a charge, burning fuel and
 * removing a module rebuild the status bits from the bays still held and refresh the load, and
 * RecomputeLoad turns the bays' total weight into the speed limit, energy factor and jump cost.
 * TakeDamage scales damage by a factor from difficulty and pilot traits, cached in damageFactor,
 * starts the hit pulse, and sends the destroy to the top attacker when the rules say the pod is
 * lost. UsePowerAction runs the one-shot power modules.
 */
#include "client/sim/pods/pod_equipment.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "client/core/sfx.h"
#include "client/core/client_services.h"
#include "client/core/game.h"
#include "client/core/game_message.h"
#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/core/settings.h"
#include "client/render/sin_cos_tables.h"
#include "client/sim/effect.h"
#include "client/sim/object_fx.h"
#include "client/sim/pods/pod_bays.h"
#include "client/sim/pods/pod_list.h"
#include "client/sim/pods/pod_queries.h"
#include "client/sim/pods/pod_rules.h"
#include "client/sim/tower_list.h"
#include "client/sim/world.h"
#include "client/util/game_values.h"
#include "client/util/random.h"

namespace {

// Loads under 200 carry no penalty and loads of 600 or more the full penalty; between them the
// penalty grows linearly over the 400 span.
constexpr int32_t kLightLoad = 200;
constexpr int32_t kHeavyLoad = 600;
constexpr int32_t kLoadSpan = 400;
// Cleared before the held bays' flags are put back, so only bays still held restore these bits.
constexpr uint32_t kWeaponShapeBits = 0x1F40;
constexpr int32_t kJetSmokeType = 179;
constexpr int32_t kSecondPuffDelay = 4;
// Scattered modules start 480 off the pod's y and are thrown at this pitch.
constexpr int32_t kScatterRaise = 480;
constexpr int32_t kScatterPitch = 165;
// The id that asks the factory for a new id for a module thrown out of a
// destroyed pod.
constexpr int32_t kScatteredModuleId = -3;
// While the retribution timer runs, TakeDamage ignores every hit.
constexpr int32_t kRetributionTicks = 120;
constexpr int32_t kRepairWarning = 12;

bool multiplayer() {
  return clientServices().Multiplayer();
}
bool isPlayer(const Robot& pod) {
  return &pod == PlayerRobot();
}

// The weapon and utility bit masks the AI drops when a module of this type is removed.
struct CapabilityRow {
  int32_t module;
  ModuleCapability pair;
};
// Searched in order, first match wins; a type not listed gives {0, 0}.
constexpr CapabilityRow kCapabilities[] = {
    {M_RAPIDFIRE, {0x2000, 0}},
    {M_LONGSHOT, {0x4000, 0}},
    {M_REPAIR, {0, 0x400}},
    {M_STEALTH, {0, 0x1}},
    {M_ROCKEYE, {0x100, 0}},
    {M_MINES, {0, 0x800}},
    {M_MORTAR, {0x2, 0}},
    {M_GRENADES, {0x4, 0}},
    {M_CLUSTER, {0x1, 0}},
    {M_ROLLERS, {0x8, 0}},
    {M_PULSE, {0x200, 0}},
    {M_TRISHOT, {0x20000, 0}},
    {M_JUMPJET, {0, 0x8}},
    {M_ROCKETFUEL, {0, 0x4}},
    {M_SPREADSHOT, {0x10000, 0}},
    {M_MASSDRIVER, {0x400, 0}},
    {M_PHAY, {0x1000000, 0}},
    {M_SHIELDP, {0x40000, 0}},
    {M_SDISRUPT, {0x80000, 0}},
    {M_REFLECT, {0x100000, 0}},
    {M_EXPLOSIVE, {0x200000, 0}},
    {M_PLASMA, {0x800, 0}},
    {M_PROTON, {0x40, 0}},
    {M_GAUSS, {0x1000, 0}},
    {M_RESERVE, {0, 0x40}},
    {M_DESCRAMBLER, {0, 0x10}},
    {M_AUTOREPAIR, {0, 0x20}},
    {M_RETRIBUTION, {0, 0x200}},
    {M_MINEMORTAR, {0x20, 0}},
    {M_TROCKET, {0x80, 0}},
    {M_HWCAPACITOR, {0, 0x100}},
    {M_CMORTAR, {0x10, 0}},
    {M_CLOAK, {0, 0x1000}},
    {M_WEAPONRESONATOR, {0x800000, 0}},
    {M_DISPERSER, {0x8000, 0}},
    {M_MEGACELL, {0, 0x80}},
    {M_INSTANTTOWER, {0x2000000, 0}},
};

// The status bit a switched-on modifier keeps, for the modifiers whose
// removal the rules leave set.
struct SwitchedOnRow {
  int32_t module;
  uint32_t bit;
};
// M_PHAY and M_HYPERPHAY share S_PHAYACTIVE.
constexpr SwitchedOnRow kSwitchedOn[] = {
    {M_STEALTH, S_STEALTH}, {M_TRISHOT, S_TRISHOT},      {M_SPREADSHOT, S_SPREADSHOT},
    {M_PHAY, S_PHAYACTIVE}, {M_HYPERPHAY, S_PHAYACTIVE}, {M_SDISRUPT, S_SDISRUPT},
    {M_REFLECT, S_REFLECT}, {M_EXPLOSIVE, S_EXPLOSIVE},  {M_AUTOREPAIR, S_AUTOREPAIR},
};

// A bay's amount counts as spent at or below 0.
bool bayEmpty(const Robot& pod, int32_t bay) {
  return pod.bays[bay].type == 0;
}

// The tower modules work on the active towers of the pod's team around it;
// the number of towers changed.
int32_t applyToTowers(Robot& pod, int32_t mode) {
  return TowerList::Apply(mode, pod.position.x, pod.position.z, pod.team);
}

// many is a printf format taking the count with %d; the text is cut at 63 characters.
void sayCount(int32_t n, const char* one, const char* many, const char* none) {
  if (n == 1) {
    GameMessage(one);
  } else if (n == 0) {
    GameMessage(none);
  } else {
    char text[64];
    std::snprintf(text, sizeof text, many, n);
    GameMessage(text);
  }
}

// One or two pairs of puffs at each jet, blown backwards at the pod's speed;
// the second puff of a pair starts 4 ticks after the first.
void smokeBurst(Robot& pod) {
  if (!World::initialised()) return;
  // The puffs drift opposite to the heading at the pod's speed, whichever way it moves.
  const int32_t backwards = (pod.heading + 2048) & 4095;
  const double speed = std::abs(static_cast<double>(pod.speed));
  const int32_t dx = static_cast<int32_t>(std::lround(TableSin(backwards) * speed));
  const int32_t dz = static_cast<int32_t>(std::lround(TableCos(backwards) * speed));
  // One or two rounds at points 18 and 19 with two puffs each, so 4 or 8 emitters.
  const int32_t pairs = 1 + (randomNext() & 1);
  for (int32_t i = 0; i < pairs; ++i)
    for (int32_t point : {18, 19}) {
      const WorldPoint at = BodyAttachPoint(pod, point);
      for (int32_t puff = 0; puff < 2; ++puff) {
        SmokeEmitter* smoke = World::SpawnSmoke(kJetSmokeType, at.x, at.y, at.z, 1, pod.id);
        if (!smoke) continue;
        smoke->drift[0] = dx;
        smoke->drift[2] = dz;
        // A negative age holds the second puff back for 4 ticks.
        if (puff == 1) smoke->age = -kSecondPuffDelay;
      }
    }
}

}  // namespace

// 0 for modules that are not switched-on modifiers, so clearing the result then changes nothing.
uint32_t SwitchedOnBit(int32_t moduleType) {
  for (const SwitchedOnRow& row : kSwitchedOn)
    if (row.module == moduleType) return row.bit;
  return 0;
}

ModuleCapability CapabilityOf(int32_t moduleType) {
  for (const CapabilityRow& row : kCapabilities)
    if (row.module == moduleType) return row.pair;
  return {};
}

void RefreshWeapon(Robot& pod) {
  if (pod.ai) pod.ai->SetWeapon(AiWeaponForShot(pod.shotType, pod.team));
  RecomputeLoad(pod);
}

// Worked example with maxspeed 300 and w = 400: limit = 300 - (100 * 200) / 400 = 250, factor =
// 256 - 25600 / 400 = 192, cost = c + 800c / 400 = 3c, matching the heavy case at 600.
void RecomputeLoad(Robot& pod) {
  int64_t w = 0;
  for (const TypeDesc& bay : pod.bays)
    if (bay.type != 0) w += bay.weight;
  pod.load = static_cast<int32_t>(std::clamp<int64_t>(w, INT32_MIN, INT32_MAX));
  const int64_t m = gValues.maxspeed;
  const int64_t c = pod.baseJumpCost;
  int64_t limit = m;
  int64_t factor = 256;
  int64_t cost = c;
  if (w >= kHeavyLoad) {
    limit = m - m / 3;
    factor = 128;
    cost = 3 * c;
  } else if (w >= kLightLoad) {
    limit = m - (m / 3 * (w - kLightLoad)) / kLoadSpan;
    factor = 256 + ((kLightLoad - w) * 128) / kLoadSpan;
    cost = c + ((w - kLightLoad) * c * 2) / kLoadSpan;
  }
  pod.speedLimit = static_cast<int32_t>(limit);
  pod.SetEnergyFactor(static_cast<int32_t>(factor));
  pod.jumpCost = static_cast<int32_t>(std::clamp<int64_t>(cost, INT32_MIN, INT32_MAX));
  if (isPlayer(pod)) podServices().AppEndGame(3, pod.id, nullptr);
}

void RemoveModuleEffects(Robot& pod, int32_t moduleType) {
  // Takes the module's own flags off the status first, then puts back the flags of every bay still
  // held.
  uint32_t status = PodRules::ModuleFlags(pod, moduleType, pod.status, false);
  status &= ~kWeaponShapeBits;
  bool stillHeld = false;
  for (const TypeDesc& bay : pod.bays) {
    if (bay.type == 0) continue;
    stillHeld = stillHeld || bay.type == moduleType;
    status = PodRules::ModuleFlags(pod, bay.type, status, true, true);
  }
  // A switched-on modifier that left with its last bay is off: the pod no
  // longer pays its upkeep nor fires with it.
  if (!stillHeld) status &= ~SwitchedOnBit(moduleType);
  pod.status = status;
  if (pod.ai) {
    // Drops the type's capability bits from the AI, from the capability table.
    const ModuleCapability pair = CapabilityOf(moduleType);
    pod.ai->ClearWeaponFlags(pair.weapon, pair.utility);
  }
}

void UseCharge(Robot& pod, int32_t bay) {
  if (!BayIndexValid(pod, bay) || bayEmpty(pod, bay)) return;
  // The type is read first because emptying the bay sets it to 0.
  const int32_t type = pod.bays[bay].type;
  if (--pod.bays[bay].count > 0) return;
  EmptyBay(pod, bay);
  RemoveModuleEffects(pod, type);
}

void SpendShot(Robot& pod) {
  // Test mode (a speed level) spends no charges.
  if (pod.HasSpeedLevel()) return;
  const int32_t bay = pod.selectedBay;
  if (!BayIndexValid(pod, bay)) return;
  // An energy weapon carries no charges (its amount is 0): its shots are
  // paid from the energy pool alone.
  if (pod.bays[bay].count <= 0) return;
  UseCharge(pod, bay);
  // When the selected bay runs out, the pod falls back to bullets and reselects its previous bay
  // if that bay still holds a module.
  if (bayEmpty(pod, bay)) {
    pod.selectedBay = -1;
    pod.shotType = E_BULLET;
    const int32_t previous = pod.previousBay;
    if (BayIndexValid(pod, previous) && !bayEmpty(pod, previous))
      ActivateBayModule(pod, previous);
    else
      pod.previousBay = -1;
  }
  RefreshWeapon(pod);
}

void BurnFuel(Robot& pod) {
  if (pod.HasSpeedLevel()) return;
  // Fuel burns on every third call only, one unit from each active fuel bay.
  if (++pod.fuelCounter < 3) return;
  pod.fuelCounter = 0;
  int32_t emptied = -1;
  for (int32_t bay = 0; bay < kBayCount; ++bay) {
    if (pod.bays[bay].type != M_ROCKETFUEL || !pod.bayActive[bay]) continue;
    // Only the lowest-numbered bay that runs out on this call is emptied now.
    if (--pod.bays[bay].count < 1 && emptied < 0) emptied = bay;
  }
  if (emptied >= 0) {
    EmptyBay(pod, emptied);
    RemoveModuleEffects(pod, M_ROCKETFUEL);
    if (isPlayer(pod)) podServices().SendEject(pod, emptied);
    int32_t next = -1;
    // The next fuel bay, active or not, takes over; with none left the hover ends.
    for (int32_t bay = 0; bay < kBayCount && next < 0; ++bay)
      if (pod.bays[bay].type == M_ROCKETFUEL) next = bay;
    if (next >= 0)
      pod.bayActive[next] = 1;
    else
      HoverOff(pod);
    RecomputeLoad(pod);
  } else if (isPlayer(pod)) {
    // The load only changes with a bay; the modules panel shows the amounts.
    podServices().AppEndGame(3, pod.id, nullptr);
  }
}

void HoverOn(Robot& pod) {
  // No hover can start during a jump.
  if (pod.JumpUnderway()) return;
  pod.status |= S_HOVERJET;
  pod.moveClimb = -90;
}

void HoverOff(Robot& pod) {
  pod.status &= ~S_HOVERJET;
  // Ending the hover switches off every fuel bay, so fuel stops burning.
  for (int32_t bay = 0; bay < kBayCount; ++bay)
    if (pod.bays[bay].type == M_ROCKETFUEL) pod.bayActive[bay] = 0;
  RecomputeLoad(pod);
}

void JetSmoke(Robot& pod) {
  // The drive's vertical speed is the pod's own.
  if ((pod.status & S_JUMPJET) && pod.velocity[1] < -30) {
    --pod.jetSmokeCountdown;
    smokeBurst(pod);
  } else if (pod.status & S_HOVERJET) {
    if (pod.jetSmokeCountdown <= 0) {
      smokeBurst(pod);
      pod.jetSmokeCountdown = randomNext() % 4;
    } else {
      --pod.jetSmokeCountdown;
    }
  }
}

void UsePowerAction(Robot& pod, int32_t bay) {
  if (!BayIndexValid(pod, bay) || bayEmpty(pod, bay)) return;
  const int32_t type = pod.bays[bay].type;
  const bool player = isPlayer(pod);
  // Scripts hear of every activation, whatever the type; the bay itself is not spent here.
  MessageSystem::BroadcastToClass(MSG_SCRIPT, MSG_ACTIVATEMOD, pod.id, type);
  auto towers = [&](int32_t mode, const char* one, const char* many, const char* none) {
    const int32_t n = applyToTowers(pod, mode);
    if (player) sayCount(n, one, many, none);
  };
  switch (type) {
    case M_TSHIELD:
      // Each tower module is a TowerList::Apply mode: 5 shield, 3 repair, 2 harden, 0 leech, 1
      // megatower. Only the player's pod reports the count.
      towers(5, "One tower converted.", "%d towers converted.", "No towers converted.");
      break;
    case M_REPAIR:
      PodRules::StartRepair(pod, M_REPAIR);
      if (player) {
        PodRules::SayWarning(kRepairWarning);
        GameMessage("Repair process started.");
      }
      break;
    case M_JUMPJET:
      SendActionEvent(pod.id, 11, 0, false);
      break;
    case M_DETONATOR: {
      const int32_t n = World::initialised() ? World::DetonateBombs(pod.id, pod.team) : 0;
      if (player) sayCount(n, "Charge detonated!", "%d charges detonated!", "No charges detected.");
      break;
    }
    case M_RESERVE:
      PodRules::StartRepair(pod, M_RESERVE);
      if (player) GameMessage("Reserve power charging.");
      break;
    case M_MINESWEEP:
      if (World::initialised()) World::SweepMines(pod.position.x, pod.position.y, pod.position.z);
      break;
    case M_TOWERREPAIR:
      towers(3, "One tower repaired.", "%d towers repaired.", "No towers repaired.");
      break;
    case M_TOWERHARDEN:
      towers(2, "One tower hardened.", "%d towers hardened.", "No towers hardened.");
      break;
    case M_LEECH:
      towers(0, "One tower converted.", "%d towers converted.", "No towers converted.");
      break;
    case M_MEGATOWER:
      towers(1, "One tower converted.", "%d towers converted.", "No towers converted.");
      break;
    case M_BLESSING:
      Sfx::PlayWave("bless.wav", true, 127);
      break;
    case M_RETRIBUTION:
      pod.retributionTimer = kRetributionTicks;
      break;
    default:
      break;
  }
}

int32_t DamageFactor(const Robot& pod, int32_t difficulty) {
  // Factors are in 256ths: other teams take 384 (x1.5) on difficulty 0 and 256 otherwise.
  if (!pod.IsPlayerTeam()) return difficulty == 0 ? 384 : 256;
  int64_t factor;
  switch (difficulty) {
    case 0:
      factor = 51;
      break;
    case 1:
      factor = 84;
      break;
    case 2:
      factor = 168;
      break;
    case 3:
      factor = 212;
      break;
    case 5:
      factor = 320;
      break;
    default:
      factor = 256;
      break;
  }
  // The player's own pod takes the difficulty factor unchanged; teammates also gain from their
  // pilot's traits.
  if (pod.isPlayer) return static_cast<int32_t>(factor);
  // The pilot as the AI knows it: its traits, which the pod-slot file set
  // and the script may have changed since.
  int32_t pilot[kPilotValueCount];
  std::copy(std::begin(pod.pilot), std::end(pod.pilot), pilot);
  if (pod.ai) pod.ai->GivePilotValues(pilot);
  const int64_t e = int64_t{pilot[kBravery]} + pilot[kGunnery] + pilot[kEvade] - 150;
  // Traits from an edited pod-slot file may be large; the scale stops at 0
  // rather than turning damage into healing.
  if (e > 0) factor = std::max<int64_t>(0, factor - ((factor / 2) * e) / 150);
  return static_cast<int32_t>(factor);
}

void TakeDamage(Robot& pod, int32_t attackerId, int32_t kind, int32_t amount, int32_t section,
                int32_t extra) {
  const bool mp = multiplayer();
  const bool testMode = pod.HasSpeedLevel();
  if (!testMode) {
    // Outside test mode a pod on retribution, one that cannot act, or one on a dropship takes
    // nothing.
    if (pod.retributionTimer > 0 || !PodCanAct(pod) || (pod.status & S_ONDROPSHIP)) return;
  }
  // The factor is worked out on the first hit and then cached; 0 means not yet.
  if (pod.damageFactor == 0) pod.damageFactor = DamageFactor(pod, gDifficulty);
  const int32_t scaled = static_cast<int32_t>(
      std::clamp<int64_t>(int64_t{pod.damageFactor} * amount / 256, INT32_MIN, INT32_MAX));
  const bool inSection = section >= 0 && section < 4;
  bool pulsed = false;
  // A valid section with hull left (nonzero in multi-player, 401 or more alone) starts the shield
  // pulse; otherwise the player's screen shakes.
  if (inSection && (mp ? pod.Hull(section) != 0 : pod.Hull(section) >= 401)) {
    pod.pulse.Start(false);
    pulsed = true;
  }
  if (!pulsed && isPlayer(pod)) ScreenShake::Start(10, 10, 10);
  // Test mode, multi-player, grace and an invalid section stop here, so only local play applies
  // hull damage.
  if (testMode || mp || (pod.status & S_GRACE) || !inSection) return;
  (void)extra;
  pod.attackers.Add(attackerId, scaled);
  if (!PodRules::ApplyDamage(pod, kind, scaled, section, 0)) {
    // The kill goes to whoever did the most damage lately, not to the last
    // hit; it travels by id, as every destroy message does, so the
    // performance statistics count it.
    IdRegistry::SendToId(pod.id, MSG_DESTROY, pod.attackers.Top(false, pod.team), -1);
    return;
  }
  // A surviving AI pod is told its weakest hull and shield over the four sections and its energy,
  // so it can choose modules.
  if (!pod.isPlayer && pod.ai) {
    int32_t hull = pod.Hull(0);
    int32_t shield = pod.Shield(0);
    for (int32_t s = 1; s < 4; ++s) {
      hull = std::min(hull, pod.Hull(s));
      shield = std::min(shield, pod.Shield(s));
    }
    pod.ai->UseModules(pod.handle, hull, shield, pod.Energy());
  }
}

void ScatterModules(Robot& pod) {
  // Player-team pods keep their modules when modulesKept is set; other pods keep them in skirmish
  // mode 2.
  if (pod.IsPlayerTeam() ? pod.modulesKept != 0 : gGame.skirmish == 2) return;
  if (!World::initialised()) return;
  for (int32_t bay = 0; bay < kBayCount; ++bay) {
    // Each filled bay has an even chance to drop a module worth 200 to 399; the bay is emptied
    // only when the module is made.
    if (bayEmpty(pod, bay) || (randomNext() & 1) == 0) continue;
    const uint32_t value = 200 + static_cast<uint32_t>(randomNext() % 200);
    const int32_t made = World::CreateEntity(
        E_MODULE, pod.bays[bay].type, kScatteredModuleId, pod.position.x, pod.position.y - kScatterRaise,
        pod.position.z, randomNext() & 4095, kScatterPitch, 0, pod.id, value, pod.team);
    if (made < 0) continue;
    SetModuleAmount(made, pod.bays[bay].count);
    EmptyBay(pod, bay);
  }
}

int32_t InstallDefault(Robot& pod, int32_t moduleType) {
  TypeDesc desc;
  // Fill gives the type's default amount, which PodUseItem installs.
  desc.Fill(moduleType, 0, 0);
  return PodUseItem(pod, moduleType, desc.count, 0, 0);
}

int32_t InstallDefaultById(int32_t id, int32_t moduleType) {
  // Returns 0 when no pod has the id.
  Robot* pod = FindPod(id);
  return pod ? InstallDefault(*pod, moduleType) : 0;
}
