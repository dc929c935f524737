// The client's sound: 2D samples by file name with a playing list, 3D
// samples around a listener, and CD audio tracks. Sound files come through
// the resource libraries and are loaded once. While audio is off (not
// started, or no sound device) every call does nothing and answers 0 or
// false.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// Output format asked for at start-up; changeable before it.
extern bool gAudioDigital;
extern bool gAudioMusic;
extern int32_t gAudioRate;
extern int32_t gAudioBits;
extern int32_t gAudioChannels;

inline constexpr int32_t kMaxPlayingSamples = 64;
inline constexpr int32_t kMax3DSamples = 16;

// A loaded sound file.
struct AudioSample {
  std::string name;
  std::unique_ptr<uint8_t[]> image;
  int32_t size = 0;
  int32_t handle = 0;  // the sound device's sample
};

// Starts the sound device. With use3D the 3D providers are listed into the
// debug log and provider number `provider` is opened (fatal when it does not
// open). False when audio stays off.
bool StartAudio3D(int32_t provider, bool use3D, bool useDigital, bool useMusic);
// Halts every sample and closes the device; the sample cache is emptied.
void StopAudio();
bool AudioOn();
bool Audio3DInUse();

// The cached sample of a file name, loading it on first use; null when the
// file is missing or is not a sound.
AudioSample* LoadSample(const char* name);

// Plays a sample at volume and pan (0..127, pan 64 centred) with a loop
// count (0 repeats until stopped), from startMs. Answers the handle, or 0.
int32_t PlaySample(const char* name, int32_t volume, int32_t pan, int32_t loopCount,
                   int32_t startMs);
// Plays a sample once, centred, after silencing the quietest one-shot
// sample that PlaySample started; this one is never cut.
int32_t PlaySampleScaled(const char* name, int32_t volume);
void StopSample(int32_t handle);
// Volume (scaled by the master volume) and pan of a playing sample.
bool SetSampleVolume(int32_t handle, int32_t volume, int32_t pan);
// Every playing sample to its own volume x factor / 256.
void ScaleAllSampleVolumes(int32_t factor);
int32_t PlayingSampleCount();

bool SampleIsPlaying(int32_t handle);
int32_t SampleMsPosition(int32_t handle);
int32_t SampleMsLength(int32_t handle);
bool SetSampleSpeed(int32_t handle, int32_t playbackRate);
bool SetSampleMsPosition(int32_t handle, int32_t ms);

// 3D.
void SetListenerPosition(float x, float y, float z);
bool Play3DSample(const char* name, float x, float y, float z, float minDistance, float maxDistance,
                  int32_t loopCount);

// CD audio; tracks are numbered 1 to the count.
int32_t CdTrackCount();
bool CdTrackInfo(int32_t track, uint32_t* startMs, uint32_t* endMs);
bool PlayCdTrack(uint32_t startMs, uint32_t endMs);
bool PlayCdTrackNumber(int32_t track);
void StopCd();
