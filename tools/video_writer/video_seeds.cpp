// Writes seed clips for the video fuzz target:
//   video_seeds DIR
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/os/file.h"
#include "tools/video_writer/video_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: video_seeds DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  struct Seed {
    const char* name;
    int32_t w, h, frames, fps, tone;
    bool paletted;
  };
  // Fields in order: width, height, frames, frames per second, tone in Hz, paletted. A tone of 0
  // writes no sound track, and paletted clips go through the NUT muxer, matching the names'
  // extensions.
  const Seed seeds[] = {{"one_frame.mkv", 8, 6, 1, 10, 0, false},
                        {"three_frames_tone.mkv", 16, 10, 3, 20, 440, false},
                        {"paletted.nut", 12, 8, 2, 10, 0, true}};
  for (const Seed& s : seeds) {
    video_writer::ClipShape shape;
    shape.width = s.w;
    shape.height = s.h;
    shape.frames = s.frames;
    shape.framesPerSecond = s.fps;
    shape.toneHz = s.tone;
    shape.paletted = s.paletted;
    std::string error;
    const auto bytes = video_writer::writeClip(shape, &error);
    // Stops at the first clip that fails and returns 1; clips already written stay in DIR.
    if (bytes.empty() || !platform::writeFileAtomic((dir / s.name).string(), bytes)) {
      std::fprintf(stderr, "video_seeds: %s: %s\n", s.name, error.c_str());
      return 1;
    }
  }
  return 0;
}
