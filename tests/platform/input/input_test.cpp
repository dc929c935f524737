/*
 * Tests the input system against a scripted window session. SetUp resets windows, shows a 640x480
 * game window and creates the input system. device() readies a device by setting its data format,
 * then its cooperation with the window, then acquiring it. Events queued with injectInput show up
 * in the next read. The tests cover keyboard scan codes, relative mouse motion and buttons, the
 * loss of a foreground device when another window takes the foreground, and refusals during
 * set-up.
 */
#include "platform/input/input.h"

#include <gtest/gtest.h>

#include "platform/window/messages.h"
#include "platform/window/window.h"

namespace {

using namespace platform;

// Builds a scripted event. A button index has to be set on the returned value afterwards.
ScriptedInput event(ScriptedInput::Kind kind, int vk = 0, int x = 0, int y = 0) {
  ScriptedInput e;
  e.kind = kind;
  e.vk = vk;
  e.x = x;
  e.y = y;
  return e;
}

class PlatformInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetWindows();
    ASSERT_TRUE(registerWindowClass("Game", 0, defWindowProc));
    window = createWindow(0, "Game", "Game", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480);
    ASSERT_NE(window, nullptr);
    showWindow(window, SW_SHOW);
    system = createInputSystem(0x0500);
    ASSERT_NE(system, nullptr);
  }
  void TearDown() override { resetWindows(); }

  // EXPECT is used, so a failing step is reported but the device is still returned. Acquire needs
  // a data format first, as SetUpRefusesWhatDoesNotFit shows.
  std::unique_ptr<InputDevice> device(InputDeviceKind kind, uint32_t cooperation) {
    auto d = system->createDevice(kind);
    EXPECT_NE(d, nullptr);
    EXPECT_EQ(d->setDataFormat(kind), InputResult::Ok);
    EXPECT_EQ(d->setCooperativeLevel(window, cooperation), InputResult::Ok);
    EXPECT_EQ(d->acquire(), InputResult::Ok);
    return d;
  }

  Window window = nullptr;
  std::unique_ptr<InputSystem> system;
};

TEST_F(PlatformInputTest, KeyboardReadsScanCodesOfHeldKeys) {
  auto keyboard = device(InputDeviceKind::Keyboard, kInputNonExclusive | kInputForeground);
  // Four key-downs must mark exactly four entries with bit 0x80, and each key stays held until its
  // KeyUp.
  injectInput(event(ScriptedInput::Kind::KeyDown, VK_LEFT));
  injectInput(event(ScriptedInput::Kind::KeyDown, VK_NUMPAD0 + 4));
  injectInput(event(ScriptedInput::Kind::KeyDown, VK_DIVIDE));
  injectInput(event(ScriptedInput::Kind::KeyDown, VK_RETURN));
  uint8_t keys[256];
  ASSERT_EQ(keyboard->readKeyboard(keys), InputResult::Ok);
  int down = 0;
  for (uint8_t k : keys) down += (k & 0x80) != 0;
  EXPECT_EQ(down, 4);
  EXPECT_EQ(keys[0xCB], 0x80);  // extended Left
  EXPECT_EQ(keys[0x4B], 0x80);  // keypad 4
  EXPECT_EQ(keys[0xB5], 0x80);  // keypad /
  EXPECT_EQ(keys[0x1C], 0x80);
  injectInput(event(ScriptedInput::Kind::KeyUp, VK_LEFT));
  ASSERT_EQ(keyboard->readKeyboard(keys), InputResult::Ok);
  EXPECT_EQ(keys[0xCB], 0);
  platform::MouseState mouse;
  EXPECT_EQ(keyboard->readMouse(&mouse), InputResult::Unsupported);
}

TEST_F(PlatformInputTest, MouseReadsMotionSinceTheLastRead) {
  // This move comes before the device exists and sets the starting point, so the first read
  // reports 105 - 100 = 5 and 97 - 100 = -3.
  injectInput(event(ScriptedInput::Kind::Move, 0, 100, 100));
  auto mouse = device(InputDeviceKind::Mouse, kInputExclusive | kInputForeground);
  injectInput(event(ScriptedInput::Kind::Move, 0, 105, 97));
  ScriptedInput press = event(ScriptedInput::Kind::ButtonDown, 0, 105, 97);
  press.button = 1;
  injectInput(press);
  MouseState state;
  ASSERT_EQ(mouse->readMouse(&state), InputResult::Ok);
  EXPECT_EQ(state.x, 5);
  EXPECT_EQ(state.y, -3);
  EXPECT_EQ(state.buttons[0], 0);
  EXPECT_EQ(state.buttons[1], 0x80);
  // The earlier read consumed the motion, so this one reports 0 and 0.
  ASSERT_EQ(mouse->readMouse(&state), InputResult::Ok);
  EXPECT_EQ(state.x, 0);
  EXPECT_EQ(state.y, 0);
}

TEST_F(PlatformInputTest, ForegroundDeviceIsLostWithTheWindow) {
  auto keyboard = device(InputDeviceKind::Keyboard, kInputNonExclusive | kInputForeground);
  Window other = createWindow(0, "Game", "Other", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
  ASSERT_TRUE(setForegroundWindow(other));
  uint8_t keys[256];
  // The first read after the foreground is lost reports InputLost and leaves the device
  // unacquired. The next read says NotAcquired, and acquire fails until the window is back in the
  // foreground.
  EXPECT_EQ(keyboard->readKeyboard(keys), InputResult::InputLost);
  EXPECT_EQ(keyboard->readKeyboard(keys), InputResult::NotAcquired);
  EXPECT_EQ(keyboard->acquire(), InputResult::OtherHasPriority);
  ASSERT_TRUE(setForegroundWindow(window));
  EXPECT_EQ(keyboard->acquire(), InputResult::Ok);
  EXPECT_EQ(keyboard->readKeyboard(keys), InputResult::Ok);
}

TEST_F(PlatformInputTest, SetUpRefusesWhatDoesNotFit) {
  auto keyboard = system->createDevice(InputDeviceKind::Keyboard);
  EXPECT_EQ(keyboard->setDataFormat(InputDeviceKind::Mouse), InputResult::Failed);
  EXPECT_EQ(keyboard->acquire(), InputResult::Failed);  // no format yet
  EXPECT_EQ(keyboard->setCooperativeLevel(nullptr, kInputNonExclusive | kInputForeground),
            InputResult::Failed);
  // Exclusive and non-exclusive together are refused, and so is exclusive with background.
  EXPECT_EQ(keyboard->setCooperativeLevel(window, kInputExclusive | kInputNonExclusive),
            InputResult::Failed);
  EXPECT_EQ(keyboard->setCooperativeLevel(window, kInputExclusive | kInputBackground),
            InputResult::Failed);
  // A keyboard has no axes to range.
  EXPECT_EQ(keyboard->setAxisRange(JoystickAxis::X, -10, 10), InputResult::Failed);
  uint8_t keys[256];
  EXPECT_EQ(keyboard->readKeyboard(keys), InputResult::NotAcquired);
  // Headless: no joysticks.
  EXPECT_TRUE(system->enumerateJoysticks().empty());
  EXPECT_EQ(system->createDevice(InputDeviceKind::Joystick, 0), nullptr);
}

}  // namespace
