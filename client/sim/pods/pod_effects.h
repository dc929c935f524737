// A pod's own effects in the world: the smoke of a badly damaged pod, the
// shake of a pod about to blow up, the marker effect that carries its info
// box, the carrier that flies it in, and the hold value scripts set.
#pragma once

#include <cstdint>

class Effect;
class Robot;

namespace PodFx {

// A visible pod whose weakest hull section is below a quarter of its
// maximum puffs black smoke once a second.
inline constexpr int32_t kSmokeInterval = 30;
inline constexpr int32_t kSmokeBelowPercent = 25;
void DamageSmoke(Robot& pod);

// The shake of the destruction countdown: the pod's own for 12 ticks and,
// for the player's pod, the camera's.
inline constexpr int32_t kShakeTicks = 12;
void StartShake(Robot& pod);
void ShakeStep(Robot& pod);

// The pod's marker effect (E_INFO, linked to the pod's id): made with the
// pod, kept at its position and shown while its marker is visible, ended
// with the pod.
void SpawnMarker(Robot& pod);
void MoveMarker(Robot& pod);
void RemoveMarker(Robot& pod);
// The pod's live marker effect, null when it has none.
Effect* Marker(const Robot& pod);

// MSG_DROPSHIPATTACH: the pod rides on the carrier from now on; with a
// destination set the carrier takes it as cargo.
void AttachToDropship(Robot& pod, int32_t carrierId, int32_t destination);

// The hold value of script event 52.
void SetHold(Robot& pod, int32_t value);

}  // namespace PodFx
