// Scripts driving real AI units: the unit's reports reach the script, and
// the script's orders reach the unit, within one tick.
#include <memory>

#include "client/ai/ai_core.h"
#include "client/ai/ai_motion.h"
#include "client/core/client_services.h"
#include "client/core/game.h"
#include "client/core/seams/sim_seam.h"
#include "client/core/type_codes.h"
#include "client/render/sin_cos_tables.h"
#include "client/sim/physical_object.h"
#include "client/sim/sim_state.h"
#include "client/sim/world.h"
#include "client/util/game_values.h"
#include "script_fixture.h"

namespace {

class ScriptUnitTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    resetSimState();
    gGame.multiplayer = false;
    MessageSystem::setHandler(MSG_ENTITY, &toCore);
  }
  void TearDown() override {
    gUnitCore = nullptr;
    core_.reset();
    ScriptTest::TearDown();
    unit_.reset();
    resetSimState();
  }

  // A hover tank with its AI, registered under the id the script's next
  // CREATE answers, so the script remembers it.
  PhysicalObject* hoverTank(WorldPoint at) {
    unit_ = std::make_unique<PhysicalObject>();
    unit_->id = game.nextId;
    unit_->type = E_HTANK;
    unit_->team = 1;
    unit_->position = at;
    unit_->searchFlags = SearchFlags::For(E_HTANK, 1);
    unit_->handle = MessageSystem::Register(MSG_ENTITY, unit_.get());
    IdRegistry::Add(unit_->id, unit_->handle, E_HTANK);
    return unit_.get();
  }
  void withCore() {
    core_ = std::make_unique<AICORE>(E_HTANK, 0, unit_->id, unit_->handle, unit_.get(), nullptr,
                                     nullptr, nullptr, nullptr);
    gUnitCore = core_.get();
  }

  static inline AICORE* gUnitCore = nullptr;
  static MsgWord toCore(void*, int32_t kind, const MsgArgs& a) {
    return gUnitCore ? gUnitCore->OnMessage(kind, a) : 0;
  }

  std::unique_ptr<PhysicalObject> unit_;
  std::unique_ptr<AICORE> core_;
};

// The tank is created, given a two-point path from where it stands, and
// given the same path again at every path point: the handler replaces the
// follower that is reporting the point.
constexpr const char* kRepathScript =
    ".memory 512\n"
    "PUSH 0\nPUSH 0\nPUSH 0\nPUSH 0\nPUSH 1\nPUSH 3\nCREATE\nPUSH 300\nSTORE\n"
    "PUSH 2\nNEWPATH -1\n"
    "PUSH 0\nPUSH 0\nPUSH 0\nPATHPOINT\n"
    "PUSH 0\nPUSH 0\nPUSH 6000\nPATHPOINT\nDROP\nPUSH 301\nSTORE\n"
    "PUSH 300\nLOAD\nPUSH 301\nLOAD\nSETPATH\nDROP\n"
    "HANDLER end, act, 0x80000080\n"
    "PUSH 300\nLOAD\nPUSH -1\nISPATHPOINT\nHALT\n"
    "act: PUSH 300\nLOAD\nPUSH 301\nLOAD\nSETPATH\nDROP\n"
    "PUSH 302\nLOAD\nPUSH 1\nADD\nPUSH 302\nSTORE\nHALT\n"
    "end: HALT\n";

TEST_F(ScriptUnitTest, PathPointHandlerGivingItsOwnUnitANewPath) {
  PhysicalObject* tank = hoverTank({0, 0, 0});
  withCore();
  start(kRepathScript);
  AIMotion* motion = core_->motion();
  ASSERT_NE(motion, nullptr);
  ASSERT_EQ(motion->Mode(), M_PATHFOLLOW);

  // Standing on the first point: the first tick reaches it.
  core_->Tick(false, nullptr, 1);
  EXPECT_EQ(smem(302), 1);
  // The new path starts over at its first point, and the old follower's
  // remaining steps are gone with it.
  ASSERT_NE(motion->path(), nullptr);
  EXPECT_EQ(motion->path()->Index(), 0);
  EXPECT_EQ(motion->Mode(), M_PATHFOLLOW);
  core_->Tick(false, nullptr, 1);
  EXPECT_EQ(smem(302), 2);
  EXPECT_EQ(tank->id, smem(300));
}

// Hover tanks the world builds are announced to the script: each joins the
// script's hover-tanks group and stands on the next point of the spawn path.
class ScriptWorldTest : public ScriptTest {
 protected:
  struct Clock : ClientServices {
    uint32_t GameTicks() override { return GetGameTicks(nullptr); }
    bool Multiplayer() override { return multiplayer; }
    bool multiplayer = false;
  };
  void SetUp() override {
    ScriptTest::SetUp();
    setClientServices(&clock_);
    resetSimState();
    gGame.multiplayer = false;
    ResetGameValues();
    SinCosTables::Build();
    World::Init();
    InstallWorld(&World::Exports());
    ObjectGridLink::Init();
  }
  void TearDown() override {
    World::Shutdown();
    ObjectGridLink::Free();
    InstallWorld(nullptr);
    ScriptTest::TearDown();
    resetSimState();
    setClientServices(nullptr);
  }
  static const PhysicalObject* objectOf(int32_t id) {
    const IdEntry* e = IdRegistry::Find(id);
    return e ? static_cast<const PhysicalObject*>(MessageSystem::objectOf(e->handle)) : nullptr;
  }
  Clock clock_;
};

// Two spawn points for three tanks; the tick handler counts the members of
// the hover-tanks group into 300.
TEST_F(ScriptWorldTest, NewTanksJoinTheirGroupAndTakeTheSpawnPoints) {
  start(
      ".memory 512\n.tanks 310\n"
      "PUSH 2\nNEWPATH -1\n"
      "PUSH 1600\nPUSH -320\nPUSH 4800\nPATHPOINT\n"
      "PUSH -3200\nPUSH 0\nPUSH 9600\nPATHPOINT\nDROP\nSPAWNPATH\n"
      "HANDLER end, count, 0x80000002\nPUSH 1\nHALT\n"
      "count: PUSH 310\nLOAD\nGROUPSIZE\nPUSH 300\nSTORE\nHALT\n"
      "end: HALT\n");
  // The world announces each tank as it makes it.
  int32_t tanks[3];
  for (int32_t& id : tanks) {
    id = World::CreateEntity(E_HTANK, 0, -1, 640, 0, 640, 0, 0, 0, -1, 1, 1);
    ASSERT_NE(objectOf(id), nullptr);
  }
  // A module is no tank: it joins no group.
  World::CreateEntity(E_MODULE, 40, -1, 0, 0, 0, 0, 0, 0, -1, 0, 1);
  script->PostTick();
  EXPECT_EQ(smem(300), 3);
  const auto at = [](int32_t id) {
    const WorldPoint p = objectOf(id)->position;
    return std::vector<int32_t>{p.x, p.y, p.z};
  };
  EXPECT_EQ(at(tanks[0]), (std::vector<int32_t>{1600, -320, 4800}));
  EXPECT_EQ(at(tanks[1]), (std::vector<int32_t>{-3200, 0, 9600}));
  EXPECT_EQ(at(tanks[2]), (std::vector<int32_t>{640, 0, 640}));

  // In a network game the server's objects are not the script's.
  clock_.multiplayer = true;
  World::CreateEntity(E_HTANK, 0, -1, 0, 0, 0, 0, 0, 0, -1, 1, 1);
  script->PostTick();
  EXPECT_EQ(smem(300), 3);
}

}  // namespace
