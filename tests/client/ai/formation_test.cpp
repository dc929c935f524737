#include "client/ai/formation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "client/ai/ai_motion.h"
#include "client/ai/behave.h"
#include "client/ai/path.h"
#include "client/core/timed_messages.h"
#include "client/render/sin_cos_tables.h"
#include "tests/client/ai/ai_fixture.h"

namespace {

class FormationTest : public AiWorldTest {
 protected:
  void SetUp() override {
    AiWorldTest::SetUp();
    SinCosTables::Build();
    IMotion::resetForTests();
    gSquadSingleFile = false;
    gSingleFile = 0;
  }
  void TearDown() override {
    cores_.clear();
    motions_.clear();
    IMotion::resetForTests();
    TimedMessages::Shutdown();
    gSingleFile = 0;
    AiWorldTest::TearDown();
  }
  AIMotion* Motion(PhysicalObject* entity) {
    motions_.push_back(std::make_unique<AIMotion>(entity));
    return motions_.back().get();
  }
  // A pod leader at the origin facing +z with four pods and two hover tanks
  // told to follow it.
  void Squad() {
    leader_ = Make(1, E_VORANPOD, 0, {0, 0, 0});
    leaderCore_ = Core(leader_);
    for (int32_t i = 0; i < 6; ++i) {
      PhysicalObject* f = Make(10 + i, i < 4 ? E_VORANPOD : E_HTANK, 0, {i * 500, 0, -4000});
      f->speedLimit = 200;
      followers_.push_back(Core(f));
      followers_.back()->behave()->SetBehavior(BT_FOLLOW, leader_->id);
    }
  }
  void StepAll() {
    leaderCore_->motion()->Update(1);
    for (AICORE* c : followers_) c->motion()->Update(1);
  }

  PhysicalObject* leader_ = nullptr;
  AICORE* leaderCore_ = nullptr;
  std::vector<AICORE*> followers_;
  std::vector<std::unique_ptr<AIMotion>> motions_;
};

TEST_F(FormationTest, PodsFormAVAndTanksAColumnBehindAPodLeader) {
  Squad();
  LeaderGroup* group = leaderCore_->motion()->group();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->Count(), 6);
  StepAll();
  struct Slot {
    int32_t distance, angle;
  } expected[] = {{800, 4096 - 1760}, {800, 1760}, {1700, 4096 - 1760},
                  {1700, 1760},       {3000, 2048}, {5000, 2048}};
  for (size_t i = 0; i < followers_.size(); ++i) {
    const FormationFollower* f = followers_[i]->motion()->follower();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(followers_[i]->motion()->Mode(), M_FORMATION);
    EXPECT_EQ(f->slotDistance(), expected[i].distance) << i;
    EXPECT_EQ(f->slotAngle(), expected[i].angle) << i;
  }
  // Straight behind, exactly as a unit steps along its heading.
  EXPECT_EQ(followers_[4]->motion()->follower()->slotPoint().z, -3000);
  EXPECT_EQ(followers_[4]->motion()->follower()->slotPoint().x, 0);
  // The next leader step starts the counters again.
  StepAll();
  EXPECT_EQ(followers_[0]->motion()->follower()->slotDistance(), 800);
  gSquadSingleFile = true;  // not the player's team: the mission's default decides
  gSingleFile = 1;
  StepAll();
  EXPECT_EQ(followers_[3]->motion()->follower()->slotDistance(), 800 + 900 * 3);
  EXPECT_EQ(followers_[3]->motion()->follower()->slotAngle(), 2048);
}

// The player's pod leads without thinking while it does not fire: its
// observation steps restart the slots too, or they would run off further
// each step.
TEST_F(FormationTest, ALeaderThatOnlyObservesKeepsItsFollowersSlots) {
  Squad();
  for (int step = 0; step < 3; ++step) {
    leaderCore_->Observe();
    for (AICORE* c : followers_) c->motion()->Update(1);
  }
  EXPECT_EQ(followers_[0]->motion()->follower()->slotDistance(), 800);
  EXPECT_EQ(followers_[5]->motion()->follower()->slotDistance(), 5000);
}

TEST_F(FormationTest, AFollowerHoldsOnlyOnceWithin401AndKeepsHoldingWhileTheLeaderStands) {
  PhysicalObject* leader = Make(1, E_HTANK, 0, {0, 0, 0});
  PhysicalObject* tank = Make(2, E_HTANK, 0, {0, 0, -3000 - 450});
  AIMotion* lead = Motion(leader);
  AIMotion* follow = Motion(tank);
  FormationFollower* f = follow->JoinLeader(lead->CreateLeaderGroup());
  ASSERT_NE(f, nullptr);
  lead->Update(1);
  follow->Update(1);
  EXPECT_FALSE(f->holding());
  tank->position.z = -3000 - 400;
  lead->Update(1);
  follow->Update(1);
  EXPECT_TRUE(f->holding());
  tank->position.z = -3000 - 450;
  lead->Update(1);
  follow->Update(1);
  EXPECT_TRUE(f->holding());
  lead->Update(1);
  leader->speed = 50;  // the leader moves (its own idle step stands it still)
  follow->Update(1);
  EXPECT_FALSE(f->holding());
}

TEST_F(FormationTest, TheThirtyThirdFollowerIsRefusedAndAMergeStopsWhenFull) {
  PhysicalObject* leader = Make(1, E_HTANK, 0, {0, 0, 0});
  LeaderGroup* group = Motion(leader)->CreateLeaderGroup();
  std::vector<AIMotion*> tanks;
  for (int32_t i = 0; i < 33; ++i) {
    AIMotion* m = Motion(Make(100 + i, E_HTANK, 0, {0, 0, -1000 * i}));
    const FormationFollower* f = m->JoinLeader(group);
    EXPECT_EQ(f != nullptr, i < 32) << i;
    tanks.push_back(m);
  }
  EXPECT_EQ(group->Count(), 32);
  EXPECT_EQ(tanks.back()->Mode(), M_IDLE);
  EXPECT_EQ(tanks.back()->follower(), nullptr);

  PhysicalObject* other = Make(2, E_HTANK, 0, {0, 0, 0});
  LeaderGroup* second = Motion(other)->CreateLeaderGroup();
  tanks.back()->JoinLeader(second);
  tanks[0]->JoinLeader(second);  // leaves the first group
  EXPECT_EQ(group->Count(), 31);
  EXPECT_EQ(second->Count(), 2);
  group->MergeFrom(*second);
  EXPECT_EQ(group->Count(), 32);
  EXPECT_EQ(second->Count(), 1);
  for (int32_t i = 0; i < LeaderGroup::kSlots; ++i) {
    if (const FormationFollower* f = group->Slot(i)) {
      EXPECT_EQ(f->group(), group);
    }
  }
}

TEST_F(FormationTest, WhenTheLeaderGoesItsFirstFollowerLeadsOnItsPathFromTheNearestPoint) {
  Squad();
  Path path(4);
  path.SetPoint(0, 0, 0, 0);
  path.SetPoint(1, 0, 0, -4000);
  path.SetPoint(2, 0, 0, -8000);
  path.SetPoint(3, 0, 0, -12000);
  MsgArgs args{};
  args[0] = reinterpret_cast<MsgWord>(&path);
  // A path would take the leader out of its own group's formation only as a
  // follower; as a leader it keeps the group.
  leaderCore_->motion()->OnMessage(MSG_SETPATH, args);
  ASSERT_TRUE(leaderCore_->motion()->HasPath());
  ASSERT_EQ(leaderCore_->motion()->group()->Count(), 6);
  StepAll();

  AICORE* heir = followers_[0];
  cores_.erase(cores_.begin());  // the leader's core goes
  leaderCore_ = nullptr;
  AIMotion* m = heir->motion();
  EXPECT_EQ(m->Mode(), M_PATHFOLLOW);
  ASSERT_NE(m->path(), nullptr);
  EXPECT_EQ(m->path()->Count(), 4);
  EXPECT_EQ(m->path()->Index(), 1);  // (0, -4000) is nearest to (0, -4000)
  EXPECT_EQ(heir->behave()->BehaviorType(), BT_PATROL);
  ASSERT_NE(m->group(), nullptr);
  EXPECT_EQ(m->group()->Count(), 5);
  for (size_t i = 1; i < followers_.size(); ++i)
    EXPECT_EQ(followers_[i]->motion()->follower()->group(), m->group());
  for (size_t i = 1; i < followers_.size(); ++i) followers_[i]->motion()->Update(1);
}

// Leaders and followers go in every order, also all at once.
TEST_F(FormationTest, DestructionInAnyOrderUnlinksFirst) {
  for (int order = 0; order < 4; ++order) {
    followers_.clear();
    Squad();
    StepAll();
    switch (order) {
      case 0:  // followers first, then the leader
        while (cores_.size() > 1) cores_.pop_back();
        cores_.clear();
        break;
      case 1:  // the leader first
        cores_.erase(cores_.begin());
        cores_.clear();
        break;
      case 2:  // a follower from the middle, then the heir, then the rest
        cores_.erase(cores_.begin() + 3);
        cores_.erase(cores_.begin());
        cores_.erase(cores_.begin());
        for (auto& c : cores_) c->motion()->Update(1);
        cores_.clear();
        break;
      default: {  // everything in one go, leader last
        std::vector<std::unique_ptr<AICORE>> all = std::move(cores_);
        std::reverse(all.begin(), all.end());
        all.clear();
        cores_.clear();
        break;
      }
    }
    gCores.clear();
    objects_.clear();
    IdRegistry::Shutdown();
    IdRegistry::Init();
  }
}

TEST_F(FormationTest, SendActionReachesHoldingFollowersOnly) {
  PhysicalObject* leader = Make(1, E_HTANK, 0, {0, 0, 0});
  PhysicalObject* near = Make(2, E_HTANK, 0, {0, 0, -3000});
  PhysicalObject* far = Make(3, E_HTANK, 0, {0, 0, -20000});
  AIMotion* lead = Motion(leader);
  LeaderGroup* group = lead->CreateLeaderGroup();
  Motion(near)->JoinLeader(group);
  AIMotion* straggler = Motion(far);
  straggler->JoinLeader(group);
  lead->Update(1);
  for (auto& m : motions_) m->Update(1);
  group->SendAction(7);
  EXPECT_EQ(SentTo(near, MSG_ACTION, 7), 1);
  EXPECT_EQ(SentTo(far, MSG_ACTION, 7), 0);
  EXPECT_FALSE(straggler->follower()->holding());
}

}  // namespace
