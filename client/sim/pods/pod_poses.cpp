/*
 * Parses the pod jump table from token-reader text into PodPoseData, either from a memory buffer
 * or from kPodPoseFile on disk. ParsePodPoses reads line by line and accepts only a single "Jump:
 * N" header. readJump then reads exactly N frame lines of four floats: three go into the leg
 * tracks and the last into the height track. All parsing goes into a local PodPoseData, which is
 * moved into out only after the whole input is accepted. Each error text carries the token
 * reader's current line count.
 */
#include "client/sim/pods/pod_poses.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <strings.h>
#include <utility>

#include "client/util/debug_log.h"
#include "client/util/token_file.h"

namespace {

// Accepts only a complete base-10 integer within [-limit, limit]. errno catches overflow of long,
// and *end catches trailing text such as "12x". A null or empty token fails.
bool readInt(const char* token, int32_t limit, int32_t* out) {
  if (!token || !*token) return false;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(token, &end, 10);
  if (errno != 0 || *end != '\0' || v < -limit || v > limit) return false;
  *out = static_cast<int32_t>(v);
  return true;
}

// Rejects trailing text, NaN and infinity, and any magnitude above kPoseMaxLegValue. For example,
// "2e5" fails and "-3.5" passes.
bool readFloat(const char* token, float* out) {
  if (!token || !*token) return false;
  char* end = nullptr;
  const float v = std::strtof(token, &end);
  if (*end != '\0' || !std::isfinite(v) || std::fabs(v) > kPoseMaxLegValue) return false;
  *out = v;
  return true;
}

std::string failAt(const TokenFile& file, const char* reason) {
  return "line " + std::to_string(file.LinesRead()) + ": " + reason;
}

// Every leg track and the height track are resized to frames zeros before reading, and frame f is
// then filled from columns 0..2 and column 3. An error leaves data partly filled; the caller drops
// it.
std::string readJump(TokenFile& file, int32_t frames, PodPoseData* data) {
  for (auto& l : data->leg) l.assign(static_cast<size_t>(frames), 0.0f);
  data->height.assign(static_cast<size_t>(frames), 0.0f);
  for (int32_t f = 0; f < frames; ++f) {
    if (file.NextLine() != 4) return failAt(file, "a jump frame needs 4 values");
    float v[4];
    for (int32_t i = 0; i < 4; ++i)
      if (!readFloat(file.Token(i), &v[i])) return failAt(file, "bad jump value");
    for (int32_t i = 0; i < 3; ++i) data->leg[i][static_cast<size_t>(f)] = v[i];
    data->height[static_cast<size_t>(f)] = v[3];
  }
  return {};
}

}  // namespace

std::string ParsePodPoses(TokenFile& file, PodPoseData* out) {
  PodPoseData data;
  bool seen = false;
  int tokens;
  // The loop ends when NextLine returns 0 at the end of input. Every line reached at this level
  // must be a two-token header.
  while ((tokens = file.NextLine()) > 0) {
    if (tokens != 2 || strcasecmp(file.Token(0), "Jump:") != 0)
      return failAt(file, "expected Jump: N");
    if (seen) return failAt(file, "table given twice");
    seen = true;
    int32_t frames = 0;
    // The frame count must lie in 1..kPoseMaxFrames before readJump allocates, so "Jump: 0" and
    // "Jump: 5000" both fail here.
    if (!readInt(file.Token(1), kPoseMaxFrames, &frames) || frames < 1)
      return failAt(file, "bad frame count");
    std::string error = readJump(file, frames, &data);
    if (!error.empty()) return error;
  }
  if (!seen) return "the jump table is missing";
  *out = std::move(data);
  return {};
}

std::string ParsePodPoses(std::span<const uint8_t> text, PodPoseData* out) {
  TokenFile file;
  file.OpenMemory(text.data(), text.size());
  return ParsePodPoses(file, out);
}

bool LoadPodPoses(PodPoseData* out) {
  TokenFile file;
  file.Open(kPodPoseFile, false);
  if (!file.HasLine()) {
    DebugPrint("%s is missing.\n", kPodPoseFile);
    return false;
  }
  const std::string error = ParsePodPoses(file, out);
  if (error.empty()) return true;
  DebugPrint("%s %s\n", kPodPoseFile, error.c_str());
  return false;
}
