// The player's pod under keyboard, mouse and joystick: one control pass a
// frame turns the input state into the pod's wanted speed and turn, the
// turret's and gun's movement, fire, jumps and the stand-and-aim stance.
#pragma once

#include <cstdint>

struct InputState;
class Robot;

// The turret heading and the pitch stay within this angle either side.
inline constexpr int32_t kTurretLimit = 796;

// PodControl for the pod of the id (-1: the player's pod); nothing when
// there is no such pod.
void ApplyPodControls(int32_t id, const InputState& input);
void PodControl(Robot& pod, const InputState& input);
// Forgets the mouse turn pacing shared by the arcade mouse modes.
void ResetControlPacing();
