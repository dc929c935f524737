// The pods' pose file: either refused, or five tables whose every frame holds
// all its parts.
#include <cstdint>
#include <span>

#include "client/sim/pods/pod_poses.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PodPoseData poses;
  if (!ParsePodPoses(std::span<const uint8_t>(data, size), &poses).empty()) {
    if (poses.walk[0].frames != 0 || !poses.height.empty()) __builtin_trap();
    return 0;
  }
  for (const PoseTable* t : {&poses.walk[0], &poses.walk[1], &poses.stance[0], &poses.stance[1]})
    if (t->frames < 1 || t->frames > kPoseMaxFrames ||
        t->angles.size() != size_t(t->frames) * kPoseParts)
      __builtin_trap();
  for (const auto& l : poses.leg)
    if (l.size() != poses.height.size() || l.empty()) __builtin_trap();
  return 0;
}
