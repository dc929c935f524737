/*
 * Checks WAV decoding and the two audio devices. decodeWav is fed generated images and
 * deliberately broken ones. The null-output device is driven through its quick samples, 3D voices
 * and file-backed CD tracks, and the rendering device is mixed by hand. Images come from
 * sound_writer, so expected lengths follow from rate and duration. The NullDeviceTest fixture
 * opens a new device for each test and fails at once if none opens, which every TEST_F after it
 * relies on.
 */
#include "platform/audio/audio.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/audio/wav.h"
#include "tests/support/temp_dir.h"
#include "tools/sample_sounds/sound_writer.h"

namespace {

using namespace platform;

// Copies the characters of s as bytes, for images written as text.
std::vector<uint8_t> bytes(std::string_view s) {
  return {s.begin(), s.end()};
}

// A canonical 16-bit mono PCM image with a changed format tag, channel
// count or chunk order.
std::vector<uint8_t> withByte(std::vector<uint8_t> image, size_t at, uint8_t value) {
  // at() throws std::out_of_range for an offset past the image, so a wrong offset fails the test
  // instead of writing out of bounds.
  image.at(at) = value;
  return image;
}

TEST(WavTest, DecodesPcmAndAdpcm) {
  struct Case {
    const char* what;
    std::vector<uint8_t> image;
    int32_t rate, channels, bits;
    uint32_t frames;
  };
  // PCM frame counts are rate times milliseconds over 1000, truncated: 11025 × 100 / 1000 = 1102.5
  // gives 1102. The ADPCM images must come out as 16-bit PCM, and their counts halve when the last
  // sound_writer argument drops from 2 to 1.
  const Case cases[] = {
      {"8-bit mono", sound_writer::toneWav(440, 100, 11025, 8, 1), 11025, 1, 8, 1102},
      {"16-bit stereo", sound_writer::toneWav(440, 100, 22050, 16, 2), 22050, 2, 16, 2205},
      {"IMA ADPCM", sound_writer::imaAdpcmSilenceWav(22050, 1, 2), 22050, 1, 16, 1010},
      {"IMA ADPCM stereo", sound_writer::imaAdpcmSilenceWav(22050, 2, 1), 22050, 2, 16, 505},
      {"MS ADPCM", sound_writer::msAdpcmSilenceWav(11025, 1, 2), 11025, 1, 16, 1000},
      {"MS ADPCM stereo", sound_writer::msAdpcmSilenceWav(11025, 2, 1), 11025, 2, 16, 500},
  };
  for (const Case& c : cases) {
    std::string error;
    // The error text goes into the failure message, so a refused image says why.
    auto pcm = decodeWav(c.image, &error);
    ASSERT_TRUE(pcm) << c.what << ": " << error;
    EXPECT_EQ(pcm->rate, c.rate) << c.what;
    EXPECT_EQ(pcm->channels, c.channels) << c.what;
    EXPECT_EQ(pcm->bits, c.bits) << c.what;
    EXPECT_EQ(pcm->frames(), c.frames) << c.what;
  }
  // A data chunk cut short plays what it holds.
  auto cut = sound_writer::toneWav(440, 100, 11025, 8, 1);
  // Dropping the last 100 bytes of 8-bit mono data drops 100 frames, 1102 − 100 = 1002, so the
  // decoder keeps the partial data chunk instead of refusing the image.
  cut.resize(cut.size() - 100);
  auto pcm = decodeWav(cut);
  ASSERT_TRUE(pcm);
  EXPECT_EQ(pcm->frames(), 1002u);
}

TEST(WavTest, RefusesBrokenImages) {
  // In the canonical layout this is a 12-byte RIFF header, the fmt chunk from 12 to 36 and the
  // data chunk from 36 on.
  const auto good = sound_writer::toneWav(440, 50, 11025, 16, 1);
  // Offsets in the canonical image: format tag 20, channels 22, fmt length 16.
  std::vector<uint8_t> dataFirst(good.begin(), good.begin() + 12);
  dataFirst.insert(dataFirst.end(), good.begin() + 36, good.end());
  dataFirst.insert(dataFirst.end(), good.begin() + 12, good.begin() + 36);
  // Byte 19 is the top byte of the fmt length stored at 16, so 0x7F makes the chunk claim far more
  // bytes than the file holds. 8 at byte 16 leaves the fmt body too short. The 36-byte prefix
  // keeps the header and fmt chunk but has no data chunk.
  const struct {
    const char* what;
    std::vector<uint8_t> image;
  } cases[] = {
      {"empty", {}},
      {"header only", bytes("RIFF\4\0\0\0WAVE")},
      {"not a wave", withByte(good, 8, 'X')},
      {"unknown codec", withByte(good, 20, 0x55)},
      {"no channels", withByte(good, 22, 0)},
      {"format chunk past the end", withByte(good, 19, 0x7F)},
      {"format chunk too short", withByte(good, 16, 8)},
      {"data before format", dataFirst},
      {"no data", std::vector<uint8_t>(good.begin(), good.begin() + 36)},
      {"text", bytes("hello, this is not a sound at all")},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(decodeWav(c.image, &error)) << c.what;
    // Every refusal must also leave a message in error.
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

// The real device over OpenAL's null output, as CI runs it.
class NullDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // AudioFormat{} takes the default format, as the rendering device test below also does.
    device = openAudioDevice(AudioFormat{});
    ASSERT_NE(device, nullptr) << "the null sound output must open headless";
  }
  std::unique_ptr<AudioDevice> device;
};

TEST_F(NullDeviceTest, QuickSamplesPlayHaltAndReport) {
  const auto image = sound_writer::toneWav(440, 500, 22050, 16, 1);
  // quickLoad returns 0 for an image it cannot decode, as the junk load at the end shows, so a
  // non-zero handle means the tone was accepted.
  const int32_t sample = device->quickLoad(image);
  ASSERT_NE(sample, 0);
  // The length is in milliseconds and comes back as the 500 the tone was written with.
  EXPECT_EQ(device->quickMsLength(sample), 500);
  // A loaded sample that has never played reports kSampleDone rather than playing.
  EXPECT_EQ(device->quickStatus(sample), kSampleDone);
  device->quickSetVolume(sample, 100, 0);
  // Position can be set before play, and play starts from it: after quickPlay the position is at
  // least 200.
  device->quickSetMsPosition(sample, 200);
  EXPECT_EQ(device->quickMsPosition(sample), 200);
  // The second argument is a loop count. Going by the comment on the copy below, 0 loops for ever,
  // which keeps the playing checks from racing the end of the sound.
  ASSERT_TRUE(device->quickPlay(sample, 0));
  EXPECT_EQ(device->quickStatus(sample), kSamplePlaying);
  EXPECT_GE(device->quickMsPosition(sample), 200);
  device->quickSetSpeed(sample, 44100);
  // The copy has its own play state: halting or unloading the original leaves it playing.
  const int32_t copy = device->quickCopy(sample);
  ASSERT_NE(copy, 0);
  // Looped for ever: however long this thread is held up, the copy still plays.
  ASSERT_TRUE(device->quickPlay(copy, 0));
  EXPECT_EQ(device->quickStatus(copy), kSamplePlaying);
  device->quickHalt(sample);
  EXPECT_EQ(device->quickStatus(sample), kSampleDone);
  EXPECT_EQ(device->quickStatus(copy), kSamplePlaying);
  device->quickUnload(sample);
  // After unload the handle is unknown and its status reads 0.
  EXPECT_EQ(device->quickStatus(sample), 0);
  EXPECT_EQ(device->quickStatus(copy), kSamplePlaying);  // the sound lives on in the copy
  // A RIFF/WAVE tag followed by no valid chunk is refused with handle 0.
  EXPECT_EQ(device->quickLoad(bytes("RIFF....WAVEjunk")), 0);
}

TEST_F(NullDeviceTest, ThreeDProviderSamplesAndListener) {
  // The null output offers exactly one 3D provider.
  const auto providers = device->providers3D();
  ASSERT_EQ(providers.size(), 1u);
  EXPECT_EQ(device->allocate3DSample(), 0);  // no provider open yet
  // An unknown provider number gives a non-zero result and leaves an error message; 0 means
  // success, as the next call shows.
  EXPECT_NE(device->open3DProvider(providers[0].number + 1), 0);
  EXPECT_FALSE(device->errorText().empty());
  ASSERT_EQ(device->open3DProvider(providers[0].number), 0);
  const int32_t listener = device->openListener();
  ASSERT_NE(listener, 0);
  device->setListenerPosition(listener, 0, 0, 0);
  // Once a provider is open, voices come from a fixed pool, and a new voice reads kSampleFree
  // until started.
  const int32_t voice = device->allocate3DSample();
  ASSERT_NE(voice, 0);
  EXPECT_EQ(device->status3DSample(voice), kSampleFree);
  const int32_t sample = device->quickLoad(sound_writer::noiseWav(3, 300, 4.0));
  ASSERT_TRUE(device->set3DSampleSound(voice, sample));
  device->set3DSampleDistances(voice, 10, 1000);
  device->set3DSamplePosition(voice, 50, 0, 50);
  // Loop count 0 keeps the voice playing while its status is checked.
  device->set3DSampleLoopCount(voice, 0);
  device->start3DSample(voice);
  EXPECT_EQ(device->status3DSample(voice), kSamplePlaying);
  // An unknown sample handle is refused.
  EXPECT_FALSE(device->set3DSampleSound(voice, 9999));
  // Counts the voice already taken plus every further one until allocate3DSample returns 0, so the
  // pool holds 32.
  int allocated = 1;
  while (device->allocate3DSample()) ++allocated;
  EXPECT_EQ(allocated, 32);
}

TEST_F(NullDeviceTest, CdTracksAreFilesBesideTheGame) {
  test_support::TempDir dir;
  // cdTracks looks relative to the working directory, so the test moves into the empty temp
  // directory and back again.
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  EXPECT_EQ(device->cdTracks(), 0);
  std::filesystem::current_path(old);

  // A new device does the second scan, after the files exist, instead of the one that scanned the
  // empty directory.
  auto fresh = openAudioDevice(AudioFormat{});
  ASSERT_NE(fresh, nullptr);
  const auto t2 = sound_writer::toneWav(440, 1000, 22050, 16, 2);
  const auto t3 = sound_writer::toneWav(660, 500, 22050, 8, 1);
  // Track files are CDAudio/trackNN.wav, matched without regard to case. Counting stops at the
  // first gap, so track05 beyond the missing track04 is ignored and the count covers tracks up to
  // 03.
  dir.write("CDAudio/track02.wav",
            std::string_view(reinterpret_cast<const char*>(t2.data()), t2.size()));
  dir.write("CDAudio/TRACK03.WAV",
            std::string_view(reinterpret_cast<const char*>(t3.data()), t3.size()));
  dir.write("CDAudio/track05.wav", "not reached: track04 is missing");
  std::filesystem::current_path(dir.path());
  EXPECT_EQ(fresh->cdTracks(), 3);
  // Track times are milliseconds laid end to end: track02 lasts 1000 ms and spans 0..1000, and
  // track03 lasts 500 ms and spans 1000..1500.
  uint32_t start = 0, end = 0;
  // Track 4 is past the count and has no info.
  EXPECT_FALSE(fresh->cdTrackInfo(4, &start, &end));
  ASSERT_TRUE(fresh->cdTrackInfo(2, &start, &end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 1000u);
  ASSERT_TRUE(fresh->cdTrackInfo(3, &start, &end));
  EXPECT_EQ(start, 1000u);
  EXPECT_EQ(end, 1500u);
  // cdPlay takes a start and an end in that same timeline. An empty range, where start equals end,
  // is refused.
  EXPECT_TRUE(fresh->cdPlay(500, 1500));
  EXPECT_FALSE(fresh->cdPlay(1500, 1500));
  fresh->cdStop();
  std::filesystem::current_path(old);
}

TEST(RenderingDeviceTest, MixesOnDemand) {
  // The rendering device mixes only when render is called, so the test decides how much time
  // passes.
  auto device = openRenderingAudioDevice(AudioFormat{});
  ASSERT_NE(device, nullptr);
  const int32_t sample = device->quickLoad(sound_writer::toneWav(440, 100));
  // Loop count 1 plays the 100 ms tone once.
  ASSERT_TRUE(device->quickPlay(sample, 1));
  EXPECT_TRUE(device->render(22050));
  // A tenth of a second of sound is over after a second of mixing.
  EXPECT_EQ(device->quickStatus(sample), kSampleDone);
}

}  // namespace
