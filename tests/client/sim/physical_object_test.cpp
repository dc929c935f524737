/*
 * Tests for PhysicalObject, run through the WorldTest fixture. Objects are made by type and driven
 * by messages sent with IdRegistry::SendToId, and the tests read their fields back directly. Two
 * small receivers collect the messages that MessageSystem delivers, so the tests can check their
 * order and their arguments. Each receiver needs its handler set with setHandler before the object
 * is registered. The last test uses the grid entry contract on bare objects, with no fixture.
 */
#include "client/sim/physical_object.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "client/sim/object_parts.h"
#include "world_fixture.h"

namespace {

using PhysicalObjectTest = WorldTest;

// Collects pairs of (object, measure) from MSG_INRANGE alerts; in the alert test the measure is
// the squared distance in sixteenths, so 32 units away gives 4.
struct InRange {
  std::vector<std::pair<PhysicalObject*, MsgWord>> seen;
};
// Other message kinds are ignored. The first argument carries an object pointer as a MsgWord and
// the second carries the measure.
MsgWord inRangeReceiver(void* object, int32_t kind, const MsgArgs& a) {
  if (kind == MSG_INRANGE) {
    static_cast<InRange*>(object)->seen.push_back({reinterpret_cast<PhysicalObject*>(a[0]), a[1]});
  }
  return 0;
}

struct ScriptLog {
  std::vector<std::pair<int32_t, MsgArgs>> messages;
};
// Logs every kind in the order it arrives, with a copy of its arguments, so the test can check
// order and content.
MsgWord scriptReceiver(void* object, int32_t kind, const MsgArgs& a) {
  static_cast<ScriptLog*>(object)->messages.push_back({kind, a});
  return 0;
}

// Hits of 90 and then 10 reach exactly maxHull = 100, so destruction happens at equality. A later
// hit from 556 plays no effect and does not change who hurt it.
TEST_F(PhysicalObjectTest, DamageEqualToTheMaximumDestroysOnce) {
  const int32_t hitsBefore = ObjectFx::HitsPlayed();
  ScriptLog script;
  MessageSystem::setHandler(MSG_SCRIPT, scriptReceiver);
  MessageSystem::Register(MSG_SCRIPT, &script);
  const int32_t id = make(E_MINE1);
  PhysicalObject* mine = object(id);
  ASSERT_NE(mine, nullptr);
  mine->damageNotify = 1;
  mine->destroyNotify = 1;
  const int32_t max = 100;
  mine->maxHull = max;

  // The 555 sent here comes back from MSG_WHOHURT, and the last argument is the amount.
  IdRegistry::SendToId(id, MSG_DAMAGE, 555, 0, max - 10);
  EXPECT_EQ(mine->alive, 1);
  IdRegistry::SendToId(id, MSG_DAMAGE, 555, 0, 10);
  EXPECT_EQ(mine->alive, 0);
  EXPECT_EQ(ObjectFx::HitsPlayed() - hitsBefore, 1);
  IdRegistry::SendToId(id, MSG_DAMAGE, 556, 0, 10);
  EXPECT_EQ(ObjectFx::HitsPlayed() - hitsBefore, 1);
  EXPECT_EQ(IdRegistry::SendToId(id, MSG_WHOHURT), 555) << "a dead object ignores damage";

  // The script heard two damage reports and one destruction, in order.
  std::vector<int32_t> kinds;
  for (const auto& m : script.messages) kinds.push_back(m.first);
  EXPECT_EQ(kinds, (std::vector<int32_t>{MSG_DAMAGE, MSG_DESTROY, MSG_DAMAGE}));
  // The destruction report carries the object's own id and then the attacker who finished it.
  EXPECT_EQ(script.messages[1].second[0], id);
  EXPECT_EQ(script.messages[1].second[1], 555);
}

// The marker's maxHull is INT32_MAX. Three hits of INT32_MAX would overflow a plain int32 sum, yet
// damage stays capped at INT32_MAX, the marker stays alive and no hit effect plays.
TEST_F(PhysicalObjectTest, DamageSaturatesAndNeverDestroysTheIndestructible) {
  const int32_t hitsBefore = ObjectFx::HitsPlayed();
  const int32_t id = make(E_MARKER);
  PhysicalObject* marker = object(id);
  ASSERT_NE(marker, nullptr);
  ASSERT_EQ(marker->maxHull, std::numeric_limits<int32_t>::max());
  for (int i = 0; i < 3; ++i) IdRegistry::SendToId(id, MSG_DAMAGE, 1, 0, 0x7FFFFFFF);
  EXPECT_EQ(marker->damage, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(marker->alive, 1);
  EXPECT_EQ(ObjectFx::HitsPlayed() - hitsBefore, 0);
}

// A zero maximum and negative damage both give 100, and excess damage gives 0. For the large case,
// (2100000000 - 2000000000) * 100 / 2100000000 is about 4.76, and the expected 5 shows rounding
// done in arithmetic wider than 32 bits.
TEST_F(PhysicalObjectTest, HealthPercent) {
  PhysicalObject o;
  struct Case {
    int32_t max, damage, percent;
  } cases[] = {{0, 50, 100},
               {100, 0, 100},
               {100, 30, 70},
               {100, 150, 0},
               {100, -50, 100},
               {2100000000, 2000000000, 5},
               {2000000000, 2100000000, 0}};
  for (const Case& c : cases) {
    o.maxHull = c.max;
    o.damage = c.damage;
    EXPECT_EQ(o.HealthPercent(), c.percent) << c.max << " " << c.damage;
  }
}

// MSG_UPDATE sets the position (z = 48 here) and a final value of 9. Every type but the raven ends
// up not moving.
TEST_F(PhysicalObjectTest, UpdateStopsEverythingButARaven) {
  const int32_t raven = make(E_RAVEN);
  const int32_t tank = make(E_HTANK);
  for (int32_t id : {raven, tank}) IdRegistry::SendToId(id, MSG_UPDATE, 16, 32, 48, 5, 100, 7, 9);
  EXPECT_EQ(object(raven)->moving, 1);
  EXPECT_EQ(object(tank)->moving, 0);
  EXPECT_EQ(object(tank)->position.z, 48);
  EXPECT_EQ(object(tank)->value, 9u);
}

// The tank's range comes from W_DEFAULT = 77. The ids 12345 and -1 match no object, yet they still
// get a tracker and a tracked id, with range 0. RestartTracking keeps whichever range was set.
TEST_F(PhysicalObjectTest, TrackingTakesItsRangeFromTheTargetsDescriptor) {
  gValues.W_DEFAULT = 77;
  const int32_t tank = make(E_HTANK);
  const int32_t tower = make(E_TOWER, 0, 1, 4000);
  PhysicalObject* self = object(tower);
  const struct {
    int32_t target;
    int32_t range;
  } cases[] = {{tank, 77}, {12345, 0}, {-1, 0}};
  for (const auto& c : cases) {
    self->StartTracking(c.target);
    ASSERT_NE(self->tracker, nullptr);
    EXPECT_EQ(self->trackedId, c.target);
    EXPECT_EQ(self->trackRange, c.range) << c.target;
    self->RestartTracking();
    EXPECT_EQ(self->trackRange, c.range) << c.target;
  }
}

// The tower sits at x 4000 and the tank at x 0, so heading 3072 faces -x. Moving the tank to +z
// makes the tracker's heading 0, while the tower turns only 40 per update.
TEST_F(PhysicalObjectTest, TrackerFollowsALiveTargetAndGoesWithIt) {
  const int32_t tank = make(E_HTANK, 0, 1, 0);
  const int32_t tower = make(E_TOWER, 0, 2, 4000);
  PhysicalObject* self = object(tower);
  self->heading = 3072;  // facing the tank at -x
  self->StartTracking(tank);
  object(tank)->position = {4000, 0, 16000};  // moves to +z of the tower
  self->UpdateTracker();
  EXPECT_EQ(self->heading, 3072 + 40);  // turning toward it at 40 a tick
  EXPECT_EQ(self->tracker->heading, 0);
  // The target's end frees the tracker, which held only a copy of its place.
  object(tank)->Remove(true, false);
  // After the target is removed, UpdateTracker must cope with a null tracker.
  EXPECT_EQ(self->tracker, nullptr);
  self->UpdateTracker();
}

// The last argument of CreateEntity is the team, so a is team 2 and b, 1600 along x, is team 3.
TEST_F(PhysicalObjectTest, QueryAndTeamMessages) {
  const int32_t a = World::CreateEntity(E_TOWER, 0, -1, 0, 0, 0, 0, 0, 0, -1, 0, 2);
  const int32_t b = World::CreateEntity(E_TOWER, 0, -1, 1600, 0, 0, 0, 0, 0, -1, 0, 3);
  // 41 asks the other object whether this one is within the range.
  EXPECT_EQ(IdRegistry::SendToId(a, MSG_QUERY, 41, b, 1601), 1);
  // A range of 1600 at distance 1600 fails, so the range test is strict.
  EXPECT_EQ(IdRegistry::SendToId(a, MSG_QUERY, 41, b, 1600), 0);
  EXPECT_EQ(IdRegistry::SendToId(a, MSG_QUERY, 45), 1);
  EXPECT_EQ(IdRegistry::SendToId(a, MSG_TEAMREPORT), 2);
  int32_t team = -1;
  // MSG_TEAMNAME writes the team through the pointer it is passed and returns nonzero.
  EXPECT_NE(IdRegistry::SendToId(b, MSG_TEAMNAME, reinterpret_cast<MsgWord>(&team)), 0);
  EXPECT_EQ(team, 3);
  EXPECT_EQ(IdRegistry::SendToId(b, MSG_RPHYSICS), reinterpret_cast<MsgWord>(object(b)));
}

// Each row sets the other object's search flags, team and type, and whether self is a player. Self
// is team 1, so team 1 rows are friendly. A raven seen by a player, or a raven-flagged dropship,
// drops to 3. With no flags, or with a null target, the priority is 20.
TEST_F(PhysicalObjectTest, TargetPriorityTable) {
  PhysicalObject self;
  self.team = 1;
  PhysicalObject other;
  struct Case {
    uint32_t flags;
    int32_t team, type;
    bool selfIsPlayer;
    int32_t priority;
  } cases[] = {
      {S_VORANPOD, 8, E_VORANPOD, false, 11},  // team code 8 is team 1
      {S_VORANPOD, 2, E_VORANPOD, false, 4},
      {S_MODULE, 2, E_MODULE, false, 19},
      {S_MINE, 1, E_MINE1, false, 16},
      {S_MINE, 0, E_MINE1, false, 9},
      {S_HTANK, 1, E_HTANK, false, 13},
      {S_HTANK, 3, E_HTANK, false, 6},
      {S_BASED, 1, E_BASED, false, 12},
      {S_BASED, 0, E_BASED, false, 5},
      {S_TOWER, 1, E_TOWER, false, 14},
      {S_TOWER, 0, E_TOWER, false, 7},
      {S_RAVEN, 1, E_RAVEN, false, 15},
      {S_RAVEN, 0, E_RAVEN, false, 10},
      {S_RAVEN, 0, E_RAVEN, true, 3},
      {S_RAVEN, 0, E_DROPSHIP, false, 3},
      {S_STATICO, 1, E_OUTPOST, false, 17},
      {S_STATICO, 0, E_OUTPOST, false, 2},
      {S_XMESH, 1, E_XMESH, false, 18},
      {S_XMESH, 0, E_XMESH, false, 8},
      {0, 1, E_XMESH, false, 20},
      {S_MODULE | S_VORANPOD, 2, 0, false, 4},
  };
  for (const Case& c : cases) {
    other.searchFlags = c.flags;
    other.team = c.team;
    other.type = c.type;
    self.isPlayer = c.selfIsPlayer;
    EXPECT_EQ(self.TargetPriority(&other), c.priority)
        << std::hex << c.flags << std::dec << " " << c.team << " " << c.type;
  }
  EXPECT_EQ(self.TargetPriority(nullptr), 20);
  EXPECT_STREQ(PhysicalObject::PriorityFlagName(18), "P_FRIENDLY_XMESH");
  EXPECT_STREQ(PhysicalObject::PriorityFlagName(3), "UNKNOWN?");
  EXPECT_STREQ(PhysicalObject::PriorityFlagName(20), "UNKNOWN?");
}

// Alerts within radius 2000000 of the origin, filtered by a kind mask. Bit 0x2 selects team 1 and
// 0x4 selects team 2. The source is excluded.
TEST_F(PhysicalObjectTest, AreaAlertMeasuresBeyond32Bits) {
  InRange receiver;
  MessageSystem::setHandler(MSG_AWARE, inRangeReceiver);
  const int32_t handle = MessageSystem::Register(MSG_AWARE, &receiver);
  const int32_t near = make(E_HTANK, 0, 1, 32);
  const int32_t far = make(E_HTANK, 0, 1, 1000000);
  const int32_t source = make(E_HTANK, 0, 1, 0);
  const int32_t enemy = make(E_HTANK, 0, 2, 64);
  constexpr int64_t kAny = std::numeric_limits<int64_t>::max();
  auto alert = [&](uint32_t mask, int64_t maxSquare) {
    receiver.seen.clear();
    World::AlertByKind(handle, WorldPoint{0, 0, 0}, 2000000, maxSquare, mask, source);
    std::vector<std::pair<int32_t, MsgWord>> out;
    for (const auto& s : receiver.seen) out.push_back({s.first->id, s.second});
    return out;
  };
  using Seen = std::vector<std::pair<int32_t, MsgWord>>;
  // Team 1's bit: the source leaves itself out; (1000000 / 16)^2 needs 64 bits.
  EXPECT_EQ(alert(S_HTANK | 0x2, kAny), (Seen{{near, 4}, {far, int64_t{62500} * 62500}}));
  EXPECT_EQ(alert(S_HTANK | 0x4, kAny), (Seen{{enemy, 16}}));
  // A limit of 4 still includes near's 4, so the limit is inclusive.
  EXPECT_EQ(alert(S_HTANK | 0x2, 4), (Seen{{near, 4}}));
  EXPECT_EQ(alert(S_TOWER | 0x2, kAny), Seen{});
}

}  // namespace

namespace {

// Checks the grid contract on bare objects. Insert places an entry in its owner's cell, Update
// moves it after the owner moves, and Remove and Shutdown must follow.
TEST(UnitGridContract, EntriesFollowTheirPhysicalObjects) {
  ObjectGrid<GridEntry> grid;
  grid.Init(4);
  PhysicalObject a;
  PhysicalObject b;
  a.id = 101;
  b.id = 102;
  a.type = E_VORANPOD;
  b.type = E_TOWER;
  a.position = {0, 0, 0};
  b.position = {-0x20000, 0, 0x1FFFF};
  GridEntry* ea = grid.Insert(&a);
  GridEntry* eb = grid.Insert(&b);
  ASSERT_NE(ea, nullptr);
  ASSERT_NE(eb, nullptr);
  EXPECT_EQ(ea->cell, GridCellOf(0, 0));
  // At x -0x20000, z 0x1FFFF, the entry lands at index 127 * 128 = 16256.
  EXPECT_EQ(eb->cell, 127 * 128);
  EXPECT_EQ(ea->ownerId, 101);

  a.status = kStatusOnDropship;
  // An object on a dropship reports attached and no drive, and the type passes through.
  GridFilterInfo info = GridEntry::FilterInfo(a);
  EXPECT_TRUE(info.attached);
  EXPECT_FALSE(info.hasDrive);
  EXPECT_EQ(info.type, E_VORANPOD);

  a.collided = 1;
  a.collisionTop = 5;
  a.collider = eb;
  // All three collision fields are cleared together, including the collider pointer into the grid.
  GridEntry::ClearCollision(a);
  EXPECT_EQ(a.collided, 0);
  EXPECT_EQ(a.collider, nullptr);
  EXPECT_EQ(a.collisionTop, 0);

  a.position = {-0x20000, 0, 0x1FFFF};
  grid.Update(ea);
  EXPECT_EQ(ea->cell, eb->cell);
  grid.Remove(ea);
  grid.Remove(eb);
  grid.Shutdown();
}

}  // namespace
