/*
 * Exercises the pod list through the PodTest fixture. Its player() and pod() helpers create pods,
 * countLine() counts chat lines and pods.count() counts recorded calls. Each test drives the
 * list's functions and reads back globals such as gPlayerPod, gPlayerId and gPlayerTeam. The tests
 * cover lookup and walking order, observers, script announcements, type setup, team slots, names,
 * squad voices, removal with its skirmish reports, shutdown, the view, the orbit camera and the
 * collision grid. Tests that use the grid call UnitGrid().Init() first and end with ShutdownPods()
 * and then UnitGrid().Shutdown(), so the pods are removed before the grid goes.
 */
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "client/core/app_connect.h"
#include "client/core/seams/sim_seam.h"
#include "client/core/type_codes.h"
#include "client/render/sin_cos_tables.h"
#include "client/render/transform.h"
#include "client/sim/ground/motion.h"
#include "client/sim/orbit_camera.h"
#include "client/sim/unit.h"
#include "tests/client/sim/pods/pods_fixture.h"

namespace {

TEST_F(PodTest, ThePlayersPodIsFoundByMinusOneAndArrivesAboveTheOrigin) {
  // An id of -1 means the player's own pod, so before player() makes one the lookup yields null.
  EXPECT_EQ(FindPod(-1), nullptr) << "an empty list has no player's pod";
  Robot* me = player(1);
  ASSERT_NE(me, nullptr);
  EXPECT_EQ(FindPod(-1), me);
  EXPECT_EQ(FindPod(me->id), me);
  EXPECT_EQ(gPlayerPod, me);
  EXPECT_EQ(gPlayerId, me->id);
  EXPECT_EQ(gPlayerTeam, 1);
  EXPECT_EQ(me->isPlayer, 1);
  EXPECT_EQ(me->position.y, kStartHeight);
  EXPECT_EQ(countLine("Entering Shield Generator on the Red team."), 1);
  Robot* other = pod(2);
  // List order follows creation: the player's pod comes first and the second pod after it. Walking
  // past either end yields null, and PrevPod of null is null too.
  EXPECT_EQ(FirstPod(), me);
  EXPECT_EQ(NextPod(me), other);
  EXPECT_EQ(PrevPod(other), me);
  EXPECT_EQ(NextPod(other), nullptr);
  EXPECT_EQ(PrevPod(nullptr), nullptr);
  EXPECT_EQ(countLine("Bot is playing on the Green team."), 1);
}

TEST_F(PodTest, ANonLocalObserverGetsNoRecord) {
  player();
  const WorldPoint at{0, 0, 0};
  // CreatePod returns the given id on success. An observer on kObserverTeam goes to ObserverList
  // rather than the pod list, so the count stays at the player's one pod.
  EXPECT_EQ(CreatePod(500, "Watcher", kObserverTeam, &at, E_POD_MK2, false), 500);
  EXPECT_EQ(PodCount(), 1);
  EXPECT_NE(ObserverList::Find(500), nullptr);
  EXPECT_EQ(countLine("Watcher is watching."), 0) << "only an observing player is told";
  // A new observer gets its "is watching." line only once the local player is observing.
  gPlayerIsObserver = true;
  CreatePod(501, "Second", kObserverTeam, &at, E_POD_MK2, false);
  EXPECT_EQ(countLine("Second is watching."), 1);
  bool observer = false;
  EXPECT_TRUE(IsKnownPlayer(501, &observer));
  EXPECT_TRUE(observer);
}

// The mission script hears of every pod that joins the game but the
// player's own (which it is handed on asking) and the observers.
TEST_F(PodTest, NewPodsAreAnnouncedToTheScript) {
  // heard is static so that the captureless handler lambda can reach it. The handler collects the
  // two arguments of every MSG_ADDBUDDY message.
  static std::vector<std::pair<int32_t, int32_t>> heard;
  heard.clear();
  MessageSystem::setHandler(MSG_SCRIPT, [](void*, int32_t kind, const MsgArgs& a) -> MsgWord {
    if (kind == MSG_ADDBUDDY) heard.emplace_back(static_cast<int32_t>(a[0]), static_cast<int32_t>(a[1]));
    return 0;
  });
  const int32_t script = MessageSystem::Register(MSG_SCRIPT, &heard);
  player();
  const WorldPoint at{0, 0, 0};
  CreatePod(500, "Watcher", kObserverTeam, &at, E_POD_MK2, false);
  const Robot* squad = pod(0);
  const Robot* enemy = pod(1, E_POD_MK3);
  // Neither the player's pod nor observer 500 is heard. The MK3 enemy is announced as E_VORANPOD,
  // the same as the squad pod.
  EXPECT_EQ(heard, (std::vector<std::pair<int32_t, int32_t>>{{squad->id, E_VORANPOD},
                                                              {enemy->id, E_VORANPOD}}));
  // With multiplayer on, a further pod adds nothing, so the vector still holds two entries.
  client.multiplayer = true;
  pod(1);
  EXPECT_EQ(heard.size(), 2u) << "a network game's pods are the server's";
  MessageSystem::Release(script);
}

TEST_F(PodTest, SetPodTypeChoosesModelSetAndTopSpeed) {
  player(0);
  struct Row {
    int32_t type;
    bool playerTeam;
    bool teamAlt;
    const char* model;
    int32_t topSpeed;
    uint8_t alt;
  } rows[] = {
      {E_POD_MK1, true, false, "spod", 450, 0},  {E_POD_MK2, true, false, "pod", 510, 0},
      {E_POD_MK2, true, true, "gpod", 510, 1},   {E_POD_MK2, false, true, "pod", 510, 0},
      {E_POD_MK3, false, false, "hpod", 690, 0}, {250, true, true, "spod", 510, 0},
      {-7, false, false, "spod", 510, 0},
  };
  // The rows read: MK1 gives "spod" at 450, MK2 gives "pod" at 510 and MK3 gives "hpod" at 690.
  // The alternative "gpod", with altModel 1, appears only for an MK2 on the player's team with the
  // toggle on. The out-of-range types 250 and -7 get "spod" at 510.
  for (const Row& r : rows) {
    // Toggling only when the state differs sets the team alternative model to what each row asks
    // for.
    if (TeamAltModel() != r.teamAlt) ToggleTeamPodModel();
    Robot* p = pod(r.playerTeam ? 0 : 1);
    SetPodType(p, r.type);
    EXPECT_STREQ(p->ModelName(), r.model) << r.type;
    EXPECT_EQ(p->topSpeed, r.topSpeed) << r.type;
    EXPECT_EQ(p->altModel, r.alt) << r.type;
  }
  // A type outside the classes takes the light class's per-class values.
  Robot* odd = pod(1, 250);
  // Clearing the recorded calls first lets the count below see only this event's pay call.
  pods.calls.clear();
  odd->groundState = 1;
  // With groundState 1, action event 4 produces the jump checked below: one pay call for jumpCost
  // and a negative, upward velocity[1] taken from the MK1 jump height.
  SendActionEvent(odd->id, 4, 0, false);
  // The jump costs the pod's own jump cost, which its load sets.
  ASSERT_GT(odd->jumpCost, 0);
  EXPECT_EQ(pods.count("pay " + std::to_string(odd->jumpCost)), 1);
  EXPECT_EQ(odd->velocity[1], -(gValues.jump_height_mk1 * gValues.jump) / 100);
}

TEST_F(PodTest, PodTeamSlotByTeamAndBoundedName) {
  struct Row {
    int32_t team;
    int32_t slot;
  } rows[] = {{0, 0}, {3, 3}, {4, -1}, {7, 0}, {9, 2}, {10, 3}, {11, -1}, {-1, -1}};
  Robot* p = pod(0, E_POD_MK2, "LongName");
  for (const Row& r : rows) {
    p->team = r.team;
    // Teams 0 to 3 map to slots 0 to 3 and teams 7 to 10 to slots 0 to 3 (team minus 7). Teams 4,
    // 11 and -1 give -1. With a null buffer and size 0 nothing is copied.
    EXPECT_EQ(PodTeamSlot(p, nullptr, 0), r.slot) << r.team;
  }
  char small[4];
  // A 4-byte buffer takes three characters of "LongName" plus the terminator, which gives "Lon".
  PodTeamSlot(p, small, sizeof small);
  EXPECT_STREQ(small, "Lon");
  // A null pod yields -1 even when a buffer is passed.
  EXPECT_EQ(PodTeamSlot(nullptr, small, sizeof small), -1);
}

TEST_F(PodTest, PilotNamesAreCutToTheField) {
  const std::string longName(300, 'x');
  Robot* p = pod(1, E_POD_MK2, longName.c_str());
  // A 300-character name is cut to kPilotNameSize - 1 characters, leaving room for the terminator.
  // A null name becomes "noname".
  EXPECT_EQ(std::strlen(p->pilotName), static_cast<size_t>(kPilotNameSize - 1));
  EXPECT_STREQ(pod(1, E_POD_MK2, nullptr)->pilotName, "noname");
}

TEST_F(PodTest, SquadVoicesRestartPerTeamCount) {
  // Seven voices for team 1, four for team 0: a team-0 pod after five of
  // team 1 starts again at 0 instead of taking voice 5.
  int32_t voices[9];
  const int32_t teams[9] = {1, 1, 1, 1, 1, 0, 0, 0, 0};
  for (int i = 0; i < 9; ++i) voices[i] = pod(teams[i])->squadVoice;
  const int32_t expected[9] = {0, 1, 2, 3, 4, 0, 1, 2, 3};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(voices[i], expected[i]) << i;
  // The tenth pod is team 0's fifth, so with four team-0 voices it wraps back to voice 0.
  EXPECT_EQ(pod(0)->squadVoice, 0);
}

TEST_F(PodTest, AnIdInUseFailsWholeAndThePlayersRecordIsNeverRemoved) {
  Robot* me = player();
  const WorldPoint at{0, 0, 0};
  EXPECT_EQ(CreatePod(600, "A", 1, &at, E_POD_MK2, false), 600);
  const int32_t count = PodCount();
  const int32_t handles = MessageSystem::inUseCount();
  // Reusing id 600 fails with -1 and leaves both the pod count and the message handle count
  // unchanged, so no half-made pod is left behind.
  EXPECT_EQ(CreatePod(600, "B", 1, &at, E_POD_MK2, false), -1);
  EXPECT_EQ(PodCount(), count);
  EXPECT_EQ(MessageSystem::inUseCount(), handles);
  // RemovePod refuses the player's pod and returns false. The pod can still be found by -1.
  EXPECT_FALSE(RemovePod(me));
  EXPECT_EQ(FindPod(-1), me);
  // Removing any other pod frees its IdRegistry entry and its one message handle.
  EXPECT_TRUE(RemovePod(FindPod(600)));
  EXPECT_EQ(IdRegistry::Find(600), nullptr);
  EXPECT_EQ(FindPod(600), nullptr);
  EXPECT_EQ(MessageSystem::inUseCount(), handles - 1);
}

TEST_F(PodTest, ASquadPodNamedFullKeepsItsModules) {
  player(0);
  // Only the squad pod named exactly "full" keeps its modules. A longer name does not, and neither
  // does an enemy pod named "FULL".
  EXPECT_EQ(pod(0, E_POD_MK2, "full")->modulesKept, 1);
  EXPECT_EQ(pod(0, E_POD_MK2, "Fuller")->modulesKept, 0);
  EXPECT_EQ(pod(1, E_POD_MK2, "FULL")->modulesKept, 0);
}

TEST_F(PodTest, SkirmishRemovalsReportTheSurvivors) {
  player(0);
  // With skirmish set to 1, each removal reports how many survivors its side has left.
  gGame.skirmish = 1;
  Robot* squad[3] = {pod(0), pod(0), pod(0)};
  Robot* enemies[3] = {pod(1), pod(2), pod(3)};
  struct Step {
    Robot* removed;
    const char* text;
  } steps[] = {
      {squad[0], "2 squad members are still alive."},
      {squad[1], "Only one squad member is still alive."},
      {squad[2], "Your entire squad has been destroyed!"},
      {enemies[0], "2 enemy voranpods are still alive."},
      {enemies[1], "Only one enemy voranpod is still alive."},
  };
  // Each step starts from a cleared call log, so the line counted belongs to that removal alone.
  // The enemy steps leave two of three enemies, then one.
  for (const Step& s : steps) {
    client.calls.clear();
    ASSERT_TRUE(RemovePod(s.removed));
    EXPECT_EQ(countLine(s.text), 1) << s.text;
  }
  // The third enemy is still alive, so no "script end 1" has gone out.
  EXPECT_EQ(pods.count("script end 1"), 0);
}

TEST_F(PodTest, TheLastEnemyEndsTheSkirmish) {
  player(0);
  gGame.skirmish = 1;
  // With the player on team 0 and a single enemy on team 2, removing that enemy ends the skirmish.
  // This sends script end and end 7 and prints a "Victory!" line.
  Robot* enemy = pod(2);
  pods.calls.clear();
  ASSERT_TRUE(RemovePod(enemy));
  EXPECT_EQ(pods.count("script end 1"), 1);
  EXPECT_EQ(pods.count("end 7 Enemy forces defeated!!"), 1);
  EXPECT_EQ(countLine("Victory!"), 1);
}

TEST_F(PodTest, ShutdownRemovesEveryPodAndHandle) {
  const int32_t before = MessageSystem::inUseCount();
  player();
  pod(1);
  pod(2);
  // Each of the three pods holds one message handle.
  EXPECT_EQ(MessageSystem::inUseCount(), before + 3);
  // ShutdownPods also removes the player's pod, clearing gPlayerPod, the -1 lookup and every
  // IdRegistry entry.
  ShutdownPods();
  EXPECT_EQ(MessageSystem::inUseCount(), before);
  EXPECT_EQ(IdRegistry::count(), 0);
  EXPECT_EQ(gPlayerPod, nullptr);
  EXPECT_EQ(FindPod(-1), nullptr);
}

TEST_F(PodTest, PlacingThePlayersPodBringsTheViewBack) {
  Robot* me = player();
  Robot* other = pod(1);
  SetViewPod(other->id);
  ASSERT_EQ(GetViewPod(), other->id);
  // Placing a pod other than the player's leaves the view on that pod.
  PlacePod(other, 0, 0, 0);
  EXPECT_EQ(GetViewPod(), other->id) << "another pod's placing keeps the view";
  // Placing the player's pod moves the view off the other pod.
  PlacePod(me, 100, kStartHeight, 200);
  EXPECT_NE(GetViewPod(), other->id);
  RemovePod(other);
  // After the other pod is removed, the viewed id resolves to the same record as the player's pod.
  EXPECT_EQ(FindPod(GetViewPod()), FindPod(-1)) << "nothing viewed is left dangling";
}

TEST_F(PodTest, TheOrbitCameraLooksAtItsPodOnceTheExternalViewIsOn) {
  const OrbitExports& orbit = OrbitCameraEntry::Exports();
  Robot* me = player();
  me->position = WorldPoint{1000, -200, 3000};
  // Attaching alone leaves the orbit camera inactive. toggle() then turns it on and returns true.
  orbit.attach(me->id);
  EXPECT_FALSE(orbit.active()) << "the pilot's view comes first";
  EXPECT_TRUE(orbit.toggle());
  Transform eye;
  orbit.update(&eye);
  EXPECT_EQ(eye.position[0], 1000);
  // Negative y is up, so an eye 600 above the pod's y of -200 stands at -800, directly over the
  // pod's x and z.
  EXPECT_EQ(eye.position[1], -200 - 600) << "the eye stands above the orbit point";
  EXPECT_EQ(eye.position[2], 3000);
  // A second toggle turns the camera off and returns false.
  EXPECT_FALSE(orbit.toggle());
  orbit.attach(-12345);
  // When attached to an id with no pod, toggling still returns false.
  EXPECT_TRUE(orbit.toggle() == false) << "no pod: never active";
  orbit.toggle();
}

// A pod's collision entry: filed where the pod is placed, found by its
// neighbours, hidden when the pilot bails out and gone with the pod.
TEST_F(PodTest, APlacedPodCollidesUntilItBailsOrGoes) {
  UnitGrid().Init();
  Robot* me = player(0);
  Robot* other = pod(1);
  // Every pod gets a grid entry when it is created, and the entry is active from the start.
  ASSERT_NE(me->gridEntry, nullptr);
  ASSERT_NE(other->gridEntry, nullptr);
  EXPECT_EQ(me->gridEntry->active, 1);
  EXPECT_EQ(other->gridEntry->active, 1);
  // Bodies 800 wide and 1000 high give cylinders of radius 282.
  for (Robot* r : {me, other}) {
    const int32_t box[6] = {-400, -1000, -400, 400, 0, 400};
    std::memcpy(r->box, box, sizeof box);
    // The entry is initialised again after the box is copied in, so it is set up from the new box.
    r->gridEntry->Init();
  }
  // At x 0x10000 the pod is filed into that cell and stands far from the other pod, so no
  // neighbour collides.
  PlacePod(me, 0x10000, 0, 0);
  EXPECT_EQ(me->gridEntry->cell, GridCellOf(0x10000, 0)) << "placing files the entry anew";
  EXPECT_FALSE(UnitGrid().CollideNeighbours(*me, -1));
  PlacePod(me, 300, 0, 0);
  // At x 300 the pods are within reach of each other, and the collider names the other pod.
  ASSERT_TRUE(UnitGrid().CollideNeighbours(*me, -1));
  EXPECT_EQ(me->collider->object, other);
  // Passing the other pod's id as the ignored id skips that pod, so nothing collides.
  EXPECT_FALSE(UnitGrid().CollideNeighbours(*me, other->id)) << "the ignored id";

  // MSG_BAIL, sent as a MSG_TEVENT through the pod's message handle, deactivates its entry.
  MessageSystem::Send(other->handle, MSG_TEVENT, 0, MSG_BAIL);
  EXPECT_EQ(other->gridEntry->active, 0);
  EXPECT_FALSE(UnitGrid().CollideNeighbours(*me, -1)) << "a bailed-out pod is not in the way";
  // Placing the bailed-out pod again reactivates its entry, so the two pods collide once more.
  PlacePod(other, 0, 0, 0);
  EXPECT_TRUE(UnitGrid().CollideNeighbours(*me, -1));
  ASSERT_TRUE(RemovePod(other));
  EXPECT_FALSE(UnitGrid().CollideNeighbours(*me, -1)) << "the entry left with its pod";
  ShutdownPods();
  UnitGrid().Shutdown();
}

TEST_F(PodTest, AnObservingPlayersPodIsNeverInTheWay) {
  UnitGrid().Init();
  Robot* me = player(kObserverTeam);
  ASSERT_NE(me->gridEntry, nullptr);
  // An observing player's pod has an entry, but the entry is inactive and placing does not
  // activate it. Other pods therefore never hit it.
  EXPECT_EQ(me->gridEntry->active, 0);
  PlacePod(me, 0, 0, 0);
  EXPECT_EQ(me->gridEntry->active, 0);
  Robot* other = pod(1);
  EXPECT_FALSE(UnitGrid().CollideNeighbours(*other, -1));
  ShutdownPods();
  UnitGrid().Shutdown();
}

}  // namespace

namespace {

// A pod that keeps walking into another slides round it: each bump steps it
// aside, and the step holds when it cleared the other, so it is never held
// back long enough to be thrown away to a rescue point.
TEST_F(PodTest, APodPressingAgainstAnotherSlidesRoundIt) {
  SinCosTables::Build();
  UnitGrid().Init();
  Robot* me = player(0);
  Robot* other = pod(1);
  for (Robot* r : {me, other}) {
    const int32_t box[6] = {-400, -1000, -400, 400, 0, 400};
    std::memcpy(r->box, box, sizeof box);
    r->gridEntry->Init();
  }
  // The other pod stands 600 north of the player, squarely in the path of its walk.
  PlacePod(other, 0, 0, 600);
  PlacePod(me, 0, 0, 0);
  // A climbing ground follower that collides, walking north at 40.
  me->motionFlags = 0x20 | 0x80 | 0x100;
  me->heading = 0;
  me->speed = 40;
  // Each tick stores the position before the step in saved, then advances z by 40 before
  // MoveAndCollide resolves the step. Unhindered, 300 ticks at 40 would reach z 12000.
  for (int tick = 0; tick < 300; ++tick) {  // ten seconds
    me->saved = me->position;
    me->position.z += 40;
    MoveAndCollide(me, -1);
    // A rescueState of 2 on any tick stops the test at once.
    ASSERT_NE(me->rescueState, 2) << "rescued at tick " << tick;
  }
  EXPECT_NE(me->position.x, 0) << "it stepped aside";
  // Passing z 1600 means the pod has gone 1000 beyond the other pod's 600.
  EXPECT_GT(me->position.z, 600 + 1000) << "and walked on past the other pod";
  ShutdownPods();
  UnitGrid().Shutdown();
}

}  // namespace
