#include <algorithm>
#include <cstdlib>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "client/core/app_connect.h"
#include "client/core/console.h"
#include "client/core/id_registry.h"
#include "client/core/seams/sim_seam.h"
#include "client/core/type_codes.h"
#include "client/sim/angle_math.h"
#include "client/sim/app_sim_entry.h"
#include "client/sim/ground/drive.h"
#include "client/sim/inventory.h"
#include "client/sim/pods/part_sets.h"
#include "client/sim/pods/pod_equipment.h"
#include "client/sim/pods/pod_exports.h"
#include "client/sim/pods/pod_services.h"
#include "client/sim/pods/sound_emitter.h"
#include "client/util/call_probe.h"
#include "tests/client/sim/pods/pods_fixture.h"

namespace {

TEST_F(PodTest, APodInADropshipIgnoresEveryMessage) {
  Robot* p = pod(1);
  p->insideDropship = 1;
  EXPECT_EQ(IdRegistry::SendToId(p->id, MSG_DAMAGE, 5, 1, 10, 0, 0), 0);
  EXPECT_EQ(IdRegistry::SendToId(p->id, MSG_RVORANPOD), 0);
  EXPECT_EQ(pods.count("damage"), 0);
  p->insideDropship = 0;
  IdRegistry::SendToId(p->id, MSG_DAMAGE, 5, 1, 10, 0, 0);
  EXPECT_EQ(pods.count("damage"), 1);
  EXPECT_EQ(IdRegistry::SendToId(p->id, MSG_RVORANPOD), reinterpret_cast<MsgWord>(p));
}

TEST_F(PodTest, AddModuleOnFullBaysAnswersZero) {
  Robot* p = pod(1);
  EXPECT_EQ(IdRegistry::SendToId(p->id, MSG_ADDMOD, M_STEALTH, 1, 0), 1);
  for (TypeDesc& b : p->bays) b.type = M_CLOAK;
  EXPECT_EQ(IdRegistry::SendToId(p->id, MSG_ADDMOD, M_STEALTH, 1, 0), 0);
}

TEST_F(PodTest, RemoteMovesOfThePlayersOwnPod) {
  Robot* me = player();
  const WorldPoint before = me->position;
  const uint32_t status = me->status;
  OnRemotePodMove(me->id, 50, 1000, 2000, 3000, 512);
  EXPECT_EQ(me->position, before);
  EXPECT_EQ(me->status, status);
  EXPECT_EQ(me->remoteTargetValid, 0);
  OnRemotePodMove(me->id, -50, 1000, 2000, 3000, 512);
  EXPECT_TRUE(me->status & S_JUMPJET) << "a negative speed is the hover jump";
  OnRemotePodMove(12345, 50, 0, 0, 0, 0);  // no such pod: nothing
  Robot* other = pod(1);
  OnRemotePodMove(other->id, INT32_MIN, 1, 2, 3, 4);
  EXPECT_EQ(other->remoteTarget.age, INT32_MAX);
  EXPECT_EQ(other->remoteJump, 1);
}

// Another player's jump packet tells where that pod jumped; its value is the
// sender's tick age. It neither moves the pod shown here nor becomes the
// speed its bullets inherit.
TEST_F(PodTest, AnotherPlayersJumpPacketOnlyStoresItsTarget) {
  player();
  client.multiplayer = true;
  Robot* other = pod(1);
  const WorldPoint at{5000, 0, 7000};
  NetMotionPacket still;
  still.position = at;
  still.heading = 1024;
  still.stamp = 40;
  NetMotion::Unpack(other->id, still, client.ticks);
  const auto step = [&](int ticks) {
    for (int i = 0; i < ticks; ++i) {
      ++client.ticks;
      UpdatePods();
    }
  };
  step(30);
  const WorldPoint shown = other->position;
  const NetMotionPacket before = other->net.packet;
  for (int32_t age : {-5000, 5000}) {
    OnRemotePodMove(other->id, age, at.x, at.y, at.z, 1024);
    step(90);
    EXPECT_EQ(other->position.x, shown.x) << age;
    EXPECT_EQ(other->position.z, shown.z) << age;
    EXPECT_EQ(other->net.packet.speed, before.speed) << "what its bullets inherit";
    EXPECT_EQ(other->net.packet.stamp, before.stamp);
  }
  EXPECT_EQ(other->remoteTarget.position, at);
  EXPECT_EQ(other->remoteTarget.heading, 1024);
  EXPECT_EQ(other->remoteTarget.age, 5000);
  EXPECT_TRUE(other->remoteTargetValid && other->remoteMoved);
  client.multiplayer = false;
}

TEST_F(PodTest, PauseHoldsComputerPodsAndPutsThePlayerBack) {
  Robot* me = player();
  Robot* other = pod(1);
  const WorldPoint mine = me->position;
  const WorldPoint theirs = other->position;
  gAppState.paused = true;
  for (int i = 0; i < 1200; ++i) UpdatePods();
  EXPECT_EQ(me->position, mine);
  EXPECT_EQ(other->position, theirs);
  EXPECT_GT(me->ticks, 1000u) << "the player's pod kept its step";
  EXPECT_EQ(other->ticks, 0u);
  EXPECT_EQ(countLine("Press | to unpause."), 2);
  gAppState.paused = false;
  UpdatePods();
  EXPECT_NE(other->position, theirs) << "unpaused, the pod falls again";
}

TEST_F(PodTest, SinglePlayerDeathRemovesComputerPodsButKeepsThePlayer) {
  Robot* me = player();
  Robot* enemy = pod(1, E_POD_MK2, "Red");
  const int32_t enemyId = enemy->id;
  PodDestroyed(enemy, me->id, -1);
  EXPECT_EQ(enemy->deathState, 1);
  UpdatePods();
  EXPECT_EQ(FindPod(enemyId), nullptr);
  PodDestroyed(me, me->id, -1);
  EXPECT_EQ(me->deathState, -1);
  for (int i = 0; i < 10; ++i) UpdatePods();
  EXPECT_EQ(FindPod(-1), me);
}

// A pod is destroyed once: a second destroy message (the self-destruct key
// after the fall, a late hit) counts no second death, kill or ejection.
TEST_F(PodTest, ASecondDestroyChangesNothing) {
  struct EjectingAi : PodAiCore {
    int32_t EjectAnswer() override { return 1; }
  };
  ResetEjectedPilots();
  Robot* me = player();
  Robot* enemy = pod(1, E_POD_MK2, "Red");
  me->ai = std::make_unique<EjectingAi>();
  IdRegistry::SendToId(me->id, MSG_DESTROY, enemy->id, -1);
  ASSERT_EQ(me->deathCount, 1);
  ASSERT_EQ(EjectedPilotCount(), 1);
  ASSERT_EQ(enemy->pilot[kKills], 1);
  const size_t shown = lines().size();
  for (int i = 0; i < 2; ++i) {
    IdRegistry::SendToId(me->id, MSG_DESTROY, enemy->id, -1);
    PodDestroyed(me, me->id, -1);
  }
  EXPECT_EQ(me->deathCount, 1);
  EXPECT_EQ(EjectedPilotCount(), 1) << "the pilot is listed once in the results";
  EXPECT_EQ(enemy->pilot[kKills], 1);
  EXPECT_EQ(lines().size(), shown) << "no second announcement";
  // A computer pod dying in its countdown is as final.
  PodDestroyed(enemy, me->id, -1);
  ASSERT_EQ(enemy->deathCount, 1);
  PodDestroyed(enemy, me->id, -1);
  EXPECT_EQ(enemy->deathCount, 1);
  EXPECT_EQ(enemy->deathState, 1);
  ResetEjectedPilots();
}

TEST_F(PodTest, MultiPlayerDeathAcknowledgesOnce) {
  Robot* me = player();
  client.multiplayer = true;
  PodDestroyed(me, 0, 77);
  EXPECT_EQ(me->deathState, 180);
  for (int i = 0; i < 179; ++i) UpdatePods();
  EXPECT_EQ(pods.count("ack 77"), 0);
  for (int i = 0; i < 50; ++i) UpdatePods();
  EXPECT_EQ(pods.count("ack 77"), 1);
  EXPECT_EQ(me->deathState, -1);
  Robot* other = pod(1);
  PodDestroyed(other, me->id, 5);
  EXPECT_EQ(other->deathState, -1);
  client.multiplayer = false;
}

TEST_F(PodTest, JumpNeedsGroundAndPaysItsWayInMultiPlayer) {
  Robot* me = player();
  me->groundState = 0;
  SendActionEvent(me->id, 4, 0, false);
  EXPECT_FALSE(me->JumpUnderway()) << "no jump off the ground";
  me->groundState = 1;
  gAppState.paused = true;
  SendActionEvent(me->id, 4, 0, false);
  EXPECT_FALSE(me->JumpUnderway()) << "no jump while paused";
  gAppState.paused = false;
  pods.payEnergy = false;
  SendActionEvent(me->id, 4, 0, false);
  EXPECT_TRUE(me->JumpUnderway()) << "an unpaid single-player jump goes on";
  EXPECT_EQ(me->velocity[1], -(gValues.jump_height_mk2 * gValues.jump) / 100);
  EXPECT_EQ(pods.count("send jump"), 0);

  Robot* other = pod(1);
  other->groundState = 1;
  client.multiplayer = true;
  SendActionEvent(other->id, 4, 0, false);
  EXPECT_FALSE(other->JumpUnderway()) << "an unpaid multi-player jump ends";
  pods.payEnergy = true;
  SendActionEvent(other->id, 4, 0, false);
  EXPECT_TRUE(other->JumpUnderway());
  EXPECT_EQ(pods.count("send jump"), 1);
  client.multiplayer = false;
}

TEST_F(PodTest, ObserversSendOnlyTheLeaveEvent) {
  SendActionEvent(999, 1, 0, false);  // no pod: logged, nothing else
  Robot* me = player(kObserverTeam);
  EXPECT_TRUE(gPlayerIsObserver);
  pods.calls.clear();
  SendActionEvent(me->id, 1, 0, false);
  EXPECT_EQ(me->wobbleVelocity[0], 8);
  SendActionEvent(me->id, 13, 0, false);
  EXPECT_EQ(pods.count("send action 13"), 1);
  SendActionEvent(me->id, 13, 0, true);
  EXPECT_EQ(pods.count("end 9"), 1);
}

TEST_F(PodTest, ActionEventsGoOutWithTheirArgument) {
  Robot* me = player();
  pods.calls.clear();
  SendActionEvent(me->id, 3, 5, false);
  SendActionEvent(me->id, 8, 2, false);
  SendActionEvent(me->id, 7, 0, false);
  SendActionEvent(me->id, 3, 5, true);  // from the server: not sent back
  EXPECT_EQ(pods.count("send action 3 type 5"), 1);
  EXPECT_EQ(pods.count("send action 8 type 2"), 1);
  EXPECT_EQ(pods.count("send action 7"), 1);
}

TEST_F(PodTest, TheBorderClampsAndWarnsOncePer120Ticks) {
  Robot* me = player();
  me->moving = 0;
  me->position = {kWorldBorder + 1, 0, -kWorldBorder - 5};
  me->SteerInBounds();
  EXPECT_EQ(me->position.x, kWorldBorder);
  EXPECT_EQ(me->position.z, -kWorldBorder);
  EXPECT_EQ(countLine("Reached border, turn back."), 1);
  for (int i = 0; i < 119; ++i) {
    me->position.x = kWorldBorder + 1;
    me->SteerInBounds();
  }
  EXPECT_EQ(countLine("Reached border, turn back."), 1);
  me->position.x = kWorldBorder + 1;
  me->SteerInBounds();
  EXPECT_EQ(countLine("Reached border, turn back."), 2);
  Robot* other = pod(1);
  other->moving = 0;  // no ground here: keep the physics out of it
  other->position = {kWorldBorder + 1, 0, 0};
  other->SteerInBounds();
  EXPECT_EQ(other->position.x, kWorldBorder);
  EXPECT_EQ(countLine("Reached border, turn back."), 2) << "only the player is told";
}

TEST_F(PodTest, SoundEmitterPlaysRefreshesAndStops) {
  WorldPoint at{1, 2, 3};
  SoundEmitter e;
  e.Start(70, 30, &at);
  pods.calls.clear();
  client.ticks = 100;
  e.Update(true);
  EXPECT_EQ(pods.calls, (std::vector<std::string>{"play 70"}));
  const int32_t channel = e.channel;
  client.ticks = 130;
  e.Update(true);
  EXPECT_EQ(pods.calls.size(), 1u) << "not before the interval has passed";
  client.ticks = 131;
  e.Update(true);
  EXPECT_EQ(pods.calls.back(), "update " + std::to_string(channel));
  client.ticks = 200;
  e.Update(false);
  EXPECT_EQ(pods.calls.back(), "stop " + std::to_string(channel));
  EXPECT_EQ(e.channel, 0);
  e.Update(true);
  pods.updateOk = false;
  client.ticks = 300;
  e.Update(true);
  EXPECT_EQ(e.channel, 0) << "an ended sound is forgotten";
  e.Update(true);
  const int32_t playing = e.channel;
  e.Start(71, 30, &at);
  EXPECT_EQ(pods.calls.back(), "stop " + std::to_string(playing));
}

TEST_F(PodTest, PartSetLoadingStopsAtTheFirstFailingPart) {
  // Every part is asked for in set and slot order, the body (slot 1) with
  // its position flag; loading stops at the missing "hwfootr.dat".
  static std::vector<std::string> asked;
  asked.clear();
  PodPartSets::SetLoaders(
      [](PartSet& set, const char* name, uint32_t member, bool drives) {
        asked.push_back(std::string(name) + " " + std::to_string(member) + (drives ? " d" : ""));
        return std::string(name) != "hwfootr.dat" && samplePodPart(set, name, member, drives);
      },
      plainJumpPoses);
  EXPECT_FALSE(PodBody::LoadPartSets());
  EXPECT_EQ(PodPartSets::Set(0), nullptr);
  ASSERT_EQ(asked.size(), 21u);
  EXPECT_EQ(asked[1], "body.dat 1 d");
  EXPECT_EQ(asked[9], "s_body.dat 1 d");
  EXPECT_EQ(asked[12], "s_foot_right.dat 4");
  EXPECT_EQ(asked.back(), "hwfootr.dat 4");
  // A part file without a frame fails the same way.
  PodPartSets::SetLoaders(
      [](PartSet& set, const char* name, uint32_t member, bool drives) {
        static const std::string empty = "Frames: 0\r\n";
        if (std::string(name) == "s_pod.dat")
          return set.LoadPartText(
              std::span(reinterpret_cast<const uint8_t*>(empty.data()), empty.size()), member,
              drives);
        return samplePodPart(set, name, member, drives);
      },
      plainJumpPoses);
  EXPECT_FALSE(PodBody::LoadPartSets());
  // A jump table of 59 frames is shorter than the jump.
  PodPartSets::SetLoaders(samplePodPart, [](PodPoseData* out) {
    plainJumpPoses(out);
    out->height.resize(59);
    return true;
  });
  EXPECT_FALSE(PodBody::LoadPartSets());
  PodPartSets::SetLoaders(samplePodPart, plainJumpPoses);
  ASSERT_TRUE(PodBody::LoadPartSets());
  EXPECT_STREQ(PodPartSets::PartName(2, 4), "hwfootr.dat");
  // Eight parts bound to members 0..7, closed with a fixed track for 14.
  const PartSet* heavyWalk = PodPartSets::WalkSet(true);
  ASSERT_NE(heavyWalk, nullptr);
  ASSERT_EQ(heavyWalk->TrackCount(), 17);
  for (int32_t k = 0; k < 8; ++k) {
    EXPECT_EQ(heavyWalk->TrackAt(k).member, uint32_t(k));
    EXPECT_EQ(heavyWalk->TrackAt(k).drivesPosition, k == 1 ? 1 : 0);
    ASSERT_NE(heavyWalk->TrackAt(k).keys, nullptr);
    EXPECT_EQ(heavyWalk->TrackAt(k).keys->frameCount, kWalkFramesHeavy);
  }
  // The head's fittings follow the head.
  const uint32_t followers[] = {8, 16, 9, 10, 11, 13, 19, 18};
  for (int32_t k = 0; k < 8; ++k) {
    EXPECT_EQ(heavyWalk->TrackAt(8 + k).member, followers[k]);
    EXPECT_EQ(heavyWalk->TrackAt(8 + k).follows, heavyWalk->TrackAt(0).keys.get());
  }
  EXPECT_EQ(heavyWalk->TrackAt(16).member, kPartSetClosingMember);
  EXPECT_EQ(heavyWalk->TrackAt(16).keys, nullptr);
  EXPECT_EQ(PodPartSets::WalkSet(false)->TrackAt(0).keys->frameCount, kWalkFramesLight);
}

TEST_F(PodTest, ChatLinesSetValuesOnlyFromTheServer) {
  Robot* me = player();
  ReceiveChatText(me->id, "hello");
  EXPECT_EQ(countLine("Ace: hello"), 1);
  LoadConfigValues(true, false);
  const int32_t jump = gValues.jump;
  client.multiplayer = true;
  ReceiveChatText(4242, "/jump 99");
  EXPECT_EQ(gValues.jump, jump) << "an unknown sender is dropped";
  ReceiveChatText(-1, "/jump 99");
  EXPECT_EQ(gValues.jump, 99);
  EXPECT_EQ(countLine("Game Value set."), 1);
  ReceiveChatText(-1, "/nonsense 1");
  EXPECT_EQ(countLine("Unable to parse game value."), 1);
  client.multiplayer = false;
}

TEST_F(PodTest, RemotePacketsFindTheirPodById) {
  Robot* p = pod(1);
  NetMotionPacket packet;
  packet.position = WorldPoint{7, 8, 9};
  packet.stamp = 5;
  EXPECT_TRUE(NetMotion::Unpack(p->id, packet, 40));
  EXPECT_EQ(p->net.packet.position, (WorldPoint{7, 8, 9}));
  EXPECT_EQ(p->net.arrivalTick, 40u);
  EXPECT_EQ(p->net.newPacket, 1);
  EXPECT_FALSE(NetMotion::Unpack(424242, packet, 41));
}

// Another player's pod walks along +z at 100 a tick and reports itself
// every 30 ticks: between its packets the pod walks here too, never so far
// behind that a packet would snap it.
TEST_F(PodTest, ARemotePodWalksBetweenItsPackets) {
  gValues.MaxSpeed_MKII = 150;
  gValues.MaxRevSpeed_MKII = 100;
  gValues.AccelFwd_MKII = 5;
  gValues.BreakRate_MKII = 10;
  gValues.MaxTurnRate_MKII = 40;
  gValues.TurnAccel_MKII = 4;
  gValues.MassFactor_MKII = 1;
  client.multiplayer = true;
  player();
  Robot* other = pod(1);
  other->drive->Init(false);
  // The fixture has no ground: the pod keeps its height.
  other->gravity = 0;
  int32_t moved = 0;
  int32_t lastZ = other->position.z;
  for (uint32_t t = 0; t < 240; ++t) {
    if (t % 30 == 0) {
      NetMotionPacket packet;
      packet.position = WorldPoint{0, 0, static_cast<int32_t>(t) * 100};
      packet.speed = 100;
      packet.stamp = t;
      packet.status = other->status;
      ASSERT_TRUE(NetMotion::Unpack(other->id, packet, t));
    }
    UpdatePods();
    if (other->position.z > lastZ) ++moved;
    lastZ = other->position.z;
    ASSERT_LT(std::abs(other->position.z - static_cast<int32_t>(t + 1) * 100), 3000) << "tick " << t;
  }
  EXPECT_GT(moved, 200) << "the pod walks every tick, not only when a packet comes";
  client.multiplayer = false;
}

// The hover jet holds the pod's climb while it burns; off, gravity has it.
TEST_F(PodTest, TheHoverJetClimbs) {
  Robot* p = pod(1);
  p->gravity = 12;
  HoverOn(*p);
  ASSERT_TRUE(p->status & S_HOVERJET);
  const int32_t start = p->position.y;
  for (int i = 0; i < 10; ++i) PodTick(p);
  EXPECT_EQ(p->position.y, start - 900) << "90 a tick up";
  HoverOff(*p);
  for (int i = 0; i < 10; ++i) PodTick(p);
  EXPECT_GT(p->velocity[1], 0) << "off, gravity turns the climb into a fall";
}

TEST_F(PodTest, NetworkSettersIgnoreUnknownIdsAndScaleIn64Bits) {
  Robot* p = pod(1);
  p->power.energyMax = 2000000000;
  const int32_t values[10] = {50, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  OnRemotePodState(p->id, values);
  EXPECT_EQ(p->remote.energy, 1000000000);
  OnRemotePodState(99999, values);
  SetPodCounter(99999, 5);
  // The server's counters keep out of the status values.
  SetPodCounter(p->id, 42);
  SetPodCounterPair(p->id, 3, 4);
  EXPECT_EQ(p->counters.bounty, 42);
  EXPECT_EQ(p->counters.pair[0], 3);
  EXPECT_EQ(p->counters.pair[1], 4);
  EXPECT_TRUE(std::equal(values, values + 10, p->remote.values));
  HandleDropIn(99999, 1, 2, 3);
  HandleLogout(99999);
  SetPlayerCounters(1, -1, 3, -1);  // no player: nothing
  HandleDropIn(p->id, 10, 20, 30);
  EXPECT_EQ(p->position, (WorldPoint{10, 20, 30}));
  const int32_t id = p->id;
  HandleLogout(id);
  EXPECT_EQ(FindPod(id), nullptr);
  EXPECT_EQ(countLine("Bot left the game."), 1);
}

TEST_F(PodTest, SelectWaypointChecksTheIndex) {
  struct PathAi : PodAiCore {
    int32_t PathLength() const override { return 2; }
    WorldPoint PathPoint(int32_t i) const override { return WorldPoint{i, 0, 0}; }
    void TakeWaypoint(int32_t i) override { chosen = i; }
    int32_t chosen = -1;
  };
  Robot* me = player();
  auto ai = std::make_unique<PathAi>();
  PathAi* raw = ai.get();
  me->ai = std::move(ai);
  SelectWaypoint(2);
  SelectWaypoint(-1);
  EXPECT_EQ(raw->chosen, -1);
  SelectWaypoint(1);
  EXPECT_EQ(raw->chosen, 1);
  EXPECT_EQ(countLine("Waypoint 2 selected."), 1);
}

// The mission script's target is the target the HUD shows: the target
// panel is told and the pilot hears its name; once it is gone it clears.
TEST_F(PodTest, AScriptSetTargetShowsOnTheTargetPanel) {
  struct PanelProbe : CallProbe {
    int32_t Called(const char* name, int32_t result) override {
      invalidated += std::string(name) == "HudPanels::Invalidate";
      return result;
    }
    int invalidated = 0;
  } probe;
  setCallProbe(&probe);
  Robot* me = player();
  Robot* enemy = pod(1, E_POD_MK2, "Red");
  IdRegistry::SendToId(me->id, MSG_SCRIPTEVENT, 19, enemy->id);
  EXPECT_EQ(CurrentTarget(), enemy->id);
  UpdatePods();
  EXPECT_GE(probe.invalidated, 1) << "the target panel redraws";
  const auto named = [&](const std::string& what) {
    int n = 0;
    for (const auto& l : lines())
      n += l.find("Red") != std::string::npos && l.find(what) != std::string::npos;
    return n;
  };
  EXPECT_EQ(named("selected as current target."), 1) << "the pilot hears its name";
  PodDestroyed(enemy, me->id, -1);
  EXPECT_EQ(CurrentTarget(), -1);
  UpdatePods();
  EXPECT_EQ(countLine("No target selected."), 1);
  setCallProbe(nullptr);
}

// The view keys move the camera: the next pod becomes the viewed one and
// the core's follow view names it, so the frame puts the camera at its eye
// (the frame's own tests place the camera for a followed pod), while the
// pilot's own pod stays where it is.
TEST_F(PodTest, TheViewKeyMovesTheCameraToTheNextPod) {
  InstallPods(&Pods::Exports());
  InstallAppSim(&AppSimEntry::Exports());
  Robot* me = player();
  const WorldPoint mine = me->position;
  Robot* other = pod(1, E_POD_MK2, "Red");
  other->position = {5000, -100, 9000};
  gConsole.spawnGate = 1;
  EXPECT_EQ(PodLink::FollowPodView(), -1) << "the pilot's own eye";
  AppKeyDown('}');
  EXPECT_EQ(GetViewPod(), other->id);
  EXPECT_EQ(PodLink::FollowPodView(), other->id);
  const PodEye eye = PodLink::PodEyeOf(PodLink::FollowPodView());
  EXPECT_EQ(eye.x, 5000);
  EXPECT_EQ(eye.z, 9000);
  EXPECT_EQ(me->position, mine) << "a playing pod is not moved by the view";
  // Past the last pod the view wraps to the first, the pilot's own.
  AppKeyDown('}');
  EXPECT_EQ(PodLink::FollowPodView(), -1);
  gConsole.spawnGate = 0;
  ResetAppConnectState();
  InstallAppSim(nullptr);
  InstallPods(nullptr);
}

TEST_F(PodTest, ThePlayerReachesAMarkedWaypoint) {
  Robot* me = player();
  me->markedPoint = {3000, me->position.y, 0};
  me->markedNumber = 3;
  me->markedValid = 1;
  for (int i = 0; i < 16; ++i) UpdatePods();
  EXPECT_EQ(me->markedValid, 0);
  EXPECT_EQ(countLine("Reached waypoint 3"), 1);
}

TEST_F(PodTest, TheOwnLogoutEndsTheGameAndKeepsTheRecord) {
  Robot* me = player();
  pods.calls.clear();
  HandleLogout(me->id);
  EXPECT_EQ(pods.count("end 9"), 1);
  EXPECT_EQ(FindPod(-1), me);
}

// A pod thinks with its gun where it stands: the AI's shots leave from the
// muzzle above the pod, wherever it has walked since it was placed, and the
// player's pod thinks only while it fires.
TEST_F(PodTest, ThePodThinksWithItsGunWhereItStands) {
  struct GunAi : PodAiCore {
    explicit GunAi(const Robot& p) : pod(p) {}
    bool Think() override {
      thoughts.push_back({pod.position, pod.muzzle});
      return false;
    }
    const Robot& pod;
    std::vector<std::pair<WorldPoint, WorldPoint>> thoughts;  // where it stood, its gun
  };
  for (Robot* p : {pod(1), player()}) {
    ASSERT_NE(p, nullptr);
    auto ai = std::make_unique<GunAi>(*p);
    GunAi* gun = ai.get();
    p->ai = std::move(ai);
    PlacePod(p, 1000, 0, 2000);
    p->position = {5000, 0, 9000};
    p->status |= S_FIRING;
    PodTick(p);
    ASSERT_EQ(gun->thoughts.size(), 1u);
    const auto [at, muzzle] = gun->thoughts[0];
    EXPECT_NE(at, (WorldPoint{1000, 0, 2000})) << "the pod has left its placement";
    EXPECT_EQ(muzzle.x, at.x);
    EXPECT_EQ(muzzle.z, at.z);
    EXPECT_LT(muzzle.y, at.y) << "the gun is above the pod's feet";
    p->ai.reset();
  }
}

// A computer pod's gun is aimed by its shots; one left off the target after a
// shot stays there while the AI holds its fire, and follows the AI's aim once
// the fire control waits for the gun to turn onto it.
TEST_F(PodTest, AComputerPodsGunFollowsTheAimItIsWaitingFor) {
  struct SlewAi : PodAiCore {
    bool GunSlewing() const override { return slewing; }
    int32_t AimHeading() const override { return aimHeading; }
    int32_t AimPitch() const override { return aimPitch; }
    bool slewing = false;
    int32_t aimHeading = 0;
    int32_t aimPitch = 0;
  };
  Robot* p = pod(1);
  ASSERT_NE(p, nullptr);
  auto ai = std::make_unique<SlewAi>();
  SlewAi* gun = ai.get();
  p->ai = std::move(ai);
  PlacePod(p, 1000, 0, 2000);
  p->heading = 4000;
  gun->aimHeading = 4000 + 300;  // across the zero
  gun->aimPitch = 4096 - 120;
  for (int i = 0; i < 40; ++i) PodTick(p);
  EXPECT_EQ(p->turretHeading & 4095, 0) << "held fire leaves the gun alone";
  gun->slewing = true;
  PodTick(p);  // aims the turret; it turns in the next tick's turret step
  PodTick(p);
  const int32_t firstStep = AngleDelta(0, p->turretHeading);
  EXPECT_GT(firstStep, 0);
  EXPECT_LE(firstStep, 30) << "the turret turns at its own rate";
  for (int i = 0; i < 40; ++i) PodTick(p);
  EXPECT_EQ(AngleDelta(p->AimHeading(), gun->aimHeading), 0);
  EXPECT_EQ(AngleDelta(p->pitch + p->turretPitch, gun->aimPitch), 0);
  p->ai.reset();
}

// Readiness grows by one every 16th tick in play, stops at its cap, and
// starts again from 0 inside a dropship and when the pod is placed again.
TEST_F(PodTest, ReadinessCountsSlowStepsInPlay) {
  Robot* p = pod(1);
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 16 * 11; ++i) PodTick(p);
  EXPECT_EQ(p->readiness, 11);
  p->insideDropship = 1;
  PodTick(p);
  EXPECT_EQ(p->readiness, 0);
  p->insideDropship = 0;
  for (int i = 0; i < 16 * 300; ++i) PodTick(p);
  EXPECT_EQ(p->readiness, PodBody::kReadinessMax);
  PlacePod(p, 100, 0, 100);
  EXPECT_EQ(p->readiness, 0);
}

}  // namespace
