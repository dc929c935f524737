// Keyboard, mouse and joystick, read once per frame into one input state.
#pragma once

#include <cstdint>

#include "platform/input/input.h"

// Key bits of a poll.
inline constexpr uint32_t kKeyTurnLeft = 0x1;
inline constexpr uint32_t kKeyTurnRight = 0x2;
inline constexpr uint32_t kKeyForward = 0x4;
inline constexpr uint32_t kKeyBack = 0x8;
inline constexpr uint32_t kKeyStop = 0x10;
inline constexpr uint32_t kKeyMovement = 0xF;

struct InputState {
  uint32_t controlFlags = 0;
  int32_t turn = 0;
  int32_t speed = 0;
  int32_t mouseX = 0;
  int32_t mouseY = 0;
  uint32_t mouseButtons = 0;  // 1, 2, 4: the first three buttons
  uint32_t keyBits = 0;
  uint32_t shiftKeyBits = 0;  // the key bits while Shift is held
  // The joystick's axes, each -256..256 (0 inside the dead zone); 0 without
  // a joystick. Turn is the stick's x, speed its y (pushed forward is
  // negative), twist its z rotation, throttle its slider, and the pad axes U
  // and V.
  int32_t joyTurn = 0;
  int32_t joySpeed = 0;
  int32_t joyTwist = 0;
  int32_t joyThrottle = 0;
  int32_t joyPadU = 0;
  int32_t joyPadV = 0;
};

// What the last poll read; the player's pod control reads it.
extern InputState gInputState;

class Input {
 public:
  // Creates the devices. Keyboard and mouse failures are fatal; joystick
  // problems only leave the joystick (or an axis) unused. Answers
  // "Joystick Found" or "No joystick found".
  static const char* Init(platform::Window window, bool useJoystick, bool useMouse);
  // Releases every device (the next Init starts afresh) and clears the ramps.
  static void Shutdown();

  // One poll: fills state and answers its control flags. records is the
  // caller's event budget; the keyboard is read as a whole state, so it only
  // has to be positive. With leaveOutChatKeys Space, "Z" and "A" are not read
  // (the chat line or a menu has the keyboard).
  static uint32_t Poll(InputState* state, int32_t records, bool leaveOutChatKeys);
  // The mouse motion and buttons since the previous read; false (and an empty
  // record) when the mouse is not in use or cannot be read.
  static bool ReadMouse(platform::MouseState* mouse);

  // The held state of a key from the system (virtual key code), and of Control.
  static bool KeyDown(int virtualKey);
  static bool ControlDown();

  // Makes joystick `number` of the enumerated ones current; false when there
  // is no such joystick.
  static bool SelectJoystick(int32_t number);
  static int32_t JoystickCount();
  static bool JoystickPresent();
};

// The control flags that the key bits give.
uint32_t ControlFlagsOfKeyBits(uint32_t keyBits);
