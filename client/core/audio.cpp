/*
 * Keeps one sound device and a cache of loaded sound files by name, and tracks each started 2D
 * sample in a pooled list of at most kMaxPlayingSamples records. Each play first drops records
 * whose samples have stopped; start() then plays the cached handle, or a copy of it when that
 * handle is already recorded or playing. 3D sounds use their own voices, allocated when the 3D
 * provider opens, and CD calls go straight to the device. StopAudio releases every record before
 * unloading the cache.
 */
#include "client/core/audio.h"

#include <algorithm>
#include <array>
#include <map>
#include <span>
#include <vector>

#include "client/core/settings.h"
#include "client/core/shutdown.h"
#include "client/util/debug_log.h"
#include "client/util/pooled_list.h"
#include "client/util/slapi.h"
#include "platform/audio/audio.h"

// StartAudio3D overwrites the digital and music flags on each call; the rate, bits and channels
// reach the device only when it opens.
bool gAudioDigital = true;
bool gAudioMusic = true;
int32_t gAudioRate = 22050;
int32_t gAudioBits = 16;
int32_t gAudioChannels = 2;

namespace {

constexpr int32_t kPlayingListId = 41;

// One started 2D sample; volume and pan hold the values before master scaling, so later rescaling
// starts from them.
struct PlayingRecord : ListNode {
  int32_t handle = 0;
  int32_t volume = 0;
  int32_t pan = 64;
  bool looping = false;
  bool mayCut = false;
  bool copy = false;  // a second handle over a cached sample, given back when done
};

// All audio state lives in one lazily built instance; records is the fixed storage that pool hands
// out to the playing list.
struct Module {
  std::unique_ptr<platform::AudioDevice> device;
  std::map<std::string, AudioSample> cache;
  std::array<PlayingRecord, kMaxPlayingSamples> records;
  NodeFreeList pool;
  PooledList<PlayingRecord> playing{kPlayingListId, &pool};
  bool provider3D = false;
  std::vector<int32_t> samples3D;
  int32_t listener = 0;
  float listenerPosition[3] = {};

  Module() {
    for (auto& r : records) pool.push(&r);
  }
};

Module& module() {
  static Module m;
  return m;
}

// The SoundEffectsVolume setting is the master volume (0..128); at 127 and
// above volumes pass unchanged.
int32_t withMaster(int32_t volume) {
  // Out-of-range settings are clamped first, so a negative master silences everything. Example:
  // master 64 and volume 100 give 100 * 64 / 128 = 50; master 127 or 128 leaves 100.
  const int32_t master = std::clamp(gSoundEffectsVolume, 0, 128);
  if (master >= 127) return volume;
  return static_cast<int32_t>(int64_t{volume} * master / 128);
}

// Linear search of the playing list; handle 0 never matches, as start() never records a zero
// handle.
PlayingRecord* recordOf(int32_t handle) {
  if (!handle) return nullptr;
  for (PlayingRecord* r = module().playing.head(); r; r = PooledList<PlayingRecord>::after(r))
    if (r->handle == handle) return r;
  return nullptr;
}

void release(PlayingRecord* r) {
  Module& m = module();
  // Only copies are unloaded here; the cached original stays loaded until StopAudio unloads the
  // cache.
  if (r->copy) m.device->quickUnload(r->handle);
  m.playing.Remove(r);
}

void removeFinished() {
  Module& m = module();
  for (PlayingRecord* r = m.playing.head(); r;) {
    // The successor is taken before release unlinks the record.
    PlayingRecord* next = PooledList<PlayingRecord>::after(r);
    if (m.device->quickStatus(r->handle) != platform::kSamplePlaying) release(r);
    r = next;
  }
}

// Starts a sample and records it; 0 when it cannot play or every record is
// in use.
int32_t start(const char* name, int32_t volume, int32_t pan, int32_t loopCount, int32_t startMs,
              bool mayCut) {
  Module& m = module();
  AudioSample* sample = LoadSample(name);
  if (!sample) return 0;
  int32_t handle = sample->handle;
  bool copy = false;
  // A second play of the same file while its cached handle is recorded or still playing gets a
  // copied handle instead, which release gives back.
  if (recordOf(handle) || m.device->quickStatus(handle) == platform::kSamplePlaying) {
    handle = m.device->quickCopy(sample->handle);
    copy = true;
    if (!handle) return 0;
  }
  m.device->quickSetVolume(handle, withMaster(volume), pan);
  m.device->quickSetMsPosition(handle, startMs);
  const bool played = m.device->quickPlay(handle, loopCount);
  // When every record is in use the sound is halted again, and a copy unloaded, so no sample plays
  // without a record.
  PlayingRecord* r = played ? m.playing.NewNode() : nullptr;
  if (!r) {
    m.device->quickHalt(handle);
    if (copy) m.device->quickUnload(handle);
    return 0;
  }
  r->handle = handle;
  r->volume = volume;
  r->pan = pan;
  // Loop count 0 (repeat until stopped) and counts above 1 both count as looping, which keeps the
  // record out of PlaySampleScaled's cut.
  r->looping = loopCount != 1;
  r->mayCut = mayCut;
  r->copy = copy;
  return handle;
}

}  // namespace

bool StartAudio3D(int32_t provider, bool use3D, bool useDigital, bool useMusic) {
  Module& m = module();
  // Restarting tears the open device down first, emptying the cache and the records.
  if (m.device) StopAudio();
  gAudioDigital = useDigital;
  gAudioMusic = useMusic;
  // Without digital audio nothing of this layer could play.
  if (!useDigital) return false;
  platform::AudioFormat format;
  format.rate = gAudioRate;
  format.bits = gAudioBits;
  format.channels = gAudioChannels;
  m.device = platform::openAudioDevice(format);
  if (!m.device) {
    DebugPrint("No sound device: audio is off.\n");
    return false;
  }
  if (!use3D) return true;

  DebugPrint("Available 3D audio providers:\n\n");
  for (const auto& p : m.device->providers3D()) DebugPrint("   %d: %s\n", p.number, p.name.c_str());
  // A provider that fails to open closes the device again and shuts the game down.
  if (const int32_t code = m.device->open3DProvider(provider); code != 0) {
    DebugPrint("Error opening specified provider, code %d\n", code);
    m.device.reset();
    ShutdownGame("Failed to start 3d audio.", "unable to start 3d sound",
                 "GameClient\\audio\\audio", 289);
    return false;
  }
  m.provider3D = true;
  while (static_cast<int32_t>(m.samples3D.size()) < kMax3DSamples) {
    const int32_t h = m.device->allocate3DSample();
    if (!h) break;
    m.samples3D.push_back(h);
  }
  m.listener = m.device->openListener();
  return true;
}

void StopAudio() {
  Module& m = module();
  if (!m.device) return;
  while (PlayingRecord* r = m.playing.head()) StopSample(r->handle);
  m.device->cdStop();
  for (auto& [name, sample] : m.cache) m.device->quickUnload(sample.handle);
  m.cache.clear();
  m.samples3D.clear();
  m.provider3D = false;
  m.listener = 0;
  m.device.reset();
}

bool AudioOn() {
  return module().device != nullptr;
}

bool Audio3DInUse() {
  return module().device && module().provider3D;
}

AudioSample* LoadSample(const char* name) {
  Module& m = module();
  if (!m.device || !name) return nullptr;
  // Failed loads are not cached, so each later call reads the file again.
  if (auto it = m.cache.find(name); it != m.cache.end()) return &it->second;
  int32_t size = 0;
  std::unique_ptr<uint8_t[]> image = SLAPI::FLOAD(name, &size);
  if (!image) {
    DebugPrint("Failed to found audio file %s!\n", name);
    return nullptr;
  }
  const int32_t handle =
      m.device->quickLoad(std::span<const uint8_t>(image.get(), static_cast<size_t>(size)));
  if (!handle) {
    DebugPrint("Audio file %s is not a sound that can be played.\n", name);
    return nullptr;
  }
  // Pointers into the map stay valid as other names are added, until StopAudio clears the cache.
  AudioSample& sample = m.cache[name];
  sample.name = name;
  sample.image = std::move(image);
  sample.size = size;
  sample.handle = handle;
  return &sample;
}

int32_t PlaySample(const char* name, int32_t volume, int32_t pan, int32_t loopCount,
                   int32_t startMs) {
  if (!AudioOn()) return 0;
  removeFinished();
  return start(name, volume, pan, loopCount, startMs, true);
}

int32_t PlaySampleScaled(const char* name, int32_t volume) {
  Module& m = module();
  if (!AudioOn()) return 0;
  removeFinished();
  PlayingRecord* quietest = nullptr;
  for (PlayingRecord* r = m.playing.head(); r; r = PooledList<PlayingRecord>::after(r))
    if (r->mayCut && !r->looping && (!quietest || r->volume < quietest->volume)) quietest = r;
  if (quietest) StopSample(quietest->handle);
  // Recorded with mayCut false, so a later PlaySampleScaled never cuts it.
  return start(name, volume, 64, 1, 0, false);
}

void StopSample(int32_t handle) {
  Module& m = module();
  if (!m.device || !handle) return;
  m.device->quickHalt(handle);
  // Halting works on any handle; only a recorded one also gives its record back.
  if (PlayingRecord* r = recordOf(handle)) release(r);
}

bool SetSampleVolume(int32_t handle, int32_t volume, int32_t pan) {
  Module& m = module();
  if (!m.device || !handle) return false;
  m.device->quickSetVolume(handle, withMaster(volume), pan);
  if (PlayingRecord* r = recordOf(handle)) {
    r->volume = volume;
    r->pan = pan;
  }
  return true;
}

void ScaleAllSampleVolumes(int32_t factor) {
  Module& m = module();
  if (!m.device) return;
  // Stored volumes are not changed, so factors do not compound across calls. Example: volume 100
  // and factor 128 give 50, which master 64 then halves to 25.
  for (PlayingRecord* r = m.playing.head(); r; r = PooledList<PlayingRecord>::after(r))
    m.device->quickSetVolume(
        r->handle, withMaster(static_cast<int32_t>(int64_t{r->volume} * factor / 256)), r->pan);
}

int32_t PlayingSampleCount() {
  return module().playing.count();
}

bool SampleIsPlaying(int32_t handle) {
  Module& m = module();
  return m.device && handle && m.device->quickStatus(handle) == platform::kSamplePlaying;
}

int32_t SampleMsPosition(int32_t handle) {
  Module& m = module();
  return m.device && handle ? m.device->quickMsPosition(handle) : 0;
}

int32_t SampleMsLength(int32_t handle) {
  Module& m = module();
  return m.device && handle ? m.device->quickMsLength(handle) : 0;
}

bool SetSampleSpeed(int32_t handle, int32_t playbackRate) {
  Module& m = module();
  if (!m.device || !handle) return false;
  m.device->quickSetSpeed(handle, playbackRate);
  return true;
}

bool SetSampleMsPosition(int32_t handle, int32_t ms) {
  Module& m = module();
  if (!m.device || !handle) return false;
  m.device->quickSetMsPosition(handle, ms);
  return true;
}

void SetListenerPosition(float x, float y, float z) {
  Module& m = module();
  m.listenerPosition[0] = x;
  m.listenerPosition[1] = y;
  m.listenerPosition[2] = z;
  if (Audio3DInUse() && m.listener) m.device->setListenerPosition(m.listener, x, y, z);
}

bool Play3DSample(const char* name, float x, float y, float z, float minDistance, float maxDistance,
                  int32_t loopCount) {
  Module& m = module();
  if (!Audio3DInUse()) return false;
  int32_t voice = 0;
  // Takes the first 3D voice the device does not report as playing; with all of them busy nothing
  // plays.
  for (int32_t h : m.samples3D) {
    if (m.device->status3DSample(h) != platform::kSamplePlaying) {
      voice = h;
      break;
    }
  }
  if (!voice) return false;
  AudioSample* sample = LoadSample(name);
  if (!sample || !m.device->set3DSampleSound(voice, sample->handle)) return false;
  m.device->set3DSampleDistances(voice, minDistance, maxDistance);
  m.device->set3DSamplePosition(voice, x, y, z);
  m.device->set3DSampleLoopCount(voice, loopCount);
  m.device->start3DSample(voice);
  return true;
}

int32_t CdTrackCount() {
  Module& m = module();
  return m.device ? m.device->cdTracks() : 0;
}

bool CdTrackInfo(int32_t track, uint32_t* startMs, uint32_t* endMs) {
  Module& m = module();
  // Tracks outside 1..cdTracks() are refused before the device is asked; either output pointer may
  // be null.
  if (!m.device || track < 1 || track > m.device->cdTracks()) return false;
  uint32_t start = 0, end = 0;
  if (!m.device->cdTrackInfo(track, &start, &end)) return false;
  if (startMs) *startMs = start;
  if (endMs) *endMs = end;
  return true;
}

bool PlayCdTrack(uint32_t startMs, uint32_t endMs) {
  Module& m = module();
  return m.device && m.device->cdPlay(startMs, endMs);
}

bool PlayCdTrackNumber(int32_t track) {
  uint32_t start = 0, end = 0;
  return CdTrackInfo(track, &start, &end) && PlayCdTrack(start, end);
}

void StopCd() {
  Module& m = module();
  if (m.device) m.device->cdStop();
}
