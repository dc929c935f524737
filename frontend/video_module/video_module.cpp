// The video decoder as a module the front end loads when it first plays a
// video: its codec libraries are large, and a start-up that shows no video
// before the main screen should neither map nor relocate them.
#include <memory>
#include <string>
#include <vector>

#include "platform/video/video.h"

extern "C" __attribute__((visibility("default"))) platform::VideoFile* VorantisOpenVideo(
    std::vector<uint8_t>* bytes, std::string* error) {
  if (!bytes) return nullptr;
  return platform::VideoFile::open(std::move(*bytes), error).release();
}
