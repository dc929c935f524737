/*
 * Checks ObjectGrid, which files an entry for each world object into one of 128 by 128 cell lists
 * or an overflow cell. A fake entry counts what the grid calls on it. CellOf clamps positions to
 * the border, and GridNeighbourCells adds the cells across nearby edges. Insert, Update,
 * MoveToOverflow and Remove take entries from a fixed pool and return them, keeping each filed by
 * cell. CollideNeighbours and FindCollision walk the probed cells and ask GridCollisionFilter
 * whether and how to call each entry's Test. StepAll steps every entry. Both kinds of walk must
 * survive hooks that remove entries partway through.
 */
#include "client/sim/object_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <vector>

namespace {

struct FakeEntry;

// collider, collided and topTest are written by FakeEntry::Test and reset by ClearCollision, so
// the tests can read the outcome of a search from the mover.
struct FakeObject {
  int32_t id = 0;
  int32_t x = 0;
  int32_t z = 0;
  GridFilterInfo info;
  FakeEntry* collider = nullptr;
  bool collided = false;
  bool topTest = false;
};

// Stands in for the collision cylinder: records what the grid asks of it.
struct FakeEntry : GridEntryBase<FakeObject> {
  using Object = FakeObject;
  // Static hooks through which the grid template reads position, id and filter data from the
  // object type.
  static int32_t ObjectX(const FakeObject& o) { return o.x; }
  static int32_t ObjectZ(const FakeObject& o) { return o.z; }
  static int32_t ObjectId(const FakeObject& o) { return o.id; }
  static GridFilterInfo FilterInfo(const FakeObject& o) { return o.info; }
  static void ClearCollision(FakeObject& o) {
    o.collider = nullptr;
    o.collided = false;
  }
  void Init() { ++inits; }
  // Runs the hook before answering so a test can change the grid mid-search; on contact it writes
  // itself and the top flag into the mover.
  bool Test(FakeObject& mover, bool top) {
    ++tests;
    if (onTest) onTest();
    if (!contact) return false;
    mover.collider = this;
    mover.collided = true;
    mover.topTest = top;
    return true;
  }
  bool Overlaps(const FakeObject&) { return contact; }
  void Step() {
    ++steps;
    if (onStep) onStep(this);
  }

  int inits = 0;
  int tests = 0;
  int steps = 0;
  bool contact = false;
  std::function<void()> onTest;
  std::function<void(FakeEntry*)> onStep;
};

using Grid = ObjectGrid<FakeEntry>;

constexpr int32_t kCell = kGridCellWidth;
// World x of the low edge of grid column c.
int32_t edge(int32_t c) {
  return c * kCell - kGridOrigin;
}

TEST(ObjectGridTest, CellsClampToTheBorder) {
  const struct {
    int32_t x, z, want;
  } cases[] = {
      {-0x20000, -0x20000, 0},  {0x1FFFF, 0x1FFFF, 16383},
      {0, 0, 64 * 128 + 64},    {-0x20000 - 1, 0, 64 * 128},
      {0x20000, -0x20000, 127}, {INT_MIN, INT_MAX, 127 * 128},
      {INT_MAX, INT_MIN, 127},  {edge(5) - 1, edge(9), 9 * 128 + 4},
  };
  // Cell is z column times 128 plus x column: (0, 0) is column 64 on both axes, giving 64*128+64.
  // edge(5)-1 is x column 4 and edge(9) is z column 9, giving 9*128+4. Anything past a border,
  // INT_MIN and INT_MAX included, clamps to column 0 or 127.
  for (const auto& c : cases) EXPECT_EQ(Grid::CellOf(c.x, c.z), c.want) << c.x << " " << c.z;
}

TEST(ObjectGridTest, NeighbourCellsNearBordersInProbeOrder) {
  // The count returned says how many slots were filled, and cells[0] is the object's own cell in
  // every case here.
  int32_t cells[9];
  const int32_t own = 10 * 128 + 20;
  // More than 400 units from every border: its own cell only.
  ASSERT_EQ(GridNeighbourCells(edge(20) + 1000, edge(10) + 1000, cells), 1);
  EXPECT_EQ(cells[0], own);
  // 300 units below the next column's edge: the cell across it too.
  ASSERT_EQ(GridNeighbourCells(edge(21) - 300, edge(10) + 1000, cells), 2);
  EXPECT_EQ(cells[1], own + 1);
  // Near a corner: +x, +z, then the diagonal, in that order.
  ASSERT_EQ(GridNeighbourCells(edge(21) - 300, edge(11) - 300, cells), 4);
  EXPECT_EQ(cells[1], own + 1);
  EXPECT_EQ(cells[2], own + 128);
  EXPECT_EQ(cells[3], own + 129);
  // Just above a low corner: -x, -z, then the diagonal.
  ASSERT_EQ(GridNeighbourCells(edge(20) + 10, edge(10) + 10, cells), 4);
  EXPECT_EQ(cells[1], own - 1);
  EXPECT_EQ(cells[2], own - 128);
  EXPECT_EQ(cells[3], own - 129);
  // At the map's corner everything beyond clamps back onto the same cell.
  ASSERT_EQ(GridNeighbourCells(-0x20000, -0x20000, cells), 1);
  ASSERT_EQ(GridNeighbourCells(INT_MAX, INT_MAX, cells), 1);
  // INT_MAX on both axes clamps to column 127, so 127*128+127.
  EXPECT_EQ(cells[0], 16383);
}

struct GridFixture : ::testing::Test {
  void SetUp() override { grid.Init(); }
  FakeObject* object(int32_t id, int32_t x, int32_t z) {
    objects.push_back(std::make_unique<FakeObject>());
    FakeObject* o = objects.back().get();
    o->id = id;
    o->x = x;
    o->z = z;
    // Fixture objects get type 2 so the filter lets driveless movers meet them, which the
    // collision tests rely on.
    o->info.type = 2;
    return o;
  }
  std::vector<std::unique_ptr<FakeObject>> objects;
  Grid grid;
};

TEST_F(GridFixture, InsertFilesByCellUntilThePoolRunsOut) {
  FakeObject* o = object(1, 100, -100);
  FakeEntry* e = grid.Insert(o);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->cell, Grid::CellOf(100, -100));
  EXPECT_EQ(e->object, o);
  EXPECT_EQ(e->active, 1);
  EXPECT_EQ(e->inits, 1);
  EXPECT_EQ(grid.listOf(e->cell)->head(), e);
  // The pool holds kGridEntryCapacity entries, so the next insert fails, and a removed entry is
  // the one handed out again.
  for (int i = 1; i < kGridEntryCapacity; ++i) ASSERT_NE(grid.Insert(o), nullptr) << i;
  EXPECT_EQ(grid.Insert(o), nullptr);
  grid.Remove(e);
  EXPECT_EQ(grid.Insert(o), e);
}

TEST_F(GridFixture, UpdateRefilesOnlyOnCellChangeAndOverflowStays) {
  FakeObject* o = object(1, 0, 0);
  FakeEntry* e = grid.Insert(o);
  const int32_t start = e->cell;
  o->x = 1000;  // same cell
  // Update recomputes the cell and refiles only if it changed: x 1000 stays in the start cell,
  // while 5000 crosses into another and the entry goes to the tail of the new list.
  grid.Update(e);
  EXPECT_EQ(e->cell, start);
  o->x = 5000;
  grid.Update(e);
  EXPECT_EQ(e->cell, Grid::CellOf(5000, 0));
  EXPECT_EQ(grid.listOf(start)->count(), 0);
  EXPECT_EQ(grid.listOf(e->cell)->tail(), e);

  e->active = 0;
  o->x = 20000;
  // An inactive entry keeps its old cell whatever its position.
  grid.Update(e);
  EXPECT_EQ(e->cell, Grid::CellOf(5000, 0));

  e->active = 1;
  grid.MoveToOverflow(e);
  EXPECT_EQ(e->cell, kGridOverflowCell);
  EXPECT_EQ(grid.listOf(kGridOverflowCell)->head(), e);
  // Once in the overflow cell, an entry stays there on Update until removed.
  grid.Update(e);
  EXPECT_EQ(e->cell, kGridOverflowCell);
  grid.Remove(e);
  EXPECT_EQ(grid.listOf(kGridOverflowCell)->count(), 0);
}

TEST_F(GridFixture, CollideSkipsSelfInactiveAndIgnoredAndSearchesAcrossBorders) {
  FakeObject* mover = object(1, edge(21) - 300, edge(10) + 1000);
  FakeEntry* self = grid.Insert(mover);
  FakeEntry* ignored = grid.Insert(object(2, mover->x, mover->z));
  FakeEntry* inactive = grid.Insert(object(3, mover->x, mover->z));
  FakeEntry* far = grid.Insert(object(4, edge(23), mover->z));
  FakeEntry* across = grid.Insert(object(5, edge(21) + 10, mover->z));
  for (FakeEntry* e : {self, ignored, inactive, far, across}) e->contact = true;
  inactive->active = 0;

  // The last argument excludes object id 2. Self and the inactive entry are skipped, far is two
  // columns away outside the probed cells, and across, just over the column border, is the only
  // one tested.
  EXPECT_TRUE(grid.CollideNeighbours(*mover, 2));
  EXPECT_EQ(mover->collider, across);
  EXPECT_FALSE(mover->topTest);
  EXPECT_EQ(self->tests + ignored->tests + inactive->tests + far->tests, 0);

  across->contact = false;
  // The mover's collision state is cleared, not left over from the previous hit.
  EXPECT_FALSE(grid.CollideNeighbours(*mover, 2));
  EXPECT_EQ(mover->collider, nullptr);

  FakeEntry* found = nullptr;
  // With -1 no id is excluded, so object 2 is now found and reported through the out pointer.
  EXPECT_TRUE(grid.FindCollision(*mover, &found, -1));
  EXPECT_EQ(found, ignored);
}

TEST_F(GridFixture, PodsAndTowersAreTestedForTheirTop) {
  FakeObject* mover = object(1, 0, 0);
  mover->info.hasDrive = true;
  FakeEntry* tower = grid.Insert(object(2, 0, 0));
  tower->object->info.type = 20;
  tower->contact = true;
  // A driven mover against type 20 gets kTestTop from the filter, so Test receives top true.
  EXPECT_TRUE(grid.CollideNeighbours(*mover, -1));
  EXPECT_TRUE(mover->topTest);
}

TEST_F(GridFixture, SearchSurvivesATestThatRemovesEntries) {
  FakeObject* mover = object(1, 0, 0);
  FakeEntry* a = grid.Insert(object(2, 0, 0));
  FakeEntry* b = grid.Insert(object(3, 0, 0));
  FakeEntry* c = grid.Insert(object(4, 0, 0));
  c->contact = true;
  // A crushed neighbour despawns in the middle of the walk.
  a->onTest = [&] { grid.Remove(b); };
  // Removing b while a is being tested must not derail the walk: c, later in the same list, is
  // still reached.
  EXPECT_TRUE(grid.CollideNeighbours(*mover, -1));
  EXPECT_EQ(mover->collider, c);
  // A test that removes its own entry ends that list's walk cleanly.
  c->onTest = [&] { grid.Remove(c); };
  c->contact = false;
  a->onTest = nullptr;
  EXPECT_FALSE(grid.CollideNeighbours(*mover, -1));
}

TEST_F(GridFixture, StepAllVisitsEveryEntryOnceEvenWhenStepsRemoveThem) {
  std::vector<FakeEntry*> entries;
  for (int i = 0; i < 5; ++i) entries.push_back(grid.Insert(object(i, 0, 0)));
  entries.push_back(grid.Insert(object(9, 90000, -90000)));
  grid.MoveToOverflow(entries.back());
  // Entry 1 removes itself and entry 2 removes entry 3 before its turn. Entry 5 lives in the
  // overflow list, which StepAll must also reach.
  entries[1]->onStep = [&](FakeEntry* self) { grid.Remove(self); };
  entries[2]->onStep = [&](FakeEntry*) { grid.Remove(entries[3]); };
  grid.StepAll();
  const int want[] = {1, 1, 1, 0, 1, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(entries[i]->steps, want[i]) << i;
}

TEST(ObjectGridTest, CollisionFilterTable) {
  auto info = [](bool drive, int32_t type, int32_t team = 0, uint32_t flags = 0,
                 bool attached = false) {
    // Aggregate order: drive flag, type, team, flags, attached.
    return GridFilterInfo{drive, type, team, flags, attached};
  };
  using R = GridFilterResult;
  const struct {
    GridFilterInfo mover, other;
    R want;
  } cases[] = {
      // Without a drive only modules and mines are passed, unless the mover is one.
      {info(false, 2), info(false, 1), R::kSkip},
      {info(false, 2), info(false, 6), R::kSkip},
      {info(false, 5), info(false, 1), R::kTest},
      {info(false, 2), info(false, 99), R::kTest},
      // Same team, both moving with a pass-through flag.
      {info(true, 2, 1, 0x10000), info(true, 3, 1, 0x20000), R::kSkip},
      {info(true, 2, 1, 0x10000), info(true, 3, 2, 0x20000), R::kTest},
      {info(true, 2, 1, 0x10000), info(true, 3, 1, 0), R::kTest},
      // By the other's type.
      {info(true, 2), info(false, 203), R::kTest},
      {info(true, 2), info(false, 208), R::kTest},
      {info(true, 2), info(false, 19), R::kTestTop},
      {info(true, 2), info(false, 19, 0, 0, true), R::kSkip},
      {info(true, 2), info(false, 20), R::kTestTop},
      {info(true, 2), info(false, 231), R::kTest},
      {info(true, 2), info(false, 1), R::kSkip},
      {info(true, 2), info(false, 15), R::kSkip},
      // An attached pod passes other attached objects.
      {info(true, 19, 0, 0, true), info(false, 20, 0, 0, true), R::kSkip},
      {info(true, 19, 0, 0, true), info(false, 7, 0, 0, true), R::kSkip},
      {info(true, 19, 0, 0, true), info(false, 7), R::kTest},
      {info(true, 19, 0, 0, true), info(false, 203, 0, 0, true), R::kTest},
  };
  int row = 0;
  // row labels each failure with its index in cases.
  for (const auto& c : cases) EXPECT_EQ(GridCollisionFilter(c.mover, c.other), c.want) << row++;

  // A driven mover tests every type of the solid list, and no type beside it
  // (203, 208, 19 and 20 are above).
  const std::vector<int32_t> solid = {2, 3, 7, 8, 9, 10, 11, 13, 14, 16, 17, 18, 216, 230, 231};
  // Sweeps every type from 0 to 255 for a driven type-2 mover, so a type added to or dropped from
  // the filter's test set shows up here.
  for (int32_t type = 0; type <= 255; ++type) {
    if (type == 203 || type == 208 || type == 19 || type == 20) continue;
    const bool listed = std::find(solid.begin(), solid.end(), type) != solid.end();
    EXPECT_EQ(GridCollisionFilter(info(true, 2), info(false, type)), listed ? R::kTest : R::kSkip)
        << type;
  }
}

}  // namespace
