// Least part sets: the parts come from the mesh loader (whose least form
// answers every name); the pose data is read from the pose file.
#include <utility>

#include "client/core/render_least.h"
#include "client/sim/least_calls.h"
#include "client/sim/pods/part_sets.h"
#include "client/sim/pods/pod_poses.h"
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

// The drivesPosition flag is ignored. Each call is recorded with leastCall and answered with a
// placeholder object for the name.
Object3D* leastPart(const char* name, bool) {
  leastCall("PodBody::LoadPart", nullptr);
  return PlaceholderObject(name);
}

PodPartSets::PartLoader gPartLoader = leastPart;
PodPartSets::PoseLoader gPoseLoader = LoadPodPoses;
// In this form each set holds one Object3D pointer per slot, indexed by part number.
PartSet gSets[kPartSetCount] = {};
PodPoseData gPoses;
bool gLoaded = false;

}  // namespace

namespace PodPartSets {

const char* PartName(int32_t set, int32_t slot) {
  if (set < 0 || set >= kPartSetCount || slot < 0 || slot >= kPartsPerSet) return nullptr;
  return kPartNames[set][slot];
}

void SetLoaders(PartLoader parts, PoseLoader poses) {
  gPartLoader = parts ? parts : leastPart;
  gPoseLoader = poses ? poses : LoadPodPoses;
}

bool Load() {
  // Parts are written straight into gSets as they load. After a failure the earlier slots stay
  // filled, but gLoaded is still false, so Set returns null.
  Free();
  for (int32_t s = 0; s < kPartSetCount; ++s) {
    for (int32_t p = 0; p < kPartsPerSet; ++p) {
      // The second argument is true only for slot 1, the body.
      Object3D* part = gPartLoader(kPartNames[s][p], p == 1);
      if (!part) return false;
      gSets[s][static_cast<size_t>(p)] = part;
    }
  }
  PodPoseData poses;
  if (!gPoseLoader(&poses)) return false;
  // Index 0 holds the light and middle classes' needs and index 1 the heavy class's. The light
  // walk needs at least 31 frames and the heavy walk at least 46.
  const int32_t walkNeeds[2] = {kWalkFramesLight, kWalkFramesHeavy};
  const int32_t stanceNeeds[2] = {kStanceFramesLight, kStanceFramesHeavy};
  for (int32_t g = 0; g < 2; ++g) {
    // A table passes only if it claims enough frames and its angle list really holds frames ×
    // kPoseParts values. A large frame count with a short list is refused.
    const auto enough = [](const PoseTable& t, int32_t frames) {
      return t.frames >= frames && t.angles.size() >= static_cast<size_t>(t.frames * kPoseParts);
    };
    if (!enough(poses.walk[g], walkNeeds[g]) || !enough(poses.stance[g], stanceNeeds[g]))
      return false;
  }
  // The jump tables are checked as in the full form: three leg tables and the height table, each
  // with at least 60 entries.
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

// Handed out const here, unlike the mutable sets of the full form.
const PartSet* Set(int32_t index) {
  if (!gLoaded || index < 0 || index >= kPartSetCount) return nullptr;
  return &gSets[index];
}

const PodPoseData* Poses() {
  return gLoaded ? &gPoses : nullptr;
}

}  // namespace PodPartSets
