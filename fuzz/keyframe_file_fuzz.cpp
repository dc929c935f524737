// Keyframe part-file text: a track of at most its announced frames whose
// every frame poses.
#include <cstdint>
#include <span>

#include "client/render/obj3d/articulated_body.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const KeyframeTrack t = ParseKeyframes(std::span<const uint8_t>(data, size));
  if (t.frameCount < 0 || size_t(t.frameCount) * 3 != t.rotation.size() ||
      t.position.size() != t.rotation.size())
    __builtin_trap();
  if (t.frameCount > 0 && (t.position[0] != 0 || t.position[1] != 0 || t.position[2] != 0))
    __builtin_trap();
  return 0;
}
