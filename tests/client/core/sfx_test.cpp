/*
 * Tests sound effects, queued voices, squad acknowledgements and menu lists against recording
 * fakes. Effects play by index from a 113-entry table, and HearPoint turns a position relative to
 * the listener into volume and pan. PlayWave with the voice flag queues waves that play one after
 * another and scale other sounds down while speaking. Each voice notifies the mission script
 * through the message system when it starts, and again through a timed message when it ends. The
 * fixture makes FakeServices the clock for the audio fake and the script handler, and runTo
 * advances it a tick at a time.
 */
#include "client/core/sfx.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "client/core/menu_list.h"
#include "client/core/message_system.h"
#include "client/core/settings.h"
#include "client/core/squad_ack.h"
#include "client/core/timed_messages.h"
#include "client/util/random.h"
#include "tests/client/core/fake_services.h"
#include "tools/sample_sounds/sound_writer.h"

namespace {

// Cast to unsigned char first, since tolower is undefined for negative char values.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Records every audio call; samples have the lengths the test sets.
class RecordingAudio : public SfxAudio {
 public:
  // What each start call received, with the clock tick when a clock was set.
  struct Started {
    std::string name;
    int32_t volume, pan, loop;
    uint32_t tick;
  };
  // Channels are numbered from 1 in start order, so a channel is its index in started plus one.
  int32_t PlaySample(const char* name, int32_t volume, int32_t pan, int32_t loop) override {
    return start(name, volume, pan, loop);
  }
  int32_t PlaySampleScaled(const char* name, int32_t volume) override {
    // Scaled samples are recorded centred, at pan 64, with loop 1.
    return start(name, volume, 64, 1);
  }
  bool SetSampleVolume(int32_t channel, int32_t volume, int32_t pan) override {
    updates.push_back({channel, volume, pan});
    // Reports success for any channel no higher than the number of started samples.
    return channel <= static_cast<int32_t>(started.size());
  }
  void StopSample(int32_t channel) override { stopped.push_back(channel); }
  void ScaleAllSampleVolumes(int32_t factor) override { scales.push_back(factor); }
  // Unlisted names last 800 ms; unknown channels report 0.
  int32_t SampleMsLength(int32_t channel) override {
    if (channel < 1 || channel > static_cast<int32_t>(started.size())) return 0;
    auto it = lengthMs.find(started[channel - 1].name);
    return it == lengthMs.end() ? 800 : it->second;
  }
  bool Audio3DInUse() override { return use3D; }
  bool Play3DSample(const char* name, float, float, float) override {
    started3D.emplace_back(name);
    return true;
  }
  void SetListenerPosition(float, float, float) override {}

  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const Started& s : started) out.push_back(s.name);
    return out;
  }

  std::vector<Started> started;
  std::vector<std::string> started3D;
  std::vector<std::vector<int32_t>> updates;
  std::vector<int32_t> stopped, scales;
  std::map<std::string, int32_t> lengthMs;
  bool use3D = false;
  // Left null, starts are stamped with tick 0.
  FakeServices* clock = nullptr;

 private:
  int32_t start(const char* name, int32_t volume, int32_t pan, int32_t loop) {
    started.push_back({name, volume, pan, loop, clock ? clock->ticks : 0});
    return static_cast<int32_t>(started.size());
  }
};

// The mission script's side: the messages it receives and when.
struct Script {
  std::vector<std::pair<uint32_t, int32_t>> received;  // tick, kind (TEVENT: its value)
};
// The message handler is a free function given only its object pointer, so it reads the clock
// through this global.
FakeServices* gClock = nullptr;
MsgWord scriptMessage(void* object, int32_t kind, const MsgArgs& args) {
  auto* s = static_cast<Script*>(object);
  // For timed events the second argument, the event's value, is stored in place of the kind.
  s->received.push_back({gClock->ticks, kind == MSG_TEVENT ? static_cast<int32_t>(args[1]) : kind});
  return 0;
}

class SfxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Order matters here. Sfx is reset before its audio is set, and the message system is
    // initialised before the handler is set and the script registered; Sfx then sends its notices
    // to that handle.
    gClock = &services_;
    audio_.clock = &services_;
    Sfx::Reset();
    Sfx::SetAudio(&audio_);
    MessageSystem::Init();
    MessageSystem::setHandler(MSG_SCRIPT, scriptMessage);
    TimedMessages::Init();
    scriptHandle_ = MessageSystem::Register(MSG_SCRIPT, &script_);
    Sfx::SetScriptHandle(scriptHandle_);
    gSoundEffectsOn = 1;
    // Listener at the origin facing heading 0, the frame the HearPoint cases assume.
    Sfx::SetListener(0, 0, 0, 0);
  }
  void TearDown() override {
    Sfx::Reset();
    Sfx::SetAudio(nullptr);
    TimedMessages::Shutdown();
    MessageSystem::clearHandlers();
    MessageSystem::Shutdown();
    // Restored because several tests turn effects off.
    gSoundEffectsOn = 1;
  }
  // One frame a tick: the timed messages, then the voice queue.
  void runTo(uint32_t tick) {
    // Ends with ticks equal to the target; a target at or below the current tick does nothing.
    while (services_.ticks < tick) {
      ++services_.ticks;
      TimedMessages::DeliverDue();
      Sfx::UpdateVoiceQueue();
    }
  }
  FakeServices services_;
  RecordingAudio audio_;
  Script script_;
  int32_t scriptHandle_ = -1;
};

TEST_F(SfxTest, IndicesOutsideTheTablePlayNothing) {
  // Valid indices run from 0 to 112.
  EXPECT_EQ(Sfx::Play3D(113, 0, 0, 400, false), 0);
  EXPECT_EQ(Sfx::Play3D(-1, 0, 0, 400, false), 0);
  Sfx::Play2D(113, 100);
  Sfx::Play2D(-1, 100);
  EXPECT_TRUE(audio_.started.empty());
  EXPECT_STREQ(Sfx::SoundName(0), "BIGBOOM.wav");
  EXPECT_STREQ(Sfx::SoundName(112), "bless.wav");
}

TEST(SfxTable, EverySoundIsInTheSampleWorld) {
  std::set<std::string> names;
  // Effect names are compared case-folded because the table mixes cases; squad wave names are
  // matched as written.
  for (const auto& s : sound_writer::sampleSounds()) names.insert(lower(s.name));
  for (int32_t i = 0; i < kSfxTableSize; ++i)
    EXPECT_TRUE(names.count(lower(Sfx::SoundName(i)))) << Sfx::SoundName(i);
  for (int32_t i = 0; i < kSquadAckRows; ++i)
    EXPECT_TRUE(names.count(SquadAckRowAt(i).wave)) << SquadAckRowAt(i).wave;
}

TEST_F(SfxTest, TheSameSoundRestartsOnlyAfterTenTicks) {
  // A non-looping repeat of index 27 at 5009 is refused; at 5010, ten ticks after the first, it
  // plays.
  services_.ticks = 5000;
  EXPECT_NE(Sfx::Play3D(27, 0, 0, 4000, false), 0);
  services_.ticks += 9;
  EXPECT_EQ(Sfx::Play3D(27, 0, 0, 4000, false), 0);
  services_.ticks += 1;
  EXPECT_NE(Sfx::Play3D(27, 0, 0, 4000, false), 0);
  EXPECT_NE(Sfx::Play3D(27, 0, 0, 4000, true), 0);  // looping requests are exempt
  ASSERT_EQ(audio_.started.size(), 3u);
  // A one-shot reaches the audio with loop 1, and a looping request with loop 0.
  EXPECT_EQ(audio_.started[1].loop, 1);
  EXPECT_EQ(audio_.started[2].loop, 0);
}

TEST_F(SfxTest, VolumeAndPanFollowTheListener) {
  // Coordinates are divided by 4 to give a distance d, and volume is 105 - d/96. Pan is 64 inside
  // 300; otherwise it runs from 0 to 127 by the side the point lies on once the heading is
  // applied. For example, x = 4000 gives d = 1000, volume 105 - 10 = 95 and pan 127.
  struct Case {
    int32_t x, z, heading;
    int32_t volume, pan;
  } cases[] = {
      {0, 4 * 299, 0, 105 - 299 / 96, 64},     // closer than 300: centred
      {0, 4 * 300, 0, 105 - 300 / 96, 63},     // straight ahead
      {0, -4 * 300, 0, 105 - 300 / 96, 63},    // straight behind
      {4 * 1000, 0, 0, 105 - 1000 / 96, 127},  // right angle, r = -1024
      {-4 * 1000, 0, 0, 105 - 1000 / 96, 0},   // the other side, r = 1024
      {0, 4 * 1000, 1024, 105 - 1000 / 96, 0},
      {0, 4 * 12000, 0, 0, 64},                // beyond the axis limit
      {4 * 8500, 4 * 8500, 0, 0, 64},          // beyond the radius
  };
  for (const Case& c : cases) {
    Sfx::SetListener(0, 0, 0, c.heading);
    const Sfx::Heard h = Sfx::HearPoint(c.x, 0, c.z);
    EXPECT_EQ(h.volume, c.volume) << c.x << "," << c.z;
    EXPECT_EQ(h.pan, c.pan) << c.x << "," << c.z;
  }
}

TEST_F(SfxTest, FaintSoundsAreNotStarted) {
  // d/96 = 101 gives volume 4.
  EXPECT_EQ(Sfx::Play3D(3, 0, 0, 4 * 9696, false), 0);
  // One unit closer, d/96 truncates to 100 for volume 5, which does play.
  EXPECT_NE(Sfx::Play3D(3, 0, 0, 4 * 9695, false), 0);
  ASSERT_EQ(audio_.started.size(), 1u);
  EXPECT_EQ(audio_.started[0].volume, 5);
}

TEST_F(SfxTest, UpdatePositionAndStop) {
  // At d = 1000 on the right: volume 95 and pan 127, sent for the same channel.
  const int32_t ch = Sfx::Play3D(16, 0, 0, 4000, true);
  EXPECT_EQ(Sfx::UpdatePosition(ch, 4000, 0, 0), ch);
  EXPECT_EQ(audio_.updates.back(), (std::vector<int32_t>{ch, 105 - 1000 / 96, 127}));
  // An unknown channel returns 0.
  EXPECT_EQ(Sfx::UpdatePosition(99, 0, 0, 0), 0);
  // Channel 0 stops nothing; only ch reaches the audio.
  Sfx::Stop(0);
  Sfx::Stop(ch);
  EXPECT_EQ(audio_.stopped, (std::vector<int32_t>{ch}));
  // With effects off, both the update and a new play return 0.
  gSoundEffectsOn = 0;
  EXPECT_EQ(Sfx::UpdatePosition(ch, 0, 0, 0), 0);
  EXPECT_EQ(Sfx::Play3D(17, 0, 0, 4000, false), 0);
}

TEST_F(SfxTest, TheThreeDPathHandsOnOnlyOneShots) {
  // With 3D audio, one-shots go to Play3DSample whatever the distance and return 1. Looping
  // requests return 0 and start nothing on either path.
  audio_.use3D = true;
  EXPECT_EQ(Sfx::Play3D(8, 0, 0, 400000, false), 1);
  EXPECT_EQ(Sfx::Play3D(9, 0, 0, 4000, true), 0);
  EXPECT_EQ(audio_.started3D, (std::vector<std::string>{"ROCKET.wav"}));
  EXPECT_TRUE(audio_.started.empty());
}

TEST_F(SfxTest, InterfaceSoundsAreDroppedWhileBusy) {
  // Index 38 plays DENY_01.WAV. The repeat at 99 ticks is dropped, and index 80 at 100 ticks plays
  // centred at the requested volume.
  audio_.lengthMs["DENY_01.WAV"] = 800;  // 100 ticks
  Sfx::Play2D(38, 127);
  services_.ticks += 99;
  Sfx::Play2D(38, 127);
  services_.ticks += 1;
  Sfx::Play2D(80, 90);
  ASSERT_EQ(audio_.names(), (std::vector<std::string>{"DENY_01.WAV", "unable.wav"}));
  EXPECT_EQ(audio_.started[1].volume, 90);
  EXPECT_EQ(audio_.started[1].pan, 64);
}

TEST_F(SfxTest, VoicesPlayInTurnDuckTheRestAndTellTheScript) {
  // 400, 240 and 80 ms last 50, 30 and 10 ticks, so the voices start at 1000, 1050 and 1080 and
  // the last ends at 1090.
  audio_.lengthMs = {{"one.wav", 400}, {"two.wav", 240}, {"three.wav", 80}};
  services_.ticks = 1000;
  gSoundEffectsOn = 0;  // voices ignore the effects switch
  Sfx::PlayWave("one.wav", true, 127);
  Sfx::PlayWave("two.wav", true, 127);
  Sfx::PlayWave("three.wav", true, 127);
  // The first plays at once, leaving two queued.
  EXPECT_EQ(Sfx::Voices().Count(), 2);
  EXPECT_TRUE(Sfx::IsVoicePlaying());
  runTo(1200);
  ASSERT_EQ(audio_.names(), (std::vector<std::string>{"one.wav", "two.wav", "three.wav"}));
  EXPECT_EQ(audio_.started[0].tick, 1000u);
  EXPECT_EQ(audio_.started[1].tick, 1050u);
  EXPECT_EQ(audio_.started[2].tick, 1080u);
  // A voice asked for at 127 plays at full volume, started at once or
  // from the queue (whose 255 is full as well).
  EXPECT_EQ(audio_.started[0].volume, 127);
  EXPECT_EQ(audio_.started[1].volume, 127);
  // Each voice start scales the other sounds by 32.
  EXPECT_EQ(audio_.scales, (std::vector<int32_t>{32, 32, 32}));
  // By 1200 the queue is empty and the last voice is over.
  EXPECT_FALSE(Sfx::IsVoicePlaying());
  // One immediate and one timed notice per voice. Timed messages go out on
  // every fourth step in the frame; here every tick, so on time.
  const std::vector<std::pair<uint32_t, int32_t>> expected = {
      {1000, MSG_SOUNDCOMPLETE}, {1050, 35}, {1050, MSG_SOUNDCOMPLETE},
      {1080, 35},                {1080, MSG_SOUNDCOMPLETE}, {1090, 35}};
  // The timed 35 arrives at each voice's end, and the start notice arrives as the next voice
  // begins.
  EXPECT_EQ(script_.received, expected);
}

TEST_F(SfxTest, EffectsAreQuarteredWhileAVoiceSpeaks) {
  audio_.lengthMs["radio.wav"] = 800;
  // quiet is 95 at d = 1000; while the voice speaks it becomes 95/4 = 23.
  const int32_t quiet = Sfx::HearPoint(0, 0, 4000).volume;
  Sfx::PlayWave("radio.wav", true, 127);
  EXPECT_EQ(Sfx::HearPoint(0, 0, 4000).volume, quiet / 4);
}

TEST_F(SfxTest, PlainWavesAndBadNames) {
  // A plain wave is neither queued nor announced to the script.
  Sfx::PlayWave("bless.wav", false, 127);
  ASSERT_EQ(audio_.started.size(), 1u);
  EXPECT_EQ(audio_.started[0].volume, 127) << "127 is the platform's full volume";
  EXPECT_FALSE(Sfx::IsVoicePlaying());
  EXPECT_TRUE(script_.received.empty());
  // Names with path separators and a null name are refused, leaving only the first bless.wav.
  Sfx::PlayWave("..\\..\\etc\\passwd", true, 127);
  Sfx::PlayWave("sounds/x.wav", false, 127);
  Sfx::PlayWave(nullptr, true, 127);
  EXPECT_EQ(audio_.names(), (std::vector<std::string>{"bless.wav"}));
  // Plain waves obey the effects switch, unlike voices.
  gSoundEffectsOn = 0;
  Sfx::PlayWave("bless.wav", false, 127);
  EXPECT_EQ(audio_.started.size(), 1u);

  // A long name queued behind a voice comes back whole.
  gSoundEffectsOn = 1;
  // a.wav holds the speaker for 10 ticks, so the 600-character name queued behind it starts within
  // the 20 ticks run.
  audio_.lengthMs["a.wav"] = 80;
  Sfx::PlayWave("a.wav", true, 127);
  const std::string longName(600, 'w');
  Sfx::PlayWave(longName.c_str(), true, 127);
  runTo(services_.ticks + 20);
  EXPECT_EQ(audio_.started.back().name, longName);
}

TEST_F(SfxTest, WaveTraceShowsVoices) {
  Sfx::SetWaveTrace(true);
  Sfx::PlayWave("mayday.wav", true, 127);
  EXPECT_EQ(services_.calls.back(), "line 6 Wave: mayday.wav");
}

// --- squad acknowledgements ----------------------------------------------------

TEST_F(SfxTest, SquadAckPicksTheGroupsTakes) {
  SquadAck(4, kReplyDoing, 3, "Viper");
  EXPECT_EQ(audio_.names().back(), "adoing5.wav");
  EXPECT_EQ(services_.calls.back(), "line 6 Viper: Doing that sir.");
  runTo(services_.ticks + 200);

  SquadAck(4, kReplyDoing, 1, "Viper");  // group 1 uses group 3's rows
  EXPECT_EQ(audio_.names().back(), "adoing5.wav");
  runTo(services_.ticks + 200);

  SquadAck(3, kReplyRefuse, 0, "Hawk");
  EXPECT_EQ(audio_.names().back(), "dno-d2.wav");
  EXPECT_EQ(services_.calls.back(), "line 6 Hawk: No sir.");
  runTo(services_.ticks + 200);

  std::map<std::string, int> seen;
  // Seeded so the picks repeat from run to run; forty acknowledgements are enough here to see four
  // different takes.
  randomSeed(7);
  for (int i = 0; i < 40; ++i) {
    SquadAck(2, kReplyAcknowledge, 3, "Kite");
    ++seen[audio_.names().back()];
    runTo(services_.ticks + 200);
  }
  EXPECT_EQ(seen.size(), 4u);
  for (const auto& [name, n] : seen) EXPECT_EQ(name.substr(0, 6), "ayes-c") << name;
  EXPECT_EQ(services_.calls.back(), "line 6 Kite: Acknowledged.");
}

TEST_F(SfxTest, SquadAckWritesButDoesNotSpeakOverAVoice) {
  audio_.lengthMs["radio.wav"] = 800;
  Sfx::PlayWave("radio.wav", true, 127);
  // While a voice speaks, the acknowledgement only writes its text: nothing plays and nothing is
  // queued.
  SquadAck(0, kReplyAcknowledge, 0, "Hawk");
  EXPECT_EQ(audio_.names(), (std::vector<std::string>{"radio.wav"}));
  EXPECT_EQ(Sfx::Voices().Count(), 0);
  EXPECT_EQ(services_.calls.back(), "line 6 Hawk: Acknowledged.");
  const size_t lines = services_.calls.size();
  // An unknown voice or reply writes nothing at all.
  SquadAck(9, kReplyAcknowledge, 0, "Hawk");  // no such voice
  SquadAck(0, 3, 0, "Hawk");                  // no such reply
  EXPECT_EQ(services_.calls.size(), lines);
}

// Rows are spot-checked from the first, row 0, to the last, row 53.
TEST(SquadAckTable, HoldsFiftyFourRowsInOrder) {
  EXPECT_STREQ(SquadAckRowAt(0).wave, "ano-a1.wav");
  EXPECT_STREQ(SquadAckRowAt(7).wave, "ayes-a1.wav");
  EXPECT_STREQ(SquadAckRowAt(35).wave, "adoing1.wav");
  EXPECT_STREQ(SquadAckRowAt(42).wave, "doing-a1.wav");
  EXPECT_STREQ(SquadAckRowAt(46).wave, "dno-a2.wav");
  EXPECT_STREQ(SquadAckRowAt(53).wave, "dyes-d3.wav");
}

// --- menu lists ------------------------------------------------------------------

struct FakeWindow : MenuWindow {
  // Each line is recorded as the slot, the hot key as a character, and the label.
  void OpenMenu() override { ++opened; }
  void SetLine(int32_t slot, int32_t key, const char* label) override {
    lines.push_back(std::to_string(slot) + " " + static_cast<char>(key) + " " + label);
  }
  int opened = 0;
  std::vector<std::string> lines;
};

struct OptionMenu : MenuList {
  // Records each query as id * 1000 + key, and answers 3 unless the test set another answer for
  // that id.
  int32_t OnKey(int32_t id, int32_t key) override {
    keys.push_back(id * 1000 + key);
    return answers.count(id) ? answers[id] : 3;
  }
  std::map<int32_t, int32_t> answers;
  std::vector<int32_t> keys;
};

// The label appends a state word chosen by kind and value. Kind 2 reads any non-zero value as
// high, and kind 6 covers 0 to 3. Unknown kinds or values leave the bare text.
TEST(MenuListTest, LabelsCarryTheValue) {
  struct Case {
    int32_t kind, value;
    const char* label;
  } cases[] = {{1, 1, "X : on"},       {1, 0, "X : off"},
               {2, 5, "X : high"},     {2, 0, "X : low"},
               {3, 1, "X : players"},  {3, 0, "X : powermap"},
               {4, 1, "X : degrees"},  {4, 0, "X : cardinal"},
               {5, 1, "X : 16 bit textures"}, {5, 0, "X : 8 bit paletized"},
               {6, 0, "X : off"},      {6, 1, "X : low"},
               {6, 2, "X : medium"},   {6, 3, "X : high"},
               {6, 4, "X"},            {7, 1, "X"},
               {0, 1, "X"}};
  for (const Case& c : cases) {
    OptionMenu menu;
    menu.Init(nullptr);
    menu.AddItem(0, "X", c.kind, &c.value, 1);
    EXPECT_EQ(menu.ItemAt(0).label, c.label) << c.kind << " " << c.value;
  }
  OptionMenu menu;
  menu.Init(nullptr);
  // A null value pointer also leaves the bare text.
  menu.AddItem(0, "Y", 1, nullptr, 1);
  EXPECT_EQ(menu.ItemAt(0).label, "Y");
  // On a default item, OptionLabel answers false for kind 1 but true for kind 2.
  MenuList::Item item;
  item.kind = 1;
  EXPECT_FALSE(menu.OptionLabel(item));
  item.kind = 2;
  EXPECT_TRUE(menu.OptionLabel(item));
}

TEST(MenuListTest, ItemsHotKeysAndTheFullList) {
  FakeWindow window;
  OptionMenu menu;
  menu.Init(&window);
  EXPECT_EQ(window.opened, 1);
  // AddItem returns the 1-based count. A zero key takes 'A' plus the slot, so slot 0 shows key A.
  EXPECT_EQ(menu.AddItem(0, "First", 0, nullptr, 10), 1);
  EXPECT_EQ(menu.AddItem('Q', "Quit", 0, nullptr, 11), 2);
  EXPECT_FALSE(menu.EdgeHotKeyUsed());
  EXPECT_EQ(window.lines, (std::vector<std::string>{"0 A First", "1 Q Quit"}));
  for (int i = 2; i < 40; ++i) EXPECT_EQ(menu.AddItem(0, "More", 0, nullptr, 20 + i), i + 1);
  // Generated keys keep counting past 'Z'.
  EXPECT_EQ(menu.ItemAt(39).hotKey, 'A' + 39);
  // The list holds 40 items. A 41st returns 0, is not shown and does not mark the edge hot key.
  EXPECT_EQ(menu.AddItem('z', "Extra", 0, nullptr, 99), 0);
  EXPECT_EQ(menu.Count(), 40);
  EXPECT_FALSE(menu.EdgeHotKeyUsed());
  EXPECT_EQ(window.lines.size(), 40u);

  // Init empties the list and opens the window again; an explicit 'z' now marks the edge hot key.
  menu.Init(&window);
  menu.AddItem('z', "Zoom", 0, nullptr, 1);
  EXPECT_TRUE(menu.EdgeHotKeyUsed());
  EXPECT_EQ(menu.Count(), 1);
}

TEST(MenuListTest, HandleKeyAsksTheItems) {
  FakeWindow window;
  OptionMenu menu;
  int32_t sound = 1;
  menu.Init(&window);
  menu.AddItem('S', "Sound", 1, &sound, 1);
  menu.AddItem('S', "Second", 0, nullptr, 2);
  menu.AddItem('T', "Taken", 0, nullptr, 3);
  menu.AddItem('U', "Untouched", 0, nullptr, 4);
  window.lines.clear();

  // Keys are upper-cased and offered in order to each item with that hot key. An answer of 1 takes
  // the key, returns 1 and redraws the label. 0 takes it and returns 0, and 2 takes it and returns
  // 1 without a redraw. 3 and 7 pass it on, and a key no item takes comes back upper-cased.
  menu.answers = {{1, 1}};
  sound = 0;
  EXPECT_EQ(menu.HandleKey('s'), 1);  // upper-cased; the label is rebuilt
  EXPECT_EQ(window.lines, (std::vector<std::string>{"0 S Sound : off"}));
  menu.answers = {{1, 7}, {2, 0}};
  EXPECT_EQ(menu.HandleKey('S'), 0);  // the first item passes, the second takes it
  menu.answers = {{3, 2}};
  EXPECT_EQ(menu.HandleKey('T'), 1);
  menu.answers = {};
  EXPECT_EQ(menu.HandleKey('u'), 'U');  // no item takes it
  EXPECT_EQ(menu.HandleKey('x'), 'X');
  // Only the first call redrew a line.
  EXPECT_EQ(window.lines.size(), 1u);
}

TEST(MenuListTest, LongTextsAreCutToTheLabel) {
  OptionMenu menu;
  menu.Init(nullptr);
  const std::string text(1000, 't');
  int32_t on = 1;
  menu.AddItem(0, text.c_str(), 1, &on, 1);
  // The text is kept whole while the label stops at 255 characters; a null text gives an empty
  // label.
  EXPECT_EQ(menu.ItemAt(0).text, text);
  EXPECT_EQ(menu.ItemAt(0).label, std::string(255, 't'));
  menu.AddItem(0, nullptr, 0, nullptr, 2);
  EXPECT_EQ(menu.ItemAt(1).label, "");
}

}  // namespace
