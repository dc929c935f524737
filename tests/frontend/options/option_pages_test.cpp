/*
 * Tests the input, keyboard and mouse, sound, game and help option pages on a gadget tree. Each
 * page is put under the fixture's root and bound to the fixture's GameConfig with SetConfig. The
 * cases check what the controls show, and what clicks, slider memos and list selections write back
 * into that record. Sound cases run the app's sound system on a recording audio device, so its log
 * shows the halts and plays each control causes. Help cases check the vertical layout of blocks,
 * tabs for subtopics and the exit when a picture is missing.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "frontend/options/game_config.h"
#include "frontend/options/option_pages.h"
#include "frontend/ui/combo_box.h"
#include "frontend/ui/scroll_bar.h"
#include "frontend/ui/sound_player.h"
#include "frontend/ui/static_text.h"
#include "frontend/ui/tab_bar.h"
#include "frontend/ui/two_state_button.h"
#include "platform/os/system.h"
#include "tests/frontend/options/options_fixture.h"
#include "tools/sample_sounds/sound_writer.h"

namespace uitest {
namespace {

// True when the gadget carries the GF_DISABLED flag.
bool disabled(const Gadget* g) {
  return g->flags & GF_DISABLED;
}

class PagesTest : public OptionsTest {
 protected:
  // Puts the page in the fixed 20,45 to 620,475 area and binds it to config; cases set config
  // first, since the controls show the record as it is when bound.
  template <typename Page>
  Page* page(const char* name) {
    auto* p = put(root, new Page(name), {20, 45, 620, 475});
    p->SetConfig(&config);
    return p;
  }
  GameConfig config;
};

// ---- joystick ----

using Labels = std::map<std::string, std::string>;

// Maps each label's name to its text, so a whole page compares against kDefaultLabels in one
// check.
Labels labelsOf(const InputOptions* p) {
  Labels out;
  for (const StaticText* l : p->labels) out[l->Name()] = l->GetText();
  return out;
}

// The labels for JoyMode 0 with twist 0; each case below lists only the labels that differ from
// these.
const Labels kDefaultLabels = {
    {"hatup", "Look Up"},           {"hatleft", "Chassis Left"}, {"hatright", "Chassis Right"},
    {"hatdown", "Look Down"},       {"button1", "Fire Weapon"},  {"button2", "Jump"},
    {"button3", "Center View"},     {"button4", "Look Around"},  {"twistleft", "N/A"},
    {"twistright", "N/A"},          {"joyforward", "Move Forward"}, {"joyleft", "Turn Left"},
    {"joyright", "Turn Right"},     {"joyback", "Move Backward"}, {"throttleup", "N/A"},
    {"throttledown", "N/A"},        {"button5", "N/A"},          {"button6", "N/A"},
    {"button7", "N/A"},             {"button8", "N/A"},
};

// Style 1 moves forward and back onto the throttle and puts looking on the stick, with forward as
// Look Down; style 2 reverses the look. A twist of 1 or 2 maps the twist axis to the chassis, and
// styles 1 and 2 show a warning.
TEST_F(PagesTest, JoystickLabelsFollowStyleAndTwist) {
  const struct {
    int32_t style, twist;
    Labels changes;
    bool warned;
  } cases[] = {
      {0, 0, {}, false},
      {0, 1, {{"twistleft", "Chassis Left"}, {"twistright", "Chassis Right"}}, false},
      {1, 0,
       {{"hatup", "N/A"},
        {"hatdown", "N/A"},
        {"throttleup", "Move Forward"},
        {"throttledown", "Move Backward"},
        {"joyforward", "Look Down"},
        {"joyback", "Look Up"}},
       true},
      {2, 2,
       {{"hatup", "N/A"},
        {"hatdown", "N/A"},
        {"throttleup", "Move Forward"},
        {"throttledown", "Move Backward"},
        {"joyforward", "Look Up"},
        {"joyback", "Look Down"},
        {"twistleft", "Chassis Left"},
        {"twistright", "Chassis Right"}},
       true},
      // Values outside the tables leave the defaults.
      {5, 1, {}, false},
      {1, 3, {}, false},
  };
  // A fresh page is built for each case and destroyed afterwards, because the labels come from
  // config at binding.
  for (const auto& c : cases) {
    config.JoyMode = c.style;
    config.Joy_ZTwist = c.twist;
    auto* p = page<InputOptions>("inputoptions");
    Labels want = kDefaultLabels;
    for (const auto& [name, text] : c.changes) want[name] = text;
    EXPECT_EQ(labelsOf(p), want) << c.style << "," << c.twist;
    EXPECT_EQ(std::string(p->warning->GetText()).empty(), !c.warned) << c.style;
    // Style 5 matches neither style button, so both stay unselected.
    if (c.style == 5) {
      EXPECT_FALSE(p->styleClassic->GetState());
      EXPECT_FALSE(p->styleSimulation->GetState());
    }
    p->Destroy();
  }
}

TEST_F(PagesTest, JoystickClicksWriteTheRecord) {
  config.JoyMode = 0;
  auto* p = page<InputOptions>("inputoptions");
  EXPECT_TRUE(p->styleClassic->GetState());
  EXPECT_TRUE(disabled(p->reverseUpDown));
  EXPECT_TRUE(p->twist[0]->GetState());
  EXPECT_TRUE(p->reverseBehaviour[0]->GetState());

  // Simulation sets JoyMode 1 and enables the reverse box, and ticking reverse gives 2. Clicking
  // simulation again keeps 2. Classic sets 0, unticks and disables reverse, and restores the
  // default labels.
  p->styleSimulation->Click(1);
  EXPECT_EQ(config.JoyMode, 1);
  EXPECT_FALSE(disabled(p->reverseUpDown));
  EXPECT_EQ(p->Label("joyforward")->GetText(), std::string("Look Down"));
  p->reverseUpDown->Click(1);
  EXPECT_EQ(config.JoyMode, 2);
  EXPECT_EQ(p->Label("joyforward")->GetText(), std::string("Look Up"));
  p->styleSimulation->Click(1);
  EXPECT_EQ(config.JoyMode, 2) << "simulation again keeps the reversal";
  p->styleClassic->Click(1);
  EXPECT_EQ(config.JoyMode, 0);
  EXPECT_FALSE(p->reverseUpDown->GetState());
  EXPECT_TRUE(disabled(p->reverseUpDown));
  EXPECT_EQ(labelsOf(p), kDefaultLabels);

  // Twist and reverse buttons store their index, so twist[2] gives Joy_ZTwist 2 and
  // reverseBehaviour[1] gives Joy_TurnRev 1.
  p->twist[2]->Click(1);
  p->reverseBehaviour[1]->Click(1);
  EXPECT_EQ(config.Joy_ZTwist, 2);
  EXPECT_EQ(config.Joy_TurnRev, 1);
  EXPECT_EQ(p->Label("twistleft")->GetText(), std::string("Chassis Left"));

  // Senders are matched without regard to case.
  auto* upper = put(p, new CheckBox("USE_PANTHERXL", "x"), {0, 0, 10, 10});
  upper->Click(1);
  EXPECT_TRUE(config.joy_PantherXL);
  // OnMemo returns false for a sender the page does not know.
  auto* other = put(p, new CheckBox("nothing", "x"), {0, 0, 10, 10});
  ClickMemo memo(other, 1);
  EXPECT_FALSE(p->OnMemo(memo));
}

// ---- keyboard and mouse ----

TEST_F(PagesTest, KeyboardMouseShowsAndKeepsTheRecord) {
  // Defaults shown: control mode 3, both sensitivities at 5, and the first throttle and chassis
  // buttons selected.
  auto* p = page<KeyboardMouseOptions>("keyboardmouseoptions");
  EXPECT_TRUE(p->mouseControl[3]->GetState()) << "the default control mode";
  EXPECT_EQ(p->sensitivityX->GetPosition(), 5);
  EXPECT_EQ(p->sensitivityY->GetPosition(), 5);
  EXPECT_TRUE(p->keyboardThrottle[0]->GetState());
  EXPECT_TRUE(p->chassisMovement[0]->GetState());
  p->Destroy();

  config.Mouse_Sensitivity_X = 12;
  config.Mouse_ControlMode = 7;
  // A sensitivity of 12 shows as the slider's top position of 10 but stays 12 in the record until
  // the slider moves; mode 7 selects no radio button.
  p = page<KeyboardMouseOptions>("keyboardmouseoptions");
  EXPECT_EQ(p->sensitivityX->GetPosition(), 10);
  EXPECT_EQ(config.Mouse_Sensitivity_X, 12);
  for (RadioBox* b : p->mouseControl) EXPECT_FALSE(b->GetState()) << b->Name();
  // A moved slider writes its value and leaves the memo to others.
  p->sensitivityX->SetPosition(7);
  ScrollMemo moved(p->sensitivityX);
  EXPECT_FALSE(p->OnMemo(moved));
  EXPECT_EQ(config.Mouse_Sensitivity_X, 7);

  // Each radio button writes its index into its field; the chassis buttons write
  // NotchedHeadTurning.
  p->mouseEnabled->Click(1);
  p->mouseControl[1]->Click(1);
  p->keyboardThrottle[1]->Click(1);
  p->chassisMovement[1]->Click(1);
  EXPECT_TRUE(config.Mouse_Enable);
  EXPECT_EQ(config.Mouse_ControlMode, 1);
  EXPECT_EQ(config.Keyboard_ThrottleMode, 1);
  EXPECT_EQ(config.NotchedHeadTurning, 1);
  EXPECT_STREQ(p->mouseControl[1]->text, "Simulation Mouse Control (Relative)");
}

// ---- sound ----

class SoundPageTest : public PagesTest {
 protected:
  // Writes four WAV files and starts sound on the recording device, but registers only three
  // tracks, so the list's fourth entry has no track.
  void SetUp() override {
    PagesTest::SetUp();
    for (const char* name : {"m0.wav", "m1.wav", "m2.wav", "m3.wav"}) {
      write(name, sound_writer::toneWav(400, 20));
    }
    ASSERT_TRUE(app->StartSound());
    app->soundAvailable = 1;
    app->musicEnabled = 1;
    // One track fewer than the list names.
    for (const char* name : {"m0.wav", "m1.wav", "m2.wav"}) app->AddMusicTrack(name);
  }
  void TearDown() override {
    app->StopSound();
    PagesTest::TearDown();
  }
  std::vector<std::string> audioLog;
  // Every audio device the app opens is a RecordingAudio that appends to audioLog. As a member it
  // exists before SetUp runs, so StartSound already opens this device.
  platform::ScopedAudioDeviceFactory factory{[this](const platform::AudioFormat&) {
    return std::make_unique<RecordingAudio>(&audioLog);
  }};
};

TEST_F(SoundPageTest, TracksStartOnlyWhenAnotherIsPicked) {
  app->PlayMusicTrack(1, true);
  const size_t before = audioLog.size();
  auto* p = page<SoundOptions>("soundoptions");
  EXPECT_EQ(audioLog.size(), before) << "filling the list never restarts the music";
  EXPECT_EQ(p->musicList->GetSelectedText(), "01 Within The City");
  EXPECT_EQ(p->musicList->ItemCount(), 4);
  p->musicList->Select("01 Within The City", true);
  EXPECT_EQ(audioLog.size(), before) << "the playing track goes on";

  // Picking another track first halts the playing one, then plays the new one with loops 0.
  p->musicList->Select("02 Ready", true);
  EXPECT_EQ(app->CurrentMusicTrack(), 2);
  ASSERT_GE(audioLog.size(), before + 2);
  EXPECT_EQ(audioLog[before].rfind("halt", 0), 0u) << audioLog[before];
  EXPECT_NE(audioLog.back().find("loops 0"), std::string::npos) << audioLog.back();
  // A track the front end does not have starts nothing.
  const size_t played = audioLog.size();
  p->musicList->Select("03 Syren's Fate", true);
  for (size_t i = played; i < audioLog.size(); i++) {
    EXPECT_EQ(audioLog[i].rfind("play", 0), std::string::npos) << audioLog[i];
  }
  // The halted track is not replaced, so no music is playing.
  EXPECT_FALSE(SoundPlayer::IsPlaying(app->musicHandle));

  // A slider changes the running volume at once.
  p->musicVolume->SetPosition(40);
  ScrollMemo moved(p->musicVolume);
  p->OnMemo(moved);
  EXPECT_EQ(config.MusicVolume, 40);
  // Both the stored setting and the app's running volume take the slider's value.
  EXPECT_EQ(app->MusicVolume(), 40);
  p->soundVolume->SetPosition(90);
  ScrollMemo effects(p->soundVolume);
  p->OnMemo(effects);
  EXPECT_EQ(config.SoundEffectsVolume, 90);
  EXPECT_EQ(app->effectsVolume, 90);

  // Unticking music writes MusicOn false and turns the app's music off.
  p->music->Click(1);
  EXPECT_FALSE(config.MusicOn);
  EXPECT_FALSE(app->IsMusicEnabled());
}

// The slider moved while the music is off sets the volume the music plays
// at once it is ticked on again.
TEST_F(SoundPageTest, AVolumeChosenWhileTheMusicIsOffIsTheOneItComesBackAt) {
  app->PlayMusicTrack(0, true);
  auto* p = page<SoundOptions>("soundoptions");
  p->music->Click(1);
  ASSERT_FALSE(app->IsMusicEnabled());
  p->musicVolume->SetPosition(40);
  ScrollMemo moved(p->musicVolume);
  p->OnMemo(moved);
  EXPECT_EQ(config.MusicVolume, 40);
  EXPECT_EQ(app->MusicVolume(), 40);
  const size_t before = audioLog.size();
  p->music->Click(1);
  ASSERT_TRUE(app->IsMusicEnabled());
  ASSERT_GT(audioLog.size(), before);
  // The replay uses volume 40, the value set while the music was off, on the same music handle.
  EXPECT_EQ(audioLog.back(), "play " + std::to_string(app->musicHandle) + " loops 0 volume 40");
  EXPECT_TRUE(SoundPlayer::IsPlaying(app->musicHandle));
}

TEST_F(SoundPageTest, WithoutSoundOnlyTheMusicControlsAreOff) {
  app->soundAvailable = 0;
  auto* p = page<SoundOptions>("soundoptions");
  // With no sound available, only the music list, checkbox and slider are disabled; effects
  // controls stay usable and wave-out is the selected output.
  EXPECT_TRUE(disabled(p->musicList));
  EXPECT_TRUE(disabled(p->music));
  EXPECT_TRUE(disabled(p->musicVolume));
  EXPECT_FALSE(disabled(p->soundEffects));
  EXPECT_FALSE(disabled(p->soundVolume));
  EXPECT_TRUE(p->waveOut->GetState());
  // The output and effects buttons still write the record and the app's effects state.
  p->directSound->Click(1);
  EXPECT_TRUE(config.DirectSound);
  p->soundEffects->Click(1);
  EXPECT_FALSE(config.SoundEffectsOn);
  EXPECT_FALSE(app->SoundEffectsEnabled());
}

// ---- game ----

TEST_F(PagesTest, DifficultyShowsItsLevelAndKeepsAnUnknownOne) {
  auto* p = page<GameOptions>("gameoptions");
  // Difficulty 3 shows as "03 Hard" with its description, and binding leaves the stored level
  // unchanged.
  EXPECT_EQ(p->difficulty->GetSelectedText(), "03 Hard");
  EXPECT_STREQ(p->description->GetText(), "17% damage reduction for your squad.");
  EXPECT_EQ(config.Difficulty, 3);
  p->Destroy();

  // A level outside the list stays in config, shows as its two-digit number with no item selected,
  // and gets the generic "Game Difficulty" text. Picking an item then replaces it.
  config.Difficulty = 9;
  p = page<GameOptions>("gameoptions");
  EXPECT_EQ(config.Difficulty, 9);
  EXPECT_STREQ(p->description->GetText(), "Game Difficulty");
  EXPECT_STREQ(p->difficulty->GetText(), "09") << "the stored level, not the first item";
  EXPECT_EQ(p->difficulty->GetSelectedText(), "");
  p->difficulty->Select("05 Impossible", true);
  EXPECT_EQ(config.Difficulty, 5);
  EXPECT_STREQ(p->description->GetText(), "125% of normal damage for your squad.");

  // Each click on the auto head box toggles AutoHeadTracking.
  p->autoHead->Click(1);
  EXPECT_TRUE(config.AutoHeadTracking);
  p->autoHead->Click(1);
  EXPECT_FALSE(config.AutoHeadTracking);
}

// ---- help ----

TEST_F(PagesTest, HelpBlocksStackAndSubtopicsBecomeTabs) {
  HelpTopic topic;
  // Three text blocks in one font, which the display lays out one below another.
  for (const char* text : {"First", "Second", "Third"}) {
    HelpBlock block;
    block.font = GadgetFont("helv15.fnt");
    block.text = text;
    topic.blocks.push_back(block);
  }
  auto* help = put(root, new HelpDisplay("help"), {20, 45, 620, 475});
  help->Build(&topic);
  std::vector<int32_t> tops;
  for (Gadget* g = help->firstChild; g; g = g->next) tops.push_back(g->GetY());
  ASSERT_EQ(tops.size(), 3u);
  const int32_t h = help->firstChild->Height();
  EXPECT_GT(h, 0);
  // Blocks start 8 pixels down, each followed by an 8-pixel gap. With block height h they sit at
  // 8, 16+h and 24+2h, and cursor ends at 8+3(h+8), the next free y.
  EXPECT_EQ(tops, (std::vector<int32_t>{8, 8 + h + 8, 8 + 2 * (h + 8)}));
  EXPECT_EQ(help->cursor, 8 + 3 * (h + 8));

  // A topic with subtopics builds a tab bar and a subhelp display instead; tabs come in key order,
  // "a" before "b", and the first tab's topic is shown.
  HelpTopic parent;
  parent.Subtopic("b") = topic;
  parent.Subtopic("a").blocks.push_back(topic.blocks[0]);
  help->Clear();
  help->Build(&parent);
  ASSERT_NE(help->tabs, nullptr);
  ASSERT_NE(help->subhelp, nullptr);
  EXPECT_STREQ(help->tabs->TabName(0), "a");
  EXPECT_STREQ(help->tabs->TabName(1), "b");
  EXPECT_EQ(help->subhelp->topic, &parent.subtopics->at("a"));

  EXPECT_TRUE(help->ShowSubtopic("b"));
  EXPECT_EQ(help->subhelp->topic, &parent.subtopics->at("b"));
  // A tab memo naming an unknown subtopic is consumed but changes nothing and inserts no entry.
  TabSelectMemo unknown(help->tabs, 5, "zzz");
  EXPECT_TRUE(help->OnMemo(unknown));
  EXPECT_EQ(help->subhelp->topic, &parent.subtopics->at("b")) << "unchanged";
  EXPECT_EQ(parent.subtopics->size(), 2u) << "the lookup adds nothing";
  help->Clear();
  EXPECT_FALSE(help->ShowSubtopic("a")) << "a cleared display has no tabs";

  // A picture goes under the text of its block; one that is missing ends
  // the program with its name.
  HelpTopic pictures;
  HelpBlock both = topic.blocks[0];
  both.image = "joy4.jpg";
  pictures.blocks.push_back(both);
  help->Build(&pictures);
  const Gadget* image = help->FindChild("image");
  ASSERT_NE(image, nullptr);
  // The picture sits one gap below its block's text with the picture's 400-pixel height, and
  // cursor moves past it plus 8.
  EXPECT_EQ(image->GetY(), 8 + h + 8);
  EXPECT_EQ(image->Height(), 400);
  EXPECT_EQ(help->cursor, 8 + h + 8 + 400 + 8);
  pictures.blocks[0].image = "nosuch.jpg";
  help->Clear();
  // With exits turned into ProcessExit exceptions, a missing picture shows up as exit code 3 with
  // its file name on stderr.
  platform::ScopedExitThrows throws;
  testing::internal::CaptureStderr();
  int code = 0;
  try {
    help->Build(&pictures);
  } catch (const platform::ProcessExit& e) {
    code = e.code;
  }
  const std::string text = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 3);
  EXPECT_NE(text.find("Unable to load image 'nosuch.jpg'"), std::string::npos) << text;
  FlushDestroyedGadgets();
}

}  // namespace
}  // namespace uitest
