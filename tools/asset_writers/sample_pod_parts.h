// The sample world's pod part sets and jump table handed to the client's
// part-set loader from memory, for tests and benchmarks that run without
// the world's files (PodPartSets::SetLoaders(samplePodPart, plainJumpPoses)).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "client/sim/pods/part_sets.h"
#include "client/sim/pods/pod_poses.h"
#include "tools/asset_writers/asset_writers.h"

inline bool plainJumpPoses(PodPoseData* out) {
  static const std::string text = asset_writers::writePodPoses(asset_writers::plainJumpPoses());
  return ParsePodPoses(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), out)
      .empty();
}

inline bool samplePodPart(PartSet& set, const char* name, uint32_t member, bool drivesPosition) {
  static const auto files = asset_writers::podPartFiles();
  for (const auto& [file, text] : files)
    if (file == name)
      return set.LoadPartText(
          std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), member,
          drivesPosition);
  return false;
}
