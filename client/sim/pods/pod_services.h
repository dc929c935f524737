// What the pods ask of the rest of the client: the pod's bays, load, damage
// and queries, the rules block, tower energy, object effects, sounds, info
// boxes and squad acknowledgements, the end of the game, the network's
// senders and the AI core. The defaults are the simulation's own; the
// network's senders and the AI core (with its approach step) are installed
// by the layers above, whose stand-ins report to the call probe
// (client/util/call_probe.h) until then. Tests install fakes.
#pragma once

#include <cstdint>
#include <memory>

#include "client/core/message_kinds.h"
#include "client/sim/angle_math.h"

class InfoBox;
class Robot;

// A pod's AI core. The default core observes and never fires.
class PodAiCore {
 public:
  virtual ~PodAiCore() = default;
  // The observation step of a pod that does not think this tick.
  virtual void Observe() {}
  // The think step; true when the walk-cycle phase is to flip.
  virtual bool Think() { return false; }
  // Whether the AI fired this tick, and where it aimed.
  virtual bool FiredThisTick() const { return false; }
  // Whether the AI holds its fire for the gun alone: the hull faces the aim,
  // the turret or the gun's pitch does not.
  virtual bool GunSlewing() const { return false; }
  virtual int32_t AimHeading() const { return 0; }
  virtual int32_t AimPitch() const { return 0; }
  // 1 eject, 2 stay, anything else a coin toss.
  virtual int32_t EjectAnswer() { return 0; }
  virtual void Release() {}
  virtual bool ReadyForAttackOrder() const { return false; }
  // Whether the core's behaviour is attacking.
  virtual bool Attacking() const { return false; }
  virtual void Attack(int32_t /*targetId*/) {}
  // The number of waypoints of the AI's path, one of them, and the index of
  // the one it heads for (-1 for none).
  virtual int32_t PathLength() const { return 0; }
  virtual WorldPoint PathPoint(int32_t /*index*/) const { return WorldPoint{0, 0, 0}; }
  virtual int32_t PathIndex() const { return -1; }
  // Waypoint `index` of the path becomes the next destination.
  virtual void TakeWaypoint(int32_t index) { SetDestination(PathPoint(index)); }
  virtual void SetDestination(const WorldPoint& /*point*/) {}
  // The pilot values into the personality traits, and back: the seven
  // values in the pod record's order (bravery, gunnery, kills, evade,
  // sorties, wages, price). GivePilotValues leaves `values` as they are
  // when the core keeps no traits.
  virtual void TakePilotValues(const int32_t* /*values*/) {}
  virtual void GivePilotValues(int32_t* /*values*/) const {}
  virtual MsgWord OnMessage(int32_t /*kind*/, const MsgArgs& /*args*/) { return 0; }
  // The word of the core that the observer lists read.
  virtual int32_t ListWord() const { return 0; }
  // The core's state text for the pod's info box.
  virtual const char* StateText() const { return nullptr; }
  // After a hit: the helpful modules the core holds are switched on for the
  // pod's lowest hull section, lowest shield section and energy.
  virtual void UseModules(int32_t /*handle*/, int32_t /*lowestHull*/, int32_t /*lowestShield*/,
                          int32_t /*energy*/) {}
  // A module's capability pair (weapon word, utility word) comes and goes
  // with the module.
  virtual void SetWeaponFlags(uint32_t weaponWord, uint32_t utilityWord);
  virtual void ClearWeaponFlags(uint32_t weaponWord, uint32_t utilityWord);
  // The projectile the core's primary fire control shoots.
  virtual void SetWeapon(int32_t projectileType);
  // Whether the core's behaviour is holding (a squad order leaves it be).
  virtual bool Holding() const;
  // MSG_ACTION with the code to every follower holding its formation slot.
  virtual void SetFormationSlot(int32_t code);
  virtual void MotionNotify(int32_t value);
  // The player reached the marked waypoint.
  virtual void WaypointReached();
};

// How a pod's AI core is made. The AI library, above this one, installs
// its maker at start-up; null (the default) gives the default core.
using PodAiMaker = std::unique_ptr<PodAiCore> (*)(Robot& pod);
void setPodAiMaker(PodAiMaker maker);

// The approach step toward a point (0 going on, 1 arrived, -1 stuck), which
// the AI library installs at start-up; null (the default) is never there.
using PodApproach = int32_t (*)(Robot& pod, const WorldPoint& target, int32_t radius);
void setPodApproach(PodApproach approach);

class PodServices {
 public:
  virtual ~PodServices() = default;

  // The AI core of a new pod (every pod has one).
  virtual std::unique_ptr<PodAiCore> CreateAi(Robot& pod);
  // The approach step toward a point: 0 going on, 1 arrived, -1 stuck.
  virtual int32_t Approach(Robot& pod, const WorldPoint& target, int32_t radius);
  virtual bool AiPointMode();

  // Bays, load, damage and queries.
  virtual void RecomputeDerived(Robot& pod);
  virtual void ApplyTypeBonuses(Robot& pod);
  virtual int32_t UseItem(Robot& pod, int32_t bay, int32_t type, int32_t amount, int32_t fixedMark);
  virtual void RemoveModule(Robot& pod, int32_t type);
  virtual bool CanUseModule(Robot& pod, int32_t type);
  virtual void TakeDamage(Robot& pod, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5);
  virtual void BurnFuel(Robot& pod);
  virtual void JetSmoke(Robot& pod);
  virtual void DamageSmoke(Robot& pod);
  virtual void SetMarkedPoint(Robot& pod, int32_t a, int32_t b, int32_t c, int32_t d);
  virtual void SelectWeaponByShot(Robot& pod, int32_t shot);
  virtual void DisableModifiers(Robot& pod);
  virtual void EnableModifiers(Robot& pod, uint32_t weaponWord, uint32_t utilityWord);
  virtual void LeaveDropship(Robot& pod);
  virtual void AttachToDropship(Robot& pod, int32_t carrierId, int32_t destination);
  virtual void SetHold(Robot& pod, int32_t value);
  // Takes the energy from the pod's pool; false when it cannot be paid.
  virtual bool PayEnergy(Robot& pod, int32_t amount);
  virtual void SquadSteps(Robot& pod);
  virtual void SquadCheck();
  virtual void SwitchOffModule(Robot& pod, int32_t type);

  // Rules block and tower energy.
  virtual void FillRules(Robot& pod);
  // The towers' energy at the point for the team; the pod's status tells
  // whether it draws on enemy towers too.
  virtual int32_t TowerEnergyAt(const WorldPoint& point, int32_t team, uint32_t status);
  // Each team's tower field at the point, 0..100 per team index.
  virtual void TeamFieldAt(const WorldPoint& point, int32_t out[4]);
  // A random navigation node between the distances from the point; false
  // when there is none.
  virtual bool NavNodeNear(const WorldPoint& point, int32_t nearest, int32_t farthest,
                           WorldPoint* node);

  // Object effects.
  virtual void ShakeStep(Robot& pod);
  virtual void StartShake(Robot& pod);

  // Sounds, info boxes and squad acknowledgements.
  virtual int32_t Sfx3DPlay(int32_t sound, const WorldPoint& position);
  virtual bool SfxUpdate(int32_t channel, const WorldPoint& position);
  virtual void SfxStop(int32_t channel);
  virtual void SfxAt(int32_t sound, const WorldPoint& position);
  virtual int32_t CreateInfoBox(int32_t id, const char* name);
  virtual void RemoveInfoBox(int32_t box);
  // The info box of a handle CreateInfoBox gave, null for none.
  virtual InfoBox* InfoBoxOf(int32_t box);
  // A squad mate's answer: its voice, the reply, its voice group and name.
  virtual void SquadAck(int32_t voice, int32_t reply, int32_t group, const char* pilot);

  // Game end and records.
  virtual void AppEndGame(int32_t reason, int32_t detail, const char* text);
  virtual void RecordEjectedPilot(Robot& pod);
  virtual void WritePodSlot(Robot& pod, void* file);
  virtual bool CutScene();
  // The mission script's primary end-game code, set when still unset.
  virtual void ScriptEndGameOnce(int32_t code);
  // MSG_SHUTDOWN to the mission script after the delay.
  virtual void ScheduleScriptShutdown(int32_t delay);

  // Senders to the server.
  virtual void TellPlayerId(int32_t id);
  // The event and its argument (the action type the server sees).
  virtual void SendAction(Robot& pod, int32_t event, int32_t type);
  virtual void SendJump(Robot& pod);
  virtual void SendDestroyAck(int32_t ackId);
  virtual void SendPlayerState(Robot& pod);
  virtual void SendWatchedSetting(int32_t value);
  virtual bool SessionRunning();
  virtual void ClientDropIn();
  // The player's bay packets and explosions; bays are 0..9.
  virtual void SendEject(Robot& pod, int32_t bay);
  virtual void SendUseModBay(Robot& pod, int32_t bay);
  virtual void SendExplosion(Robot& pod, int32_t value, const WorldPoint& at);

  // Markers: the player's waypoint marker (made with the player's pod,
  // placed on and cleared from the marked point) and every pod's marker.
  virtual void SpawnPlayerMarker(Robot& pod);
  virtual void PlaceWaypoint(Robot& pod);
  virtual void ClearWaypoint(Robot& pod);
  virtual void SpawnPodMarker(Robot& pod);
  virtual void RemovePodMarker(Robot& pod);
};

PodServices& podServices();
// Null puts the default services back. The caller keeps them alive.
void setPodServices(PodServices* services);
// The first of the pods' seams still empty (its name), or null.
const char* MissingPodSeam();
