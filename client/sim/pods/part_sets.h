// The pods' part sets and pose data. The four part sets (eight part models
// each) are the renderer's formats; until its part models land,
// part_sets_least.cpp loads every part through the mesh loader. The pose
// tables of the walking body come from the pose file kept with the part sets
// (pod_poses.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class Object3D;

inline constexpr int32_t kPartSetCount = 4;
inline constexpr int32_t kPartsPerSet = 8;
inline constexpr int32_t kPoseParts = 15;
inline constexpr int32_t kJumpFrames = 60;
inline constexpr int32_t kWalkFramesLight = 31;
inline constexpr int32_t kWalkFramesHeavy = 46;
inline constexpr int32_t kStanceFramesLight = 16;
inline constexpr int32_t kStanceFramesHeavy = 24;

using PartSet = std::array<Object3D*, kPartsPerSet>;

// Frames of three angles for each of the pose parts.
struct PoseTable {
  int32_t frames = 0;
  std::vector<std::array<int32_t, 3>> angles;  // frames x kPoseParts
  const std::array<int32_t, 3>& At(int32_t frame, int32_t part) const {
    return angles[static_cast<size_t>(frame * kPoseParts + part)];
  }
};

struct PodPoseData {
  // Index 0: the light and middle classes; 1: the heavy class.
  PoseTable walk[2];
  PoseTable stance[2];
  // Upper leg, lower leg and foot angle by jump frame, and the body height.
  std::vector<float> leg[3];
  std::vector<float> height;
};

namespace PodPartSets {
// The file names of each set's eight parts.
const char* PartName(int32_t set, int32_t slot);
// Loads the four sets and the pose data; false at the first part that fails
// or when a table is shorter than its use.
bool Load();
void Free();
const PartSet* Set(int32_t index);
const PodPoseData* Poses();

// The loaders; tests replace them. Null puts the default ones back.
using PartLoader = Object3D* (*)(const char* name, bool isBody);
using PoseLoader = bool (*)(PodPoseData* out);
void SetLoaders(PartLoader parts, PoseLoader poses);
}  // namespace PodPartSets
