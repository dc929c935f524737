// Small operations over the pods that the HUD, the console, the network
// layer, the mission script and the AI use: the status record, the
// usefulness of a module, muzzle and aim points, spawning by type, weapon
// and modifier switches, warnings, the marked map point, jumps, dropships.
#pragma once

#include <cstdint>

#include "client/core/message_kinds.h"
#include "client/core/pod_status_record.h"
#include "client/sim/angle_math.h"

class Object3D;
class PhysicalObject;
class Robot;

// Fills the record for the pod of the id (-1: the player's); the
// percentages only with full. Returns the drawn flag.
bool GetPodStatus(PodStatusRecord* record, int32_t id, bool full);
bool PodCanAct(const Robot& pod);
bool PodCanUseModule(const Robot& pod, int32_t type);
// -1 for the player's own id, with the info boxes off, for unknown or
// undrawn pods; 0 on a dropship; else the info box's value.
int32_t PodInfoBoxValue(int32_t id);
// A point of the pod's body (its attach point), in the world.
WorldPoint BodyAttachPoint(Robot& pod, int32_t point);
// Where a shot leaves the pod; cycles the launch points of rockets and
// launchers.
WorldPoint PodMuzzlePoint(Robot& pod, bool firing, bool alternate);
// Updates the pod's aim point (in front of the gun) and returns it.
WorldPoint PodAimPoint(Robot& pod);
// Keeps the amount of a module object.
void SetModuleAmount(int32_t id, int32_t amount);
int32_t SpawnByType(int32_t type, int32_t x, int32_t y, int32_t z, int32_t team, int32_t owner,
                    bool marked);
void PodSelectWeaponByShot(Robot& pod, int32_t shot);
void DisableModifiers(Robot& pod);
void EnableModifiers(Robot& pod, uint32_t weaponWord, uint32_t utilityWord);
void SayPodDamageWarnings(Robot& pod);
void SetMarkedPoint(Robot& pod, int32_t x, int32_t y, int32_t z, int32_t index);
bool JumpPathClear(const Robot& pod, int32_t dx, int32_t dz);
void StartJump(Robot& pod, int32_t strength);
void LeaveDropship(Robot& pod);
void PodAimFromAi(Robot& pod);
void DestroyPodById(int32_t id);
// Bay number 1..10 of the first bay holding the type; 0 when none.
int32_t PodBayOfType(const Robot& pod, int32_t type);
void ActivateFirstOfType(Robot& pod, int32_t type);
Robot* RandomPodOfTeam(int32_t team);
struct SquadEntry {
  int32_t type = 0;
  int32_t id = -1;
  int32_t handle = 0;
  Robot* pod = nullptr;
  Robot* record = nullptr;
  int32_t zero = 0;
};
inline constexpr int32_t kMaxSquadEntries = 16;
// Fills at most max (and at most 16) entries; their number.
int32_t CollectSquadPods(SquadEntry* entries, int32_t max);
void RandomLoadout(Robot& pod, int32_t level);
// Whether the first (0) or second (1) bay of the player's pod holds the type.
bool PodPlayerBayHolds(int32_t bay, int32_t type);
void DumpAllPods();
// The per-team dropship-to-corner flag (teams 0..3 and 7..10).
void SetTeamCornerFlag(int32_t team, bool on);
// A module type drawn from the module bag in the mode (0 when empty).
int32_t DrawFromModuleBag(int32_t mode);

// The pod's position as floats with y raised by 640, and its team; false
// for an id that is no pod.
bool PodEyePoint(int32_t id, float out[3], int32_t* team);
int32_t PodHeading(int32_t id);
bool PodAngles(int32_t id, int32_t* pitch, int32_t* heading, int32_t* turretHeading);
// Passes an area alert to each drawn pod.
void AlertPodsInArea(int32_t handle, const WorldPoint& point, int32_t radius, int64_t maxSquare,
                     int32_t sourceId, uint32_t mask);
// Horizontal distance from the player's pod, rounded; 0 without one.
int32_t DistanceToPlayer(const WorldPoint& point);
int32_t PodStatWord(const Robot& pod);
int32_t PodRequestItem(const Robot& pod, int32_t item);
// The receiver that ignores every message.
MsgWord NullReceiver(void* object, int32_t kind, const MsgArgs& args);
bool GetMarkedPoint(WorldPoint* out);
bool HasMarkedPoint(uint32_t* colour);
// Console: an object of the type at the player's position, for the player's team.
int32_t SpawnAtPlayer(int32_t type);
void SetPilotName(Robot& pod, const char* name);
void PodJammed(Robot& pod);
void PodUpdateTransform(Robot& pod);
void MarkRemoteAdjust(Robot& pod, int32_t a, int32_t b);
// An explosion at the point: in a multi-player game one of the player's
// own (by its owner id) is sent to the server; then its area force deals
// the blast's damage (the kind names it) to everything around.
void PodExplosionForce(int32_t ownerId, int32_t kind, int32_t x, int32_t y, int32_t z);
void PodSetFormationSlot(Robot& pod, int32_t slot);
void PodMotionNotify(Robot& pod, int32_t event);
// Skirmish: the first pod of another team whose AI is not attacking is sent
// to attack, busy guns or not; false when every such pod already attacks.
bool SendIdleAttacker();

// With the info boxes on, the pod's distance band (distance / 960); a new
// band refetches the box's text and colour.
void SetPodInfoDistance(int32_t id, int32_t distance);
// Once a frame: redraws the info panel when due and each pod's box whose band
// moved by more than 2 or whose value by 101 or more; bit 0: something drew.
int32_t UpdatePodInfoBoxes();
// The waypoint marker's distance band (distance / 960), and reading it back.
void SetMarkerDistance(int32_t distance);
int32_t MarkerDistanceBand();
// Console: a 5 x 5 grid of objects at 10000 spacing, 60000 above the
// player's pod, of types from a fixed table, for random teams.
void SpawnTestGrid();
// Skirmish: a raven (kind 2) or a tank at a navigation node 400..4000 from
// the player; -1 when none was made.
int32_t SpawnNearPlayer(int32_t kind);
// The pod's own counter and its pair, as the server sends them: stored,
// the load recomputed and the power panel redrawn.
void StorePodCounter(Robot& pod, int32_t value);
void StorePodCounterPair(Robot& pod, int32_t a, int32_t b);
// The word of the player's AI core that the observer lists read.
int32_t PlayerAiWord();
// Remembers the player's position and the tick (the game pauses); reads it.
void MarkPlayerPosition();
bool MarkedPlayerPosition(WorldPoint* position, uint32_t* tick);
// A recipient of a radio order.
struct TargetEntry {
  int32_t type = 0;
  int32_t id = -1;
  const char* name = nullptr;
  Robot* pod = nullptr;
  PhysicalObject* object = nullptr;
  int32_t valid = 0;
};
// Fills the entry for the object of the id; false when there is none.
bool ResolveRadioTarget(int32_t id, TargetEntry* out);
// The model of part 17 of the last pod model set, shared by all pods; null
// before the sets load.
Object3D* PodPartModel();
