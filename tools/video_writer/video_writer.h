// Writes short generated video clips for the sample world, the tests and
// the fuzz seeds: moving shapes over a gradient and a tone, encoded
// losslessly (FFV1 in Matroska, or paletted PNG frames in NUT) so that the
// player's output can be checked exactly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace video_writer {

struct ClipShape {
  int32_t width = 320;
  int32_t height = 200;
  int32_t frames = 30;
  int32_t framesPerSecond = 15;
  // The tone's pitch in Hz; 0 writes no sound track.
  int32_t toneHz = 440;
  // Frames through a 256-colour palette instead of true colour.
  bool paletted = false;
  // Picks the colours and the path of the shapes.
  uint32_t seed = 1;
};

// The whole file, or empty when FFmpeg could not encode it (the reason in
// error).
std::vector<uint8_t> writeClip(const ClipShape& shape, std::string* error = nullptr);

// Frame k of a clip as 0xAARRGGBB pixels, as the writer encodes it.
std::vector<uint32_t> clipFrame(const ClipShape& shape, int32_t k);

}  // namespace video_writer
