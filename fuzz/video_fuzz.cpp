// A video file opened and played to its end through platform/video: it
// either refuses the bytes or decodes within its limits.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/video/video.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto video = platform::VideoFile::open(std::vector<uint8_t>(data, data + size), nullptr);
  if (!video) return 0;
  const platform::VideoInfo& info = video->info();
  if (info.width < 1 || info.width > platform::kVideoMaxWidth || info.height < 1 ||
      info.height > platform::kVideoMaxHeight || info.frameCount < 1 ||
      info.frameCount > platform::kVideoMaxFrames)
    __builtin_trap();
  std::vector<uint32_t> pixels(size_t(info.width) * size_t(info.height));
  for (int32_t i = 0; i < 64 && video->decodeNext(pixels.data(), info.width); ++i) {
    if (video->frameNumber() != i) __builtin_trap();
  }
  return 0;
}
