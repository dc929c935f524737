/*
 * Tests how Threat scanners pick out and report objects around their owner pod. The fixture
 * installs a fake awareness table: its notice entry records each (state, id, priority) in noticed,
 * its focus entry returns focus, and its alert entry answers a scan for every object in around.
 * That answer is either an MSG_INRANGE message with the squared distance in units of 16, or a call
 * to each object's own Alert. Tests create scanners, drive Threat::UpdateAll, and then compare the
 * sighting list and the noticed records. Objects registered for MSG_GLOW record their MSG_DESTROY
 * in destroyed.
 */
#include "client/sim/threat.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "client/core/type_codes.h"
#include "client/sim/awareness_link.h"
#include "client/sim/in_range_receiver.h"
#include "client/sim/pods/pod_services.h"
#include "client/sim/pods/pod_status.h"
#include "client/sim/pods/robot.h"
#include "client/sim/unit.h"
#include "tests/client/sim/pods/pods_fixture.h"

// Defined in threat_rays.cpp, which is compiled on its own so that the ray queue header stays
// apart from the pod headers.
void threatTestRaysInit();
void threatTestRaysShutdown();
void threatTestRaysFill();

namespace {

// One call to the awareness notice entry; the defaulted == lets whole vectors of them be compared.
struct Noticed {
  int32_t state;
  int32_t id;
  int32_t priority;
  bool operator==(const Noticed&) const = default;
};

class ThreatTest : public PodTest {
 protected:
  // The statics outlive a single test, so every one of them is reset here. The owner is a team-1
  // pod at the origin with heading 0, and each test's scans are made from its position.
  void SetUp() override {
    PodTest::SetUp();
    threatTestRaysInit();
    Threat::InitList();
    MessageSystem::setHandler(MSG_GLOW, &receive);
    static const AwarenessExports calls{
        [](Awareness*) {},
        [](Awareness*, int32_t state, const PhysicalObject* o, int64_t, int32_t priority) {
          // Records the object's id rather than the pointer, so expectations can be written with
          // pod ids.
          noticed.push_back({state, o->id, priority});
          return true;
        },
        [](const Awareness*) { return focus; }, [](const Awareness*) { return -1; }, &alert};
    InstallAwareness(&calls);
    noticed.clear();
    destroyed.clear();
    around.clear();
    focus = -1;
    throughObjects = false;
    owner = pod(1);
    owner->position = {0, 0, 0};
    owner->heading = 0;
  }
  void TearDown() override {
    // Scanners are destroyed before the list is freed, and awareness is uninstalled before PodTest
    // removes the pods the scanners refer to.
    for (Threat* t : threats) Threat::Destroy(t);
    threats.clear();
    Threat::FreeList();
    threatTestRaysShutdown();
    InstallAwareness(nullptr);
    PodTest::TearDown();
  }
  // Distances are shifted right by 4 before squaring. A 60000 radius becomes 3750, squared
  // 14,062,500, and a pod at z 20000 reports 1250² = 1,562,500. Only x and z count; height plays
  // no part here.
  static void alert(int32_t handle, const WorldPoint& p, int32_t radius, uint32_t, int32_t) {
    if (throughObjects) {
      // As the world does it: each object tests itself and answers.
      const int64_t r = radius >> 4;
      // Lets each object decide for itself whether it is in range, using the same scaled squared
      // radius as the message path.
      for (PhysicalObject* o : around) o->Alert(handle, p, radius, r * r, -1, 0);
      return;
    }
    for (PhysicalObject* o : around) {
      const int64_t dx = (int64_t{o->position.x} - p.x) >> 4;
      const int64_t dz = (int64_t{o->position.z} - p.z) >> 4;
      MessageSystem::Send(handle, MSG_INRANGE, reinterpret_cast<MsgWord>(o), dx * dx + dz * dz);
    }
  }
  static MsgWord receive(void* object, int32_t kind, const MsgArgs&) {
    // Registered as the MSG_GLOW handler, so only objects registered by these tests, such as mines
    // and towers, land here.
    if (kind == MSG_DESTROY) destroyed.push_back(static_cast<PhysicalObject*>(object)->id);
    return 0;
  }
  Threat* scanner(PhysicalObject* who) {
    // awarenessStandIn only supplies an address; none of the fake table's entries reads through
    // it. The 60000 matches the radius used in the alert examples.
    Threat* t = Threat::Create(reinterpret_cast<Awareness*>(&awarenessStandIn), who, 60000, 1,
                               0x1FF00, nullptr, true);
    // Kept so that TearDown can destroy any scanner a test leaves behind.
    threats.push_back(t);
    return t;
  }
  Robot* enemy(WorldPoint at, uint32_t status = 0x100) {
    // A team-2 pod with the given status, added to around so that scans report it.
    Robot* r = pod(2);
    r->position = at;
    r->status = status;
    around.push_back(r);
    return r;
  }
  // One pod step at the game tick in which the pod's AI fires.
  void fireOnce(Robot& shooter, uint32_t tick) {
    // Player pods also need S_FIRING before their AI runs.
    struct Firing : PodAiCore {
      bool FiredThisTick() const override { return true; }
    };
    // The position and status are restored after the tick, so the only lasting effect is the shot
    // recorded at that game tick.
    const WorldPoint at = shooter.position;
    const uint32_t status = shooter.status;
    shooter.ai = std::make_unique<Firing>();
    if (shooter.isPlayer) shooter.status |= S_FIRING;
    client.ticks = tick;
    PodTick(&shooter);
    shooter.ai.reset();
    shooter.position = at;
    shooter.status = status;
  }
  std::vector<int32_t> sightingIds(const Threat* t) const {
    std::vector<int32_t> ids;
    for (const SightingCheck* s = t->sightings().head(); s; s = PooledList<SightingCheck>::after(s))
      ids.push_back(s->objectId);
    return ids;
  }

  // Static because the captureless lambdas in SetUp and the static alert and receive functions
  // cannot reach instance members.
  static inline std::vector<Noticed> noticed;
  static inline std::vector<int32_t> destroyed;
  static inline std::vector<PhysicalObject*> around;
  static inline int32_t focus = -1;
  static inline bool throughObjects = false;
  int awarenessStandIn = 0;
  std::vector<Threat*> threats;
  Robot* owner = nullptr;
};

TEST_F(ThreatTest, ScansSetOffArmedEnemyMines) {
  struct Case {
    const char* what;
    int32_t team;
    int32_t height;
    int32_t age;
    bool multiplayer;
    bool explodes;
    uint32_t status = 0;
  };
  // The mine sits at x 16000. Heights 55999 and 56000 mark the cutoff for being too high, and ages
  // 150 and 151 mark the point at which it becomes armed.
  const Case cases[] = {
      {"armed enemy", 2, 55999, 151, false, true},
      {"own team", 1, 0, 151, false, false},
      {"too high", 2, 56000, 151, false, false},
      {"not armed yet", 2, 0, 150, false, false},
      {"networked game", 2, 0, 151, true, false},
      // A pod lays its mines with the word 300, which holds the stealth bit.
      {"laid by a pod", 2, 0, 151, false, true, 300},
  };
  scanner(owner);
  for (const Case& c : cases) {
    PhysicalObject mine;
    mine.type = E_MINE1;
    mine.team = c.team;
    mine.age = c.age;
    mine.status = c.status;
    mine.position = {16000, c.height, 0};
    // Each case registers and removes its own mine, so the id and handle never carry over into the
    // next case.
    mine.handle = MessageSystem::Register(MSG_GLOW, &mine);
    mine.id = IdRegistry::Add(0, mine.handle, E_MINE1);
    around = {&mine};
    destroyed.clear();
    client.multiplayer = c.multiplayer;
    Threat::UpdateAll();
    EXPECT_EQ(destroyed.size(), c.explodes ? 1u : 0u) << c.what;
    IdRegistry::Remove(mine.id);
    MessageSystem::Release(mine.handle);
  }
  client.multiplayer = false;
}

TEST_F(ThreatTest, FiltersEnemies) {
  Threat* t = scanner(owner);
  // Bit 21 keeps this pod out of the sightings even though it is the closest.
  Robot* hidden = enemy({0, 0, 5000}, 0x100 | (1u << 21));
  Robot* ahead = enemy({0, 0, 20000});
  Robot* behind = enemy({0, 0, -20000});
  Robot* friendOf = pod(1);
  friendOf->position = {0, 0, -30000};
  around.push_back(friendOf);
  client.ticks = 100000;
  Threat::UpdateAll();
  EXPECT_EQ(sightingIds(t), (std::vector<int32_t>{ahead->id}));
  // The friendly pod is not sighted but is still passed to awareness, with state 2 and the owner's
  // priority for it.
  EXPECT_EQ(noticed.front(), (Noticed{2, friendOf->id, owner->TargetPriority(friendOf)}));
  // Once the pod behind has fired it is considered.
  fireOnce(*behind, 100000 - 3600);
  client.ticks = 100000;
  Threat::UpdateAll();
  EXPECT_EQ(sightingIds(t), (std::vector<int32_t>{ahead->id, behind->id}));
  (void)hidden;
}

// A pod's shot counts on the game clock, however few steps the pod has
// taken, and lapses 3600 game ticks later; the player's shots count too.
TEST_F(ThreatTest, AShotBehindTheOwnerCountsForAnHour) {
  for (const bool isPlayer : {false, true}) {
    Robot* shooter = isPlayer ? player(2) : pod(2);
    fireOnce(*shooter, 200000);
    shooter->position = {0, 0, -20000};
    shooter->status = 0x100;
    around = {shooter};
    // Fired at 200000: at 203600 the shooter is still sighted, at 203601 it is not, so the
    // 3600-tick window includes its last tick.
    for (const auto& [now, seen] : {std::pair{203600u, true}, std::pair{203601u, false}}) {
      Threat* t = scanner(owner);
      client.ticks = now;
      Threat::UpdateAll();
      EXPECT_EQ(sightingIds(t).size(), seen ? 1u : 0u) << isPlayer << " at " << now;
      Threat::Destroy(t);
      threats.pop_back();
    }
  }
}

// A tower turned into a shield tower is no longer looked at.
TEST_F(ThreatTest, ShieldTowersAreIgnored) {
  TowerUnit tower;
  tower.type = E_TOWER;
  tower.team = 2;
  tower.position = {0, 0, 10000};
  tower.handle = MessageSystem::Register(MSG_GLOW, &tower);
  tower.id = IdRegistry::Add(0, tower.handle, E_TOWER);
  around = {&tower};
  for (const bool shield : {false, true}) {
    if (shield) {
      MsgArgs toShield{};
      toShield[0] = 5;
      // Word 5 in MSG_CHANGE is the change that makes this tower a shield tower.
      tower.HandleMessage(MSG_CHANGE, toShield);
    }
    Threat* t = scanner(owner);
    Threat::UpdateAll();
    EXPECT_EQ(sightingIds(t).size(), shield ? 0u : 1u) << shield;
    Threat::Destroy(t);
    threats.pop_back();
  }
  IdRegistry::Remove(tower.id);
  MessageSystem::Release(tower.handle);
}

TEST_F(ThreatTest, ObjectsAnswerAScanDirectlyAsTheMessageWould) {
  enemy({0, 0, 5000}, 0x100 | (1u << 21));
  enemy({0, 0, 20000});
  enemy({0, 0, -20000});
  enemy({3000, 0, 9000}, 0);
  Robot* friendOf = pod(1);
  friendOf->position = {0, 0, -30000};
  around.push_back(friendOf);
  client.ticks = 100000;
  std::vector<std::vector<Noticed>> heard;
  std::vector<std::vector<int32_t>> sighted;
  for (const bool direct : {false, true}) {
    throughObjects = direct;
    noticed.clear();
    Threat* t = scanner(owner);
    Threat::UpdateAll();
    heard.push_back(noticed);
    sighted.push_back(sightingIds(t));
    EXPECT_EQ(gInRangeReceiver.object, nullptr) << "the receiver is put back after the scan";
    Threat::Destroy(t);
    threats.pop_back();
  }
  EXPECT_FALSE(heard[0].empty());
  EXPECT_EQ(heard[1], heard[0]);
  EXPECT_EQ(sighted[1], sighted[0]);
  // An alert of another sender during a scan still goes by message.
  Threat* t = scanner(owner);
  // The receiver is pointed at a different handle, so the owner's alert for t's handle does not
  // match it and falls back to a message. It still produces exactly one notice.
  gInRangeReceiver = InRangeReceiver{t->handle() + 1, t, nullptr};
  noticed.clear();
  // 3750 * 3750 is the scaled squared radius that a 60000 scan passes on.
  owner->Alert(t->handle(), WorldPoint{0, 0, 1000}, 60000, 3750 * 3750, -1, 0);
  EXPECT_EQ(noticed.size(), 1u);
  gInRangeReceiver = InRangeReceiver{};
}

TEST_F(ThreatTest, ABetterClassDisplacesAWorseOne) {
  Threat* t = scanner(owner);
  // Restarting the queue empties it, so the fill below takes exactly its capacity.
  threatTestRaysShutdown();
  threatTestRaysInit();
  std::vector<Robot*> enemies;
  // Nine enemies, each 100 farther out on x and z than the one before.
  for (int32_t i = 0; i < 9; ++i) enemies.push_back(enemy({i * 100, 0, 10000 + i * 100}));
  focus = enemies[8]->id;
  // Keep the rays from going out, so the sightings stay uncast.
  threatTestRaysFill();
  Threat::UpdateAll();
  // The refused rays notice by range and drop the sightings; the ninth, the
  // focus, displaced the farthest of the worse class before that.
  ASSERT_EQ(t->sightings().count(), 0);
  std::vector<int32_t> rangeOnly;
  for (const Noticed& n : noticed)
    if (n.state == 1) rangeOnly.push_back(n.id);
  ASSERT_EQ(rangeOnly.size(), 9u);
  EXPECT_EQ(rangeOnly[0], enemies[0]->id);  // displaced: the worst class, first found
  // The focus is noticed right after the displaced sighting, with state 1 and priority 0.
  EXPECT_EQ(noticed[1], (Noticed{1, enemies[8]->id, 0}));
}

TEST_F(ThreatTest, RayResultsResolveByIdOnly) {
  Threat* t = scanner(owner);
  Robot* a = enemy({0, 0, 10000});
  Robot* b = enemy({0, 0, 12000});
  Threat::UpdateAll();
  ASSERT_EQ(sightingIds(t), (std::vector<int32_t>{a->id, b->id}));
  EXPECT_EQ(noticed, (std::vector<Noticed>{{4, a->id, owner->TargetPriority(a)},
                                           {4, b->id, owner->TargetPriority(b)}}));
  noticed.clear();
  // The third word carries the object id, and the result is matched to a sighting by that id
  // alone. A miss turns state 4 into state 2.
  MessageSystem::Send(t->handle(), MSG_RAYMISS, 0, 0, a->id);
  EXPECT_EQ(noticed, (std::vector<Noticed>{{2, a->id, owner->TargetPriority(a)}}));
  // A result for an id without a sighting is dropped.
  MessageSystem::Send(t->handle(), MSG_RAYMISS, 0, 0, a->id);
  EXPECT_EQ(noticed.size(), 1u);
  // b goes without a word; its result comes later and finds nothing to notice.
  const int32_t bId = b->id;
  around.clear();
  RemovePod(b);
  // The hit names the id of a pod that has already been removed; it still clears b's sighting.
  MessageSystem::Send(t->handle(), MSG_RAYHIT, 0, 0, 100, bId, 0);
  EXPECT_EQ(noticed.size(), 1u);
  EXPECT_TRUE(t->sightings().count() == 0);
}

TEST_F(ThreatTest, ScanIntervalAndTheObserverTeam) {
  Threat* t = scanner(owner);
  t->SetValue(0);
  // A value of 0 still gives an interval of 1.
  EXPECT_EQ(t->interval(), 1);
  t->SetValue(3);
  enemy({0, 0, 10000});
  int32_t scans = 0;
  for (int32_t i = 0; i < 9; ++i) {
    const uint32_t before = t->lastScan();
    Threat::UpdateAll();
    scans += t->lastScan() != before;
  }
  // With the value set to 3, nine updates give three scans, one on every third update.
  EXPECT_EQ(scans, 3);
  // Once the owner is on the observer team, its scans notice nothing at all.
  owner->team = kObserverTeam;
  noticed.clear();
  for (int32_t i = 0; i < 3; ++i) Threat::UpdateAll();
  EXPECT_TRUE(noticed.empty());
}

}  // namespace
