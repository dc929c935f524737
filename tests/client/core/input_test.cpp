/*
 * Tests keyboard, mouse and joystick polling by Input over a FakeInput that ScopedFakeInput
 * installs as the device layer. Each poll() releases every fake key, presses exactly the given
 * scan codes and then calls Input::Poll. Poll's return value must equal controlFlags. Ramps carry
 * over between polls, so the order of polls within a test is part of what is checked. System-wide
 * keys such as Shift and Space go in through holdVirtualKey instead.
 */
#include "client/core/input.h"
#include "client/core/shutdown.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "fake_devices.h"
#include "platform/os/system.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"

namespace {

// Scan codes for the keys the ramp tests hold: left, keypad 6, up, down and keypad 5.
constexpr uint8_t kLeft = 0xCB, kPad6 = 0x4D, kUp = 0xC8, kDown = 0xD0, kPad5 = 0x4C;

// Sets the system's key state, which the fake scan-code keyboard does not cover.
void holdVirtualKey(int vk, bool down) {
  platform::ScriptedInput e;
  e.kind = down ? platform::ScriptedInput::Kind::KeyDown : platform::ScriptedInput::Kind::KeyUp;
  e.vk = vk;
  platform::injectInput(e);
}

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetShutdownGame();  // an earlier fatal test may have entered it
    platform::resetWindows();
  }
  void TearDown() override {
    Input::Shutdown();
    platform::resetWindows();
  }
  // Input is set up per test, optionally with a joystick, so each test starts with zeroed ramps.
  void init(bool joystick = false) { Input::Init(nullptr, joystick, true); }
  // Holds exactly the given keys for one poll.
  InputState poll(std::initializer_list<uint8_t> scans, bool leaveOutChatKeys = false) {
    // Releasing everything first makes each poll independent of the keys the previous poll held.
    in.releaseAll();
    for (uint8_t s : scans) in.key(s, true);
    InputState state;
    const uint32_t flags = Input::Poll(&state, 30, leaveOutChatKeys);
    EXPECT_EQ(flags, state.controlFlags);
    return state;
  }

  FakeInput in;
  ScopedFakeInput scope{in};
};

// Turning steps by 25 a poll and holds at -250 after ten polls. A poll with nothing held drops it
// to 0, and the other direction starts again at 25.
TEST_F(InputTest, TurnRampsToTenStepsAndStopsOnRelease) {
  init();
  std::vector<int32_t> turns;
  for (int i = 0; i < 12; ++i) turns.push_back(poll({kLeft}).turn);
  EXPECT_EQ(turns, (std::vector<int32_t>{-25, -50, -75, -100, -125, -150, -175, -200, -225, -250,
                                         -250, -250}));
  EXPECT_EQ(poll({}).turn, 0);
  EXPECT_EQ(poll({kPad6}).turn, 25);
  EXPECT_EQ(poll({kPad6}).turn, 50);
}

TEST_F(InputTest, ForwardHoldsFullSpeedAndDecaysOnRelease) {
  init();
  // Forward reaches -250 at once, unlike the ramps.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(poll({kUp}).speed, -250);
  EXPECT_EQ(poll({}).speed, 0);
  EXPECT_EQ(poll({}).speed, 0);
  // Back while forward is held clears the forward value.
  poll({kUp});
  // Holding back as well gives back's first step, 10, in place of the forward value.
  EXPECT_EQ(poll({kUp, kDown}).speed, 10);
}

TEST_F(InputTest, BackRampsToTwentyFiveSteps) {
  init();
  std::vector<int32_t> speeds;
  for (int i = 0; i < 30; ++i) speeds.push_back(poll({kDown}).speed);
  // Poll i gives 10 times (i+1), capped at 250 from the 25th poll on.
  for (int i = 0; i < 30; ++i) EXPECT_EQ(speeds[static_cast<size_t>(i)], 10 * std::min(i + 1, 25));
  EXPECT_EQ(poll({}).speed, 0);
}

TEST_F(InputTest, StopClearsTheCounts) {
  init();
  for (int i = 0; i < 5; ++i) poll({kLeft, kDown});
  // After five polls of left and back, adding the stop key resets both counts, so the values fall
  // back to the first steps, -25 and 10.
  const InputState s = poll({kLeft, kDown, kPad5});
  EXPECT_EQ(s.turn, -25);
  EXPECT_EQ(s.speed, 10);
  EXPECT_EQ(s.keyBits, kKeyTurnLeft | kKeyBack | kKeyStop);
}

TEST_F(InputTest, ShiftMovesTheKeyBitsToTheShiftSet) {
  init();
  holdVirtualKey(platform::VK_SHIFT, true);
  // While Shift is held, every key bit goes to shiftKeyBits, and speed, turn and control flags
  // stay zero. Insert's 0x400 bit appears there too.
  const InputState s = poll({kUp, kLeft, 0xD2 /* Insert */});
  EXPECT_EQ(s.keyBits, 0u);
  EXPECT_EQ(s.shiftKeyBits, kKeyForward | kKeyTurnLeft | 0x400u);
  EXPECT_EQ(s.speed, 0);
  EXPECT_EQ(s.turn, 0);
  EXPECT_EQ(s.controlFlags, 0u);
  holdVirtualKey(platform::VK_SHIFT, false);
  EXPECT_EQ(poll({0xD2}).controlFlags, 0x2u);
}

TEST_F(InputTest, KeysGiveTheirControlFlags) {
  init();
  struct Case {
    uint8_t scan;
    uint32_t keyBit, flag;
  };
  // Each scan code's key bit and control flag. The last four codes set a key bit but no flag.
  const Case cases[] = {
      {0xD2, 0x400, 0x2},   {0x52, 0x400, 0x2},  {0x37, 0x20000, 0x4}, {0xB5, 0x20000, 0x4},
      {0xD3, 0x800, 0x8},   {0x53, 0x800, 0x8},  {0x1C, 0x2000, 0x10}, {0x4A, 0x4000, 0x100},
      {0x4E, 0x40, 0x200},  {0xC7, 0x80, 0x400}, {0x47, 0x80, 0x400},  {0xC9, 0x100, 0x800},
      {0x49, 0x100, 0x800}, {0xCF, 0x8000, 0},   {0x4F, 0x8000, 0},    {0xD1, 0x10000, 0},
      {0x51, 0x10000, 0},
  };
  for (const Case& c : cases) {
    const InputState s = poll({c.scan});
    EXPECT_EQ(s.keyBits, c.keyBit) << std::hex << int{c.scan};
    EXPECT_EQ(s.controlFlags, c.flag) << std::hex << int{c.scan};
  }
  // Space, Z and A come from the system's key state, unless the chat line
  // has the keyboard.
  holdVirtualKey(platform::VK_SPACE, true);
  holdVirtualKey('Z', true);
  holdVirtualKey('A', true);
  // Space, Z and A give flags 0x1, 0x200 and 0x100. With leaveOutChatKeys true the same held keys
  // give none.
  EXPECT_EQ(poll({}).controlFlags, 0x1u | 0x200u | 0x100u);
  EXPECT_EQ(poll({}, true).controlFlags, 0u);
}

TEST_F(InputTest, LostKeyboardIsAcquiredAgainOnceThenLeftEmpty) {
  init();
  const int acquires = in.keyboardAcquires;
  // A single InputLost makes Input acquire the keyboard once more and read the keys in the same
  // poll.
  in.keyboardFailures = {platform::InputResult::InputLost};
  EXPECT_EQ(poll({kUp}).keyBits, kKeyForward);
  EXPECT_EQ(in.keyboardAcquires, acquires + 1);

  // A failure after reacquiring leaves that poll empty, with no key bits or flags. The next poll
  // reads normally again.
  in.keyboardFailures = {platform::InputResult::NotAcquired, platform::InputResult::InputLost};
  const InputState s = poll({kUp, 0xD2});
  EXPECT_EQ(s.keyBits, 0u);
  EXPECT_EQ(s.controlFlags, 0u);
  EXPECT_EQ(poll({kUp}).keyBits, kKeyForward);
}

TEST_F(InputTest, MouseMotionAndButtons) {
  init();
  in.mouse.x = 5;
  in.mouse.y = -3;
  // Buttons 0 and 2 are held (high bit set), giving mask bits 1 and 4, which is 5.
  in.mouse.buttons[0] = 0x80;
  in.mouse.buttons[2] = 0x80;
  const InputState s = poll({});
  EXPECT_EQ(s.mouseX, 5);
  EXPECT_EQ(s.mouseY, -3);
  EXPECT_EQ(s.mouseButtons, 5u);
}

TEST_F(InputTest, JoystickAxesButtonsAndSelection) {
  in.joysticks = {"Stick"};
  // The rotation-Z range fails to set, so twist reads 0 whatever that axis reports.
  in.failRotationZRange = true;
  EXPECT_STREQ(Input::Init(nullptr, true, true), "Joystick Found");
  in.joystick.axes[static_cast<int>(platform::JoystickAxis::X)] = 100;
  in.joystick.axes[static_cast<int>(platform::JoystickAxis::Y)] = -200;
  in.joystick.axes[static_cast<int>(platform::JoystickAxis::RotationZ)] = 50;
  in.joystick.buttons[0] = 0x80;
  in.joystick.buttons[1] = 0x80;
  const InputState s = poll({});
  EXPECT_EQ(s.joyTurn, 100);
  EXPECT_EQ(s.joySpeed, -200);
  EXPECT_EQ(s.joyTwist, 0);  // its range could not be set
  // Two held joystick buttons give control flags 0x1 and 0x2.
  EXPECT_EQ(s.controlFlags, 0x3u);
  // With one stick listed, only index 0 can be selected.
  EXPECT_FALSE(Input::SelectJoystick(1));
  EXPECT_TRUE(Input::SelectJoystick(0));

  Input::Shutdown();
  in.joysticks.clear();
  EXPECT_STREQ(Input::Init(nullptr, true, true), "No joystick found");
}

TEST_F(InputTest, KeyboardThatCannotBeCreatedIsFatal) {
  in.failKeyboardCreate = true;
  // Turns the process exit into a ProcessExit exception that the test can catch.
  platform::ScopedExitThrows exits;
  EXPECT_THROW(Input::Init(nullptr, false, true), platform::ProcessExit);
}

TEST_F(InputTest, MissingInputSystemIsFatal) {
  in.failSystem3 = true;
  platform::ScopedExitThrows exits;
  EXPECT_THROW(Input::Init(nullptr, false, true), platform::ProcessExit);
}

}  // namespace
