/*
 * Tests the settings table, the VR.CFG a first load writes, the layering of defaults, vr.cfg,
 * game.cfg and the command line, the save-and-reload round trip, and SetConfigLine with a
 * recording renderer. Each fixture test runs in a temporary directory with settings and command
 * line reset. Files the loader should find are written first and then indexed with logDirectory.
 * Teardown drops the index and the renderer before leaving the directory.
 */
#include "client/core/settings.h"

#include <gtest/gtest.h>

#include <optional>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "client/core/command_line.h"
#include "platform/os/file.h"
#include "tests/support/temp_dir.h"
#include "tools/slb/slb_writer.h"

namespace {

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = platform::currentDirectory().value_or(".");
    ASSERT_TRUE(platform::setCurrentDirectory(dir_.str()));
    ResetSettings();
    ResetCommandLine();
  }
  // Files are found through the logged directory, indexed as it is now.
  void logDirectory() {
    // Reset first, so a later call replaces the earlier index with one that sees files written
    // since.
    resources_.reset();
    resources_.emplace(dir_.str());
  }
  void TearDown() override {
    resources_.reset();
    SetSettingsRenderer(nullptr);
    ResetSettings();
    ResetCommandLine();
    platform::setCurrentDirectory(old_);
  }
  // Lines are split on '\n' only, so each keeps the '\r' of the file's CRLF endings.
  std::vector<std::string> savedLines() {
    std::vector<std::string> lines;
    std::istringstream in(test_support::readText(dir_ / "VR.CFG"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  test_support::TempDir dir_;
  std::string old_;
  std::optional<slb_writer::ScopedResources> resources_;
};

// The row list ends at the first row with a null name, and no name may appear twice.
TEST(SettingsTable, RowsAndDefaults) {
  ResetSettings();
  std::set<std::string> names;
  int count = 0;
  for (const ValueRow* row = SettingRows(); row->name; ++row, ++count) {
    EXPECT_TRUE(names.insert(row->name).second) << row->name;
  }
  // 56 named settings, then 60 bays at row 56 + 10 * package + bay; row 115 is package 5 (f), bay
  // index 9 (spelled 0).
  EXPECT_EQ(count, 116);
  const ValueRow* rows = SettingRows();
  EXPECT_STREQ(rows[0].name, "AutoHeadTracking");
  EXPECT_STREQ(rows[5].name, "8bitTextures");
  EXPECT_STREQ(rows[23].name, "logfile");
  EXPECT_EQ(rows[23].intValue, &gLogFile);
  EXPECT_STREQ(rows[54].name, "modfkey");
  EXPECT_NE(rows[54].textValue, nullptr);
  EXPECT_STREQ(rows[56].name, "bay1a");
  EXPECT_STREQ(rows[65].name, "bay0a");
  EXPECT_STREQ(rows[66].name, "bay1b");
  EXPECT_STREQ(rows[115].name, "bay0f");
  EXPECT_EQ(rows[115].intValue, &gModulePackages[5][9]);
  // These globals hold the defaults ResetSettings sets.
  EXPECT_EQ(gSoundEffectsVolume, 127);
  EXPECT_EQ(gDifficulty, 3);
  EXPECT_EQ(gSoundMax, 200);
  EXPECT_EQ(gMapDisplay, 2);
  EXPECT_EQ(gFullScreen, 1);
}

TEST_F(SettingsTest, FreshInstallWritesEverySettingWithItsDefault) {
  // With no config present, the first load writes a complete VR.CFG.
  LoadSettings(true);
  // Every setting in table order with its default, as a fresh start saves
  // them; the 60 package bays follow.
  std::vector<std::string> expected = {"# Configuration file 'VR.CFG'",
                                       "AutoHeadTracking 1",
                                       "NotchedHeadTurning 0",
                                       "HiresTextures 0",
                                       "Fog 1",
                                       "infobox 1",
                                       "8bitTextures 0",
                                       "DynamicLighting 1",
                                       "SoundEffectsOn 1",
                                       "SoundEffectsVolume 127",
                                       "mode 1",
                                       "device 1",
                                       "Direct3D 1",
                                       "FullScreen 1",
                                       "directsound 0",
                                       "chipset 0",
                                       "skydome 1",
                                       "filter 1",
                                       "difficulty 3",
                                       "JungleCanopy 1",
                                       "mapmode 2",
                                       "bighead 0",
                                       "baywatch 0",
                                       "sound3d 0",
                                       "logfile 0",
                                       "recordsession 0",
                                       "singlefile 0",
                                       "detailmap 1",
                                       "glow 1",
                                       "glowlight 1",
                                       "joymode 0",
                                       "joy_ztwist 0",
                                       "joy_pitchrev 0",
                                       "joy_turnrev 0",
                                       "joy_standaim 0",
                                       "Mouse_Enable 1",
                                       "Mouse_ReverseY 0",
                                       "Mouse_Sensitivity_X 2",
                                       "Mouse_Sensitivity_Y 2",
                                       "Mouse_ControlMode 0",
                                       "Keyboard_ThrottleMode 1",
                                       "joy_PantherXL 0",
                                       "soundmax 200",
                                       "soundmin 20",
                                       "drop_black 0",
                                       "drop_red 0",
                                       "drop_green 0",
                                       "drop_blue 0",
                                       "drop_blacka 0",
                                       "drop_reda 0",
                                       "drop_greena 0",
                                       "drop_bluea 0",
                                       "map_display 2",
                                       "UseJoystick 1",
                                       "huddisplay 2",
                                       "modfkey ",
                                       "weapfkey "};
  // Packages outer and bays inner, matching table order, with bay index 9 spelled "0".
  for (char package : std::string("abcdef"))
    for (char bay : std::string("1234567890"))
      expected.push_back(std::string("bay") + bay + package + " 0");
  // One header line, 56 settings and 60 bays.
  ASSERT_EQ(expected.size(), 117u);
  for (std::string& line : expected) line += '\r';
  EXPECT_EQ(savedLines(), expected);
}

TEST_F(SettingsTest, PrecedenceDefaultsVrCfgGameCfgCommandLine) {
  // vr.cfg uses LF endings; game.cfg uses CRLF with a '#' line and no final newline, and its
  // capitalised Difficulty still matches the difficulty row but is not a number.
  dir_.write("vr.cfg", "mode 2\ndevice 2\nFog 0\nsoundmax 150\nmodfkey F5\n");
  dir_.write("game.cfg", "# front end\r\nmode 3\r\ndevice 3\r\nFullScreen 0\r\nDifficulty abc");
  logDirectory();
  LoadSettingsAndApply(true);
  EXPECT_EQ(gFog, 0);  // VR.CFG over the default
  EXPECT_EQ(gSoundMax, 150);
  EXPECT_STREQ(gModFKey, "F5");
  EXPECT_EQ(gMode, 3);  // GAME.CFG over VR.CFG
  EXPECT_EQ(gFullScreen, 0);
  EXPECT_EQ(gDifficulty, 0);  // not a number
  EXPECT_EQ(gSoundEffectsVolume, 127);
  // No command line was parsed, yet windowed reads 1 after game.cfg set FullScreen 0.
  int32_t windowed = 0;
  GetCommandLineValue(kCmdWindow, &windowed);
  EXPECT_EQ(windowed, 1);  // windowed without the word window
  // Parsing after the load overrides only the named setting; mode keeps game.cfg's 3.
  ParseCommandLine("device 4");
  EXPECT_EQ(gDevice, 4);  // the command line over both
  EXPECT_EQ(gMode, 3);

  // Only the first call loads.
  dir_.write("game.cfg", "mode 5\n");
  // The rewritten game.cfg would set mode 5 if this call loaded again.
  LoadSettings(true);
  EXPECT_EQ(gMode, 3);
}

TEST_F(SettingsTest, SavedFileLoadsBack) {
  LoadSettings(true);
  // A negative number, a bay and a text key check that each kind of value survives the round trip.
  gJoyMode = 3;
  gMouseSensitivityX = -7;
  gModulePackages[2][4] = 44;
  std::snprintf(gWeapFKey, sizeof gWeapFKey, "%s", "F9");
  SavePlayerConfig();

  // Back to defaults, so the values checked next can only come from the saved file.
  ResetSettings();
  EXPECT_EQ(gJoyMode, 0);
  EXPECT_EQ(gModulePackages[2][4], 0);
  // Re-indexed after the save so the new VR.CFG is found.
  logDirectory();
  LoadSettings(true);
  EXPECT_EQ(gJoyMode, 3);
  EXPECT_EQ(gMouseSensitivityX, -7);
  EXPECT_EQ(gModulePackages[2][4], 44);
  EXPECT_STREQ(gWeapFKey, "F9");
  // The save rewrites the whole file, still 117 lines.
  EXPECT_EQ(savedLines().size(), 117u);
}

// Records renderer calls in order; the HUD query answers true.
struct RecordingRenderer : SettingsRenderer {
  void DirectSetChipset(int32_t chipset) override {
    calls.push_back("chipset " + std::to_string(chipset));
  }
  void DirectSetFilterSetting(int32_t filter) override {
    calls.push_back("filter " + std::to_string(filter));
  }
  bool DirectChipsetDrawsHud2D() override {
    calls.push_back("hud");
    return true;
  }
  std::vector<std::string> calls;
};

TEST_F(SettingsTest, SetConfigLineAppliesSettings) {
  EXPECT_FALSE(SetConfigLine("chipset 2"));  // no table yet
  RecordingRenderer renderer;
  SetSettingsRenderer(&renderer);
  LoadSettings(true);
  // Extra tokens and unknown names are refused without touching the renderer.
  EXPECT_FALSE(SetConfigLine("chipset 2 3"));
  EXPECT_FALSE(SetConfigLine("nosuch 1"));
  EXPECT_TRUE(renderer.calls.empty());
  // Names match regardless of case. A chipset change calls the renderer with the chipset, then
  // with the current filter (default 1), then asks about the 2D HUD, and that true answer sets
  // gHudAfterScene.
  EXPECT_TRUE(SetConfigLine("CHIPSET 2"));
  EXPECT_EQ(gChipset, 2);
  EXPECT_EQ(renderer.calls, (std::vector<std::string>{"chipset 2", "filter 1", "hud"}));
  EXPECT_TRUE(gHudAfterScene);
}

}  // namespace
