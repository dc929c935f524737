// The client's sound effects: positional effects from one table of 113 wave
// names, heard from the camera; interface sounds with a busy rule; and
// spoken radio messages (voice waves) one at a time through a queue, which
// duck the other sounds while they speak and tell the mission script when
// each has been played. Every call is silent on failure.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "client/core/sfx_names.h"

class Transform;

// The audio calls Sfx makes; the real ones go to audio.h. Tests install a
// recording fake.
class SfxAudio {
 public:
  virtual ~SfxAudio() = default;
  virtual int32_t PlaySample(const char* name, int32_t volume, int32_t pan, int32_t loopCount);
  virtual int32_t PlaySampleScaled(const char* name, int32_t volume);
  virtual bool SetSampleVolume(int32_t channel, int32_t volume, int32_t pan);
  virtual void StopSample(int32_t channel);
  virtual void ScaleAllSampleVolumes(int32_t factor);
  virtual int32_t SampleMsLength(int32_t channel);
  virtual bool Audio3DInUse();
  virtual bool Play3DSample(const char* name, float x, float y, float z);
  virtual void SetListenerPosition(float x, float y, float z);
};

// Voice waves waiting for the one that speaks now, first in first out.
class VoiceQueue {
 public:
  void Push(const char* name);
  // The head's name into *out; its length, 0 when the queue is empty.
  int32_t Pop(std::string* out);
  int32_t Count() const { return static_cast<int32_t>(names_.size()); }
  void Clear() { names_.clear(); }

 private:
  std::deque<std::string> names_;
};

namespace Sfx {

// The table's file name of an index, or null outside 0..112.
const char* SoundName(int32_t index);

// Volume (0..105, quartered while a voice speaks) and pan (0..127, 64
// centred) of a world point as heard from the listener.
struct Heard {
  int32_t volume;
  int32_t pan;
};
Heard HearPoint(int32_t x, int32_t y, int32_t z);

// Starts table sound index at the world point; loop repeats it until
// stopped. The channel, or 0.
int32_t Play3D(int32_t index, int32_t x, int32_t y, int32_t z, bool loop);
// Moves a playing positional channel; the channel while it plays, else 0.
int32_t UpdatePosition(int32_t channel, int32_t x, int32_t y, int32_t z);
void Stop(int32_t channel);
// An interface sound, centred; dropped while the last one still sounds.
void Play2D(int32_t index, int32_t volume);
// A wave by file name: with voice set a spoken message (queued behind the
// one speaking), else a plain sample.
void PlayWave(const char* name, bool voice, int32_t volume);
// The camera, once a frame.
void SetListener(int32_t x, int32_t y, int32_t z, int32_t heading);
void SetListener(const Transform& camera);
bool IsVoicePlaying();
// Starts the next queued voice once the current one has ended.
void UpdateVoiceQueue();

// Where MSG_SOUNDCOMPLETE goes (the mission script's handle; -1 none).
void SetScriptHandle(int32_t handle);
// The "Wave: %s" trace of voice waves in the message window.
void SetWaveTrace(bool on);
bool WaveTrace();

VoiceQueue& Voices();
// Back to the start-up state; the queue is emptied.
void Reset();
// Null puts the real audio back. The caller keeps the fake alive.
void SetAudio(SfxAudio* audio);

}  // namespace Sfx
