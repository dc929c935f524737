// The pod list: every pod record of the client, in creation order (in
// single-player games the player's first), and the player's pod. Created
// at game load, walked once a tick and once a frame, and emptied at
// shutdown. Game thread only.
#pragma once

#include <cstdint>

#include "client/sim/pods/pod_exports.h"
#include "client/sim/pods/robot.h"

struct PodExports;
struct PodEye;

// The local-player values (see also client/sim/sim_state.h, which
// declares them for the modules below the pods).
extern bool gPlayerIsObserver;
extern int32_t gPlayerTeam;
extern PhysicalObject* gPlayerPod;
extern int32_t gPlayerId;
// The player's pod record (null when there is none).
Robot* PlayerRobot();

void InitPods();
// Removes every pod, the player's too, and forgets the list (shutdown, tests).
void ShutdownPods();
void SetPlayerId(int32_t id);
// The pod's id; -1 when no record could be made (an id already in use).
int32_t CreatePod(int32_t id, const char* name, int32_t team, const WorldPoint* position,
                  int32_t podType, bool local);
int32_t CreatePodNewId(const WorldPoint& position, const char* name, int32_t team, int32_t podType);
Robot* FindPod(int32_t id);
Robot* FirstPod();
Robot* NextPod(const Robot* pod);
Robot* PrevPod(const Robot* pod);
int32_t PodCount();
// Team slot 0-3, else -1; with a buffer of `size` bytes the pilot name is
// printed into it.
int32_t PodTeamSlot(const Robot* pod, char* buffer, size_t size);
void SetPodType(Robot* pod, int32_t podType);
void DrawPods(int32_t skipId, bool include, int32_t pass);
void DrawPod(Robot* pod, int32_t pass);
// Refuses the player's own record (false).
bool RemovePod(Robot* pod);
void PodStatusDump(Robot* pod);
void PlayerPodStatusDump();
void ToggleTeamPodModel();
bool TeamAltModel();
void PlacePod(Robot* pod, int32_t x, int32_t y, int32_t z);
// The pod's entry in the object grid: a hidden entry is neither found by
// other objects nor re-filed when the pod moves. Showing it files it under
// the pod's present cell; refiling follows a pod that moved without its
// own collision step (a remote pod, a pod riding a carrier).
void ShowPodGridEntry(Robot& pod);
void HidePodGridEntry(Robot& pod);
void RefilePodGridEntry(Robot& pod);
// "Red", "Blue" ... of a team, "observer" for team 4.
const char* TeamName(int32_t team);
// 4 voices for team 0, 7 for every other team.
int32_t SquadVoiceCount(int32_t team);
// The pods' tick counter, advanced once per UpdatePods.
uint32_t PodTicks();

// Per-tick step, orders and messages (pod_tick.cpp, pod_messages.cpp).
void UpdatePods();
bool PodTick(Robot* pod);
bool PodCanJump(const Robot* pod);
void SendActionEvent(int32_t id, int32_t event, int32_t argument, bool remote);
void PodDestroyed(Robot* pod, int32_t killerId, int32_t ackId);
void ReceiveChatText(int32_t sender, const char* text);
void SelectWaypoint(int32_t index);
void AttackOrderMessage(Robot* pod, bool force);
void AnnounceTarget();
void RobotReport(const Robot* pod);
// The followed pod's eye into `eye`; the player's own when id is no pod.
int32_t FollowPodView(int32_t id, PodEye* eye);

// Network setters (pod_net.cpp).
void OnRemotePodState(int32_t id, const int32_t values[10]);
void OnRemotePodMove(int32_t id, int32_t age, int32_t x, int32_t y, int32_t z, int32_t heading);
void OnRemoteModuleUse(int32_t id, int32_t bay, int32_t type);
void HandleDropIn(int32_t id, int32_t x, int32_t y, int32_t z);
void HandleLogout(int32_t id);
void SetPodCounter(int32_t id, int32_t value);
void SetPodCounterPair(int32_t id, int32_t a, int32_t b);
void SetPlayerCounters(int32_t a, int32_t b, int32_t c, int32_t d);
bool IsKnownPlayer(int32_t id, bool* observer = nullptr);
void SendPlayerState();
int32_t PodTicksSincePacket(int32_t id);
bool TestWalkConnection(Robot* pod, const WorldPoint& a, const WorldPoint& b);
bool TestJumpConnection(Robot* pod, const WorldPoint& a, const WorldPoint& b, int32_t* airSteps);
