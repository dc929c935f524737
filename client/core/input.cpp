/*
 * Reads the keyboard, mouse and joystick through the platform input layer into one InputState per
 * poll. Init builds the devices in order: an input system of version 0x0300 and the keyboard on
 * it, then one of version 0x0500 with the mouse and the joysticks. Shutdown releases them in
 * reverse order and resets all module state. Poll turns held scan codes into key bits, runs the
 * turn and speed ramps from those bits, adds joystick axes and buttons and mouse motion, then ORs
 * in the control flags of the key bits. Devices, axis choices and ramp counters all live in one
 * function-local Module.
 */
#include "client/core/input.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "client/core/shutdown.h"
#include "client/util/debug_log.h"
#include "platform/window/messages.h"

InputState gInputState;

namespace {

// Source name passed to ShutdownGame with every fatal report from this file.
constexpr const char* kSource = "GameClient\\input\\input";
constexpr uint32_t kKeyboardBufferSize = 32;
// Every joystick axis is set to report -kAxisRange..kAxisRange.
constexpr int32_t kAxisRange = 256;
constexpr uint32_t kStickDeadZone = 1000;  // 10 % of the travel
constexpr uint32_t kOtherDeadZone = 500;
// A turn key adds 25 per poll for at most 10 polls, so turn stays within -250..250.
constexpr int32_t kTurnStep = 25;
constexpr int32_t kMaxTurnCount = 10;
// Forward sets its value to 25 at once, and speed is 10 times (back count minus forward value):
// held forward gives -250, back held 25 polls gives +250.
constexpr int32_t kForwardValue = 25;
constexpr int32_t kMaxBackCount = 25;
// Reload value of the release counter in Poll.
constexpr int32_t kReleasePolls = 15;

using platform::InputDevice;
using platform::InputDeviceKind;
using platform::InputResult;
using platform::JoystickAxis;

// One held scan code and the key bit it sets; several scan codes may share a bit.
struct KeyBitRow {
  uint8_t scanCode;
  uint32_t bit;
};

// Scan codes with 0x80 for the extended keys.
constexpr KeyBitRow kKeyBits[] = {
    {0xCB, 0x1},     {0x4B, 0x1},      // Left, keypad 4
    {0xCD, 0x2},     {0x4D, 0x2},      // Right, keypad 6
    {0xC8, 0x4},     {0x48, 0x4},      // Up, keypad 8
    {0xD0, 0x8},     {0x50, 0x8},      // Down, keypad 2
    {0x4C, 0x10},                      // keypad 5
    {0x4E, 0x40},                      // keypad +
    {0xC7, 0x80},    {0x47, 0x80},     // Home, keypad 7
    {0xC9, 0x100},   {0x49, 0x100},    // Page Up, keypad 9
    {0xD2, 0x400},   {0x52, 0x400},    // Insert, keypad 0
    {0xD3, 0x800},   {0x53, 0x800},    // Delete, keypad .
    {0x1C, 0x2000},                    // Enter
    {0x4A, 0x4000},                    // keypad -
    {0xCF, 0x8000},  {0x4F, 0x8000},   // End, keypad 1
    {0xD1, 0x10000}, {0x51, 0x10000},  // Page Down, keypad 3
    {0x37, 0x20000}, {0xB5, 0x20000},  // keypad *, keypad /
};

// Each set key bit ORs in its flag. Bits 0x200 and 0x40, and 0x4000 besides the keypad, also come
// from Space, "Z" and "A" in readKeyBits.
constexpr struct {
  uint32_t keyBit, flag;
} kControlFlags[] = {{0x200, 0x1},    {0x400, 0x2},  {0x20000, 0x4}, {0x800, 0x8},  {0x2000, 0x10},
                     {0x4000, 0x100}, {0x40, 0x200}, {0x80, 0x400},  {0x100, 0x800}};

// Joystick buttons 1 to 4 give fire, jump, centre turret and stand.
constexpr uint32_t kJoystickButtonFlags[] = {0x1, 0x2, 0x4, 0x8};

// Setup of an axis beyond X and Y. A range failure always drops the axis; a dead-zone failure
// drops it only where deadZoneFailureDropsAxis is set, which is Z rotation alone, and the others
// stay in use without a dead zone.
struct JoystickAxisSetup {
  JoystickAxis axis;
  const char* rangeFailure;
  const char* deadZoneFailure;
  bool deadZoneFailureDropsAxis;
  uint32_t deadZone;
};

constexpr JoystickAxisSetup kExtraAxes[] = {
    {JoystickAxis::RotationZ,
     "IDirectInputDevice::SetProperty(DIPROP_RANGE for Z-rotation failed.  No Z rot axis used.\n",
     "IDirectInputDevice::SetProperty(DIPROP_DEADZONE for Z-rotation failed.  No Z rot axis "
     "used.\n",
     true, kStickDeadZone},
    {JoystickAxis::Slider,
     "IDirectInputDevice::SetProperty(DIPROP_RANGE for slider failed.  No slider used.\n",
     "IDirectInputDevice::SetProperty(DIPROP_DEADZONE for slider failed.\n", false, kOtherDeadZone},
    {JoystickAxis::U,
     "IDirectInputDevice::SetProperty(DIPROP_RANGE for U failed.  No U axis used.\n",
     "IDirectInputDevice::SetProperty(DIPROP_DEADZONE for U failed.\n", false, kOtherDeadZone},
    {JoystickAxis::V,
     "IDirectInputDevice::SetProperty(DIPROP_RANGE for V failed.  No V axis used.\n",
     "IDirectInputDevice::SetProperty(DIPROP_DEADZONE for V failed.\n", false, kOtherDeadZone},
};

// system3 creates only the keyboard; system5 creates the mouse and the joysticks. axisUsed is
// indexed by JoystickAxis.
struct Module {
  std::unique_ptr<platform::InputSystem> system3;
  std::unique_ptr<platform::InputSystem> system5;
  std::unique_ptr<InputDevice> keyboard;
  std::unique_ptr<InputDevice> mouse;
  std::unique_ptr<InputDevice> joystick;
  std::vector<std::string> joysticks;
  platform::Window window = nullptr;
  bool axisUsed[static_cast<int>(JoystickAxis::Count)] = {};
  // The ramps.
  int32_t leftCount = 0;
  int32_t rightCount = 0;
  int32_t forwardValue = 0;
  int32_t backCount = 0;
  // Changed only in Poll; see there.
  int32_t releaseCounter = 0;
};

// A function-local static, so the module is built on first use.
Module& module() {
  static Module m;
  return m;
}

// A read that finds the device lost or not acquired acquires it and reads
// once more; a second failure leaves the state empty.
template <class Read>
bool readDevice(InputDevice* device, Read read) {
  if (!device) return false;
  InputResult r = read();
  if (r == InputResult::InputLost || r == InputResult::NotAcquired) {
    device->acquire();
    r = read();
  }
  return r == InputResult::Ok;
}

uint32_t readKeyBits(bool leaveOutChatKeys) {
  Module& m = module();
  // Left unset; it is read only when the keyboard read succeeded.
  uint8_t keys[256];
  uint32_t bits = 0;
  if (readDevice(m.keyboard.get(), [&] { return m.keyboard->readKeyboard(keys); })) {
    for (const KeyBitRow& row : kKeyBits)
      if (keys[row.scanCode] & 0x80) bits |= row.bit;
  }
  // These keys come from the system's key state, not the keyboard device, so they still count when
  // the device read fails.
  if (!leaveOutChatKeys) {
    if (Input::KeyDown(platform::VK_SPACE)) bits |= 0x200;
    if (Input::KeyDown('Z')) bits |= 0x40;
    if (Input::KeyDown('A')) bits |= 0x4000;
  }
  return bits;
}

// Stop zeroes the counters, but the held keys below still apply in the same poll: Stop with Left
// held gives leftCount 1, turn -25.
void runRamps(uint32_t bits, InputState* state) {
  Module& m = module();
  if (bits & kKeyStop) {
    m.forwardValue = 0;
    m.backCount = 0;
    m.leftCount = 0;
    m.rightCount = 0;
  }
  // Left held three polls gives leftCount 3 and turn -75; both held cancel out. A released key
  // drops its count to 0 at once.
  m.leftCount = (bits & kKeyTurnLeft) ? std::min(m.leftCount + 1, kMaxTurnCount) : 0;
  m.rightCount = (bits & kKeyTurnRight) ? std::min(m.rightCount + 1, kMaxTurnCount) : 0;
  state->turn = kTurnStep * (m.rightCount - m.leftCount);
  if (bits & kKeyForward) {
    m.forwardValue = kForwardValue;
    m.backCount = 0;
  } else {
    // Released, the value falls 25 to 0 on the next poll.
    m.forwardValue = std::max(m.forwardValue - kForwardValue, 0);
  }
  // Back is handled after forward, so both held gives forward 0 and back count 1: speed +10, and
  // Back wins.
  if (bits & kKeyBack) {
    m.backCount = std::min(m.backCount + 1, kMaxBackCount);
    m.forwardValue = 0;
  } else {
    // Subtracting the full 25 clears any back count in one poll.
    m.backCount = std::max(m.backCount - kMaxBackCount, 0);
  }
  state->speed = 10 * (m.backCount - m.forwardValue);
}

// On a failed read the joystick fields stay as Poll cleared them, at 0.
void readJoystick(InputState* state) {
  Module& m = module();
  platform::JoystickState js;
  if (!readDevice(m.joystick.get(), [&] { return m.joystick->readJoystick(&js); })) return;
  auto axis = [&](JoystickAxis a) {
    const int i = static_cast<int>(a);
    // Axes that did not set up report 0.
    return m.axisUsed[i] ? js.axes[i] : 0;
  };
  state->joyTurn = axis(JoystickAxis::X);
  state->joySpeed = axis(JoystickAxis::Y);
  state->joyTwist = axis(JoystickAxis::RotationZ);
  state->joyThrottle = axis(JoystickAxis::Slider);
  state->joyPadU = axis(JoystickAxis::U);
  state->joyPadV = axis(JoystickAxis::V);
  // Buttons are ORed into controlFlags before Poll adds the key flags.
  for (size_t b = 0; b < std::size(kJoystickButtonFlags); ++b)
    if (js.buttons[b] & 0x80) state->controlFlags |= kJoystickButtonFlags[b];
}

void fatal(const char* shortText, const char* detail, int line) {
  ShutdownGame(shortText, detail, kSource, line);
}

// The steps every keyboard and mouse goes through; false after a fatal
// report.
bool setUpDevice(std::unique_ptr<InputDevice>& device, platform::InputSystem& system,
                 InputDeviceKind kind, uint32_t cooperation, const char* unable,
                 const char* cooperationFailure) {
  Module& m = module();
  device = system.createDevice(kind);
  if (!device) {
    fatal(unable, "IDirectInput::CreateDevice FAILED", __LINE__);
    return false;
  }
  if (device->setDataFormat(kind) != InputResult::Ok) {
    fatal(unable, "IDirectInputDevice::SetDataFormat FAILED", __LINE__);
    return false;
  }
  if (device->setCooperativeLevel(m.window, cooperation) != InputResult::Ok) {
    DebugPrint("%s", cooperationFailure);
    fatal(unable, cooperationFailure, __LINE__);
    return false;
  }
  if (kind == InputDeviceKind::Keyboard) {
    if (device->setBufferSize(kKeyboardBufferSize) != InputResult::Ok) {
      fatal(unable, "IDirectInputDevice::SetProperty(DIPH_DEVICE) FAILED", __LINE__);
      return false;
    }
    platform::InputDeviceInfo info;
    if (device->deviceInfo(&info) != InputResult::Ok) {
      fatal(unable, "IDirectInputDevice::GetDeviceInfo FAILED", __LINE__);
      return false;
    }
  }
  // Not acquiring now (the window may be in the background) is not an
  // error: each read acquires again.
  device->acquire();
  return true;
}

// The device is built in a local, so m.joystick and m.axisUsed change only when every required
// step succeeds; any failure is logged, not fatal.
bool setUpJoystick(int32_t number) {
  Module& m = module();
  if (!m.system5) return false;
  std::unique_ptr<InputDevice> device = m.system5->createDevice(InputDeviceKind::Joystick, number);
  if (!device) {
    DebugPrint("IDirectInput::CreateDevice FAILED\n");
    return false;
  }
  if (device->setDataFormat(InputDeviceKind::Joystick) != InputResult::Ok) {
    DebugPrint("IDirectInputDevice::SetDataFormat FAILED\n");
    return false;
  }
  if (device->setCooperativeLevel(
          m.window, platform::kInputNonExclusive | platform::kInputForeground) != InputResult::Ok) {
    DebugPrint("IDirectInputDevice::SetCooperativeLevel for joystick\n");
    return false;
  }
  bool used[static_cast<int>(JoystickAxis::Count)] = {};
  if (device->setAxisRange(JoystickAxis::All, -kAxisRange, kAxisRange) != InputResult::Ok) {
    DebugPrint("IDirectInputDevice::SetProperty(DIPH_RANGE) FAILED\n");
    return false;
  }
  // X and Y count as usable once the range for all axes is set.
  used[static_cast<int>(JoystickAxis::X)] = used[static_cast<int>(JoystickAxis::Y)] = true;
  for (const JoystickAxisSetup& a : kExtraAxes) {
    const bool ok = device->setAxisRange(a.axis, -kAxisRange, kAxisRange) == InputResult::Ok;
    if (!ok) DebugPrint("%s", a.rangeFailure);
    used[static_cast<int>(a.axis)] = ok;
  }
  // X and Y must take their dead zone, or the whole joystick is refused.
  if (device->setDeadZone(JoystickAxis::X, kStickDeadZone) != InputResult::Ok ||
      device->setDeadZone(JoystickAxis::Y, kStickDeadZone) != InputResult::Ok) {
    DebugPrint("IDirectInputDevice::SetProperty(DIPH_DEADZONE) FAILED\n");
    return false;
  }
  // Only axes whose range took are given a dead zone.
  for (const JoystickAxisSetup& a : kExtraAxes) {
    const int i = static_cast<int>(a.axis);
    if (!used[i]) continue;
    if (device->setDeadZone(a.axis, a.deadZone) != InputResult::Ok) {
      DebugPrint("%s", a.deadZoneFailure);
      if (a.deadZoneFailureDropsAxis) used[i] = false;
    }
  }
  device->acquire();
  m.joystick = std::move(device);
  std::copy(std::begin(used), std::end(used), std::begin(m.axisUsed));
  return true;
}

}  // namespace

uint32_t ControlFlagsOfKeyBits(uint32_t keyBits) {
  uint32_t flags = 0;
  for (const auto& row : kControlFlags)
    if (keyBits & row.keyBit) flags |= row.flag;
  return flags;
}

// Shutdown first, so a second Init starts from an empty module. The window is stored before any
// device, since setUpDevice uses it for the cooperative level. Every failure path returns "No
// joystick found", after a fatal report for keyboard, mouse or system failures.
const char* Input::Init(platform::Window window, bool useJoystick, bool useMouse) {
  Shutdown();
  Module& m = module();
  m.window = window;
  m.system3 = platform::createInputSystem(0x0300);
  if (!m.system3) {
    DebugPrint("DirectInputCreate 3.0 FAILED\n");
    fatal("DirectInputCreate 3.0 failed.", "DirectInputCreate 3.0 failed.", __LINE__);
    return "No joystick found";
  }
  if (!setUpDevice(m.keyboard, *m.system3, InputDeviceKind::Keyboard,
                   platform::kInputNonExclusive | platform::kInputForeground,
                   "Unable to init keyboard!",
                   "IDirectInputDevice::SetCooperativeLevel for keyboard failed.\n"))
    return "No joystick found";

  m.system5 = platform::createInputSystem(0x0500);
  if (!m.system5) {
    fatal("DirectInputCreate 5.0 FAILED - no joystick support",
          "DirectInputCreate 5.0 FAILED - no joystick support", __LINE__);
    return "No joystick found";
  }
  // The mouse is taken exclusively; without useMouse it stays null, and Poll and ReadMouse skip
  // it.
  if (useMouse &&
      !setUpDevice(m.mouse, *m.system5, InputDeviceKind::Mouse,
                   platform::kInputExclusive | platform::kInputForeground, "Unable to init mouse!",
                   "IDirectInputDevice::SetCooperativeLevel for mouse failed.\n"))
    return "No joystick found";

  // Without useJoystick the list stays empty, so the loop below does nothing and JoystickCount is
  // 0.
  if (useJoystick) m.joysticks = m.system5->enumerateJoysticks();
  // The first joystick that sets up is taken.
  for (int32_t i = 0; i < static_cast<int32_t>(m.joysticks.size()) && !m.joystick; ++i)
    setUpJoystick(i);
  if (m.joystick) {
    DebugPrint("JOYSTICK: OK\n");
    return "Joystick Found";
  }
  DebugPrint("JOYSTICK: FAILED\n");
  return "No joystick found";
}

// Devices go before the systems that created them; the assignment then clears the window, the
// joystick list, the axis choices and the ramps.
void Input::Shutdown() {
  Module& m = module();
  m.joystick.reset();
  m.mouse.reset();
  m.keyboard.reset();
  m.system5.reset();
  m.system3.reset();
  m = Module{};
}

uint32_t Input::Poll(InputState* state, int32_t /*records*/, bool leaveOutChatKeys) {
  Module& m = module();
  *state = InputState{};
  uint32_t bits = readKeyBits(leaveOutChatKeys);
  // With Shift held, the bits move to shiftKeyBits and bits becomes 0, so no ramp moves and no key
  // flag is added.
  if (KeyDown(platform::VK_SHIFT)) {
    state->shiftKeyBits = bits;
    bits = 0;
  }
  state->keyBits = bits;

  const bool moving = bits & kKeyMovement;
  const bool joystick = m.joystick != nullptr;
  // The counter changes only on polls where the ramps run and no movement key is held: at 0 it
  // reloads to 15, otherwise it falls by one. Without a joystick it cycles 15, 14 … 0, 15; with
  // one, the ramps run only while a movement key is held or the counter is above 0.
  if (moving || !joystick || m.releaseCounter > 0) {
    runRamps(bits, state);
    if (!moving) m.releaseCounter = m.releaseCounter == 0 ? kReleasePolls : m.releaseCounter - 1;
  }
  // Joystick axes go to their own fields; turn and speed come only from the ramps.
  if (joystick) readJoystick(state);

  if (m.mouse) {
    platform::MouseState mouse;
    if (ReadMouse(&mouse)) {
      state->mouseX = mouse.x;
      state->mouseY = mouse.y;
      for (int b = 0; b < 3; ++b)
        if (mouse.buttons[b] & 0x80) state->mouseButtons |= 1u << b;
    }
  }
  // The return value is the same flags as state->controlFlags.
  state->controlFlags |= ControlFlagsOfKeyBits(bits);
  return state->controlFlags;
}

bool Input::ReadMouse(platform::MouseState* mouse) {
  Module& m = module();
  *mouse = platform::MouseState{};
  if (readDevice(m.mouse.get(), [&] { return m.mouse->readMouse(mouse); })) return true;
  *mouse = platform::MouseState{};
  return false;
}

bool Input::KeyDown(int virtualKey) {
  // The high bit of the system key state means the key is held now.
  return (platform::getAsyncKeyState(virtualKey) & 0x8000) != 0;
}

bool Input::ControlDown() {
  return KeyDown(platform::VK_CONTROL);
}

// An out-of-range number leaves the current joystick in place; otherwise the current one is
// dropped first, so a failed setup leaves no joystick.
bool Input::SelectJoystick(int32_t number) {
  Module& m = module();
  if (number < 0 || number >= static_cast<int32_t>(m.joysticks.size())) return false;
  if (m.joystick) m.joystick->unacquire();
  m.joystick.reset();
  return setUpJoystick(number);
}

int32_t Input::JoystickCount() {
  return static_cast<int32_t>(module().joysticks.size());
}

bool Input::JoystickPresent() {
  return module().joystick != nullptr;
}
