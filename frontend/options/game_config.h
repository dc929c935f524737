// The player's options as "game.cfg" keeps them between runs. The options
// screen owns one record: it stores the defaults, reads the file over them,
// lets its pages change fields, and writes the whole record back on leaving.
// The 3D client executes the same file as console commands, so every line
// written is a key, a blank and a value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Music and effects volumes run from silent to full; the options sliders
// cover the same range, and a value read from a file is kept inside it.
constexpr int32_t kMaxVolume = 127;
int32_t ClampVolume(int32_t volume);

struct GameConfig {
  bool AutoHeadTracking = false;
  bool HiresTextures = false;
  bool Fog = true;
  bool EightBitTextures = false;  // the file's "8bitTextures"
  bool DynamicLighting = true;
  bool Direct3D = true;  // false: the Glide renderer
  bool SkyDome = true;
  bool Filter = true;
  bool Glow = true;
  bool DetailMap = true;
  bool InfoBox = true;
  bool DirectSound = false;
  bool MusicOn = true;
  int32_t MusicVolume = 127;
  bool SoundEffectsOn = true;
  int32_t SoundEffectsVolume = 127;
  int32_t ChipSet = 0;  // from the chosen video card; written, never read back
  int32_t Device = -1;  // index into DisplayDevices(); -1 = none chosen
  int32_t Mode = 2;     // 0 512x384, 1 640x400, 2 640x480, 3 800x600
  int32_t JoyMode = 0;
  int32_t Joy_ZTwist = 0;
  int32_t Joy_TurnRev = 0;
  int32_t Difficulty = 3;
  int32_t JungleCanopy = 1;  // 0 none .. 3 heavy
  bool Mouse_Enable = false;
  bool Mouse_ReverseY = false;
  int32_t Mouse_Sensitivity_X = 5;
  int32_t Mouse_Sensitivity_Y = 5;
  int32_t Mouse_ControlMode = 3;
  int32_t Keyboard_ThrottleMode = 0;
  int32_t NotchedHeadTurning = 0;
  bool joy_PantherXL = false;
  std::string VideoCard;
  std::string ResolutionName;  // for the video page only; never written

  // Reads "game.cfg" (current directory) over the record; keys the file
  // lacks keep their values. A missing or unreadable file changes nothing.
  void Load();
  // Writes the 34 lines. The file is replaced whole or not at all: false
  // (and the old file untouched) when it cannot be written.
  bool Save() const;

  // The file's text for this record, CR LF line ends as stored.
  std::string Text() const;
  // Applies one line as Load does.
  void ApplyLine(std::string_view line);
};

inline constexpr const char* kGameConfigFile = "game.cfg";
inline constexpr int kSettingLineSize = 256;

// A settings line split as both "game.cfg" and "vidcards.dat" are read:
// cut at the first CR or LF; the key runs to the first blank, "=" or line
// feed and the value starts at the first character after it that is none of
// those. With no separator, or nothing but separators after the key, the key
// is the whole cut line and the value is empty.
struct SettingLine {
  std::string_view key;
  std::string_view value;
};
SettingLine SplitSettingLine(std::string_view line);

// The value's leading decimal integer as the C library reads it (leading
// white space, a sign, digits), clamped to 32 bits; 0 when there is none.
int32_t LeadingInteger(std::string_view value);
