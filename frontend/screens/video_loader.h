// Opens a video through the decoder module (frontend_video.so), loaded on
// the first call from the program's own folder, else from where the build
// left it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/video/video.h"

// Null, with the reason in error, when the bytes are no playable video or
// the decoder module cannot be loaded.
std::unique_ptr<platform::VideoFile> OpenVideoFile(std::vector<uint8_t> bytes, std::string* error);
