/*
 * Covers what a pod does beyond moving: its info-marker effect and tag distances, smoke while
 * badly damaged, dropship carriage, type bonuses of fitted modules, squad chatter, script and bail
 * events, the destruction shake, and the services tied to AI point generation and drop-in. SetUp
 * fixes pod and shield health and initialises the World. TearDown shuts the World down before the
 * base teardown, so effect and emitter lists start empty in each test. Tests that need the pods'
 * own services pass nullptr to setPodServices and restore the fixture's pods at the end.
 */
#include <algorithm>
#include <string>

#include "client/core/app_connect.h"
#include "client/core/seams/script_seam.h"
#include "client/core/settings.h"
#include "client/core/squad_ack.h"
#include "client/core/timed_messages.h"
#include "client/core/type_codes.h"
#include "client/sim/ai_point_mode.h"
#include "client/sim/effect.h"
#include "client/sim/info_box.h"
#include "client/sim/pods/pod_bays.h"
#include "client/sim/pods/pod_effects.h"
#include "client/sim/pods/pod_queries.h"
#include "client/sim/pods/pod_services.h"
#include "client/sim/pods/robot.h"
#include "client/sim/rules.h"
#include "client/sim/unit.h"
#include "client/sim/world.h"
#include "tests/client/sim/pods/pods_fixture.h"

namespace {

class PodEffectsTest : public PodTest {
 protected:
  void SetUp() override {
    PodTest::SetUp();
    gValues.pod_health = 10000;
    gValues.shield_health = 5000;
    World::Init();
  }
  void TearDown() override {
    World::Shutdown();
    PodTest::TearDown();
  }
  // Walks the world's pooled smoke-emitter list from its head and counts the emitters of one type.
  static int countSmoke(int32_t type) {
    int n = 0;
    for (SmokeEmitter* e = World::SmokeEmitters()->head(); e; e = PooledList<SmokeEmitter>::after(e))
      n += e->type == type;
    return n;
  }
};

TEST_F(PodEffectsTest, TheMarkerFollowsThePodAndEndsWithIt) {
  Robot* p = pod(1);
  ASSERT_TRUE(p);
  // Marker returns the E_INFO effect whose link is the pod's id.
  Effect* marker = PodFx::Marker(*p);
  ASSERT_TRUE(marker);
  EXPECT_EQ(marker->type, E_INFO);
  EXPECT_EQ(marker->link, p->id);

  p->position = WorldPoint{5000, -300, 7000};
  PodFx::MoveMarker(*p);
  EXPECT_EQ(marker->position, p->position);
  EXPECT_EQ(marker->hidden, 0);
  // Clearing markerVisible makes MoveMarker hide the marker; the effect itself stays in the world.
  p->markerVisible = 0;
  PodFx::MoveMarker(*p);
  EXPECT_EQ(marker->hidden, 1);

  // Spawning again leaves only one marker linked to the pod.
  PodFx::SpawnMarker(*p);  // one marker a pod
  int markers = 0;
  for (Effect* e = World::Effects()->head(); e; e = PooledList<Effect>::after(e))
    markers += e->type == E_INFO && e->link == p->id;
  EXPECT_EQ(markers, 1);

  RemovePod(p);
  // Removing the pod ends its marker by bringing its lifetime down to its age.
  EXPECT_LE(marker->lifetime, marker->age);
}

TEST_F(PodEffectsTest, TagsShowEachPodsOwnBoxAndDistancesFromThePlayer) {
  const int32_t infoBoxWas = gInfoBox;
  gInfoBox = 1;
  Robot* me = player(0);
  Robot* a = pod(1);
  Robot* b = pod(2);
  ASSERT_TRUE(me && a && b);
  const InfoBox* boxA = podServices().InfoBoxOf(a->infoBox);
  const InfoBox* boxB = podServices().InfoBoxOf(b->infoBox);
  ASSERT_TRUE(boxA && boxB);
  EXPECT_NE(boxA->Slot(), boxB->Slot());
  // Each pod's marker value is the slot of that pod's own info box, so two pods draw different
  // frames.
  EXPECT_EQ(PodFx::Marker(*a)->value, boxA->Slot()) << "the tag draws its pod's frame";
  EXPECT_EQ(PodFx::Marker(*b)->value, boxB->Slot());

  me->position = WorldPoint{0, 0, 0};
  // The distance band is 960 units wide: 960 * 12 + 5 from the player falls in band 12, and the
  // info box shows 12.
  a->position = WorldPoint{960 * 12 + 5, 0, 0};
  PodFx::MoveMarker(*a);
  EXPECT_EQ(a->infoBand, 12);
  EXPECT_EQ(boxA->distance, 12) << "tens of feet, as the waypoint marker counts";

  const int32_t ownBand = me->infoBand;
  // A marked point 960 * 20 away gives MarkerDistanceBand 20, while moving the player's own marker
  // leaves its infoBand as it was.
  SetMarkedPoint(*me, 0, 0, 960 * 20, 0);
  PodFx::MoveMarker(*me);
  EXPECT_EQ(MarkerDistanceBand(), 20);
  EXPECT_EQ(me->infoBand, ownBand) << "the player's own box is never set";
  gInfoBox = infoBoxWas;
}

TEST_F(PodEffectsTest, BadlyDamagedVisiblePodsSmokeOnceASecond) {
  Robot* p = pod(1);
  ASSERT_TRUE(p && p->power.hullMax > 0);
  // Filling every hull section to its maximum makes the whole-pod case the baseline.
  for (int32_t& h : p->power.hulls) h = p->power.hullMax;
  auto smokeOver = [&](int32_t ticks) {
    const int before = countSmoke(E_BLACKSMOKE);
    for (int32_t i = 0; i < ticks; ++i) {
      // ticks is advanced by hand before each DamageSmoke call. Three puffs in 90 ticks means one
      // puff every 30 ticks.
      ++p->ticks;
      PodFx::DamageSmoke(*p);
    }
    return countSmoke(E_BLACKSMOKE) - before;
  };
  p->ticks = 0;
  EXPECT_EQ(smokeOver(90), 0) << "a whole pod does not smoke";
  // A section at exactly a quarter of hullMax does not smoke; one unit less does.
  const int32_t quarter = p->power.hullMax / 4;
  p->power.hulls[2] = quarter;
  EXPECT_EQ(smokeOver(90), 0) << "a quarter left is not yet badly damaged";
  p->power.hulls[2] = quarter - 1;
  EXPECT_EQ(smokeOver(90), 3);
  // An invisible pod and a dying pod (deathState 1) stay smokeless even while damaged.
  p->visible = 0;
  EXPECT_EQ(smokeOver(90), 0);
  p->visible = 1;
  p->deathState = 1;
  EXPECT_EQ(smokeOver(90), 0);
  p->deathState = 0;

  // In multi-player games the sections are the percentages of the pod's
  // last status; a pod without one yet counts as whole.
  client.multiplayer = true;
  // Before any remote status is copied in, the multiplayer pod counts as whole.
  EXPECT_EQ(smokeOver(90), 0);
  // Read as percentages, the 24 in the second section is below a quarter, so the pod smokes again.
  const int32_t status[4] = {90, 24, 100, 80};
  std::copy(status, status + 4, p->remote.values);
  EXPECT_EQ(smokeOver(90), 3);
  client.multiplayer = false;
}

TEST_F(PodEffectsTest, ADropshipCarriesThePodUntilItIsGone) {
  Robot* p = pod(1);
  ASSERT_TRUE(p);
  // CreateEntity returns -1 when no entity is made. The new ship is the last aircraft in the list.
  const int32_t shipId = World::CreateEntity(E_DROPSHIP, 0, -1, 0, -20000, 0, 0, 0, 0, -1, 0, 1);
  ASSERT_NE(shipId, -1);
  AircraftUnit* ship = World::Aircraft()->tail();
  ASSERT_TRUE(ship && ship->id == shipId);
  auto carried = [&] {
    for (const CargoSlot& c : ship->cargo)
      if (c.id == p->id) return true;
    return false;
  };

  // A zero in place of the carrier pointer leaves carrierId at -1.
  IdRegistry::SendToId(p->id, MSG_DROPSHIPATTACH, 0, 1);  // no carrier: nothing
  EXPECT_EQ(p->carrierId, -1);
  // With a last argument of 0 the pod is attached and flagged S_ONDROPSHIP but is not added to the
  // cargo slots. With 1 it is put into a cargo slot.
  IdRegistry::SendToId(p->id, MSG_DROPSHIPATTACH,
                       reinterpret_cast<MsgWord>(static_cast<PhysicalObject*>(ship)), 0);
  EXPECT_EQ(p->carrierId, shipId);
  EXPECT_TRUE(p->status & S_ONDROPSHIP);
  EXPECT_FALSE(carried()) << "without a destination the ship already holds it";
  IdRegistry::SendToId(p->id, MSG_DROPSHIPATTACH,
                       reinterpret_cast<MsgWord>(static_cast<PhysicalObject*>(ship)), 1);
  EXPECT_TRUE(carried());

  // The ship is gone: the pod stands on its own at its next step.
  IdRegistry::Remove(shipId);
  PodTick(p);
  EXPECT_EQ(p->carrierId, -1);
  EXPECT_FALSE(p->status & S_ONDROPSHIP);
}

TEST_F(PodEffectsTest, TypeBonusesOfFittedModulesFollowThePodType) {
  Robot* p = pod(1, E_POD_MK1);
  ASSERT_TRUE(p);
  ASSERT_EQ(PodUseItem(*p, M_HSHIELD, 1, -1, 0), 1);
  ASSERT_EQ(PodUseItem(*p, M_MEGACELL, 1, -1, 0), 1);
  // After the type change the bonuses are worked from the MK3 class values: shield and energy
  // maximums are doubled by the heavy shield and megacell, while the hull keeps the class value.
  SetPodType(p, E_POD_MK3);
  const Rules::PodClass& mk3 = Rules::PodClassValues(p->power, gValues, E_POD_MK3);
  EXPECT_EQ(p->power.shieldMax, mk3.shieldMax * 2);
  EXPECT_EQ(p->power.energyMax, mk3.energyMax * 2);
  EXPECT_EQ(p->power.hullMax, mk3.hullMax) << "no module doubles the hull";
}

TEST_F(PodEffectsTest, SquadMatesAnswerInTheirTeamsVoiceWithTheirName) {
  Robot* me = player(0);
  // pod(0) is on the player's team and pod(1) is not. Only the mate's replies reach the message
  // lines, each prefixed with its name.
  Robot* mate = pod(0, E_POD_MK2, "Kite");
  Robot* enemy = pod(1, E_POD_MK2, "Hawk");
  ASSERT_TRUE(me && mate && enemy);
  IdRegistry::SendToId(mate->id, MSG_CHATTER, kReplyAcknowledge);
  IdRegistry::SendToId(mate->id, MSG_CHATTER, kReplyRefuse);
  IdRegistry::SendToId(enemy->id, MSG_CHATTER, kReplyAcknowledge);
  EXPECT_EQ(countLine("Kite: Acknowledged."), 1);
  EXPECT_EQ(countLine("Kite: No sir."), 1);
  EXPECT_EQ(countLine("Hawk: Acknowledged."), 0);
}

TEST_F(PodEffectsTest, ScriptHoldAndTheBailShutdown) {
  // A minimal mission script; the only values it supplies are team 0, city 7 and handle 5.
  struct Script final : MissionScript {
    int32_t Start(const char*) override { return 1; }
    uint32_t PostStart() override { return 0; }
    void PostTick() override {}
    void PostMenuChoice(int32_t) override {}
    int32_t PrimaryEndGame() const override { return -1; }
    uint32_t SecondaryEndGame() const override { return 0; }
    void SetPrimaryEndGameOnce(int32_t) override {}
    int32_t Team() const override { return 0; }
    int32_t City() const override { return 7; }
    int32_t Handle() const override { return 5; }
  } script;
  TimedMessages::Init();
  gGame.script = &script;
  Robot* p = pod(1);
  // Script event 52 stores its argument, 77, in the pod's hold.
  IdRegistry::SendToId(p->id, MSG_SCRIPTEVENT, 52, 77);
  EXPECT_EQ(p->hold, 77);
  const int32_t pending = TimedMessages::pendingCount();
  // A timed bail event hides the pod's marker and queues exactly one more timed message.
  IdRegistry::SendToId(p->id, MSG_TEVENT, 1, MSG_BAIL);
  EXPECT_EQ(p->markerVisible, 0);
  EXPECT_EQ(TimedMessages::pendingCount(), pending + 1);
  gGame.script = nullptr;
  TimedMessages::Shutdown();
}

TEST_F(PodEffectsTest, TheDestructionCountdownShakesThePod) {
  Robot* p = pod(1);
  // A single tick with the countdown running starts the shake, and kShakeTicks shake steps end it.
  p->destructionCountdown = 3;
  PodTick(p);
  EXPECT_EQ(p->effects.shakeActive, 1);
  for (int32_t i = 0; i < PodFx::kShakeTicks; ++i) PodFx::ShakeStep(*p);
  EXPECT_EQ(p->effects.shakeActive, 0);
}

TEST_F(PodEffectsTest, TheConnectionTestsEndTheGenerationMode) {
  struct Arrive {
    static int32_t at(Robot&, const WorldPoint&, int32_t) { return 1; }
  };
  setPodServices(nullptr);  // the pods' own services read the mode
  Robot* me = player(0);
  SetAiPointGenerationMode(true);
  EXPECT_TRUE(podServices().AiPointMode());
  // The approach stub always reports arrival, so the walk test succeeds, and success turns AI
  // point generation mode off in both places that report it.
  setPodApproach(&Arrive::at);
  EXPECT_TRUE(TestWalkConnection(me, WorldPoint{0, 0, 0}, WorldPoint{1000, 0, 0}));
  EXPECT_FALSE(AiPointGenerationMode());
  EXPECT_FALSE(podServices().AiPointMode());
  setPodApproach(nullptr);
  setPodServices(&pods);
}

TEST_F(PodEffectsTest, ThePlayersDropInStartsTheSession) {
  setPodServices(nullptr);
  ResetAppConnectState();
  Robot* me = player(0);
  client.multiplayer = true;
  EXPECT_FALSE(podServices().SessionRunning());
  // In multiplayer the player's drop-in moves the connection state to 5 and the session counts as
  // running.
  HandleDropIn(me->id, 100, 0, 200);
  EXPECT_EQ(AppConnectionState(), 5);
  EXPECT_TRUE(podServices().SessionRunning());
  client.multiplayer = false;
  ResetAppConnectState();
  setPodServices(&pods);
}

}  // namespace
