/*
 * Tests the pod query and action functions on top of the PodTest fixture. The subclass's TearDown
 * also shuts the World down and sets gInfoBox back to 1, so every test starts with info boxes on.
 * Results are read back from the Robot record, from PodStatusRecord, from World objects looked up
 * by id, and from the fixture's recorded calls and chat lines. Tests that need towers, timed
 * messages or the World set them up themselves. They shut towers and timed messages down at the
 * end and leave the World to TearDown.
 */
#include "client/sim/pods/pod_queries.h"

#include <memory>
#include <vector>

#include "client/core/id_registry.h"
#include "client/core/settings.h"
#include "client/core/timed_messages.h"
#include "client/sim/effect.h"
#include "client/sim/tower_list.h"
#include "client/sim/waypoint_arrow.h"
#include "client/sim/pods/pod_bays.h"
#include "client/sim/pods/pod_equipment.h"
#include "client/sim/pods/robot.h"
#include "client/sim/world.h"
#include "tests/client/sim/pods/pods_fixture.h"

namespace {

class PodQueriesTest : public PodTest {
 protected:
  void TearDown() override {
    // The World is shut down only when a test initialised it.
    if (World::initialised()) World::Shutdown();
    gInfoBox = 1;
    PodTest::TearDown();
  }
  // Looks the id up through IdRegistry with MSG_RPHYSICS and reinterprets the returned word as the
  // object's pointer.
  static PhysicalObject* object(int32_t id) {
    return reinterpret_cast<PhysicalObject*>(IdRegistry::SendToId(id, MSG_RPHYSICS));
  }
};

TEST_F(PodQueriesTest, StatusKeepsTwoPercentUntilDestruction) {
  Robot* r = player(0);
  r->power.hullMax = 1000;
  r->power.shieldMax = 400;
  // Each percentage is the current value over its maximum: hull 500 of 1000 gives 50, shield 100
  // of 400 gives 25 and energy 50 of 200 gives 25.
  r->Hull(0) = 0;
  r->Hull(1) = 500;
  r->Shield(2) = 100;
  r->SetEnergy(50);
  r->power.energyMax = 200;
  PodStatusRecord s;
  EXPECT_TRUE(GetPodStatus(&s, -1, true));
  EXPECT_EQ(s.hull[0], 2) << "a gone section shows 2 percent while the pod lives";
  EXPECT_EQ(s.hull[1], 50);
  EXPECT_EQ(s.shield[2], 25);
  EXPECT_EQ(s.shield[0], 0);
  EXPECT_EQ(s.energyPercent, 25);
  EXPECT_EQ(s.id, r->id);
  EXPECT_EQ(s.bays, r->bays);
  // A nonzero destructionCountdown drops the 2 percent floor, so the gone section reads 0.
  r->destructionCountdown = 10;
  GetPodStatus(&s, r->id, true);
  EXPECT_EQ(s.hull[0], 0);
  // Maxima of 0 from the game values give 0 percent, not a division by 0.
  r->destructionCountdown = 0;
  r->power.shieldMax = 0;
  r->power.energyMax = 0;
  r->Shield(2) = 100;
  GetPodStatus(&s, r->id, true);
  EXPECT_EQ(s.shield[2], 0);
  EXPECT_EQ(s.energyPercent, 0);
  // Without the full flag no percentages are filled.
  GetPodStatus(&s, r->id, false);
  EXPECT_EQ(s.hull[1], 0);
  // An unknown id returns false and clears bays to null.
  EXPECT_FALSE(GetPodStatus(&s, 424242, true));
  EXPECT_EQ(s.bays, nullptr);
}

// The status panel's four team gauges show each team's tower field where
// the pod stands: summed over the team's active towers, capped, in tenths.
TEST_F(PodQueriesTest, StatusShowsEachTeamsTowerFieldAtThePod) {
  TimedMessages::Init();
  TowerList::Init();
  // A normal tower gives (112000 / d)^2 at distance d: 100 at 11200, 400
  // at 5600; a mega tower twice that.
  gValues.tower_range = 1000;
  gValues.tower_power = 1000;
  Robot* me = player(0);
  me->position = WorldPoint{20000, 0, 30000};
  const auto word = [](int32_t state, int32_t team) {
    return (static_cast<uint32_t>(state) << 30) | static_cast<uint32_t>(team);
  };
  // Worked values: team 0's tower at 11200 gives 100, shown as 10. Team 2's mega tower gives 200
  // and its normal tower at 5600 gives 400, so 600 in all, shown as 60.
  TowerList::Add(901, 20000 + 11200, 30000, word(kTowerNormal, 0));
  TowerList::Add(902, 20000, 30000 - 11200, word(kTowerMega, 2));
  TowerList::Add(903, 20000 - 5600, 30000, word(kTowerNormal, 2));
  // Team 1's two towers stand 1000 away and give 112 squared, 12544, each. That is far past the
  // cap, so the gauge shows 100.
  TowerList::Add(904, 21000, 30000, word(kTowerNormal, 1));
  TowerList::Add(905, 20000, 31000, word(kTowerNormal, 1));
  TowerList::Add(906, 20000, 30000, word(kTowerNormal, 3));  // not active yet
  for (TowerRecord* t = TowerList::Records()->head(); t; t = PooledList<TowerRecord>::after(t))
    t->active = t->towerId != 906;
  PodStatusRecord s;
  ASSERT_TRUE(GetPodStatus(&s, -1, true));
  EXPECT_EQ(s.teamPower[0], 10);
  EXPECT_EQ(s.teamPower[1], 100) << "two towers at 1000 exceed the cap";
  EXPECT_EQ(s.teamPower[2], 60);
  EXPECT_EQ(s.teamPower[3], 0);
  // Walking away leaves every gauge dark; without the full flag none is read.
  me->position = WorldPoint{900000, 0, 900000};
  GetPodStatus(&s, -1, true);
  EXPECT_EQ(s.teamPower[1], 0);
  me->position = WorldPoint{20000, 0, 30000};
  GetPodStatus(&s, -1, false);
  EXPECT_EQ(s.teamPower[1], 0);
  TowerList::Shutdown();
  TimedMessages::Shutdown();
}

TEST_F(PodQueriesTest, InfoBoxValues) {
  Robot* me = player(0);
  Robot* other = pod(1);
  other->infoBox = 77;
  // The player's own pod has no info box value and gives -1, and so does an unknown id.
  EXPECT_EQ(PodInfoBoxValue(me->id), -1);
  EXPECT_EQ(PodInfoBoxValue(other->id), 77);
  EXPECT_EQ(PodInfoBoxValue(99999), -1);
  other->status |= S_ONDROPSHIP;
  // A pod on a dropship reads 0 whatever value it stores. An invisible pod reads -1, as does any
  // pod once gInfoBox is 0.
  EXPECT_EQ(PodInfoBoxValue(other->id), 0);
  other->status &= ~S_ONDROPSHIP;
  other->visible = 0;
  EXPECT_EQ(PodInfoBoxValue(other->id), -1);
  other->visible = 1;
  gInfoBox = 0;
  EXPECT_EQ(PodInfoBoxValue(other->id), -1);
}

TEST_F(PodQueriesTest, SpawnByTypeFlagWords) {
  World::Init();
  gPlayerTeam = 0;
  // SpawnByType returns the new object's id, or -1 on failure. A module comes out as E_MODULE with
  // the module type as its subtype.
  const int32_t module = SpawnByType(M_PULSE, 0, 0, 0, 1, -1, false);
  ASSERT_GE(module, 0);
  EXPECT_EQ(object(module)->type, E_MODULE);
  EXPECT_EQ(object(module)->subtype, M_PULSE);
  const int32_t marked = SpawnByType(M_PULSE, 0, 0, 0, 1, -1, true);
  // The marked flag sets bit 0x10000 of the object's value.
  EXPECT_EQ(object(marked)->value & 0x10000u, 0x10000u);
  struct Case {
    int32_t type, team;
    bool marked;
    uint32_t flags;
  };
  for (const Case c :
       {Case{E_TOWER, 0, false, 0x0}, Case{E_MEGATOWER, 1, false, 0x40010001},
        Case{E_LEECHTOWER, 8, false, 0x80010001}, Case{E_SHIELDTOWER, 7, true, 0xC0010000}}) {
    // Each tower kind becomes an E_TOWER object, and its value word is compared whole with the
    // row.
    const int32_t id = SpawnByType(c.type, 0, 0, 0, c.team, -1, c.marked);
    ASSERT_GE(id, 0) << c.type;
    EXPECT_EQ(object(id)->type, E_TOWER);
    EXPECT_EQ(object(id)->value, c.flags) << c.type;
  }
  const int32_t mine = SpawnByType(E_MINE1, 0, 0, 0, 2, -1, true);
  // A marked mine on team 2 gives 0x10000 plus the team number.
  EXPECT_EQ(object(mine)->value, 0x10002u);
  // Pods cannot be spawned this way, so E_VORANPOD gives -1.
  EXPECT_EQ(SpawnByType(E_VORANPOD, 0, 0, 0, 2, -1, false), -1);
}

TEST_F(PodQueriesTest, RandomLoadoutCountsByLevelAndBays) {
  struct Case {
    int32_t level, bayCount, installed;
  };
  // The expected counts are 4 plus 2 per level, capped at the bay count. Level 3 with 5 bays
  // installs 5, and level 4 with 10 bays installs 10. Levels 5 and -1, and a pod with no bays,
  // install nothing.
  for (const Case c :
       {Case{0, 10, 4}, Case{1, 10, 6}, Case{2, 10, 8}, Case{3, 10, 10}, Case{4, 10, 10},
        Case{3, 5, 5}, Case{5, 10, 0}, Case{-1, 10, 0}, Case{2, 0, 0}}) {
    Robot* r = pod(1);
    r->bayCount = c.bayCount;
    // Flares go in before the loadout. The level 5 and -1 rows end with no held bays, which shows
    // the loadout empties the bays even when it adds nothing. With no bays, PodUseItem installs
    // nothing and returns 0.
    ASSERT_EQ(PodUseItem(*r, M_FLARES, 1, -1, 0), c.bayCount > 0 ? 1 : 0);
    RandomLoadout(*r, c.level);
    int32_t held = 0;
    for (const TypeDesc& b : r->bays) held += b.type != 0;
    EXPECT_EQ(held, c.installed) << c.level << " " << c.bayCount;
  }
}

TEST_F(PodQueriesTest, MuzzlePointsCycleAndInvisiblePodsUseTheirPosition) {
  Robot* r = pod(1);
  r->position = WorldPoint{100, -50, 200};
  r->visible = 0;
  r->shotType = E_ROCKEYE;
  // For an invisible pod the muzzle point comes from its position. A rockeye shot starts 800 above
  // y -50, at -850, and a bullet starts 600 above, at -650.
  EXPECT_EQ(PodMuzzlePoint(*r, true, false).y, -850);
  r->shotType = E_BULLET;
  EXPECT_EQ(PodMuzzlePoint(*r, true, false).y, -650);
  r->visible = 1;
  r->shotType = E_ROCKEYE;
  // For a visible pod, repeated calls cycle through its muzzle points. The loop only checks that
  // twenty calls run.
  for (int i = 0; i < 20; ++i) PodMuzzlePoint(*r, true, false);
}

TEST_F(PodQueriesTest, UsefulModules) {
  Robot* me = player(0);
  Robot* bot = pod(1);
  for (int32_t type : {M_CRATE, M_PCRATE, M_BOMB, M_DETONATOR}) {
    // Crates, bombs and detonators count as useful only for the player's pod.
    EXPECT_TRUE(PodCanUseModule(*me, type)) << type;
    EXPECT_FALSE(PodCanUseModule(*bot, type)) << type;
  }
  ASSERT_EQ(PodUseItem(*bot, M_PULSE, 1, -1, 0), 1);
  // A module the pod already holds is no longer useful, while a different weapon still is.
  EXPECT_FALSE(PodCanUseModule(*bot, M_PULSE));
  EXPECT_TRUE(PodCanUseModule(*bot, M_GAUSS));
}

TEST_F(PodQueriesTest, WeaponByShotAndModifierSwitches) {
  Robot* r = pod(2);
  ASSERT_EQ(PodUseItem(*r, M_PULSE, 3, -1, 0), 1);
  ASSERT_EQ(PodUseItem(*r, M_GRENADES, 3, -1, 0), 1);
  ASSERT_EQ(PodUseItem(*r, M_TRISHOT, 1, -1, 0), 1);
  // Selecting a weapon by a shot it fires also makes that shot the pod's shotType.
  PodSelectWeaponByShot(*r, E_GRENADE1 + 2);
  EXPECT_EQ(r->selectedBay, 1);
  EXPECT_EQ(r->shotType, E_GRENADE1 + 2);
  EnableModifiers(*r, 0x20000, 0);
  EXPECT_EQ(r->bayActive[2], 1);
  DisableModifiers(*r);
  EXPECT_EQ(r->bayActive[2], 0);
  EXPECT_EQ(PodBayOfType(*r, M_GRENADES), 2);
  // PodBayOfType returns 0 for a type that is not installed.
  EXPECT_EQ(PodBayOfType(*r, M_GAUSS), 0);
}

TEST_F(PodQueriesTest, RandomPodOfTeamAndSquads) {
  // With no pod on team 3 there is nothing to choose. With one pod, that pod is always chosen.
  EXPECT_EQ(RandomPodOfTeam(3), nullptr);
  Robot* a = pod(3);
  EXPECT_EQ(RandomPodOfTeam(3), a);
  player(0);
  for (int i = 0; i < 20; ++i) pod(0);
  SquadEntry entries[kMaxSquadEntries + 4];
  // The twenty squad pods fill at least kMaxSquadEntries, so collection stops there. A smaller
  // capacity caps the result, and a null table yields 0.
  EXPECT_EQ(CollectSquadPods(entries, kMaxSquadEntries + 4), kMaxSquadEntries);
  EXPECT_EQ(CollectSquadPods(entries, 3), 3);
  EXPECT_EQ(CollectSquadPods(nullptr, 3), 0);
}

TEST_F(PodQueriesTest, MarkedPointsTakeAnyWaypointNumber) {
  Robot* r = player(0);
  SetMarkedPoint(*r, 10, 20, 30, 4);
  EXPECT_EQ(r->markedValid, 1);
  // The number shown is the index plus one, so index 4 shows as 5.
  EXPECT_EQ(r->markedNumber, 5);
  // The cockpit arrow points at the marked point.
  WorldPoint arrow{0, 0, 0};
  ASSERT_TRUE(WaypointArrow::Shown(&arrow));
  EXPECT_EQ(arrow.x, 10);
  EXPECT_EQ(arrow.z, 30);
  // A long path's waypoints past the 99th are marked as well; the largest
  // index keeps its number rather than wrapping.
  SetMarkedPoint(*r, 40, 0, 50, 120);
  EXPECT_EQ(r->markedNumber, 121);
  ASSERT_TRUE(WaypointArrow::Shown(&arrow));
  EXPECT_EQ(arrow.x, 40);
  SetMarkedPoint(*r, 40, 0, 50, INT32_MAX);
  // At INT32_MAX the number stays INT32_MAX instead of overflowing the plus one.
  EXPECT_EQ(r->markedNumber, INT32_MAX);
  // A negative index clears the point.
  SetMarkedPoint(*r, 0, 0, 0, -1);
  EXPECT_EQ(r->markedValid, 0);
  EXPECT_FALSE(WaypointArrow::Shown(&arrow)) << "cleared with the point";
}

// The player's waypoint marker: made hidden with the player's pod, shown on
// the marked point, hidden when the mark is cleared, gone with the pod.
TEST_F(PodQueriesTest, WaypointMarkerFollowsTheMarkedPoint) {
  World::Init();
  Robot* r = player(0);
  // Counts the live waypoint effects, those whose lifetime exceeds their age. It returns one only
  // when exactly one exists, so a duplicate marker turns every check into null.
  const auto marker = [] {
    Effect* found = nullptr;
    int n = 0;
    for (Effect* e = World::Effects()->head(); e; e = PooledList<Effect>::after(e))
      if (e->type == E_WAYPOINT && e->lifetime > e->age) {
        found = e;
        ++n;
      }
    return n == 1 ? found : nullptr;
  };
  ASSERT_NE(marker(), nullptr);
  EXPECT_EQ(marker()->hidden, 1);
  SetMarkedPoint(*r, 10, 20, 30, 4);
  ASSERT_NE(marker(), nullptr);
  EXPECT_EQ(marker()->hidden, 0);
  EXPECT_EQ(marker()->position, (WorldPoint{10, 20, 30}));
  SetMarkedPoint(*r, 40, 50, 60, 5);
  EXPECT_EQ(marker()->position, (WorldPoint{40, 50, 60})) << "one marker, moved";
  SetMarkedPoint(*r, 0, 0, 0, -1);
  EXPECT_EQ(marker()->hidden, 1);
  ShutdownPods();  // the player's record goes only with the list
  const Effect* left = World::Effects()->head();
  // Looks for any live waypoint effect left after shutdown.
  for (; left; left = PooledList<Effect>::after(left))
    if (left->type == E_WAYPOINT && left->lifetime > left->age) break;
  EXPECT_EQ(left, nullptr);
}

// Only the player's own explosions go to the server, in multi-player
// games; an exploding object hands its owner and the point 400 above where
// it was to the force (a networked game's mines make none).
TEST_F(PodQueriesTest, ThePlayersExplosionsGoToTheServer) {
  Robot* r = player(0);
  Robot* other = pod(1);
  // In single player, even the player's own explosion sends nothing.
  PodExplosionForce(r->id, E_MORTAR, 1, 2, 3);
  EXPECT_EQ(pods.count("send explosion " + std::to_string(E_MORTAR) + " 1,2,3"), 0);
  client.multiplayer = true;
  PodExplosionForce(other->id, E_MORTAR, 1, 2, 3);
  // In multi-player, explosions owned by another pod or by -1 are not sent.
  PodExplosionForce(-1, E_MORTAR, 1, 2, 3);
  EXPECT_EQ(pods.count("send explosion " + std::to_string(E_MORTAR) + " 1,2,3"), 0);
  PodExplosionForce(r->id, E_MORTAR, 1, -2, 3);
  // Only the player's own explosion goes out, with its point exactly as given.
  EXPECT_EQ(pods.count("send explosion " + std::to_string(E_MORTAR) + " 1,-2,3"), 1);

  PhysicalObject blast;
  blast.owner = r->id;
  blast.saved = {100, -50, 300};
  // One mortar blast and two mine blasts owned by the player are emitted while multiplayer is
  // still on.
  for (int32_t type : {E_MORTAR, E_MINE1, E_MINE2}) {
    blast.type = type;
    blast.EmitAreaEvent();
  }
  // Saved y -50 less 400 gives -450. The mortar is sent once and is also the last call, so neither
  // mine sent anything.
  EXPECT_EQ(pods.count("send explosion " + std::to_string(E_MORTAR) + " 100,-450,300"), 1);
  EXPECT_EQ(pods.calls.back(), "send explosion " + std::to_string(E_MORTAR) + " 100,-450,300")
      << "no mine blasts in a networked game";
  client.multiplayer = false;
  const size_t before = pods.calls.size();
  blast.EmitAreaEvent();
  EXPECT_EQ(pods.calls.size(), before) << "single player: nothing goes out";
}

TEST_F(PodQueriesTest, JumpsAndDropships) {
  Robot* r = pod(1);
  // A jump of 200 starts at once: JumpUnderway reports it, and the values below are set by the
  // call.
  StartJump(*r, 200);
  EXPECT_TRUE(r->JumpUnderway());
  EXPECT_EQ(r->velocity[1], 200);
  EXPECT_EQ(r->speed, -100);
  EXPECT_EQ(r->jumpTimer, 30);
  r->status |= S_ONDROPSHIP;
  r->carrierId = 5;
  // Leaving the dropship clears the flag, resets the carrier id to -1 and sets velocity[1] to 100.
  LeaveDropship(*r);
  EXPECT_FALSE(r->status & S_ONDROPSHIP);
  EXPECT_EQ(r->carrierId, -1);
  EXPECT_EQ(r->velocity[1], 100);
}

TEST_F(PodQueriesTest, PickUpTakesTheModuleOnlyWhenInstalled) {
  World::Init();
  Robot* me = player(0);
  // With no module in the World, the pick-up only reports that none is in range.
  PickUpModule(me->id);
  EXPECT_EQ(countLine("No modules in range."), 1);
  const int32_t id =
      SpawnByType(M_GAUSS, me->position.x + 100, me->position.y, me->position.z, 0, -1, false);
  ASSERT_GE(id, 0);
  SetModuleAmount(id, 7);
  PickUpModule(me->id);
  EXPECT_EQ(me->bays[0].type, M_GAUSS);
  EXPECT_EQ(me->bays[0].count, 7);
  EXPECT_EQ(countLine("Installed " + std::string(TypeDisplayName(M_GAUSS)) + " module."), 1);
  // A second one is of no use: it stays on the ground.
  const int32_t second =
      SpawnByType(M_GAUSS, me->position.x + 100, me->position.y, me->position.z, 0, -1, false);
  PickUpModule(me->id);
  EXPECT_EQ(countLine("No useful modules found."), 1);
  ASSERT_NE(object(second), nullptr);
  EXPECT_EQ(object(second)->alive, 1);
  // With one bay, which already holds the Gauss module, a further pick-up stops at full bays.
  me->bayCount = 1;
  PickUpModule(me->id);
  EXPECT_EQ(countLine("Module bays are full"), 1);
}

// The skirmish's re-tasking: an enemy whose AI is attacking is passed over,
// one that is not is sent even while its guns are busy, and the player's
// own side is never sent.
class OrderedAi : public PodAiCore {
 public:
  // Attacking reports the flag the AI was built with, ReadyForAttackOrder is always false, and
  // each Attack call records its target.
  explicit OrderedAi(bool attacking) : attacking(attacking) {}
  bool Attacking() const override { return attacking; }
  bool ReadyForAttackOrder() const override { return false; }
  void Attack(int32_t target) override { orders.push_back(target); }
  bool attacking;
  std::vector<int32_t> orders;
};

TEST_F(PodQueriesTest, TheSkirmishSendsTheFirstEnemyThatIsNotAttacking) {
  Robot* me = player(0);
  Robot* friendly = pod(0);
  Robot* busy = pod(1);
  Robot* idle = pod(1);
  // Hands ownership of the AI to the pod and returns a raw pointer so its orders can be read
  // later.
  auto give = [](Robot* r, bool attacking) {
    auto ai = std::make_unique<OrderedAi>(attacking);
    OrderedAi* raw = ai.get();
    r->ai = std::move(ai);
    return raw;
  };
  OrderedAi* friendlyAi = give(friendly, false);
  OrderedAi* busyAi = give(busy, true);
  OrderedAi* idleAi = give(idle, false);
  // The friendly pod is never sent and the attacking enemy is passed over, so the call succeeds by
  // ordering the idle one.
  EXPECT_TRUE(SendIdleAttacker());
  EXPECT_TRUE(friendlyAi->orders.empty());
  EXPECT_TRUE(busyAi->orders.empty());
  EXPECT_EQ(idleAi->orders, std::vector<int32_t>{me->id}) << "toward the player, its only foe yet";
  idleAi->attacking = true;
  // Once every enemy reports attacking, no pod is sent and the call returns false.
  EXPECT_FALSE(SendIdleAttacker());
}

TEST_F(PodQueriesTest, TeamCornerFlags) {
  EXPECT_FALSE(TeamCornerFlag(2));
  // Team 9 and team 2 share a flag. Team 40 is out of range and sets nothing.
  SetTeamCornerFlag(9, true);
  EXPECT_TRUE(TeamCornerFlag(2));
  EXPECT_TRUE(TeamCornerFlag(9));
  SetTeamCornerFlag(2, false);
  SetTeamCornerFlag(40, true);
  EXPECT_FALSE(TeamCornerFlag(40));
  // In multi-player the setter changes nothing.
  client.multiplayer = true;
  SetTeamCornerFlag(1, true);
  EXPECT_FALSE(TeamCornerFlag(1)) << "single player only";
  SetTeamCornerFlag(1, false);
}

TEST_F(PodQueriesTest, InfoBoxesRedrawOnlyWhenTheirBandOrValueMovesEnough) {
  Robot* r = pod(1);
  r->infoBox = 7;
  // Bands are 960 wide, so 960 * 5 + 959 is still band 5.
  SetPodInfoDistance(r->id, 960 * 5 + 959);
  EXPECT_EQ(r->infoBand, 5);
  EXPECT_EQ(r->infoColour, 0xFFFF4040u) << "the team's colour";
  // Bit 0 of the update's result reports a redraw, and the first update draws the box.
  EXPECT_EQ(UpdatePodInfoBoxes() & 1, 1);
  SetPodInfoDistance(r->id, 960 * 7);
  EXPECT_EQ(UpdatePodInfoBoxes() & 1, 0) << "a move of 2 bands keeps the box";
  SetPodInfoDistance(r->id, 960 * 8);
  // Band 8 lies 3 bands from the drawn band 5, so the box is redrawn.
  EXPECT_EQ(UpdatePodInfoBoxes() & 1, 1);
  gInfoBox = 0;
  SetPodInfoDistance(r->id, 0);
  EXPECT_EQ(r->infoBand, 8) << "with the boxes off nothing is stored";
  SetMarkerDistance(-5);
  // At 960 per band, -5 gives band 0 and 9600 gives band 10.
  EXPECT_EQ(MarkerDistanceBand(), 0);
  SetMarkerDistance(9600);
  EXPECT_EQ(MarkerDistanceBand(), 10);
}

TEST_F(PodQueriesTest, CountersRadioTargetsAndThePausePosition) {
  Robot* me = player(0);
  Robot* r = pod(1, E_POD_MK2, "Raider");
  const int redrawn = pods.count("end 0");
  StorePodCounter(*r, 12);
  StorePodCounterPair(*r, 3, 4);
  EXPECT_EQ(pods.count("end 0"), redrawn + 2) << "the power panel is redrawn each time";
  PodStatusRecord status;
  GetPodStatus(&status, r->id, false);
  // GetPodStatus reports the stored counter pair even without the full flag.
  EXPECT_EQ(status.podCounters[0], 3);
  EXPECT_EQ(status.podCounters[1], 4);
  TargetEntry t;
  // A pod's id resolves to a valid radio target carrying its type, record and pilot name. An
  // unknown id returns false and marks the entry invalid.
  ASSERT_TRUE(ResolveRadioTarget(r->id, &t));
  EXPECT_EQ(t.type, E_VORANPOD);
  EXPECT_EQ(t.pod, r);
  EXPECT_STREQ(t.name, "Raider");
  EXPECT_EQ(t.valid, 1);
  EXPECT_FALSE(ResolveRadioTarget(424242, &t));
  EXPECT_EQ(t.valid, 0);
  me->position = WorldPoint{5, 6, 7};
  // MarkPlayerPosition stores the player's current position, and MarkedPlayerPosition returns it.
  MarkPlayerPosition();
  WorldPoint at{0, 0, 0};
  ASSERT_TRUE(MarkedPlayerPosition(&at, nullptr));
  EXPECT_EQ(at, (WorldPoint{5, 6, 7}));
  EXPECT_EQ(PlayerAiWord(), 0);
  EXPECT_EQ(SpawnNearPlayer(2), -1) << "no navigation node, nothing made";
}

}  // namespace
