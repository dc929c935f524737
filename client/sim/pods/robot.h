// The pod record: one Robot for every pod in the client, the player's own
// and every computer-controlled or remote one, kept in the pod list.
#pragma once

#include <cstdint>
#include <memory>

#include "client/core/type_codes.h"
#include "client/sim/ground/net_motion.h"
#include "client/sim/object_fx.h"
#include "client/sim/power_record.h"
#include "client/sim/pods/pod_body.h"
#include "client/sim/pods/pod_services.h"
#include "client/sim/pods/pod_status.h"

// The pod's effects member (the object effects' state of one pod).
struct PodEffects {
  uint8_t shakeActive = 0;
  // Ticks of the running shake.
  int32_t shakeTicks = 0;
};

// The values the network sets on a remote pod.
struct RemoteStatus {
  int32_t energy = 0;
  int32_t values[10] = {};
};

// The counters the server keeps for a pod, apart from its status values:
// the single counter (the bounty), the pair (the roster's score pair) and,
// for the player's own pod, the four of the score packet (credits in
// tenths, two rate values, the score).
struct PodCounters {
  int32_t bounty = 0;
  int32_t pair[2] = {};
  int32_t credits = 0;
  int32_t rates[2] = {};
  int32_t score = 0;
};

enum PilotValue : int32_t {
  kBravery = 0,
  kGunnery,
  kKills,
  kEvade,
  kSorties,
  kWages,
  kPrice,
  kPilotValueCount
};

class Robot : public PodBody {
 public:
  Robot() = default;
  ~Robot() override = default;

  bool Heavy() const override { return podType == E_POD_MK3; }
  bool IsPlayerTeam() const override;
  // The pod's current energy and its maximum (the power record's pool).
  int32_t Energy() const { return power.pool; }
  void SetEnergy(int32_t e) { power.pool = e; }
  int32_t EnergyMax() const { return power.energyMax; }
  // What moving costs the pod, in 256ths.
  int32_t EnergyFactor() const { return energyFactor; }

  int32_t podType = E_POD_MK2;
  int32_t topSpeed = 510;
  WorldPoint home{0, 0, 0};
  WorldPoint aim{0, 0, 0};
  // Where the AI's shots leave from: the gun, refreshed before each think.
  WorldPoint muzzle{0, 0, 0};
  std::unique_ptr<PodAiCore> ai;
  int32_t infoBox = 0;
  // The info box's distance band and colour, and what it last drew.
  int32_t infoBand = -1;
  uint32_t infoColour = 0;
  int32_t infoDrawnBand = -1;
  int32_t infoDrawnValue = 0;
  uint8_t markerVisible = 0;
  RemoteStatus remote;
  PodCounters counters;
  // The rules block: the tower energy available at the pod's place, what
  // moving costs, and the power record the damage rules keep.
  int32_t towerEnergy = 0;
  int32_t energyFactor = 256;
  PowerRecord power;
  PodEffects effects;
  // How many of the bays the pod may use (the pod class's value).
  int32_t bayCount = kBayCount;
  TypeDesc bays[kBayCount];
  uint8_t bayActive[kBayCount] = {};
  int32_t bayFixedMark[kBayCount] = {};
  // The current weapon bay, the one before it, and the shot they select.
  int32_t selectedBay = -1;
  int32_t previousBay = -1;
  int32_t shotType = E_BULLET;
  int32_t activeBay = -1;
  int32_t deathState = 0;
  int32_t destructionCountdown = 0;
  int32_t deathCount = 0;
  int32_t ackId = -1;
  uint8_t ackOwed = 0;
  char pilotName[kPilotNameSize] = "noname";
  int32_t pilot[kPilotValueCount] = {};
  uint8_t modulesKept = 0;
  uint8_t slotFilled = 0;
  uint8_t insideDropship = 0;
  uint8_t visible = 1;
  bool Shown() const override { return visible != 0; }
  // Remote movement: the last packet and the plan it gave.
  NetMotionState net;
  // Where another player's pod last jumped, as its jump packet told: the
  // packet's value (the sender's tick age, stored without its jump sign), the
  // take-off point and heading. It is kept apart from the motion packets: it
  // says nothing of the pod's speed.
  struct RemoteTarget {
    int32_t age = 0;
    WorldPoint position{0, 0, 0};
    int32_t heading = 0;
  } remoteTarget;
  uint8_t remoteTargetValid = 0;
  uint8_t remoteMoved = 0;
  uint8_t remoteJump = 0;
  uint8_t remoteModuleUse = 0;
  int32_t squadVoice = 0;
  uint8_t altModel = 0;
  uint8_t lowEnergyState = 0;
  int32_t headingMemory = 0;
  int32_t lastFireTick = -1000000;
  // The game tick of the pod's last shot, and the fired flag the threat
  // scan of its enemies reads (it lapses 3600 game ticks after the shot).
  uint32_t lastShotTick = 0;
  uint8_t fired = 0;
  // The pod's own tick counter (every 16th runs the slow steps).
  uint32_t ticks = 0;
  uint8_t testMover = 0;
  uint8_t blocked = 0;
  // The map point the player marked (set with the marked-point operation).
  WorldPoint markedPoint{0, 0, 0};
  uint8_t markedValid = 0;
  int32_t markedNumber = 0;
  // The module search's answers.
  int32_t modulesInRange = 0;
  int32_t pickupCandidate = -1;
  int32_t ownDropCandidate = -1;
  // The collision box: the body's bounds, lowered.
  int32_t box[6] = {};
  // Load of the bays and what it costs (pod_equipment.cpp).
  int32_t load = 0;
  int32_t jumpCost = 0;
  int32_t baseJumpCost = 0;
  // Damage scale in 256ths; 0 until the first hit computes it.
  int32_t damageFactor = 0;
  int32_t retributionTimer = 0;
  // Who hit the pod lately and how hard: the hardest names the killer.
  AttackerMemory attackers;
  int32_t jetSmokeCountdown = 0;
  // The hold value a mission script sets (script event 52).
  int32_t hold = 0;
  int32_t fuelCounter = 0;
  // The shield and hull sections, indexed by the hit section.
  int32_t& Shield(int32_t section) { return power.shields[section]; }
  int32_t& Hull(int32_t section) { return power.hulls[section]; }
  void SetEnergyFactor(int32_t f) { energyFactor = f; }
  uint8_t jammed = 0;
  // The remote motion step's adjustment.
  uint8_t remoteAdjust = 0;
  int32_t remoteAdjustValues[2] = {};
};
