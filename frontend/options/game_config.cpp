/*
 * Reads and writes the game's settings file. Load passes each line to ApplyLine, which splits it
 * into key and value, upper-cases the key and sets the matching field through member-pointer
 * tables; unknown keys change nothing. Text writes the fields back as "Key value" lines ending in
 * CR-LF, and Save replaces the file with that text in one write.
 */
#include "frontend/options/game_config.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/os/file.h"

SettingLine SplitSettingLine(std::string_view line) {
  // The line is cut at its first CR or LF; when one is absent its find gives npos and the other
  // one wins.
  line = line.substr(0, std::min(line.find('\r'), line.find('\n')));
  constexpr std::string_view kSeparators = " =\n";
  // The key ends at the first space, '=' or newline, and any run of these separators is skipped:
  // "Fog = 1" and "Fog=1" both give key "Fog" and value "1".
  const size_t keyEnd = line.find_first_of(kSeparators);
  if (keyEnd == std::string_view::npos) return {line, {}};
  const size_t valueStart = line.find_first_not_of(kSeparators, keyEnd);
  // Only separators after the key keep them in the key: "Fog =" gives key "Fog =" and an empty
  // value.
  if (valueStart == std::string_view::npos) return {line, {}};
  return {line.substr(0, keyEnd), line.substr(valueStart)};
}

int32_t LeadingInteger(std::string_view value) {
  // strtol needs a terminated string; a line is at most 255 characters.
  char text[kSettingLineSize];
  // At most 255 characters are kept, so the copy and its terminator fit.
  const size_t n = std::min(value.size(), sizeof text - 1);
  std::copy_n(value.data(), n, text);
  text[n] = 0;
  errno = 0;
  // strtol skips leading spaces and stops at the first non-digit: "16bit" gives 16, while "yes"
  // and an empty value give 0.
  const long v = std::strtol(text, nullptr, 10);
  // long may be wider than 32 bits, so out-of-range numbers are pinned to the int32_t limits.
  return int32_t(std::clamp<long>(v, std::numeric_limits<int32_t>::min(),
                                  std::numeric_limits<int32_t>::max()));
}

int32_t ClampVolume(int32_t volume) {
  return std::clamp(volume, 0, kMaxVolume);
}

namespace {

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

const char* flag(bool v) {
  return v ? "1" : "0";
}

}  // namespace

void GameConfig::ApplyLine(std::string_view line) {
  const SettingLine split = SplitSettingLine(line);
  const std::string key = upper(split.key);
  const std::string_view value = split.value;
  const int32_t number = LeadingInteger(value);
  // Any nonzero leading number is true: "-1" is true, "yes" is false.
  const bool truth = number != 0;
  struct BoolKey {
    const char* key;
    bool GameConfig::*field;
  };
  // Keys are matched against the upper-cased key, so the file's case doesn't matter; the first
  // match sets its field and ends the line.
  static constexpr BoolKey kBools[] = {
      {"AUTOHEADTRACKING", &GameConfig::AutoHeadTracking},
      {"HIRESTEXTURES", &GameConfig::HiresTextures},
      {"FOG", &GameConfig::Fog},
      {"8BITTEXTURES", &GameConfig::EightBitTextures},
      {"DYNAMICLIGHTING", &GameConfig::DynamicLighting},
      {"SKYDOME", &GameConfig::SkyDome},
      {"FILTER", &GameConfig::Filter},
      {"GLOW", &GameConfig::Glow},
      {"DETAILMAP", &GameConfig::DetailMap},
      {"INFOBOX", &GameConfig::InfoBox},
      {"DIRECT3D", &GameConfig::Direct3D},
      {"DIRECTSOUND", &GameConfig::DirectSound},
      {"MUSICON", &GameConfig::MusicOn},
      {"SOUNDEFFECTSON", &GameConfig::SoundEffectsOn},
      {"MOUSE_ENABLE", &GameConfig::Mouse_Enable},
      {"MOUSE_REVERSEY", &GameConfig::Mouse_ReverseY},
      {"JOY_PANTHERXL", &GameConfig::joy_PantherXL},
  };
  struct IntKey {
    const char* key;
    int32_t GameConfig::*field;
  };
  static constexpr IntKey kInts[] = {
      {"DEVICE", &GameConfig::Device},
      {"MODE", &GameConfig::Mode},
      {"JOYMODE", &GameConfig::JoyMode},
      {"JOY_ZTWIST", &GameConfig::Joy_ZTwist},
      {"JOY_TURNREV", &GameConfig::Joy_TurnRev},
      {"DIFFICULTY", &GameConfig::Difficulty},
      {"JUNGLECANOPY", &GameConfig::JungleCanopy},
      {"MOUSE_SENSITIVITY_X", &GameConfig::Mouse_Sensitivity_X},
      {"MOUSE_SENSITIVITY_Y", &GameConfig::Mouse_Sensitivity_Y},
      {"MOUSE_CONTROLMODE", &GameConfig::Mouse_ControlMode},
      {"KEYBOARD_THROTTLEMODE", &GameConfig::Keyboard_ThrottleMode},
      {"NOTCHEDHEADTURNING", &GameConfig::NotchedHeadTurning},
  };
  for (const BoolKey& k : kBools) {
    if (key == k.key) {
      this->*k.field = truth;
      return;
    }
  }
  for (const IntKey& k : kInts) {
    if (key == k.key) {
      this->*k.field = number;
      return;
    }
  }
  if (key == "MUSICVOLUME") MusicVolume = ClampVolume(number);
  if (key == "SOUNDEFFECTSVOLUME") SoundEffectsVolume = ClampVolume(number);
  // VideoCard keeps the value text as written, from its first non-separator character to the line
  // end, trailing spaces included.
  if (key == "VIDEOCARD") VideoCard = std::string(value);
}

void GameConfig::Load() {
  platform::File f = platform::File::open(kGameConfigFile, "r");
  // Without the file every field keeps its current value.
  if (!f) return;
  char line[kSettingLineSize];
  // A read error ends the file as its end does (a directory opened by
  // name, for one, never reaches an end).
  for (;;) {
    // Clearing first leaves an empty line when a read stores nothing, and empty lines are skipped.
    line[0] = 0;
    if (!f.gets(line, sizeof line)) break;
    if (line[0]) ApplyLine(line);
  }
  f.close();
}

std::string GameConfig::Text() const {
  std::string out;
  // 64 characters above a line's size leave room for a key plus any formatted number.
  char buffer[kSettingLineSize + 64];
  auto line = [&](const char* format, auto... args) {
    std::snprintf(buffer, sizeof buffer, format, args...);
    out += buffer;
    out += "\r\n";
  };
  line("AutoHeadTracking %s", flag(AutoHeadTracking));
  line("HiresTextures %s", flag(HiresTextures));
  line("Fog %s", flag(Fog));
  line("8bitTextures %s", flag(EightBitTextures));
  line("DynamicLighting %s", flag(DynamicLighting));
  line("SkyDome %s", flag(SkyDome));
  line("Direct3D %s", flag(Direct3D));
  line("Filter %s", flag(Filter));
  line("Glow %s", flag(Glow));
  line("DetailMap %s", flag(DetailMap));
  line("InfoBox %s", flag(InfoBox));
  line("DirectSound %s", flag(DirectSound));
  line("MusicOn %s", flag(MusicOn));
  line("MusicVolume %d", MusicVolume);
  line("SoundEffectsOn %s", flag(SoundEffectsOn));
  line("SoundEffectsVolume %d", SoundEffectsVolume);
  // FullScreen is always written as 1, whatever the fields hold.
  out += "FullScreen 1\r\n";
  line("ChipSet %d", ChipSet);
  line("Device %d", Device);
  line("Mode %d", Mode);
  line("JoyMode %d", JoyMode);
  line("Joy_ZTwist %d", Joy_ZTwist);
  line("Joy_TurnRev %d", Joy_TurnRev);
  line("Difficulty %d", Difficulty);
  line("JungleCanopy %d", JungleCanopy);
  // The name goes out whole: its line may be longer than a reader's buffer,
  // but never holds a line end (names come from cut lines).
  out += "VideoCard ";
  // Dropping CR and LF keeps the name on one line, so it reads back as one setting.
  for (char c : VideoCard) {
    if (c != '\r' && c != '\n') out += c;
  }
  out += "\r\n";
  line("Mouse_Enable %s", flag(Mouse_Enable));
  line("Mouse_ReverseY %s", flag(Mouse_ReverseY));
  line("Mouse_Sensitivity_X %d", Mouse_Sensitivity_X);
  line("Mouse_Sensitivity_Y %d", Mouse_Sensitivity_Y);
  line("Mouse_ControlMode %d", Mouse_ControlMode);
  line("Keyboard_ThrottleMode %d", Keyboard_ThrottleMode);
  line("NotchedHeadTurning %d", NotchedHeadTurning);
  line("joy_PantherXL %s", flag(joy_PantherXL));
  return out;
}

bool GameConfig::Save() const {
  // The result is writeFileAtomic's, so false means the file wasn't replaced.
  return platform::writeFileAtomic(kGameConfigFile, Text());
}
