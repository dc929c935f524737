// The game's start and end of sound and input, headless on the real devices:
// OpenAL's null output and the window layer's keyboard and mouse.
#include <gtest/gtest.h>

#include "client/core/audio.h"
#include "client/core/input.h"
#include "client/core/settings.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "tests/support/temp_dir.h"
#include "tools/sample_sounds/sound_writer.h"
#include "tools/slb/slb_writer.h"

namespace {

TEST(AudioInputStartTest, StartPlayPollAndStopInGameOrder) {
  test_support::TempDir dir;
  ASSERT_TRUE(sound_writer::writeSampleSounds(dir.str()));
  slb_writer::ScopedResources resources(dir.str());
  platform::resetWindows();
  ASSERT_TRUE(platform::registerWindowClass("Direct", 0, platform::defWindowProc));
  platform::Window window =
      platform::createWindow(0, "Direct", "Direct", platform::WS_OVERLAPPEDWINDOW, 0, 0, 640, 480);
  ASSERT_NE(window, nullptr);
  platform::showWindow(window, platform::SW_SHOW);

  // Start: 3D audio comes early, input near the end.
  ASSERT_TRUE(StartAudio3D(1, gDirectSound == 0, true, false));
  EXPECT_TRUE(Audio3DInUse());
  EXPECT_STREQ(Input::Init(window, true, true), "No joystick found");

  // One frame's worth of use.
  platform::ScriptedInput up;
  up.kind = platform::ScriptedInput::Kind::KeyDown;
  up.vk = platform::VK_UP;
  platform::injectInput(up);
  InputState state;
  Input::Poll(&state, 30, false);
  EXPECT_EQ(state.keyBits, kKeyForward);
  EXPECT_EQ(state.speed, -250);
  const int32_t boom = PlaySample("BOOM.wav", 100, 64, 1, 0);
  ASSERT_NE(boom, 0);
  EXPECT_TRUE(SampleIsPlaying(boom));
  EXPECT_EQ(SampleMsLength(boom), 400);
  EXPECT_NE(PlaySampleScaled("roger.wav", 127), 0);
  SetListenerPosition(0, 0, 0);
  EXPECT_TRUE(Play3DSample("EXPL.wav", 100, 0, 100, 10, 1000, 1));
  EXPECT_EQ(CdTrackCount(), 0);

  // End: the sound goes with the game; the devices last.
  StopAudio();
  EXPECT_FALSE(AudioOn());
  EXPECT_EQ(PlaySample("BOOM.wav", 100, 64, 1, 0), 0);
  Input::Shutdown();
  Input::Poll(&state, 30, false);
  EXPECT_EQ(state.keyBits, 0u);
  platform::resetWindows();
}

}  // namespace
