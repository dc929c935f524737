// The video library's stand-in: one video file held in memory, probed by
// its content, decoded frame by frame into 32-bit pixels (paletted frames
// through their palette), paced by a clock the caller passes in, with its
// sound track decoded whole as 16-bit PCM for platform/audio.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Limits of what is played; a file outside them does not open.
inline constexpr int32_t kVideoMaxWidth = 1024;
inline constexpr int32_t kVideoMaxHeight = 768;
inline constexpr int32_t kVideoMaxFrames = 100000;
inline constexpr int32_t kVideoMinPeriodMs = 10;
inline constexpr int32_t kVideoMaxPeriodMs = 1000;

struct VideoInfo {
  int32_t width = 0;
  int32_t height = 0;
  int32_t frameCount = 0;
  int32_t framePeriodMs = 0;
};

class VideoFile {
 public:
  // Null, with the reason in error, when the bytes are no video we can
  // play within the limits above.
  static std::unique_ptr<VideoFile> open(std::vector<uint8_t> bytes, std::string* error);
  virtual ~VideoFile() = default;

  virtual const VideoInfo& info() const = 0;
  // True when the next frame's time has come: the first frame at once,
  // each later one a frame period after the one before.
  virtual bool frameDue(uint32_t nowMs) = 0;
  // Decodes the next frame into width x height pixels 0xAARRGGBB, rows
  // pitch pixels apart. False at the end or on a decode error (the video
  // is then over).
  virtual bool decodeNext(uint32_t* pixels, int32_t pitch) = 0;
  // decodeNext in two steps, for a caller that converts the frame straight
  // into its destination: decodeFrame decodes the next frame and holds it
  // (false at the end or on a decode error), convertFrame writes the held
  // frame as decodeNext would, as often as asked, until the next decode.
  virtual bool decodeFrame() = 0;
  virtual bool convertFrame(uint32_t* pixels, int32_t pitch) = 0;
  // The number of the frame decodeNext last produced (-1 before the first).
  virtual int32_t frameNumber() const = 0;
  bool isLastFrame() const { return frameNumber() >= info().frameCount - 1; }
  // The sound track as a RIFF WAVE image (16-bit stereo PCM); empty when
  // the file has none.
  virtual const std::vector<uint8_t>& soundWav() const = 0;
};

}  // namespace platform
