// Keyboard, mouse and joystick devices read once a frame.
//
// A device is created from an input system, given its data format and a
// cooperative level with a window, and acquired; reads then give the whole
// state of the device. A device that was acquired in the foreground is lost
// when its window stops being the active one: reads answer InputLost (and
// NotAcquired after that) until it is acquired again.
//
// The keyboard state is 256 bytes indexed by PC set-1 scan codes, extended
// keys (the cursor block, keypad Enter and /) at code + 0x80; a byte has bit 7
// set while its key is down. With VORANTIS_HEADLESS=1 the keyboard and the
// mouse read what the window layer was given (VORANTIS_INPUT or injected
// events), and there are no joysticks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/window.h"

namespace platform {

enum class InputResult { Ok, InputLost, NotAcquired, OtherHasPriority, Failed, Unsupported };

enum class InputDeviceKind { Keyboard, Mouse, Joystick };

// Cooperative level flags.
inline constexpr uint32_t kInputExclusive = 0x1;
inline constexpr uint32_t kInputNonExclusive = 0x2;
inline constexpr uint32_t kInputForeground = 0x4;
inline constexpr uint32_t kInputBackground = 0x8;

// Joystick axes that can be given a range and a dead zone; All sets every
// axis at once.
enum class JoystickAxis { All = -1, X = 0, Y, Z, RotationZ, U, V, Slider, Count };

// Motion since the previous read and the four button bytes (bit 7 down).
struct MouseState {
  int32_t x = 0, y = 0, z = 0;
  uint8_t buttons[4] = {};
};

// Axes in the range set for them (centre 0 by default range -1000..1000),
// inside the dead zone reported as the centre; buttons bit 7 down.
struct JoystickState {
  int32_t axes[static_cast<int>(JoystickAxis::Count)] = {};
  uint8_t buttons[32] = {};
};

struct InputDeviceInfo {
  InputDeviceKind kind = InputDeviceKind::Keyboard;
  std::string name;
};

class InputDevice {
 public:
  virtual ~InputDevice() = default;
  virtual InputResult setDataFormat(InputDeviceKind format) = 0;
  virtual InputResult setCooperativeLevel(Window window, uint32_t flags) = 0;
  virtual InputResult setBufferSize(uint32_t events) = 0;
  virtual InputResult setAxisRange(JoystickAxis axis, int32_t minimum, int32_t maximum) = 0;
  // Dead zone in ten-thousandths of the axis' travel from the centre.
  virtual InputResult setDeadZone(JoystickAxis axis, uint32_t tenThousandths) = 0;
  virtual InputResult deviceInfo(InputDeviceInfo* info) = 0;
  virtual InputResult acquire() = 0;
  virtual InputResult unacquire() = 0;
  // Each answers Unsupported on a device of another kind.
  virtual InputResult readKeyboard(uint8_t (&keys)[256]) = 0;
  virtual InputResult readMouse(MouseState* state) = 0;
  virtual InputResult readJoystick(JoystickState* state) = 0;
};

class InputSystem {
 public:
  virtual ~InputSystem() = default;
  // Null when the device cannot be had; joystick is an index into
  // enumerateJoysticks.
  virtual std::unique_ptr<InputDevice> createDevice(InputDeviceKind kind, int32_t joystick = 0) = 0;
  // Names of the attached joysticks.
  virtual std::vector<std::string> enumerateJoysticks() = 0;
};

// The input system of the given interface version (0x0300 keyboard only,
// 0x0500 with joysticks); null when none can be had.
std::unique_ptr<InputSystem> createInputSystem(uint32_t version);

// Tests put a scripted fake below the client: while one of these lives,
// createInputSystem calls the factory instead.
using InputSystemFactory = std::function<std::unique_ptr<InputSystem>(uint32_t version)>;
class ScopedInputSystemFactory {
 public:
  explicit ScopedInputSystemFactory(InputSystemFactory factory);
  ~ScopedInputSystemFactory();
  ScopedInputSystemFactory(const ScopedInputSystemFactory&) = delete;
  ScopedInputSystemFactory& operator=(const ScopedInputSystemFactory&) = delete;

 private:
  InputSystemFactory previous_;
};

}  // namespace platform
