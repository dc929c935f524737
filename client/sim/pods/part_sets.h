// The pods' part sets and jump table. A part set is the animation of one
// body group in one gait: an articulated body of eight keyframe parts (.dat),
// part k bound to member k of the pod's model (the body, member 1, also
// drives its position), then the head's fittings following the head's track,
// closed with a fixed track for member 14 that the pose turns. Set 0 is the
// walk of the light and middle classes, 1 their stance, 2 the walk of the
// heavy class and 3 its stance. The jump's leg angles and body height come
// from the jump table kept beside them (pod_poses.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "client/render/obj3d/articulated_body.h"

inline constexpr int32_t kPartSetCount = 4;
inline constexpr int32_t kPartsPerSet = 8;
// The member each set is closed with.
inline constexpr uint32_t kPartSetClosingMember = 14;
// The members whose tracks follow the head's (member 0's) in every set,
// after the eight parts and before the closing member.
inline constexpr uint32_t kHeadFollowers[] = {8, 16, 9, 10, 11, 13, 19, 18};
inline constexpr int32_t kJumpFrames = 60;
inline constexpr int32_t kWalkFramesLight = 31;
inline constexpr int32_t kWalkFramesHeavy = 46;

using PartSet = ArticulatedBody;

struct PodPoseData {
  // Upper leg, lower leg and foot angle by jump frame, and the body height.
  std::vector<float> leg[3];
  std::vector<float> height;
};

namespace PodPartSets {
// The file names of each set's eight parts.
const char* PartName(int32_t set, int32_t slot);
// Loads the four sets and the jump table; false at the first part that
// fails (the part is named in the debug log) or when the table is shorter
// than the jump.
bool Load();
void Free();
// Posing turns the fixed tracks of a set, so the sets are handed out
// mutable; null before Load or for an index out of range.
PartSet* Set(int32_t index);
PartSet* WalkSet(bool heavy);
PartSet* StanceSet(bool heavy);
const PodPoseData* Poses();

// The loaders; tests replace them. Null puts the default ones back. A part
// loader adds the named part to the set as a track of the member.
using PartLoader = bool (*)(PartSet& set, const char* name, uint32_t member, bool drivesPosition);
using PoseLoader = bool (*)(PodPoseData* out);
void SetLoaders(PartLoader parts, PoseLoader poses);
}  // namespace PodPartSets
