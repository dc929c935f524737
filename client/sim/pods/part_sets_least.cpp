// Least part sets: the parts come from the mesh loader (whose least form
// answers every name) and the pose data is a plain walk made here.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "client/core/render_least.h"
#include "client/sim/least_calls.h"
#include "client/sim/pods/part_sets.h"
#include "client/sim/render_assets.h"

namespace {

constexpr const char* kPartNames[kPartSetCount][kPartsPerSet] = {
    {"pod.dat", "body.dat", "leg_upper_right.dat", "leg_lower_right.dat", "foot_right.dat",
     "leg_upper_left.dat", "leg_lower_left.dat", "foot_left.dat"},
    {"s_pod.dat", "s_body.dat", "s_leg_upper_right.dat", "s_leg_lower_right.dat",
     "s_foot_right.dat", "s_leg_upper_left.dat", "s_leg_lower_left.dat", "s_foot_left.dat"},
    {"hwhead.dat", "hwbody.dat", "hwuplegr.dat", "hwlowlegr.dat", "hwfootr.dat", "hwuplegl.dat",
     "hwlowlegl.dat", "hwfootl.dat"},
    {"hshead.dat", "hsbody.dat", "hsuplegr.dat", "hslowlegr.dat", "hsfootr.dat", "hsuplegl.dat",
     "hslowlegl.dat", "hsfootl.dat"},
};

Object3D* leastPart(const char* name, bool) {
  leastCall("PodBody::LoadPart", nullptr);
  return PlaceholderObject(name);
}

bool leastPoses(PodPoseData* out) {
  leastCall("PodBody::LoadPoses", nullptr);
  PodPartSets::MakePlainWalk(out);
  return true;
}

PodPartSets::PartLoader gPartLoader = leastPart;
PodPartSets::PoseLoader gPoseLoader = leastPoses;
PartSet gSets[kPartSetCount] = {};
PodPoseData gPoses;
bool gLoaded = false;

int32_t angleOf(double radians) {
  return static_cast<int32_t>(std::lround(radians * 4096.0 / (2.0 * std::numbers::pi)));
}

void makeWalk(PoseTable& t, int32_t frames) {
  t.frames = frames;
  t.angles.assign(static_cast<size_t>(frames * kPoseParts), {0, 0, 0});
  for (int32_t f = 0; f < frames; ++f) {
    const double phase = 2.0 * std::numbers::pi * f / frames;
    const int32_t swing = angleOf(0.45 * std::sin(phase));
    const int32_t bendR = angleOf(0.6 * std::max(0.0, std::sin(phase + std::numbers::pi / 2)));
    const int32_t bendL = angleOf(0.6 * std::max(0.0, -std::sin(phase + std::numbers::pi / 2)));
    auto set = [&](int32_t part, int32_t a) {
      t.angles[static_cast<size_t>(f * kPoseParts + part)][0] = a;
    };
    set(2, swing);
    set(3, bendR);
    set(4, -swing / 2);
    set(5, -swing);
    set(6, bendL);
    set(7, swing / 2);
  }
}

void makeStance(PoseTable& t, int32_t frames) {
  t.frames = frames;
  t.angles.assign(static_cast<size_t>(frames * kPoseParts), {0, 0, 0});
  for (int32_t f = 0; f < frames; ++f) {
    // The body settles into a crouch as the stance builds up.
    const int32_t bend = angleOf(0.5 * f / (frames - 1));
    for (int32_t side = 0; side < 2; ++side) {
      t.angles[static_cast<size_t>(f * kPoseParts + 2 + 3 * side)][0] = -bend;
      t.angles[static_cast<size_t>(f * kPoseParts + 3 + 3 * side)][0] = 2 * bend;
      t.angles[static_cast<size_t>(f * kPoseParts + 4 + 3 * side)][0] = -bend;
    }
  }
}

}  // namespace

namespace PodPartSets {

const char* PartName(int32_t set, int32_t slot) {
  if (set < 0 || set >= kPartSetCount || slot < 0 || slot >= kPartsPerSet) return nullptr;
  return kPartNames[set][slot];
}

void SetLoaders(PartLoader parts, PoseLoader poses) {
  gPartLoader = parts ? parts : leastPart;
  gPoseLoader = poses ? poses : leastPoses;
}

void MakePlainWalk(PodPoseData* out) {
  makeWalk(out->walk[0], kWalkFramesLight);
  makeWalk(out->walk[1], kWalkFramesHeavy);
  makeStance(out->stance[0], kStanceFramesLight);
  makeStance(out->stance[1], kStanceFramesHeavy);
  // Crouch (0..11), push off (12..32), in the air (33), land (33..47) and
  // stand up again (48..59); angles in sixths of the table's unit.
  for (auto& l : out->leg) l.assign(kJumpFrames, 0.0f);
  out->height.assign(kJumpFrames, 0.0f);
  for (int32_t f = 0; f < kJumpFrames; ++f) {
    double crouch = 0;
    if (f < 12) {
      crouch = f / 12.0;
    } else if (f < 33) {
      crouch = 1.0 - (f - 12) / 21.0;
    } else if (f < 48) {
      crouch = (f - 33) / 15.0;
    } else {
      crouch = 1.0 - (f - 48) / 12.0;
    }
    out->leg[0][static_cast<size_t>(f)] = static_cast<float>(-60.0 * crouch);
    out->leg[1][static_cast<size_t>(f)] = static_cast<float>(120.0 * crouch);
    out->leg[2][static_cast<size_t>(f)] = static_cast<float>(-60.0 * crouch);
    out->height[static_cast<size_t>(f)] = static_cast<float>(-10.0 * crouch);
  }
}

bool Load() {
  Free();
  for (int32_t s = 0; s < kPartSetCount; ++s) {
    for (int32_t p = 0; p < kPartsPerSet; ++p) {
      Object3D* part = gPartLoader(kPartNames[s][p], p == 1);
      if (!part) return false;
      gSets[s][static_cast<size_t>(p)] = part;
    }
  }
  PodPoseData poses;
  if (!gPoseLoader(&poses)) return false;
  const int32_t walkNeeds[2] = {kWalkFramesLight, kWalkFramesHeavy};
  const int32_t stanceNeeds[2] = {kStanceFramesLight, kStanceFramesHeavy};
  for (int32_t g = 0; g < 2; ++g) {
    const auto enough = [](const PoseTable& t, int32_t frames) {
      return t.frames >= frames && t.angles.size() >= static_cast<size_t>(t.frames * kPoseParts);
    };
    if (!enough(poses.walk[g], walkNeeds[g]) || !enough(poses.stance[g], stanceNeeds[g]))
      return false;
  }
  for (const auto& l : poses.leg)
    if (l.size() < static_cast<size_t>(kJumpFrames)) return false;
  if (poses.height.size() < static_cast<size_t>(kJumpFrames)) return false;
  gPoses = std::move(poses);
  gLoaded = true;
  return true;
}

void Free() {
  for (auto& s : gSets) s.fill(nullptr);
  gPoses = PodPoseData();
  gLoaded = false;
}

const PartSet* Set(int32_t index) {
  if (!gLoaded || index < 0 || index >= kPartSetCount) return nullptr;
  return &gSets[index];
}

const PodPoseData* Poses() {
  return gLoaded ? &gPoses : nullptr;
}

}  // namespace PodPartSets
