/*
 * Keeps one process-wide State behind state(): the open device, the loaded samples keyed by file
 * name, 64 slots for second copies and a list of started voices. Play loads each file once, loads
 * it onto the device and reuses its handle. When that voice is still playing, voiceFor hands out a
 * copy in a free slot. prune drops voices the device no longer reports as playing. Startup opens
 * the device, and every other call checks on() first.
 */
#include "frontend/ui/sound_player.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/util/slapi.h"
#include "platform/audio/audio.h"

namespace {

struct CachedSample {
  std::unique_ptr<uint8_t[]> data;
  int32_t size = 0;
  int32_t handle = 0;
};

constexpr size_t kExtraSlots = 64;

struct State {
  bool soundOn = false;
  std::unique_ptr<platform::AudioDevice> device;
  std::map<std::string, CachedSample> samples;
  std::array<int32_t, kExtraSlots> extra{};
  std::vector<int32_t> playing;
};

State& state() {
  static State s;
  return s;
}

bool on() {
  State& s = state();
  // Both the flag and an open device are needed, so a failed Startup leaves every call idle.
  return s.soundOn && s.device;
}

bool playing(int32_t handle) {
  // Handle 0 counts as idle without asking the device.
  return handle && state().device->quickStatus(handle) == platform::kSamplePlaying;
}

void prune() {
  std::erase_if(state().playing, [](int32_t h) { return !playing(h); });
}

// A voice for the sample: its own when idle, else a second copy in the
// first slot that is free or whose copy has stopped; 0 with every slot busy.
int32_t voiceFor(CachedSample& sample) {
  State& s = state();
  // The sample's own handle is reused when idle; Play then resets its volume and start position.
  if (!playing(sample.handle)) return sample.handle;
  for (int32_t& slot : s.extra) {
    // A slot whose copy has finished is unloaded and reused. A slot still playing is passed over,
    // so once all 64 slots hold playing copies of any samples, a busy sample gets 0.
    if (slot && !playing(slot)) {
      s.device->quickUnload(slot);
      slot = 0;
    }
    if (!slot) {
      // quickCopy may return 0, which Play treats as nothing played.
      slot = s.device->quickCopy(sample.handle);
      return slot;
    }
  }
  return 0;
}

}  // namespace

namespace SoundPlayer {

bool Startup(bool enable, bool, bool) {
  // Shutdown runs first, so a repeated Startup releases the earlier device and cache.
  Shutdown();
  State& s = state();
  s.soundOn = enable;
  if (!enable) return true;
  s.device = platform::openAudioDevice(platform::AudioFormat{22050, 16, 2});
  if (!s.device) {
    // soundOn is cleared so on() stays false even though enable was true.
    s.soundOn = false;
    return false;
  }
  return true;
}

void Shutdown() {
  State& s = state();
  if (s.device) {
    // Every voice goes before the memory it plays from.
    for (int32_t& slot : s.extra) {
      if (slot) s.device->quickUnload(slot);
      slot = 0;
    }
    for (auto& [name, sample] : s.samples) {
      if (sample.handle) s.device->quickUnload(sample.handle);
    }
    s.device.reset();
  }
  // Cleared with or without a device, so Shutdown also works on a player that never started.
  s.playing.clear();
  s.samples.clear();
  s.soundOn = false;
}

bool IsOn() {
  return on();
}

intptr_t Play(const char* fileName, int32_t volume, int32_t pan, int32_t loopCount,
              int32_t startMs) {
  if (!on() || !fileName) return 0;
  State& s = state();
  // Pruning on each Play keeps voices that ended on their own from piling up in the list.
  prune();
  auto it = s.samples.find(fileName);
  if (it == s.samples.end()) {
    CachedSample sample;
    sample.data = SLAPI::FLOAD(fileName, &sample.size);
    // Nothing is cached on failure, so a later Play tries the load again.
    if (!sample.data || sample.size <= 0) return 0;
    sample.handle = s.device->quickLoad({sample.data.get(), size_t(sample.size)});
    if (!sample.handle) return 0;
    // Moving the unique_ptr into the map keeps the buffer at the address the handle was loaded
    // from.
    it = s.samples.emplace(fileName, std::move(sample)).first;
  }
  const int32_t voice = voiceFor(it->second);
  if (!voice) return 0;
  // Volume, pan and start position are set on every play, because a reused voice keeps its earlier
  // settings otherwise.
  s.device->quickSetVolume(voice, volume, pan);
  s.device->quickSetMsPosition(voice, startMs);
  s.device->quickPlay(voice, loopCount);
  s.playing.push_back(voice);
  return voice;
}

int32_t Stop(intptr_t handle) {
  if (!on() || !handle) return 0;
  prune();
  State& s = state();
  const auto h = int32_t(handle);
  // The position is read before the halt.
  const int32_t position = s.device->quickMsPosition(h);
  s.device->quickHalt(h);
  // The voice leaves the list even if it had already stopped.
  std::erase(s.playing, h);
  return position;
}

bool IsPlaying(intptr_t handle) {
  return on() && playing(int32_t(handle));
}

int32_t LengthMs(intptr_t handle) {
  return on() && handle ? state().device->quickMsLength(int32_t(handle)) : 0;
}

int32_t PositionMs(intptr_t handle) {
  return on() && handle ? state().device->quickMsPosition(int32_t(handle)) : 0;
}

void SetVolume(intptr_t handle, int32_t volume, int32_t pan) {
  if (on() && handle) state().device->quickSetVolume(int32_t(handle), volume, pan);
}

void SetPositionMs(intptr_t handle, int32_t ms) {
  if (on() && handle) state().device->quickSetMsPosition(int32_t(handle), ms);
}

void StopAll() {
  if (!on()) return;
  State& s = state();
  for (int32_t h : s.playing) {
    if (playing(h)) s.device->quickHalt(h);
  }
  s.playing.clear();
}

// The output mixes on its own; there is nothing to serve.
void Service() {}

int32_t CachedSamples() {
  return int32_t(state().samples.size());
}

int32_t PlayingCount() {
  return int32_t(state().playing.size());
}

}  // namespace SoundPlayer
