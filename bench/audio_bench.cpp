// Mixing cost of the sound stand-in: ten seconds of output with 64 quick
// (2D) voices and 16 3D voices around a listener, against the same ten
// seconds with nothing playing. The device renders on demand, so the time
// measured is the mixer's own work; divided by ten it is the CPU time per
// second of audio.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/audio/audio.h"
#include "tools/sample_sounds/sound_writer.h"

namespace {

constexpr int32_t kSeconds = 10;
constexpr int32_t kChunk = 1024;  // frames mixed per call, as a sound card asks

void mix(benchmark::State& state) {
  const int32_t voices2D = static_cast<int32_t>(state.range(0));
  const int32_t voices3D = static_cast<int32_t>(state.range(1));
  platform::AudioFormat format;  // the game's 22050 Hz, 16-bit stereo
  auto device = platform::openRenderingAudioDevice(format);
  if (!device) {
    state.SkipWithError("no on-demand mixer");
    return;
  }
  const auto tone = sound_writer::toneWav(330, 2000, 22050, 16, 1);
  const auto noise = sound_writer::noiseWav(5, 1500, 1.0, 11025, 8);
  std::vector<int32_t> samples, voices;
  for (int32_t i = 0; i < voices2D; ++i) {
    const int32_t s = device->quickLoad(i % 2 ? tone : noise);
    device->quickSetVolume(s, 40 + i, i * 2);
    device->quickSetSpeed(s, 18000 + 100 * i);  // resampling, as pitched engines do
    device->quickPlay(s, 0);
    samples.push_back(s);
  }
  if (voices3D) {
    device->open3DProvider(device->providers3D().at(0).number);
    device->setListenerPosition(device->openListener(), 0, 0, 0);
    const int32_t sound = device->quickLoad(noise);
    for (int32_t i = 0; i < voices3D; ++i) {
      const int32_t v = device->allocate3DSample();
      device->set3DSampleSound(v, sound);
      device->set3DSampleDistances(v, 50, 5000);
      const double a = i * 0.39;
      device->set3DSamplePosition(v, static_cast<float>(std::sin(a) * 200 * (i + 1)), 0,
                                  static_cast<float>(std::cos(a) * 200 * (i + 1)));
      device->set3DSampleLoopCount(v, 0);
      device->start3DSample(v);
      voices.push_back(v);
    }
  }
  for (auto _ : state) {
    for (int32_t done = 0; done < format.rate * kSeconds; done += kChunk) device->render(kChunk);
  }
  // Every voice loops, so all must still be sounding at the end.
  int32_t playing = 0;
  for (int32_t s : samples) playing += device->quickStatus(s) == platform::kSamplePlaying;
  for (int32_t v : voices) playing += device->status3DSample(v) == platform::kSamplePlaying;
  state.counters["voices"] = playing;
  state.counters["cpu_per_audio_second"] = benchmark::Counter(
      static_cast<double>(kSeconds),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(mix)->Args({0, 0})->Args({64, 16})->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
