/*
 * Tests for pod body animation state: wobble, gait, stance and the jump sequence. These run on a
 * BareBody with no pod record, and on fixture Robots that pose and draw. Pose reads the jump
 * tables and walk part sets, and turns their keys into member angles scaled by the walk. DrawPods
 * appends DrawRecords to the log given to setDrawRecordLog. Each test that sets a log clears it
 * back to nullptr before it ends.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "client/core/settings.h"
#include "client/core/type_codes.h"
#include "client/sim/pods/pod_body.h"
#include "client/sim/pods/pod_status.h"
#include "tests/client/sim/pods/pods_fixture.h"

namespace {

// A body without a pod record: light or heavy class.
class BareBody : public PodBody {
 public:
  // Zeroes the wobble velocity so impulse tests start from rest. The heavy flag chooses the class
  // through Heavy().
  explicit BareBody(bool heavy = false) : heavy_(heavy) {
    for (int32_t& v : wobbleVelocity) v = 0;
  }
  bool Heavy() const override { return heavy_; }

 private:
  bool heavy_;
};

// Impulse 0x1 gives axis 0 a velocity of 120. The loop ticks until wobble and velocity are both
// zero, capped at 5000 ticks; i == 0 forces the first pass. The velocity reverses only once the
// wobble has passed 880.
TEST(PodBody, AWobbleReversesPastItsLimitAndSettlesAtZero) {
  BareBody b;
  b.Impulse(0x1);
  EXPECT_EQ(b.wobbleVelocity[0], 120);
  bool reversed = false;
  int32_t peak = 0;
  for (int i = 0; i < 5000 && (b.wobble[0] != 0 || b.wobbleVelocity[0] != 0 || i == 0); ++i) {
    const int32_t before = b.wobbleVelocity[0];
    b.Tick(1);
    peak = std::max(peak, b.wobble[0]);
    if (before > 0 && b.wobbleVelocity[0] < 0) {
      reversed = true;
      EXPECT_GT(b.wobble[0], 880);
    }
  }
  EXPECT_TRUE(reversed);
  EXPECT_GT(peak, 880);
  EXPECT_EQ(b.wobble[0], 0);
  EXPECT_EQ(b.wobbleVelocity[0], 0);
  EXPECT_EQ(b.wobble[1], 0) << "the other axes stay still";
}

TEST(PodBody, SetGaitScalesTheWalk) {
  struct Row {
    int32_t g;
    float scale;
    int32_t rate;
  } rows[] = {{2, 1.4f, 4}, {5, 2.0f, 5}, {20, 3.0f, 10}, {-5, 2.0f, -5}, {-30, 3.0f, -10}};
  for (const Row& r : rows) {
    BareBody b;
    b.SetGait(r.g);
    EXPECT_FLOAT_EQ(b.walkScale, r.scale) << r.g;
    EXPECT_EQ(b.walkRate, r.rate) << r.g;
    EXPECT_EQ(b.gaitSpeed, r.g);
    // A hand-set scale of 9 survives a repeat call, so SetGait does nothing when the speed is
    // unchanged.
    b.walkScale = 9.0f;
    b.SetGait(r.g);
    EXPECT_EQ(b.walkScale, 9.0f) << "the same speed again changes nothing";
  }
  BareBody still;
  still.SetGait(0);
  EXPECT_EQ(still.gaitSpeed, 0);
  EXPECT_EQ(still.walkRate, 0) << "standing keeps the last rate";
}

// Repeated SetGait calls while standing raise stanceCounter to 15 (light) or 23 (heavy). Once
// standing is cleared, each call lowers it by one, and the gait reads 8 rather than the 5 asked
// for.
TEST(PodBody, TheStanceCountsUpToTheClassCapAndBackDown) {
  for (bool heavy : {false, true}) {
    BareBody b(heavy);
    b.status = S_STANDING;
    for (int i = 0; i < 40; ++i) b.SetGait(5);
    EXPECT_EQ(b.stanceCounter, heavy ? 23 : 15);
    b.status = 0;
    b.SetGait(5);
    EXPECT_EQ(b.stanceCounter, heavy ? 22 : 14);
    EXPECT_EQ(b.gaitSpeed, 8) << "the gait waits for the stance to unwind";
  }
}

// StartRise begins at frame 12, and the rise holds in the air at frame 33. After ground contact,
// the landing peaks at 47, and recovery passes 59, stays below 60 and ends at 0 in crouch.
TEST(PodBody, TheJumpSequenceLandsAtFrame47AndRecoversTo0) {
  BareBody b;
  b.StartRise();
  EXPECT_EQ(b.jumpFrame, 12);
  for (int i = 0; i < 400; ++i) b.StepCycle();
  EXPECT_EQ(b.jumpState, kJumpInAir);
  EXPECT_EQ(b.jumpFrame, 33);
  b.OnGroundContact();
  EXPECT_EQ(b.jumpState, kJumpLanding);
  int32_t highest = 0;
  while (b.jumpState == kJumpLanding) {
    b.StepCycle();
    if (b.jumpState == kJumpLanding) highest = std::max(highest, b.jumpFrame);
  }
  EXPECT_EQ(highest, 47);
  std::vector<int32_t> frames;
  while (b.JumpUnderway()) {
    b.StepCycle();
    frames.push_back(b.jumpFrame);
  }
  EXPECT_EQ(b.jumpFrame, 0);
  EXPECT_EQ(b.jumpState, kJumpCrouch);
  EXPECT_NE(std::find(frames.begin(), frames.end(), 59), frames.end());
  for (int32_t f : frames) EXPECT_LT(f, 60);
}

// A heavy pod walking backward must keep its phase non-negative and its pose frame in [0,
// kWalkFramesHeavy). A phase near INT32_MAX with rate 10 must wrap instead of overflowing.
TEST_F(PodTest, AReversingPodPosesAValidFrame) {
  Robot* p = pod(1, E_POD_MK3);
  p->SetGait(-10);
  ASSERT_LT(p->walkRate, 0);
  p->walkPhase = 3;
  for (int i = 0; i < 2000; ++i) {
    p->Pose(1);
    ASSERT_GE(p->walkPhase, 0);
    ASSERT_TRUE(p->posedWalk);
    ASSERT_GE(p->poseFrame, 0);
    ASSERT_LT(p->poseFrame, kWalkFramesHeavy);
  }
  p->walkPhase = INT32_MAX - 3;
  p->walkRate = 10;
  p->Pose(1);
  EXPECT_GE(p->walkPhase, 0) << "the phase wraps without overflow";
}

TEST_F(PodTest, AJumpPosesTheLegsFromTheTables) {
  Robot* p = pod(1);
  ASSERT_GT(p->body.Count(), 7);
  p->StartRise();
  p->Pose(0);
  const PodPoseData* poses = PodPartSets::Poses();
  ASSERT_NE(poses, nullptr);
  // At jump frame 12, members 2 and 5 take the upper leg angle and member 6 the lower. The body
  // height is -22 times the height table, rounded.
  const int32_t upper = static_cast<int32_t>(std::lround(poses->leg[0][12]));
  const int32_t lower = static_cast<int32_t>(std::lround(poses->leg[1][12]));
  ASSERT_NE(upper, 0);
  // The leg angle turns each leg about x (the member's pitch).
  EXPECT_EQ(p->body.Member(2).pitch, upper);
  EXPECT_EQ(p->body.Member(5).pitch, upper);
  EXPECT_EQ(p->body.Member(6).pitch, lower);
  EXPECT_EQ(p->bodyHeight, static_cast<int32_t>(std::lround(-22.0f * poses->height[12])));
}

TEST_F(PodTest, TheWalkPosesTheBodyFromItsPartSet) {
  Robot* p = pod(1, E_POD_MK3);
  p->SetGait(10);
  // A phase of 160 gives frame 5, so each frame spans 32 phase units. Gait 10 on a heavy pod gives
  // scale 3.0.
  p->walkPhase = 32 * 5;
  p->turretHeading = 300;
  p->Pose(0);
  ASSERT_TRUE(p->posedWalk);
  EXPECT_EQ(p->poseFrame, 5);
  EXPECT_FLOAT_EQ(p->poseScale, 3.0f);
  // The heavy walk's upper right leg at frame 5, scaled by the walk.
  const auto& track = PodPartSets::WalkSet(true)->TrackAt(2);
  // Keys hold three rotation values per frame: the pitch reads index frame * 3 + 1 and the head's
  // heading reads frame * 3.
  EXPECT_EQ(p->body.Member(2).pitch,
            static_cast<int32_t>(std::lround(3.0f * track.keys->rotation[5 * 3 + 1])));
  EXPECT_NE(p->body.Member(2).pitch, 0);
  // The head carries the turret's heading.
  EXPECT_EQ(p->body.Member(0).heading,
            static_cast<int32_t>(std::lround(
                3.0f * PodPartSets::WalkSet(true)->TrackAt(0).keys->rotation[5 * 3]))
                + 300);
  // Standing still poses the stance set at the stance counter.
  p->status |= S_STANDING;
  p->stanceCounter = 7;
  p->Pose(0);
  EXPECT_FALSE(p->posedWalk);
  EXPECT_EQ(p->poseFrame, 7);
}

// The low eight bits (the legs) are always present. The plain form keeps only those. The shield
// member never appears, even with all status bits set.
TEST(PodBody, TheMemberTableFollowsTheStatusBits) {
  const uint32_t legs = 0xFF;
  struct Row {
    uint32_t status;
    bool plain;
    uint32_t members;
  } rows[] = {
      {0, false, legs | 1u << 8 | 1u << 9 | 1u << 18},
      {S_SGUN, false, legs | 1u << 8 | 1u << 16 | 1u << 19},
      {S_ROCKEYE | S_LOB | S_MLAY, false, legs | 1u << 8 | 1u << 9 | 1u << 18 | 7u << 10},
      {S_PHAY | S_ROCKET, false, legs | 1u << 8 | 1u << 9 | 1u << 18 | 7u << 13},
      {S_PHAY | S_SGUN | S_CLOAK, true, legs},
  };
  for (const Row& r : rows)
    EXPECT_EQ(PodBody::MembersFor(r.status, r.plain), r.members) << r.status;
  EXPECT_EQ(PodBody::MembersFor(0xFFFFFFFFu, false) & (1u << kShieldMember), 0u);
  EXPECT_EQ(PodBody::CloakTintFor(S_CLOAK, true), kCloakTintGlide);
  EXPECT_EQ(PodBody::CloakTintFor(S_CLOAK, false), kCloakTint);
  EXPECT_EQ(PodBody::CloakTintFor(S_STEALTH, false), 0u);
}

// Team 2 gives skin 2, or 0 in plain form. Out-of-range teams clamp to 0 or 8. While gBayWatch is
// 5, only the squad pod takes skin 5. It is a global, so the test resets it.
TEST_F(PodTest, SkinsByTeamClampedAndPlain) {
  player(0);
  Robot* squad = pod(0);
  Robot* enemy = pod(2);
  EXPECT_EQ(enemy->SelectSkin(2, false), 2);
  EXPECT_EQ(enemy->SelectSkin(2, true), 0);
  EXPECT_EQ(enemy->SelectSkin(1000, false), 8) << "beyond the table: clamped";
  EXPECT_EQ(enemy->SelectSkin(-5, false), 0);
  gBayWatch = 5;
  EXPECT_EQ(squad->SelectSkin(0, false), 5);
  EXPECT_EQ(enemy->SelectSkin(2, false), 2);
  gBayWatch = 0;
}

TEST_F(PodTest, DrawPodsSkipsTheViewersOwnAndHiddenPods) {
  std::vector<DrawRecord> log;
  setDrawRecordLog(&log);
  Robot* me = player();
  Robot* other = pod(1);
  pod(2)->visible = 0;
  other->status = S_SGUN;
  // The viewer's own pod and the invisible pod(2) are skipped. The true flag gives two records,
  // and deathState 1 suppresses the other pod entirely.
  DrawPods(me->id, false, 0);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].asset, &other->body);
  EXPECT_EQ(log[0].members, PodBody::MembersFor(S_SGUN, false));
  log.clear();
  DrawPods(me->id, true, 0);
  EXPECT_EQ(log.size(), 2u);
  log.clear();
  other->deathState = 1;
  DrawPods(me->id, false, 0);
  EXPECT_TRUE(log.empty());
  setDrawRecordLog(nullptr);
}

TEST_F(PodTest, TheShieldSpriteIsANormalQuadTurnedByThePulse) {
  std::vector<DrawRecord> log;
  setDrawRecordLog(&log);
  Robot* me = player();
  Robot* other = pod(1);
  Sprite shield;
  Sprite* was = other->shieldSprite;
  // The shield is a local, so the test restores the original pointer before it returns.
  other->shieldSprite = &shield;
  // The shield's draw in a fresh frame, or null.
  auto drawnShield = [&]() -> const DrawRecord* {
    log.clear();
    DrawPods(me->id, false, 0);
    const auto it = std::find_if(log.begin(), log.end(),
                                 [&](const DrawRecord& d) { return d.asset == &shield; });
    return it == log.end() ? nullptr : &*it;
  };
  EXPECT_EQ(drawnShield(), nullptr) << "no pulse, no shield";
  other->pulse.Start(false);
  other->pulse.drift[0] = 25;
  // A drift of 25 over four ticks turns the shield to orientation 100.
  for (int i = 0; i < 4; ++i) other->Tick(1);
  const DrawRecord* it = drawnShield();
  ASSERT_NE(it, nullptr);
  EXPECT_EQ(it->kind, kShieldSpriteKind);
  EXPECT_EQ(it->orientation, 100) << "the pulse's drift turns it each tick";
  // The short pulse runs out with the body's ticks and the shield goes.
  for (int i = 0; i < 40; ++i) other->Tick(1);
  EXPECT_FALSE(other->pulse.Running());
  EXPECT_EQ(drawnShield(), nullptr);
  other->shieldSprite = was;
  setDrawRecordLog(nullptr);
}

}  // namespace
