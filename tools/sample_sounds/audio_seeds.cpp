// audio_seeds DIR: seed images for the WAV fuzz target.
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/os/file.h"
#include "tools/sample_sounds/sound_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: audio_seeds DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  using namespace sound_writer;
  bool ok = true;
  ok &= platform::writeFileAtomic(dir + "/mono8.wav", toneWav(440, 20, 11025, 8, 1));
  ok &= platform::writeFileAtomic(dir + "/stereo16.wav", toneWav(440, 20, 22050, 16, 2));
  ok &= platform::writeFileAtomic(dir + "/noise.wav", noiseWav(1, 20, 5.0));
  ok &= platform::writeFileAtomic(dir + "/ima.wav", imaAdpcmSilenceWav(22050, 1, 2));
  ok &= platform::writeFileAtomic(dir + "/msadpcm.wav", msAdpcmSilenceWav(11025, 2, 2));
  return ok ? 0 : 1;
}
