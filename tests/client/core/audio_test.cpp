/*
 * Drives the audio module against a fake output device. The fixture installs a device factory
 * whose devices record loads, plays, volumes, CD plays and listener calls into one FakeAudio. It
 * also writes small wav files into a temporary directory that is opened as the resource set. Each
 * test starts audio through start(), calls the audio functions, then reads handles and sample
 * state back from the fake. TearDown stops audio and restores the master volume, so no handle or
 * volume carries into the next test.
 */
#include "client/core/audio.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "client/core/settings.h"
#include "fake_devices.h"
#include "platform/os/system.h"
#include "tests/support/temp_dir.h"
#include "tools/slb/slb_writer.h"

namespace {

class AudioTest : public ::testing::Test {
 protected:
  // The five files share one short RIFF-headed body, which is enough for them to load; tiny.wav
  // later shows that a shorter body fails.
  void SetUp() override {
    for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav", "loop.wav"})
      dir.write(name, "RIFFsound");
    // The resources are opened over the directory only after the files exist in it.
    resources.emplace(dir.str());
    // 127 is full master volume, at which MasterVolumeScalesEveryVolumeSet shows a volume of 80
    // staying 80.
    gSoundEffectsVolume = 127;
  }
  // Stopping audio releases every handle a test left playing. The volume is reset because one test
  // lowers it.
  void TearDown() override {
    StopAudio();
    gSoundEffectsVolume = 127;
  }
  // Fails the calling test at once if audio does not start; use3D chooses whether 3D voices are
  // made.
  void start(bool use3D = true) { ASSERT_TRUE(StartAudio3D(1, use3D, true, false)); }
  // at() throws for a handle the fake never recorded, so a bad handle fails the test instead of
  // reading a default record.
  const FakeAudio::Sample& sample(int32_t handle) { return audio.samples.at(handle); }

  test_support::TempDir dir;
  std::optional<slb_writer::ScopedResources> resources;
  FakeAudio audio;
  // Every device the audio code opens while the fixture lives is a FakeAudioDevice writing into
  // audio.
  platform::ScopedAudioDeviceFactory factory{
      [this](const platform::AudioFormat&) { return std::make_unique<FakeAudioDevice>(audio); }};
};

// Once kMaxPlayingSamples samples are playing, a further play returns 0 and starts nothing.
TEST_F(AudioTest, PlayingListHoldsSixtyFourSamples) {
  start();
  for (int i = 0; i < kMaxPlayingSamples; ++i)
    ASSERT_NE(PlaySample("a.wav", 100, 64, 1, 0), 0) << i;
  EXPECT_EQ(audio.playingCount(), kMaxPlayingSamples);
  EXPECT_EQ(PlaySample("b.wav", 100, 64, 1, 0), 0);
  EXPECT_EQ(audio.playingCount(), kMaxPlayingSamples);  // nothing left playing for it

  // Finished samples give their records back at the next play.
  for (auto& [h, s] : audio.samples) s.status = platform::kSampleDone;
  // Marking every fake sample done lets this play reclaim all those records, so only the new
  // sample is counted.
  EXPECT_NE(PlaySample("b.wav", 100, 64, 1, 0), 0);
  EXPECT_EQ(PlayingSampleCount(), 1);
}

TEST_F(AudioTest, SamplePlayedAgainGetsASecondHandleOverOneLoad) {
  start();
  const int32_t first = PlaySample("a.wav", 100, 30, 1, 250);
  const int32_t second = PlaySample("a.wav", 90, 64, 0, 0);
  ASSERT_NE(first, 0);
  ASSERT_NE(second, 0);
  EXPECT_NE(first, second);
  // The second play of the same file reuses the first load.
  EXPECT_EQ(audio.loads, 1);
  EXPECT_EQ(sample(first).pan, 30);
  EXPECT_EQ(sample(first).startMs, 250);
  EXPECT_EQ(sample(second).loops, 0);
  // Stopping the second handle unloads only that handle; the first keeps playing.
  StopSample(second);
  EXPECT_EQ(audio.unloads, 1);  // the second handle goes back
  EXPECT_EQ(sample(first).status, platform::kSamplePlaying);
}

TEST_F(AudioTest, ScaledPlayCutsTheQuietestOneShot) {
  start();
  const int32_t loud = PlaySample("a.wav", 100, 64, 1, 0);
  const int32_t quiet = PlaySample("b.wav", 20, 64, 1, 0);
  // Here loops 0 marks a looping sample. At volume 5 it is the quietest, yet the cut passes over
  // it.
  const int32_t looping = PlaySample("loop.wav", 5, 64, 0, 0);
  const int32_t voice = PlaySampleScaled("c.wav", 1);
  ASSERT_NE(voice, 0);
  // The quiet one-shot at volume 20 is cut, not the looping sample at 5.
  EXPECT_EQ(sample(quiet).status, platform::kSampleDone);
  EXPECT_EQ(sample(loud).status, platform::kSamplePlaying);
  EXPECT_EQ(sample(looping).status, platform::kSamplePlaying);
  // The scaled sample plays centred at pan 64, once.
  EXPECT_EQ(sample(voice).pan, 64);
  EXPECT_EQ(sample(voice).loops, 1);
  // The scaled sample itself is never cut.
  PlaySampleScaled("d.wav", 50);
  EXPECT_EQ(sample(loud).status, platform::kSampleDone);
  EXPECT_EQ(sample(voice).status, platform::kSamplePlaying);
  EXPECT_EQ(sample(looping).status, platform::kSamplePlaying);
}

TEST_F(AudioTest, MasterVolumeScalesEveryVolumeSet) {
  start();
  gSoundEffectsVolume = 64;
  const int32_t h = PlaySample("a.wav", 100, 10, 1, 0);
  // At master 64, 100 becomes 100 × 64 / 127 ≈ 50.4, stored as 50; later 80 gives about 40.3,
  // stored as 40.
  EXPECT_EQ(sample(h).volume, 50);
  EXPECT_TRUE(SetSampleVolume(h, 80, 20));
  EXPECT_EQ(sample(h).volume, 40);
  EXPECT_EQ(sample(h).pan, 20);
  // Ducking works from each sample's own volume.
  ScaleAllSampleVolumes(32);
  EXPECT_EQ(sample(h).volume, 5);
  // A second duck with the same factor gives 5 again, so ducks do not compound.
  ScaleAllSampleVolumes(32);
  EXPECT_EQ(sample(h).volume, 5);
  gSoundEffectsVolume = 127;
  // At master 127 the volume passes through unchanged.
  EXPECT_TRUE(SetSampleVolume(h, 80, 20));
  EXPECT_EQ(sample(h).volume, 80);
}

TEST_F(AudioTest, MissingFileAndUndecodableFilePlayNothing) {
  start();
  // Two bytes are too few to decode, so LoadSample gives null even though the file exists.
  dir.write("tiny.wav", "RI");
  EXPECT_EQ(PlaySample("absent.wav", 100, 64, 1, 0), 0);
  EXPECT_EQ(LoadSample("tiny.wav"), nullptr);
  EXPECT_EQ(PlaySampleScaled("absent.wav", 100), 0);
  EXPECT_EQ(PlayingSampleCount(), 0);
}

TEST_F(AudioTest, CdTrackRange) {
  start();
  // The fake offers three tracks numbered from 1, so 0 and 4 are out of range for both info and
  // play.
  EXPECT_EQ(CdTrackCount(), 3);
  uint32_t a = 0, b = 0;
  EXPECT_FALSE(CdTrackInfo(0, &a, &b));
  EXPECT_FALSE(CdTrackInfo(4, &a, &b));
  ASSERT_TRUE(CdTrackInfo(3, &a, &b));
  EXPECT_EQ(a, 120000u);
  EXPECT_EQ(b, 180000u);
  EXPECT_FALSE(PlayCdTrackNumber(4));
  // Playing track 2 hands the device the range 60000 to 120000, which ends where track 3 begins.
  EXPECT_TRUE(PlayCdTrackNumber(2));
  ASSERT_EQ(audio.cdPlays.size(), 1u);
  EXPECT_EQ(audio.cdPlays[0], (std::pair<uint32_t, uint32_t>{60000, 120000}));
}

TEST_F(AudioTest, ThreeDSamplesAndListener) {
  start();
  EXPECT_TRUE(Audio3DInUse());
  // Starting with 3D creates kMax3DSamples voices up front.
  EXPECT_EQ(audio.samples3D.size(), static_cast<size_t>(kMax3DSamples));
  SetListenerPosition(1, 2, 3);
  for (int i = 0; i < kMax3DSamples; ++i) EXPECT_TRUE(Play3DSample("a.wav", 0, 0, 0, 10, 100, 1));
  EXPECT_FALSE(Play3DSample("a.wav", 0, 0, 0, 10, 100, 1));  // every voice is busy
  EXPECT_FALSE(Play3DSample("absent.wav", 0, 0, 0, 10, 100, 1));
  // All the 3D plays of a.wav share one load.
  EXPECT_EQ(audio.loads, 1);
  // The listener move was the first call the fake saw.
  EXPECT_EQ(audio.calls.front(), "listener 1 2 3");
}

// Without 3D, listener moves and 3D plays stop before the device, which records no call.
TEST_F(AudioTest, WithoutThreeDTheListenerIsNotTouched) {
  start(false);
  EXPECT_FALSE(Audio3DInUse());
  SetListenerPosition(1, 2, 3);
  EXPECT_FALSE(Play3DSample("a.wav", 0, 0, 0, 10, 100, 1));
  EXPECT_TRUE(audio.calls.empty());
}

TEST_F(AudioTest, EveryCallAnswersZeroWhileAudioIsOff) {
  // A factory that gives null overrides the fixture's for this test, so no device opens and start
  // fails. Each later call must then answer 0, false or null and load nothing.
  platform::ScopedAudioDeviceFactory none{[](const platform::AudioFormat&) { return nullptr; }};
  EXPECT_FALSE(StartAudio3D(1, true, true, false));
  EXPECT_FALSE(AudioOn());
  EXPECT_EQ(LoadSample("a.wav"), nullptr);
  EXPECT_EQ(PlaySample("a.wav", 100, 64, 1, 0), 0);
  EXPECT_EQ(PlaySampleScaled("a.wav", 100), 0);
  EXPECT_FALSE(SetSampleVolume(1, 100, 64));
  EXPECT_FALSE(SampleIsPlaying(1));
  EXPECT_EQ(SampleMsPosition(1), 0);
  EXPECT_EQ(SampleMsLength(1), 0);
  EXPECT_FALSE(SetSampleSpeed(1, 22050));
  EXPECT_FALSE(SetSampleMsPosition(1, 10));
  EXPECT_FALSE(Play3DSample("a.wav", 0, 0, 0, 1, 2, 1));
  EXPECT_EQ(CdTrackCount(), 0);
  uint32_t a = 0, b = 0;
  EXPECT_FALSE(CdTrackInfo(1, &a, &b));
  EXPECT_FALSE(PlayCdTrackNumber(1));
  ScaleAllSampleVolumes(32);
  StopSample(1);
  SetListenerPosition(1, 2, 3);
  StopAudio();
  EXPECT_EQ(audio.loads, 0);
  // Without digital audio it stays off too.
  EXPECT_FALSE(StartAudio3D(1, false, false, false));
}

// The fake provider failing to open ends the process. ScopedExitThrows turns that exit into
// ProcessExit, so the test can go on to check that audio stayed off.
TEST_F(AudioTest, ProviderThatDoesNotOpenIsFatal) {
  audio.providerOpens = false;
  platform::ScopedExitThrows exits;
  EXPECT_THROW(StartAudio3D(1, true, true, false), platform::ProcessExit);
  EXPECT_FALSE(AudioOn());
}

// Two looping plays share one load. StopAudio gives back both handles and drops the loaded data,
// so after a restart the file is loaded a second time and gets a new handle.
TEST_F(AudioTest, StopHaltsEverythingAndEmptiesTheCache) {
  start();
  const int32_t h = PlaySample("a.wav", 100, 64, 0, 0);
  PlaySample("a.wav", 100, 64, 0, 0);
  StopAudio();
  EXPECT_FALSE(AudioOn());
  EXPECT_TRUE(audio.samples.empty());  // every handle given back
  EXPECT_EQ(audio.loads, 1);
  start();
  EXPECT_NE(PlaySample("a.wav", 100, 64, 1, 0), h);
  EXPECT_EQ(audio.loads, 2);
}

}  // namespace
