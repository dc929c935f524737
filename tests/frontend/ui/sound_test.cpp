/*
 * Tests the app's sound layer over a recording audio device. The factory hands StartSound a
 * RecordingAudio that logs calls such as load, copy, play and unload, and count tallies log
 * entries by prefix. An effect loads once and gets copies for overlapping plays up to a fixed
 * number of slots. Music picks at random among the non-special tracks and stops or restarts with
 * the music switch. When sound is not allowed, nothing reaches the device.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/util/random.h"
#include "frontend/ui/sound_player.h"
#include "tests/frontend/ui/widget_fixture.h"
#include "tools/sample_sounds/sound_writer.h"

namespace uitest {
namespace {

class SoundTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    // Every sound file is the same short tone.
    for (const char* name : {"fx.wav", "t0.wav", "t1.wav", "t2.wav"}) {
      write(name, sound_writer::toneWav(800, 20));
    }
    // These flags let StartSound and the effect calls proceed.
    app->soundAvailable = 1;
    app->effectsEnabled = 1;
  }
  // StopSound runs before the base teardown, so each test ends with its voices unloaded.
  void TearDown() override {
    app->StopSound();
    WidgetTest::TearDown();
  }
  size_t count(const std::string& prefix) const {
    return size_t(std::count_if(log.begin(), log.end(),
                                [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
  }
  std::vector<std::string> log;
  RecordingAudio* audio = nullptr;
  // The factory checks the 22050 Hz rate and keeps a raw pointer for finishAll; the log belongs to
  // the fixture.
  platform::ScopedAudioDeviceFactory factory{[this](const platform::AudioFormat& f) {
    EXPECT_EQ(f.rate, 22050);
    auto device = std::make_unique<RecordingAudio>(&log);
    audio = device.get();
    return device;
  }};
};

TEST_F(SoundTest, APlayingEffectGetsASecondCopyUntilAllSlotsAreBusy) {
  ASSERT_TRUE(app->StartSound());
  const intptr_t first = app->PlaySoundEffect("fx.wav");
  const intptr_t second = app->PlaySoundEffect("fx.wav");
  EXPECT_NE(first, 0);
  EXPECT_NE(second, 0);
  EXPECT_NE(first, second);
  // A second play of a playing effect makes a copy rather than loading the file again.
  EXPECT_EQ(count("load"), 1u) << "read and loaded once";
  EXPECT_EQ(count("copy"), 1u);
  for (int i = 0; i < 63; i++) EXPECT_NE(app->PlaySoundEffect("fx.wav"), 0);
  // One original plus 64 copies makes 65 playing, so the next play returns 0.
  EXPECT_EQ(app->PlaySoundEffect("fx.wav"), 0) << "all 64 second-copy slots play";
  EXPECT_EQ(SoundPlayer::PlayingCount(), 65);
  // Finished copies are unloaded and their slots reused.
  audio->finishAll();
  EXPECT_NE(app->PlaySoundEffect("fx.wav"), 0);
  EXPECT_NE(app->PlaySoundEffect("fx.wav"), 0);
  EXPECT_EQ(count("unload"), 1u);
  EXPECT_EQ(app->PlaySoundEffect("missing.wav"), 0);
  // Shutting down unloads every voice, its own and the copies.
  app->StopSound();
  EXPECT_EQ(count("unload"), size_t(1 + 64 + 1));
  EXPECT_EQ(count("leaked"), 0u);
}

TEST_F(SoundTest, MusicRules) {
  ASSERT_TRUE(app->StartSound());
  for (const char* t : {"t0.wav", "t1.wav", "t2.wav"}) app->AddMusicTrack(t);
  // Only special tracks: random play has nothing to choose.
  app->SetSpecialTrackCount(3);
  // A track of -1 asks for a random pick, and with 3 or 5 special tracks out of 3 there is nothing
  // to pick.
  app->PlayMusicTrack(-1, true);
  EXPECT_EQ(app->CurrentMusicTrack(), -1);
  app->SetSpecialTrackCount(5);
  app->PlayMusicTrack(-1, true);
  EXPECT_EQ(app->CurrentMusicTrack(), -1);
  // With one special track, the last track (2) is special, so a random pick is 0 or 1; the seed
  // makes it repeatable.
  app->SetSpecialTrackCount(1);
  randomSeed(7);
  app->PlayMusicTrack(-1, true);
  const int32_t picked = app->CurrentMusicTrack();
  EXPECT_TRUE(picked == 0 || picked == 1) << picked;
  // Random play logs loops 0, while the special track below logs loops 1.
  EXPECT_EQ(log.back(), "play " + std::to_string(app->musicHandle) + " loops 0 volume 127");

  // Off stops it; on starts the current track again.
  app->SetMusicEnabled(false);
  EXPECT_FALSE(SoundPlayer::IsPlaying(app->musicHandle));
  app->PlayMusicTrack(2, false);
  EXPECT_EQ(app->CurrentMusicTrack(), picked) << "nothing while music is off";
  app->SetMusicEnabled(true);
  EXPECT_EQ(app->CurrentMusicTrack(), picked);
  EXPECT_TRUE(SoundPlayer::IsPlaying(app->musicHandle));

  app->DuckMusic();
  // Special track 0 is track 2, the first one after the two ordinary tracks.
  app->PlaySpecialTrack(0);
  EXPECT_EQ(app->CurrentMusicTrack(), 2);
  EXPECT_EQ(log.back(), "play " + std::to_string(app->musicHandle) + " loops 1 volume 127");
  // Later requests, including the out-of-range 9, leave track 2 current.
  app->PlayMusicTrack(2, false);
  app->PlayMusicTrack(9, false);
  EXPECT_EQ(app->CurrentMusicTrack(), 2);
}

TEST_F(SoundTest, NothingWhenSoundIsNotAllowed) {
  // With soundAllowed 0 every call below does nothing: the device log stays empty and the player
  // is off.
  app->soundAllowed = 0;
  EXPECT_FALSE(app->StartSound());
  app->AddMusicTrack("t0.wav");
  app->SetMusicEnabled(true);
  app->PlayMusicTrack(0, true);
  EXPECT_EQ(app->PlaySoundEffect("fx.wav"), 0);
  EXPECT_EQ(app->PlaySoundEffectIfEnabled("fx.wav"), 0);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(SoundPlayer::IsOn());
}

}  // namespace
}  // namespace uitest
