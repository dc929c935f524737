/*
 * Speaks one warning at a time through a replaceable voice channel and rate-limits each warning by
 * game tick. SayAt drops a request while a voice is playing, and also for a player pod on team 4.
 * Indices 10..13 play at once. Every other index must clear both its own gap and a shared gap; it
 * then records the tick and flashes a HUD element. Clear resets the record and SetVoice swaps the
 * channel.
 */
#include "client/sim/damage_warnings.h"

#include "client/core/client_services.h"
#include "client/core/hud_flash.h"
#include "client/core/seams/sim_seam.h"
#include "client/core/sfx.h"
#include "client/sim/physical_object.h"
#include "client/sim/sim_state.h"
#include "client/util/call_probe.h"

namespace DamageWarnings {
namespace {

constexpr const char* kWaves[kCount] = {
    "lshield.wav",  "rgshield.wav", "fshield.wav", "rshield.wav", "lhull.wav",
    "rghull.wav",   "fhull.wav",    "rhull.wav",   "plow.wav",    "blow.wav",
    "tdestroy.wav", "tselect.wav",  "repair.wav",  "rdone.wav",   "deplete.wav"};
constexpr int32_t kFlashTicks = 120;
constexpr uint32_t kAnyGap = 1801;
// The gap between repeats of the same warning; index 8 uses the longer kPowerGap instead.
constexpr uint32_t kSameGap = 2401;
constexpr uint32_t kPowerGap = 21601;

// One record per client, as the game keeps it: a last tick per warning and
// one for any warning. Ticks are unsigned so that the gaps wrap cleanly.
struct Record {
  uint32_t last[kCount];
  uint32_t lastAny;
} gRecord{};

bool soundPlaying() {
  return Sfx::IsVoicePlaying();
}
void soundPlay(const char* name, int32_t volume) {
  Sfx::PlayWave(name, true, volume);
}
constexpr Voice kSoundVoice{&soundPlaying, &soundPlay};
const Voice* gVoice = &kSoundVoice;

// Unsigned subtraction stays right across wraparound: last 4294967000 and now 500 give 796.
bool since(uint32_t last, uint32_t now, uint32_t gap) {
  return now - last >= gap;
}

}  // namespace

void SetVoice(const Voice* voice) {
  gVoice = voice ? voice : &kSoundVoice;
}

void Clear() {
  gRecord = Record{};
}

const char* WaveName(int32_t index) {
  return index >= 0 && index < kCount ? kWaves[index] : nullptr;
}

void Say(int32_t index) {
  SayAt(index, clientServices().GameTicks());
}

void SayAt(int32_t index, uint32_t now) {
  if (index < 0 || index >= kCount) return;
  if (gVoice->playing()) return;
  if (gPlayerPod && gPlayerPod->team == 4) return;
  // These play without any gap check, and none of them sets lastAny, so they never hold back the
  // gated warnings.
  if (index >= 10 && index <= 13) {
    gVoice->play(kWaves[index], kVolume);
    // Only index 11 of the immediate group stores its tick.
    if (index == 11) gRecord.last[index] = now;
    return;
  }
  const uint32_t gap = index == 8 ? kPowerGap : kSameGap;
  if (!since(gRecord.last[index], now, gap) || !since(gRecord.lastAny, now, kAnyGap)) {
    return;
  }
  gVoice->play(kWaves[index], kVolume);
  gRecord.last[index] = now;
  gRecord.lastAny = now;
  // The flash mask is 64 for index 8, 32 for 0..3, 2 for 4..7 and 1 for 9 and 14.
  uint32_t mask = 1;
  if (index == 8)
    mask = 64;
  else if (index < 4)
    mask = 32;
  else if (index < 8)
    mask = 2;
  HudFlash::Set(mask, kFlashTicks);
}

}  // namespace DamageWarnings
