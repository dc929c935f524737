// The pose file kept with the pod part sets. Text through the token reader:
//
//   Walk: G N      N frame lines follow, each 45 integers: the three angles
//   Stance: G N    of the 15 pose parts (G: 0 light and middle, 1 heavy)
//   Jump: N        N lines follow: upper leg, lower leg, foot, body height
//
// Each of the five tables appears exactly once, in any order; "#" starts a
// comment. Anything else (an unknown line, a short frame line, a value that
// is not a number or is out of range, a table given twice or missing) fails
// the whole file.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "client/sim/pods/part_sets.h"

class TokenFile;

inline constexpr const char* kPodPoseFile = "podpose.dat";
// Far beyond any cycle; a bigger count is refused before it is allocated.
inline constexpr int32_t kPoseMaxFrames = 1000;
// Angles are in the pose's unit (4096 a turn); leg angles and heights are
// kept well inside what the pose arithmetic can add and scale.
inline constexpr int32_t kPoseMaxAngle = 1 << 20;
inline constexpr float kPoseMaxLegValue = 1.0e5f;

// Reads a pose file into out; an empty text on success, otherwise the reason
// with its line number (out is then left as it was).
std::string ParsePodPoses(TokenFile& file, PodPoseData* out);
std::string ParsePodPoses(std::span<const uint8_t> text, PodPoseData* out);
// Reads kPodPoseFile through the file system; a failure is logged.
bool LoadPodPoses(PodPoseData* out);
