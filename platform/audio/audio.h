// The sound system the client plays through: quick 2D samples, 3D samples
// with a listener, and CD audio tracks.
//
// One device per program. Samples, 3D samples and the listener are small
// integer handles; 0 is never a valid handle, so callers can keep 0 for
// "none". Without a sound card (or with VORANTIS_HEADLESS=1 and no null
// output) openAudioDevice answers null and the caller runs without sound.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace platform {

// Sample status values.
inline constexpr int32_t kSampleFree = 1;
inline constexpr int32_t kSampleDone = 2;
inline constexpr int32_t kSamplePlaying = 3;
inline constexpr int32_t kSampleStopped = 4;

struct AudioFormat {
  int32_t rate = 22050;
  int32_t bits = 16;
  int32_t channels = 2;
};

struct Audio3DProvider {
  int32_t number = 0;
  std::string name;
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;

  // Quick samples. Volume and pan run 0..127, pan 64 is the centre. A loop
  // count of 0 repeats until halted. Positions and lengths are milliseconds.
  // quickLoad answers 0 for an image it cannot decode; quickCopy gives a
  // second voice over the same sound.
  virtual int32_t quickLoad(std::span<const uint8_t> wavImage) = 0;
  virtual int32_t quickCopy(int32_t sample) = 0;
  virtual void quickUnload(int32_t sample) = 0;
  virtual bool quickPlay(int32_t sample, int32_t loopCount) = 0;
  virtual void quickHalt(int32_t sample) = 0;
  virtual void quickSetVolume(int32_t sample, int32_t volume, int32_t pan) = 0;
  virtual int32_t quickStatus(int32_t sample) = 0;
  virtual int32_t quickMsPosition(int32_t sample) = 0;
  virtual int32_t quickMsLength(int32_t sample) = 0;
  virtual void quickSetSpeed(int32_t sample, int32_t playbackRate) = 0;
  virtual void quickSetMsPosition(int32_t sample, int32_t ms) = 0;

  // 3D: providers are opened by their number; open3DProvider answers 0 or
  // an error code whose text errorText gives.
  virtual std::vector<Audio3DProvider> providers3D() = 0;
  virtual int32_t open3DProvider(int32_t number) = 0;
  virtual std::string errorText() = 0;
  // 0 when no further 3D voice can be had (or no provider is open).
  virtual int32_t allocate3DSample() = 0;
  virtual int32_t openListener() = 0;
  virtual void setListenerPosition(int32_t listener, float x, float y, float z) = 0;
  // The 3D sample plays the sound of a quick sample.
  virtual bool set3DSampleSound(int32_t sample3d, int32_t quickSample) = 0;
  virtual void set3DSamplePosition(int32_t sample3d, float x, float y, float z) = 0;
  virtual void set3DSampleDistances(int32_t sample3d, float minDistance, float maxDistance) = 0;
  virtual void set3DSampleLoopCount(int32_t sample3d, int32_t loopCount) = 0;
  virtual void start3DSample(int32_t sample3d) = 0;
  virtual int32_t status3DSample(int32_t sample3d) = 0;

  // CD audio: tracks numbered from 1 (track 1 holds the game's data and no
  // sound); positions are milliseconds on the disc.
  virtual int32_t cdTracks() = 0;
  virtual bool cdTrackInfo(int32_t track, uint32_t* startMs, uint32_t* endMs) = 0;
  virtual bool cdPlay(uint32_t startMs, uint32_t endMs) = 0;
  virtual void cdStop() = 0;

  // Mixes frames of output now, for devices that render on demand (see
  // openRenderingAudioDevice); false for devices that play in real time.
  virtual bool render(int32_t /*frames*/) { return false; }
};

// The sound card (OpenAL; the null output when headless). CD tracks are the
// files "cdaudio/track02.*", "cdaudio/track03.*" ... of the current directory.
std::unique_ptr<AudioDevice> openAudioDevice(const AudioFormat& format);

// A device that mixes only when render is called, into a discarded buffer:
// benchmarks and tests measure the mixer with it.
std::unique_ptr<AudioDevice> openRenderingAudioDevice(const AudioFormat& format);

// Tests put a fake device below the client: while one of these lives,
// openAudioDevice calls the factory instead.
using AudioDeviceFactory = std::function<std::unique_ptr<AudioDevice>(const AudioFormat&)>;
class ScopedAudioDeviceFactory {
 public:
  explicit ScopedAudioDeviceFactory(AudioDeviceFactory factory);
  ~ScopedAudioDeviceFactory();
  ScopedAudioDeviceFactory(const ScopedAudioDeviceFactory&) = delete;
  ScopedAudioDeviceFactory& operator=(const ScopedAudioDeviceFactory&) = delete;

 private:
  AudioDeviceFactory previous_;
};

}  // namespace platform
