#include "client/sim/pods/pod_body.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "client/core/settings.h"
#include "client/core/type_codes.h"
#include "client/render/matrix.h"
#include "client/sim/angle_math.h"
#include "client/sim/pods/pod_status.h"
#include "client/sim/world.h"
#include "client/util/game_values.h"
#include "client/util/random.h"

namespace {

constexpr int32_t kWobbleLimit = 880;
constexpr int32_t kStanceCapLight = 15;
constexpr int32_t kStanceCapHeavy = 23;
constexpr int32_t kLandingLastFrame = 47;
// The walk phase counts 32nds of a frame; it wraps at a length that both
// walk cycles divide, so the pose runs on without a jump.
constexpr int32_t kPhaseWrap = 32 * kWalkFramesLight * kWalkFramesHeavy;
constexpr int32_t kMaxSkin = 8;
// The pulse colour of a pod in its destruction countdown (white).
constexpr int32_t kGracePulseKind = 4;
// The leg tables are stored in sixths of the pose's angle unit.
constexpr float kLegScale = 6.0f;

int32_t positiveModulo(int64_t value, int32_t m) {
  const int64_t r = value % m;
  return static_cast<int32_t>(r < 0 ? r + m : r);
}

int32_t teamSkin(int32_t team) {
  // The four playing teams' skins are game values; other teams use their
  // number.
  switch (team) {
    case 0:
      return gValues.blackskin;
    case 1:
      return gValues.redskin;
    case 2:
      return gValues.greenskin;
    case 3:
      return gValues.blueskin;
    default:
      return team;
  }
}

}  // namespace

int32_t PodBody::ShieldTurn() const {
  return static_cast<int32_t>(static_cast<uint32_t>(pulse.drift[0]) *
                              static_cast<uint32_t>(pulse.elapsed) & 4095u);
}

bool PodBody::LoadPartSets() {
  if (!PodPartSets::Load()) return false;
  // The leg angles are scaled once, here, rather than by the first body.
  auto* poses = const_cast<PodPoseData*>(PodPartSets::Poses());
  for (auto& table : poses->leg)
    for (float& v : table) v *= kLegScale;
  return true;
}

void PodBody::FreePartSets() {
  PodPartSets::Free();
}

void PodBody::AttachParts(int32_t index, const Hierarchy* modelSet) {
  if (modelSet) {
    body = *modelSet;
    model = modelSet;
  }
  partSetIndex = index;
  CreateSprites();
}

const char* PodBody::ModelName() const {
  return model ? HierarchyName(model) : "";
}

void PodBody::CreateSprites() {
  if (!skySprite) skySprite = CreateSprite("ssky", 64, 64, 64, 64, 0, 1, true, 0xFFFFFFFF);
  if (!shieldSprite)
    shieldSprite = CreateSprite("1shield", 128, 128, 128, 128, 0, 1, true, 0xFFFFFFFF);
}

void PodBody::Impulse(uint32_t flags) {
  if (flags & 0x1) wobbleVelocity[0] = 120;
  if (flags & 0x2) wobbleVelocity[1] = 120;
  if (flags & 0x4) wobbleVelocity[2] = 120;
  if (flags & 0x8) {
    liftVelocity = 16;
    liftTarget = 1024;
  }
  if (flags & 0x10) {
    liftVelocity = -16;
    liftTarget = 0;
  }
}

void PodBody::SetGait(int32_t g) {
  if (stanceCounter != 0 && !(status & S_STANDING)) {
    --stanceCounter;
    return;
  }
  if (status & S_STANDING) {
    stanceCounter = std::min(stanceCounter + 1, Heavy() ? kStanceCapHeavy : kStanceCapLight);
    return;
  }
  if (g == gaitSpeed) return;
  gaitSpeed = g;
  if (g == 0) return;
  const int64_t magnitude = std::llabs(int64_t{g});
  walkScale = std::min(static_cast<float>(magnitude) * 0.2f + 1.0f, 3.0f);
  const int32_t rate = static_cast<int32_t>(std::clamp<int64_t>(magnitude, 4, 10));
  walkRate = g < 0 ? -rate : rate;
}

void PodBody::UpdateGait(int32_t v, uint32_t ticks) {
  if (status & (S_HOVERJET | S_JUMPJET)) {
    SetGait(0);
    return;
  }
  int32_t g = v / 8;
  if (g == 0) {
    const int32_t change = std::abs(AngleDelta(gaitHeading, heading));
    if (change >= 45 || static_cast<int32_t>(ticks - lastTurnTick) < 30) {
      g = 3;  // turning on the spot walks
      if (change != 0) lastTurnTick = ticks;
    }
    gaitHeading = heading;
  }
  SetGait(g);
}

void PodBody::StepCycle() {
  stepDivider = (stepDivider + 1) & 3;
  if (stepDivider != 0) return;
  switch (jumpState) {
    case kJumpCrouch:
      if (++jumpFrame >= 12) jumpState = kJumpRising;
      break;
    case kJumpRising:
      if (++jumpFrame >= 33) jumpState = kJumpInAir;
      break;
    case kJumpInAir:
      break;
    case kJumpLanding:
      if (jumpFrame >= kLandingLastFrame) {
        jumpState = kJumpRecovering;
        break;
      }
      jumpFrame = std::max(jumpFrame, 33) + 1;
      if (jumpFrame > kLandingLastFrame) jumpFrame = kLandingLastFrame;
      break;
    case kJumpRecovering:
      if (++jumpFrame >= kJumpFrames) {
        jumpFrame = 0;
        jumpState = kJumpCrouch;
        jumpUnderway = 0;
      }
      break;
    default:
      jumpState = kJumpCrouch;
      break;
  }
}

void PodBody::StartRise() {
  jumpState = kJumpRising;
  jumpFrame = 12;
  jumpUnderway = 1;
  Impulse(0x8);
}

void PodBody::FlipWalkPhase() {
  const int32_t frames = Heavy() ? kWalkFramesHeavy : kWalkFramesLight;
  walkPhase = positiveModulo(int64_t{walkPhase} + 16 * frames, kPhaseWrap);
}

void PodBody::OnGroundContact() {
  // The jump is over the moment the pod stands again, whatever frame the legs
  // have reached: a short hop lands while they are still rising, and the
  // landing frames carry on from there.
  if (jumpUnderway && (jumpState == kJumpRising || jumpState == kJumpInAir)) {
    jumpState = kJumpLanding;
    jump = 0;
    Impulse(0x10);
  }
}

void PodBody::Tick(int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    if (jumpUnderway) StepCycle();
    if (liftVelocity != 0) {
      liftPosition += liftVelocity;
      if ((liftVelocity > 0 && liftPosition >= liftTarget) ||
          (liftVelocity < 0 && liftPosition <= liftTarget)) {
        liftPosition = liftTarget;
        liftVelocity = 0;
      }
    }
    for (int32_t axis = 0; axis < 3; ++axis) {
      int32_t& angle = wobble[axis];
      int32_t& v = wobbleVelocity[axis];
      if (v == 0) continue;
      angle += v;
      if (angle > kWobbleLimit || angle < -kWobbleLimit) v = -v;
      v += v > 0 ? -1 : 1;
      if (v == 0 && angle != 0) v = angle > 0 ? -1 : 1;
    }
    walkPhase = positiveModulo(int64_t{walkPhase} + walkRate, kPhaseWrap);
    pulse.Step(nullptr);
  }
}

void PodBody::Pose(int32_t n) {
  Tick(n);
  const PodPoseData* data = PodPartSets::Poses();
  const bool heavy = Heavy();
  posedWalk = gaitSpeed != 0 && stanceCounter == 0 && !(status & S_STANDING);
  PartSet* set = posedWalk ? PodPartSets::WalkSet(heavy) : PodPartSets::StanceSet(heavy);
  if (!data || !set) return;
  if (posedWalk) {
    poseFrame = positiveModulo(walkPhase / 32, heavy ? kWalkFramesHeavy : kWalkFramesLight);
    poseScale = walkScale;
  } else {
    // A frame beyond the set's leaves the members as they were.
    poseFrame = stanceCounter;
    poseScale = 3.0f;
  }
  // The pose angles are in the order the members' transforms take them
  // (about x, about z, about y); the set's tracks take heading first.
  const auto turn = [set](uint32_t part, int32_t ax, int32_t az, int32_t ay) {
    set->SetPartPose(part, ay, ax, az);
  };
  turn(0, pitch + wobble[0] / 4, wobble[1] / 4, turretHeading + wobble[2] / 4);
  turn(8, liftPosition, 0, 0);
  turn(14, part14Offsets[0], part14Offsets[1], 0);
  set->Pose(body, poseFrame, poseScale);
  if (jumpUnderway) {
    const auto f = static_cast<size_t>(std::clamp(jumpFrame, 0, kJumpFrames - 1));
    for (int32_t k = 0; k < 3; ++k)
      legAngles[k] = static_cast<int32_t>(std::lround(data->leg[k][f]));
    // Each leg member takes its angle about x, keeping the others.
    for (int32_t k = 0; k < 3; ++k) {
      for (int32_t member : {2 + k, 5 + k}) {
        if (member >= body.Count()) continue;
        const HierarchyMember& m = body.Member(member);
        body.SetMemberRotation(member, m.heading, legAngles[k], m.roll);
      }
    }
    bodyHeight = static_cast<int32_t>(std::lround(-22.0f * data->height[f]));
    body.SetMemberPosition(1, 0.0f, static_cast<float>(bodyHeight), 0.0f);
  } else {
    bodyHeight = 0;
  }
}

void PodBody::SetPartDrop(int32_t amount, int32_t member) {
  if (member < 0 || member >= kPartsPerSet) return;
  const int64_t drop = -10 * int64_t{amount};
  memberDrop[member] = {0, 0,
                        static_cast<int32_t>(std::clamp<int64_t>(drop, INT32_MIN, INT32_MAX))};
}

int32_t PodBody::SelectSkin(int32_t forTeam, bool plain) const {
  if (plain) return 0;
  int32_t s = teamSkin(forTeam);
  if (IsPlayerTeam() && gBayWatch != 0) s = gBayWatch;
  return std::clamp(s, 0, kMaxSkin);
}

uint32_t PodBody::MembersFor(uint32_t st, bool plain) {
  uint32_t members = 0xFFu;  // head, body, legs and feet
  if (plain) return members;
  members |= 1u << 8;
  members |= 1u << ((st & S_SGUN) ? 16 : 9);
  members |= 1u << ((st & S_SGUN) ? 19 : 18);
  if (st & S_ROCKEYE) members |= 1u << 10;
  if (st & S_LOB) members |= 1u << 11;
  if (st & S_MLAY) members |= 1u << 12;
  if (st & S_PHAY) members |= (1u << 13) | (1u << 14);
  if (st & S_ROCKET) members |= 1u << 15;
  return members;
}

uint32_t PodBody::CloakTintFor(uint32_t st, bool glide) {
  if (!(st & S_CLOAK)) return 0;
  return glide ? kCloakTintGlide : kCloakTint;
}

void PodBody::DrawBody(const Transform& at, uint32_t st, int32_t forTeam, bool plain) {
  skin = SelectSkin(forTeam, plain);
  const uint32_t members = MembersFor(st, plain);
  bool culled = true;
  if (const uint32_t tint = CloakTintFor(st, gGlideActive)) {
    // A cloaked body is only a shimmer: every member drawn in the tint.
    body.ApplyTransform(at);
    for (int32_t i = 0; i < body.Count() && i < 32; ++i) {
      HierarchyMember& m = body.members[i];
      if (!(members & (1u << i)) || !m.object) continue;
      Mat34Multiply(at.world, m.transform.working, m.composed.world);
      culled = DrawObjectTinted(m.object, m.composed, tint) && culled;
    }
  } else {
    culled = DrawHierarchy(&body, at, skin, members);
  }
  if (pulse.Running() && shieldSprite) {
    // The dying pod's shield flashes in the grace colour.
    shieldSprite->SetColour(pulse.Colour((st & S_GRACE) ? kGracePulseKind : forTeam));
    // A normal camera-facing quad, turned by the pulse.
    shieldSprite->orientation = ShieldTurn();
    culled = DrawWorldSprite(shieldSprite, position.x, position.y, position.z, pulse.level,
                             kShieldSpriteKind) &&
             culled;
  }
  if (culled && visEntry) VisTest::Defer(visEntry);
}

void PodBody::PlaceMembers() {
  Transform placement;
  placement.SetPosition(position.x, position.y, position.z);
  placement.SetRotation(pitch, 0, heading);
  body.ApplyTransform(placement);
}

namespace {
WorldPoint worldPoint(const float p[3]) {
  const auto whole = [](float v) {
    const double r = std::round(double{v});
    if (!(r > INT32_MIN)) return INT32_MIN;
    return r < INT32_MAX ? static_cast<int32_t>(r) : INT32_MAX;
  };
  return WorldPoint{whole(p[0]), whole(p[1]), whole(p[2])};
}
}  // namespace

bool PodBody::AttachPointWorld(int32_t k, WorldPoint* out) {
  if (k < 0 || k >= Hierarchy::kMaxAttachPoints || !body.Point(k).used ||
      static_cast<int32_t>(body.Point(k).member) >= body.Count())
    return false;
  PlaceMembers();
  float p[3];
  if (!body.AttachPointPos(k, p)) return false;
  if (out) *out = worldPoint(p);
  return true;
}

WorldPoint PodBody::MemberWorldPoint(int32_t member) {
  if (member < 0 || member >= body.Count()) return position;
  const float origin[3] = {0, 0, 0};
  float p[3];
  TransformPoint(origin, p, body.Member(member).composed.working);
  return worldPoint(p);
}

void PodBody::Explode(int32_t ownerId, int32_t forTeam, bool plain, bool forceBurning) {
  skin = SelectSkin(forTeam, plain);
  const bool burning = (randomNext() & 1) != 0 || forceBurning;
  // The parts are the members the part sets animate: head, body, legs and
  // feet, each breaking off with its own mesh.
  PlaceMembers();
  for (int32_t p = 0; p < kPartsPerSet && p < body.Count(); ++p) {
    Object3D* model = body.Member(p).object;
    if (!model) continue;
    // Each part breaks off where it stood in the pose.
    const WorldPoint at = MemberWorldPoint(p);
    World::SpawnDebris(p == 0 ? 171 : 170, at.x, at.y, at.z, heading, pitch, model, ownerId,
                       burning ? 2 : 1, skin);
    // The seat flies off with its own model, which the world picks for it.
    if (p == 0 && burning)
      World::SpawnDebris(E_EJECTSEAT, at.x, at.y, at.z, heading, pitch, nullptr, ownerId, 3, skin);
  }
}
