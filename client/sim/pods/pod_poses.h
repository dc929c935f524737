// The jump table kept with the pod part sets. Text through the token reader:
//
//   Jump: N        N lines follow: upper leg, lower leg, foot, body height
//
// The table appears exactly once; "#" starts a comment. Anything else (an
// unknown line, a short frame line, a value that is not a number or is out
// of range, the table given twice or missing) fails the whole file.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "client/sim/pods/part_sets.h"

class TokenFile;

inline constexpr const char* kPodPoseFile = "podpose.dat";
// Far beyond any cycle; a bigger count is refused before it is allocated.
inline constexpr int32_t kPoseMaxFrames = 1000;
// Leg angles and heights are kept well inside what the pose arithmetic can
// add and scale.
inline constexpr float kPoseMaxLegValue = 1.0e5f;

// Reads a pose file into out; an empty text on success, otherwise the reason
// with its line number (out is then left as it was).
std::string ParsePodPoses(TokenFile& file, PodPoseData* out);
std::string ParsePodPoses(std::span<const uint8_t> text, PodPoseData* out);
// Reads kPodPoseFile through the file system; a failure is logged.
bool LoadPodPoses(PodPoseData* out);
