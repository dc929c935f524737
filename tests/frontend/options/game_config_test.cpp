/*
 * Tests GameConfig's loading and saving of game.cfg, and the SplitSettingLine helper that splits
 * each line. The GameConfigFile fixture moves the process into a fresh temporary directory in
 * SetUp and back in TearDown. Load and Save use the bare name "game.cfg", so they touch only that
 * directory. Cases cover the exact default file, the line-parsing rules, number clamping, long
 * lines and failed saves.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "frontend/options/game_config.h"
#include "platform/os/file.h"
#include "tests/support/temp_dir.h"

namespace {

// Runs the test inside a fresh current directory.
class GameConfigFile : public testing::Test {
 protected:
  void SetUp() override {
    // The old directory is kept so TearDown can return to it; the ASSERT stops the case if the
    // switch fails.
    old_ = *platform::currentDirectory();
    ASSERT_TRUE(platform::setCurrentDirectory(dir_.str()));
  }
  void TearDown() override { platform::setCurrentDirectory(old_); }
  // Writes text as game.cfg and returns a default-constructed GameConfig after Load has applied
  // it.
  GameConfig loaded(const std::string& text) {
    dir_.write("game.cfg", text);
    GameConfig c;
    c.Load();
    return c;
  }
  test_support::TempDir dir_;
  std::string old_;
};

// The exact bytes a Save of default values writes: one "Key value" line per setting, ended by CR
// LF, in this order. VideoCard's empty value leaves a trailing space.
constexpr const char* kDefaults =
    "AutoHeadTracking 0\r\nHiresTextures 0\r\nFog 1\r\n8bitTextures 0\r\nDynamicLighting 1\r\n"
    "SkyDome 1\r\nDirect3D 1\r\nFilter 1\r\nGlow 1\r\nDetailMap 1\r\nInfoBox 1\r\n"
    "DirectSound 0\r\nMusicOn 1\r\nMusicVolume 127\r\nSoundEffectsOn 1\r\n"
    "SoundEffectsVolume 127\r\nFullScreen 1\r\nChipSet 0\r\nDevice -1\r\nMode 2\r\n"
    "JoyMode 0\r\nJoy_ZTwist 0\r\nJoy_TurnRev 0\r\nDifficulty 3\r\nJungleCanopy 1\r\n"
    "VideoCard \r\nMouse_Enable 0\r\nMouse_ReverseY 0\r\nMouse_Sensitivity_X 5\r\n"
    "Mouse_Sensitivity_Y 5\r\nMouse_ControlMode 3\r\nKeyboard_ThrottleMode 0\r\n"
    "NotchedHeadTurning 0\r\njoy_PantherXL 0\r\n";

TEST_F(GameConfigFile, DefaultsSaveAsTheThirtyFourLinesAndAgainIdentically) {
  GameConfig c;
  c.Load();  // no file: nothing changes
  ASSERT_TRUE(c.Save());
  const std::string first = test_support::readText(dir_ / "game.cfg");
  EXPECT_EQ(first, kDefaults);
  GameConfig again;
  again.Load();
  ASSERT_TRUE(again.Save());
  // Loading what was saved and saving it again must reproduce the file byte for byte.
  EXPECT_EQ(test_support::readText(dir_ / "game.cfg"), first);
}

TEST_F(GameConfigFile, LinesParseAsTheClientReadsThem) {
  struct Case {
    const char* text;
    bool fog;
    const char* card;
  };
  // Keys match regardless of case and end at "=" or a space; a non-numeric value such as "TRUE"
  // reads as false.
  const Case cases[] = {
      {"fog=0\n", false, ""},
      {"FOG = 0\n", false, ""},
      {"Fog\n", false, ""},              // key alone: empty value, false
      {"Fog \n", true, ""},              // the key is "FOG ": ignored
      {"Fog 0\r\nFog 1\r\n", true, ""},  // the last wins; CR LF as LF
      {"Fog TRUE\n", false, ""},
      {"VideoCard 3Dfx Reference Card\n", true, "3Dfx Reference Card"},
      {"VideoCard Old\nVideoCard \n", true, "Old"},  // "VideoCard " changes nothing
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    GameConfig c = loaded(k.text);
    EXPECT_EQ(c.Fog, k.fog);
    EXPECT_EQ(c.VideoCard, k.card);
  }

  // Numbers saturate at the int32 limits instead of wrapping, trailing junk is ignored after the
  // leading digits ("1x" gives 1), and ChipSet 9 ends up 0.
  GameConfig c = loaded("ChipSet 9\nMode 99999999999999\nDevice -99999999999\nDifficulty 1x\n");
  EXPECT_EQ(c.ChipSet, 0);
  EXPECT_EQ(c.Mode, INT32_MAX);
  EXPECT_EQ(c.Device, INT32_MIN);
  EXPECT_EQ(c.Difficulty, 1);

  // Volumes stay in the sliders' range, and a save writes them back so.
  c = loaded("MusicVolume 2000000000\nSoundEffectsVolume -5\n");
  EXPECT_EQ(c.MusicVolume, 127);
  EXPECT_EQ(c.SoundEffectsVolume, 0);
  ASSERT_TRUE(c.Save());
  const std::string saved = test_support::readText(dir_ / "game.cfg");
  EXPECT_NE(saved.find("MusicVolume 127\r\n"), std::string::npos);
  EXPECT_NE(saved.find("SoundEffectsVolume 0\r\n"), std::string::npos);

  // 255 characters at a time: the tail of a long line is a line of its own.
  std::string longLine(255, 'x');
  c = loaded(longLine + "Mode 1\n");
  EXPECT_EQ(c.Mode, 1);
}

TEST_F(GameConfigFile, AFailedSaveKeepsTheOldFileAndADirectoryDoesNotHang) {
  // A directory named game.cfg makes Load read nothing, so Mode keeps its default 2, and makes
  // Save fail without replacing it.
  std::filesystem::create_directory(dir_ / "game.cfg");
  GameConfig c;
  c.Load();  // a directory reads as nothing, and ends
  EXPECT_EQ(c.Mode, 2);
  EXPECT_FALSE(c.Save());
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "game.cfg"));
  std::filesystem::remove(dir_ / "game.cfg");

  dir_.write("game.cfg", "Mode 1\n");
  // The directory is made read-only so Save cannot write there; the old "Mode 1" contents must
  // survive the failed save.
  std::filesystem::permissions(
      dir_.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  GameConfig d;
  d.Mode = 3;
  const bool saved = d.Save();
  // Write permission is restored before any check, so the temporary directory can still be removed
  // even if a check fails.
  std::filesystem::permissions(dir_.path(), std::filesystem::perms::owner_all);
  if (geteuid() != 0) {  // root writes anywhere
    EXPECT_FALSE(saved);
    EXPECT_EQ(test_support::readText(dir_ / "game.cfg"), "Mode 1\n");
  }
}

TEST(SettingLine, SplitsAtTheFirstSeparatorRun) {
  struct Case {
    const char* line;
    const char* key;
    const char* value;
  };
  // The key ends at the first space or "=", and the value starts after the whole run of
  // separators, minus any trailing CR LF. When nothing follows the separators, the whole line is
  // the key ("A =  "). A tab is not a separator.
  const Case cases[] = {
      {"A B  C \r\n", "A", "B  C "}, {"A", "A", ""}, {"A =  ", "A =  ", ""}, {"=A", "", "A"},
      {"A\tB", "A\tB", ""},          {"", "", ""},
  };
  for (const Case& k : cases) {
    SettingLine s = SplitSettingLine(k.line);
    EXPECT_EQ(s.key, k.key) << k.line;
    EXPECT_EQ(s.value, k.value) << k.line;
  }
}

}  // namespace
