/*
 * Builds the sound page: a music track list, music and sound-effect switches each with a volume
 * slider, and two output radio boxes in the group "soundoutput". SetConfig copies the stored
 * values into the controls, disabling the music controls when there is no app or no sound. OnMemo
 * writes each change back into the GameConfig and, for volumes, switches and tracks, passes it
 * straight to the GameApp. The filling flag, raised by a Guard while SetConfig fills the list,
 * makes the list's own selection memos do nothing.
 */
#include <algorithm>
#include <string_view>

#include "frontend/options/game_config.h"
#include "frontend/options/option_page_kit.h"
#include "frontend/options/option_pages.h"
#include "frontend/ui/combo_box.h"
#include "frontend/ui/game_app.h"
#include "frontend/ui/scroll_bar.h"
#include "frontend/ui/static_text.h"

using namespace optionkit;

const char* const SoundOptions::kClassName = "SoundOptions";

namespace {

constexpr const char* kFont = "helv17.fnt";
constexpr const char* kTracks[] = {"00 Prelude", "01 Within The City", "02 Ready",
                                   "03 Syren's Fate"};
// The count follows the array, so the range check in SetConfig stays in step with kTracks.
constexpr int32_t kTrackCount = int32_t(sizeof kTracks / sizeof kTracks[0]);

GameApp* app() {
  return GetFrontEndApp();
}

// False for any sender that is not a CheckBox.
bool checked(const Gadget* sender) {
  return sender->IsA(CheckBox::kClassName) && static_cast<const CheckBox*>(sender)->GetState();
}

}  // namespace

SoundOptions::SoundOptions(const char* name) : Frame(name) {
  constexpr int32_t kLeft = 20, kSliderX = 170, kGap = 8;
  Heading(this, "label1", "Music Selection", kFont, kLeft, 45, 250, 20);
  musicList = new ComboBox("musiclist");
  AddChild(musicList);
  musicList->MoveTo(kLeft, 65);
  musicList->SetSize(250, 20);
  musicList->SetFaceColor(kDarkGreen);
  musicList->SetLabelColor(kGreen);
  musicList->SetTextAlign(0);
  musicList->SetFontByName(kFont);
  musicList->Show(true);

  // The Volume heading sits at y 100: the list's top of 65, its height of 20 and a gap of 15.
  int32_t y = 65 + 20 + 15;
  Heading(this, "label2", "Volume", kFont, 270, y, 250, 20);
  y += 20 + kGap;
  // A switch with its slider on the same row.
  auto row = [&](CheckBox* box, ScrollBar*& slider, const char* sliderName) {
    Switch(this, box, kFont, kLeft, y);
    slider = Slider(this, sliderName, kSliderX, y, 300, 127);
    y += std::max(box->Height(), slider->Height()) + kGap;
    return box;
  };
  music = row(new CheckBox("music", "Music"), musicVolume, "musicvolume");
  soundEffects = row(new CheckBox("soundeffects", "Sound Effects"), soundVolume, "soundvolume");
  // A second gap separates the output choice from the volume rows.
  y += kGap;
  directSound = Switch(this, new RadioBox("directsound", "soundoutput", "Use Direct Sound"), kFont,
                       kLeft, y);
  y += directSound->Height() + kGap;
  waveOut = Switch(this, new RadioBox("waveout", "soundoutput", "Use WaveOut"), kFont, kLeft, y);
}

bool SoundOptions::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || Frame::IsA(className);
}

const char* SoundOptions::ClassName() const {
  return kClassName;
}

void SoundOptions::SetConfig(GameConfig* cfg) {
  config = cfg;
  if (!config) return;
  GameApp* a = app();
  // When sound is unavailable the music list is left unfilled and the music controls disabled, but
  // the sound-effect and output controls are still set below.
  if (!a || !a->IsSoundAvailable()) {
    musicList->SetEnabled(false);
    music->SetEnabled(false);
    musicVolume->SetEnabled(false);
  } else {
    {
      // The guard holds filling through Clear, AddItem and Select, so selection memos from these
      // return handled without restarting the music; the old value comes back at the closing
      // brace.
      Guard guard(filling);
      musicList->Clear();
      for (const char* track : kTracks) musicList->AddItem(track);
      const int32_t playing = a->CurrentMusicTrack();
      // A track number outside the list leaves nothing selected.
      if (playing >= 0 && playing < kTrackCount) musicList->Select(kTracks[playing], true);
    }
    SetSwitch(music, config->MusicOn);
    musicVolume->SetPosition(config->MusicVolume);
  }
  SetSwitch(soundEffects, config->SoundEffectsOn);
  soundVolume->SetPosition(config->SoundEffectsVolume);
  (config->DirectSound ? directSound : waveOut)->Select();
}

bool SoundOptions::OnMemo(GadgetMemo& memo) {
  // Before SetConfig has given a config, no memo is handled.
  if (!config || !memo.sender) return false;
  Gadget* sender = memo.sender;
  GameApp* a = app();
  // A volume change is stored and applied at once, yet the memo is still returned as unhandled.
  if (memo.IsA(ScrollMemo::kClassName)) {
    if (!sender->IsA(ScrollBar::kClassName)) return false;
    const int32_t position = static_cast<ScrollBar*>(sender)->GetPosition();
    if (Named(sender, "musicvolume")) {
      config->MusicVolume = position;
      if (a) a->SetMusicVolume(position);
    } else if (Named(sender, "soundvolume")) {
      config->SoundEffectsVolume = position;
      if (a) a->SetSoundEffectsVolume(position);
    }
    return false;
  }
  if (memo.IsA(ComboSelectMemo::kClassName)) {
    if (!Named(sender, "musiclist")) return false;
    if (filling || !a) return true;
    const std::string text = static_cast<ComboSelectMemo&>(memo).GetText();
    // The number is read from the text before its first space, for example "02" from "02 Ready";
    // with no space, find gives npos and the whole text is read.
    const int32_t track = LeadingInteger(std::string_view(text).substr(0, text.find(' ')));
    // A number beyond the loaded tracks starts nothing (the player checks).
    if (track >= 0 && track != a->CurrentMusicTrack()) {
      a->StopMusic();
      a->PlayMusicTrack(track, true);
    }
    return true;
  }
  if (!memo.IsA(ClickMemo::kClassName)) return false;
  if (Named(sender, "music")) {
    // The new value is read from the sender's own state, then shown again on the switch.
    config->MusicOn = checked(sender);
    SetSwitch(music, config->MusicOn);
    if (a) a->SetMusicEnabled(config->MusicOn);
  } else if (Named(sender, "soundeffects")) {
    config->SoundEffectsOn = checked(sender);
    SetSwitch(soundEffects, config->SoundEffectsOn);
    if (a) a->SetSoundEffectsEnabled(config->SoundEffectsOn);
  } else if (Named(sender, "directsound")) {
    // Each output click sets the flag outright and reselects its radio box.
    config->DirectSound = true;
    directSound->Select();
  } else if (Named(sender, "waveout")) {
    config->DirectSound = false;
    waveOut->Select();
  } else {
    return false;
  }
  return true;
}
