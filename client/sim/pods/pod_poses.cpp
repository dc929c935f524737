#include "client/sim/pods/pod_poses.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <strings.h>
#include <utility>

#include "client/util/debug_log.h"
#include "client/util/token_file.h"

namespace {

bool readInt(const char* token, int32_t limit, int32_t* out) {
  if (!token || !*token) return false;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(token, &end, 10);
  if (errno != 0 || *end != '\0' || v < -limit || v > limit) return false;
  *out = static_cast<int32_t>(v);
  return true;
}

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

std::string readTable(TokenFile& file, int32_t frames, PoseTable* table) {
  table->frames = frames;
  table->angles.assign(static_cast<size_t>(frames) * kPoseParts, {0, 0, 0});
  for (int32_t f = 0; f < frames; ++f) {
    if (file.NextLine() != kPoseParts * 3) return failAt(file, "a frame needs 45 angles");
    for (int32_t i = 0; i < kPoseParts * 3; ++i) {
      int32_t v = 0;
      if (!readInt(file.Token(i), kPoseMaxAngle, &v)) return failAt(file, "bad angle");
      table->angles[static_cast<size_t>(f * kPoseParts + i / 3)][static_cast<size_t>(i % 3)] = v;
    }
  }
  return {};
}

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
  // Walk 0 and 1, stance 0 and 1, jump.
  bool seen[5] = {};
  int tokens;
  while ((tokens = file.NextLine()) > 0) {
    const char* key = file.Token(0);
    const bool walk = strcasecmp(key, "Walk:") == 0;
    const bool stance = strcasecmp(key, "Stance:") == 0;
    const bool jump = strcasecmp(key, "Jump:") == 0;
    if (!(((walk || stance) && tokens == 3) || (jump && tokens == 2)))
      return failAt(file, "expected Walk: G N, Stance: G N or Jump: N");
    int32_t group = 0;
    if (!jump && !readInt(file.Token(1), 1, &group)) return failAt(file, "bad group");
    if (group < 0) return failAt(file, "bad group");
    int32_t frames = 0;
    if (!readInt(file.Token(tokens - 1), kPoseMaxFrames, &frames) || frames < 1)
      return failAt(file, "bad frame count");
    const int32_t slot = jump ? 4 : (walk ? 0 : 2) + group;
    if (seen[slot]) return failAt(file, "table given twice");
    seen[slot] = true;
    std::string error = jump                ? readJump(file, frames, &data)
                        : walk              ? readTable(file, frames, &data.walk[group])
                                            : readTable(file, frames, &data.stance[group]);
    if (!error.empty()) return error;
  }
  for (bool s : seen)
    if (!s) return "a table is missing";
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
