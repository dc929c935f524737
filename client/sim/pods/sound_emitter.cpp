/*
 * Plays one positional sound for an owner that calls Update once a tick. Start records the sound,
 * refresh interval and the owner's position. Update starts the sound on the first active tick and
 * moves it to the owner's position once the interval has passed. It stops the sound when the mixer
 * rejects an update, or after the interval has passed with the owner quiet. Destruction stops it
 * too.
 */
#include "client/sim/pods/sound_emitter.h"

#include "client/core/client_services.h"
#include "client/sim/pods/pod_services.h"

namespace {
uint32_t now() {
  return clientServices().GameTicks();
}
}  // namespace

SoundEmitter::~SoundEmitter() {
  Stop();
}

void SoundEmitter::Start(int32_t newSound, int32_t newInterval, const WorldPoint* newPosition) {
  Stop();
  sound = newSound;
  interval = newInterval;
  position = newPosition;
}

void SoundEmitter::Stop() {
  if (channel == 0) return;
  podServices().SfxStop(channel);
  channel = 0;
}

void SoundEmitter::Update(bool active) {
  if (!position) return;
  const uint32_t t = now();
  // Ticks wrap; the difference stays meaningful.
  const bool due = static_cast<int32_t>(t - lastTick) > interval;
  if (active && channel == 0) {
    channel = podServices().Sfx3DPlay(sound, *position);
    lastTick = t;
  } else if (active) {
    if (!due) return;
    // A failed update drops the channel, so the next active tick starts the sound again.
    if (!podServices().SfxUpdate(channel, *position)) {
      Stop();
    } else {
      lastTick = t;
    }
  } else if (channel != 0 && due) {
    Stop();
  }
}
