/*
 * Plays the client's sound effects through a replaceable SfxAudio. Positional effects either go to
 * 3-D audio or are turned into a volume and pan by HearPoint, measured against the listener that
 * SetListener stores each frame. Interface sounds are dropped inside a busy window, and voice
 * waves play one at a time. All shared state lives in one function-local State. A voice that
 * arrives while another speaks is queued in PlayWave, and UpdateVoiceQueue, called repeatedly,
 * starts the next one once voiceEnd has passed.
 */
#include "client/core/sfx.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/core/audio.h"
#include "client/core/client_services.h"
#include "client/core/game_message.h"
#include "client/core/message_system.h"
#include "client/core/settings.h"
#include "client/core/sfx_names.h"
#include "client/core/timed_messages.h"
#include "client/render/transform.h"
#include "client/util/debug_log.h"

// --- the real audio -------------------------------------------------------------

int32_t SfxAudio::PlaySample(const char* name, int32_t volume, int32_t pan, int32_t loopCount) {
  return ::PlaySample(name, volume, pan, loopCount, 0);
}
int32_t SfxAudio::PlaySampleScaled(const char* name, int32_t volume) {
  return ::PlaySampleScaled(name, volume);
}
bool SfxAudio::SetSampleVolume(int32_t channel, int32_t volume, int32_t pan) {
  return ::SetSampleVolume(channel, volume, pan);
}
void SfxAudio::StopSample(int32_t channel) {
  ::StopSample(channel);
}
void SfxAudio::ScaleAllSampleVolumes(int32_t factor) {
  ::ScaleAllSampleVolumes(factor);
}
// Returns the playing sample's length in milliseconds; callers clamp it at 0 and divide by 8 to
// get ticks.
int32_t SfxAudio::SampleMsLength(int32_t channel) {
  return ::SampleMsLength(channel);
}
bool SfxAudio::Audio3DInUse() {
  return ::Audio3DInUse();
}
bool SfxAudio::Play3DSample(const char* name, float x, float y, float z) {
  // Full volume within a building's width, silent past the 2-D path's range.
  return ::Play3DSample(name, x, y, z, 4000.0f, 48000.0f, 1);
}
void SfxAudio::SetListenerPosition(float x, float y, float z) {
  ::SetListenerPosition(x, y, z);
}

// --- voice queue ----------------------------------------------------------------

void VoiceQueue::Push(const char* name) {
  // A null name is stored as an empty string. Pop returns 0 for it, the same as for an empty
  // queue, so UpdateVoiceQueue discards it without playing anything.
  names_.emplace_back(name ? name : "");
}

// Moves the head's name into *out and removes it. The return value is the name's length, so 0
// means nothing to play.
int32_t VoiceQueue::Pop(std::string* out) {
  if (names_.empty()) return 0;
  *out = std::move(names_.front());
  names_.pop_front();
  return static_cast<int32_t>(out->size());
}

namespace Sfx {
namespace {

// A non-looping 3-D sound is dropped if it is the same index started less than this many ticks
// ago.
constexpr int32_t kRepeatTicks = 10;
constexpr int32_t kFarAxis = 12000;
// 12000 squared: the distance limit checked after the per-axis test.
constexpr int64_t kFarSquared = 144000000;
constexpr int32_t kCentreRadius = 300;
constexpr int32_t kSoundComplete = 35;  // MSG_SOUNDCOMPLETE's timed-event value
// Passed to ScaleAllSampleVolumes when a voice starts.
constexpr int32_t kVoiceDuck = 32;      // of 256, while a voice speaks
constexpr int32_t kMaxWaveVolume = 127;
// Scales atan2's result before panOf masks it to the 0..4095 angle range.
constexpr double kHeadingScale = 651.8984;

struct State {
  int32_t heading = 0;
  int32_t x = 0, y = 0, z = 0;  // listener position / 4
  // lastIndex and lastTick are updated only when the 2-D path of Play3D starts a sample.
  int32_t lastIndex = 0;
  uint32_t lastTick = 0;
  // Play2D drops sounds until this tick.
  uint32_t busyUntil = 0;
  // IsVoicePlaying stays true until this tick.
  uint32_t voiceEnd = 0;
  int32_t scriptHandle = -1;
  bool waveTrace = false;
  VoiceQueue voices;
};

// A single function-local instance, created on first use and reset field by field through Reset.
State& state() {
  static State s;
  return s;
}

SfxAudio gRealAudio;
// Every call goes through this pointer, so SetAudio can swap in a fake.
SfxAudio* gAudio = &gRealAudio;

uint32_t now() {
  return clientServices().GameTicks();
}

// True while the tick is before the end; wrap-safe.
bool before(uint32_t tick, uint32_t end) {
  // Compares through a signed difference. Example: tick 5 against end 0xFFFFFFF0 gives 21, which
  // is not before, so a counter that wrapped still compares correctly.
  return static_cast<int32_t>(tick - end) < 0;
}

// Returns the signed shortest step between two angles on a 4096 circle, in -2048..2047. Example:
// from 4000 to 100 gives (100 - 4000) & 4095 = 196.
int32_t angleDelta(int32_t from, int32_t to) {
  const int32_t d = static_cast<int32_t>((static_cast<uint32_t>(to) - static_cast<uint32_t>(from)) &
                                         4095u);
  return d < 2048 ? d : d - 4096;
}

// Rounded integer square root of a value below 2^31.
int32_t roundedSqrt(int64_t v) {
  return static_cast<int32_t>(std::lround(std::sqrt(static_cast<double>(v))));
}

int32_t panOf(int32_t dx, int32_t dz, int32_t heading) {
  const int32_t a =
      static_cast<int32_t>(std::lround(std::atan2(static_cast<double>(dx), static_cast<double>(dz)) *
                                       kHeadingScale)) &
      4095;
  // Folds angles behind the listener onto the front half, so a sound behind pans to the same side
  // as its mirror image in front.
  int32_t r = angleDelta(a, heading);
  if (r > 1024) r = 2048 - r;
  if (r < -1024) r = -2048 - r;
  int32_t p;
  if (r <= -1024)
    p = 0;
  else if (r >= 1024)
    p = 127;
  else
    p = 64 + r * 64 / 1024;
  // Example: a point on +x with heading 0 gives a = 1024 and r = -1024, so p = 0 and the pan is
  // 127.
  return 127 - p;
}

// Wave names come from compiled mission scripts: a name reaches only the
// resource libraries and the game directory, never a path beside them.
bool safeWaveName(const char* name) {
  // Rejects null, empty names, any slash or backslash, and any "..".
  if (!name || !*name) return false;
  if (std::strchr(name, '/') || std::strchr(name, '\\') || std::strstr(name, "..")) {
    DebugPrint("Wave name refused: %.64s\n", name);
    return false;
  }
  return true;
}

}  // namespace

const char* SoundName(int32_t index) {
  return index >= 0 && index < kSfxTableSize ? kSfxNames[index] : nullptr;
}

Heard HearPoint(int32_t x, int32_t y, int32_t z) {
  const State& s = state();
  // Points are quartered like the stored listener, so the differences share one scale.
  const int64_t dx = int64_t{x / 4} - s.x;
  const int64_t dy = int64_t{y / 4} - s.y;
  const int64_t dz = int64_t{z / 4} - s.z;
  // The per-axis test comes before squaring, so each square stays far below the int64 range and
  // the sum stays under 2^31 for roundedSqrt.
  if (std::llabs(dx) >= kFarAxis || std::llabs(dy) >= kFarAxis || std::llabs(dz) >= kFarAxis)
    return {0, 64};
  const int64_t sum = dx * dx + dy * dy + dz * dz;
  if (sum >= kFarSquared) return {0, 64};
  const int32_t d = roundedSqrt(sum);
  // Volume falls by 1 every 96 units of distance. Example: d = 1000 gives 105 - 10 = 95. Play3D
  // drops anything at or below 4, which is every d from 9696 on.
  int32_t volume = 105 - d / 96;
  // Within 300 units the sound is centred, so a nearly zero offset never reaches atan2.
  const int32_t pan = d < kCentreRadius ? 64
                                        : panOf(static_cast<int32_t>(dx), static_cast<int32_t>(dz),
                                                s.heading);
  if (IsVoicePlaying()) volume /= 4;
  return {volume, pan};
}

int32_t Play3D(int32_t index, int32_t x, int32_t y, int32_t z, bool loop) {
  State& s = state();
  if (gSoundEffectsOn == 0 || !SoundName(index)) return 0;
  const uint32_t t = now();
  // Unsigned subtraction keeps this repeat test correct across tick wraparound.
  if (!loop && index == s.lastIndex && t - s.lastTick < kRepeatTicks) return 0;
  if (gAudio->Audio3DInUse()) {
    // Looping sounds are not started while 3-D audio is in use; the return is 1 or 0 there, not a
    // channel.
    if (loop) return 0;
    return gAudio->Play3DSample(kSfxNames[index], static_cast<float>(x), static_cast<float>(y),
                                static_cast<float>(z))
               ? 1
               : 0;
  }
  const Heard h = HearPoint(x, y, z);
  if (h.volume <= 4) return 0;
  const int32_t channel = gAudio->PlaySample(kSfxNames[index], h.volume, h.pan, loop ? 0 : 1);
  s.lastIndex = index;
  s.lastTick = t;
  return channel;
}

int32_t UpdatePosition(int32_t channel, int32_t x, int32_t y, int32_t z) {
  if (gSoundEffectsOn == 0 || channel == 0) return 0;
  const Heard h = HearPoint(x, y, z);
  // A failed volume change returns 0, which callers treat as the channel being gone.
  return gAudio->SetSampleVolume(channel, h.volume, h.pan) ? channel : 0;
}

void Stop(int32_t channel) {
  if (channel != 0) gAudio->StopSample(channel);
}

void Play2D(int32_t index, int32_t volume) {
  State& s = state();
  if (gSoundEffectsOn == 0 || !SoundName(index)) return;
  const uint32_t t = now();
  // Example: an 800 ms sample sets busyUntil 100 ticks ahead, and every Play2D before that tick is
  // dropped.
  if (before(t, s.busyUntil)) return;
  const int32_t channel = gAudio->PlaySampleScaled(kSfxNames[index], volume);
  if (channel != 0)
    s.busyUntil = t + static_cast<uint32_t>(std::max(gAudio->SampleMsLength(channel), 0) / 8);
}

void PlayWave(const char* name, bool voice, int32_t volume) {
  State& s = state();
  if (!safeWaveName(name)) return;
  // Wave volumes are the platform's 0..127, the scale the radio, warning
  // and acknowledgement callers use; the voice queue's 255 plays at full.
  volume = std::clamp(volume, 0, kMaxWaveVolume);
  // Voice waves skip the gSoundEffectsOn check; only plain samples are silenced by it.
  if (voice) {
    if (s.waveTrace) {
      char line[96];
      std::snprintf(line, sizeof line, "Wave: %s", name);
      GameMessage(line);
    }
    if (IsVoicePlaying()) {
      s.voices.Push(name);
      return;
    }
    // Other sounds are ducked only when a voice actually starts, not when one is queued.
    gAudio->ScaleAllSampleVolumes(kVoiceDuck);
  } else if (gSoundEffectsOn == 0) {
    return;
  }
  const int32_t channel = gAudio->PlaySampleScaled(name, volume);
  if (!voice) return;
  // The voice length in ticks sets voiceEnd, which IsVoicePlaying and UpdateVoiceQueue read, and
  // delays the timed kSoundComplete event to the script handle.
  const int32_t length = std::max(gAudio->SampleMsLength(channel), 0) / 8;
  s.voiceEnd = now() + static_cast<uint32_t>(length);
  TimedMessages::Schedule(length, s.scriptHandle, kSoundComplete, -1);
  MessageSystem::Send(s.scriptHandle, MSG_SOUNDCOMPLETE);
}

void SetListener(int32_t x, int32_t y, int32_t z, int32_t heading) {
  State& s = state();
  gAudio->SetListenerPosition(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
  s.heading = heading;
  // Stored quartered to match HearPoint; integer division rounds toward zero.
  s.x = x / 4;
  s.y = y / 4;
  s.z = z / 4;
}

void SetListener(const Transform& camera) {
  SetListener(camera.position[0], camera.position[1], camera.position[2], camera.rotation[2]);
}

bool IsVoicePlaying() {
  return before(now(), state().voiceEnd);
}

void UpdateVoiceQueue() {
  if (IsVoicePlaying()) return;
  std::string name;
  // 255 is clamped to 127 inside PlayWave. With no voice playing, PlayWave starts this name at
  // once instead of queueing it again.
  if (state().voices.Pop(&name) > 0) PlayWave(name.c_str(), true, 255);
}

void SetScriptHandle(int32_t handle) {
  state().scriptHandle = handle;
}
void SetWaveTrace(bool on) {
  state().waveTrace = on;
}
bool WaveTrace() {
  return state().waveTrace;
}

VoiceQueue& Voices() {
  return state().voices;
}

void Reset() {
  State& s = state();
  s.voices.Clear();
  // Replacing the whole State also sets scriptHandle back to -1 and turns off waveTrace.
  s = State{};
}

void SetAudio(SfxAudio* audio) {
  // Null restores the built-in audio; the pointer given is not owned.
  gAudio = audio ? audio : &gRealAudio;
}

}  // namespace Sfx
