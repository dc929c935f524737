// The pods' jump table: either refused, or four columns of one length.
#include <cstdint>
#include <span>

#include "client/sim/pods/pod_poses.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PodPoseData poses;
  if (!ParsePodPoses(std::span<const uint8_t>(data, size), &poses).empty()) {
    if (!poses.height.empty()) __builtin_trap();
    return 0;
  }
  if (poses.height.empty() || poses.height.size() > size_t(kPoseMaxFrames)) __builtin_trap();
  for (const auto& l : poses.leg)
    if (l.size() != poses.height.size()) __builtin_trap();
  return 0;
}
