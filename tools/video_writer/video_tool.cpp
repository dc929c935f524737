// video_tool OUT.smk [WIDTH HEIGHT FRAMES FPS TONE_HZ [pal]]: writes one
// generated clip.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/os/file.h"
#include "tools/video_writer/video_writer.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: video_tool OUT [WIDTH HEIGHT FRAMES FPS TONE_HZ [pal]]\n");
    return 2;
  }
  video_writer::ClipShape shape;
  // Without all five numbers the ClipShape defaults stay (320x200, 30 frames at 15 per second, 440
  // Hz). atoi turns non-numbers into 0, which writeClip rejects for size, frames or rate and reads
  // as no sound for the tone.
  if (argc >= 7) {
    shape.width = std::atoi(argv[2]);
    shape.height = std::atoi(argv[3]);
    shape.frames = std::atoi(argv[4]);
    shape.framesPerSecond = std::atoi(argv[5]);
    shape.toneHz = std::atoi(argv[6]);
  }
  // pal is recognised only as the seventh argument.
  shape.paletted = argc >= 8 && std::string(argv[7]) == "pal";
  std::string error;
  const std::vector<uint8_t> bytes = video_writer::writeClip(shape, &error);
  if (bytes.empty() || !platform::writeFileAtomic(argv[1], bytes)) {
    std::fprintf(stderr, "video_tool: %s\n", error.empty() ? "cannot write" : error.c_str());
    return 1;
  }
  return 0;
}
