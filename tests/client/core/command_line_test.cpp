/*
 * Checks how ParseCommandLine turns a line of words into values kept by key. GetCommandLineValue
 * reads them back, returning a string for text keys and writing an integer for numeric ones. Some
 * keys are tied to settings globals such as gFullScreen, gDirect3D and gMode, so the fixture
 * resets both the command line and the settings before and after each test. number() and text()
 * also check which of the two forms a key uses.
 */
#include "client/core/command_line.h"

#include <gtest/gtest.h>

#include <string>

#include "client/core/settings.h"

namespace {

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCommandLine();
    ResetSettings();
  }
  void TearDown() override {
    ResetCommandLine();
    ResetSettings();
  }
  static int32_t number(int32_t key) {
    // Numeric keys return null and write their value. The -1 preset shows when nothing was
    // written.
    int32_t value = -1;
    EXPECT_EQ(GetCommandLineValue(key, &value), nullptr);
    return value;
  }
  // Text keys return a string and write 0, except the script key, which writes whether a script
  // was given.
  static std::string text(int32_t key) {
    int32_t value = -1;
    const char* result = GetCommandLineValue(key, &value);
    EXPECT_NE(result, nullptr);
    if (key != kCmdScript) {
      EXPECT_EQ(value, 0);
    }
    return result ? result : "";
  }
};

TEST_F(CommandLineTest, DefaultsOfAnEmptyLine) {
  // An empty line counts zero words and leaves every default in place.
  EXPECT_EQ(ParseCommandLine(""), 0);
  EXPECT_EQ(number(kCmdCity), 7);
  EXPECT_EQ(number(kCmdPort), 0);
  EXPECT_EQ(text(kCmdHost), "");
  EXPECT_EQ(text(kCmdKey), "player");
  EXPECT_EQ(text(kCmdScript), "default");
  EXPECT_EQ(number(kCmdWindow), 0);
  EXPECT_EQ(number(kCmdGlide), 0);
  EXPECT_EQ(number(kCmdMode), 1);
  EXPECT_EQ(number(kCmdNoTimer), 1);
  EXPECT_EQ(number(kCmdMultiplayer), 0);
  int32_t given = -1;
  GetCommandLineValue(kCmdScript, &given);
  EXPECT_EQ(given, 0);
  // An unknown key answers null and still writes 0; a null output pointer is accepted.
  EXPECT_EQ(GetCommandLineValue(15, &given), nullptr);
  EXPECT_EQ(given, 0);
  EXPECT_EQ(GetCommandLineValue(-1, nullptr), nullptr);
  EXPECT_STREQ(GetCommandLineValue(kCmdHost, nullptr), "");
}

TEST_F(CommandLineTest, KeysAndValues) {
  // Six words give 6.
  EXPECT_EQ(ParseCommandLine("script m1 city 3 team 2"), 6);
  EXPECT_EQ(text(kCmdScript), "m1");
  EXPECT_EQ(number(kCmdCity), 3);
  EXPECT_EQ(number(kCmdTeam), 2);
  int32_t given = 0;
  GetCommandLineValue(kCmdScript, &given);
  EXPECT_EQ(given, 1);

  // Keys match in any case, while values keep theirs.
  ParseCommandLine("SCRIPT M1 Key SeCrEt");
  EXPECT_EQ(text(kCmdScript), "M1");
  EXPECT_EQ(text(kCmdKey), "SeCrEt");

  ParseCommandLine(
      "city 4 city 9x city");  // last given value wins; a value key at the end stores nothing
  // "9x" keeps its leading 9, and the bare trailing "city" does not change it.
  EXPECT_EQ(number(kCmdCity), 9);

  ParseCommandLine("team -99999999999 mode +12 device abc");
  // A number below the int32 range saturates at INT32_MIN. "+12" parses and the mode key also sets
  // gMode. Letters give 0.
  EXPECT_EQ(number(kCmdTeam), INT32_MIN);
  EXPECT_EQ(number(kCmdMode), 12);
  EXPECT_EQ(gMode, 12);
  EXPECT_EQ(number(kCmdDevice), 0);

  ParseCommandLine("beta skirmish notimer cdrom D:\\Game");
  // beta and skirmish are flags that set 1 on their own; notimer clears its default of 1. The
  // cdrom path keeps its backslash.
  EXPECT_EQ(number(kCmdBeta), 1);
  EXPECT_EQ(number(kCmdSkirmish), 1);
  EXPECT_EQ(number(kCmdNoTimer), 0);
  EXPECT_EQ(text(kCmdCdrom), "D:\\Game");
}

TEST_F(CommandLineTest, MultiplayerFlag) {
  ParseCommandLine("multiplayer 1");
  // The word "multiplayer" does not set the flag; giving a host and a port does.
  EXPECT_EQ(number(kCmdMultiplayer), 0);
  ParseCommandLine("host srv port 3000");
  EXPECT_EQ(number(kCmdMultiplayer), 1);
  EXPECT_EQ(text(kCmdHost), "srv");
  EXPECT_EQ(number(kCmdPort), 3000);

  ResetCommandLine();
  // A bare "port" stores nothing, so the flag stays off.
  ParseCommandLine("port");  // no value: nothing stored
  EXPECT_EQ(number(kCmdMultiplayer), 0);
}

TEST_F(CommandLineTest, SlashKeyEqualsValueIsTheKeyAndItsValue) {
  ParseCommandLine("/host=srv.example /port=2000 /KEY=Abc");
  EXPECT_EQ(text(kCmdHost), "srv.example");
  EXPECT_EQ(number(kCmdPort), 2000);
  EXPECT_EQ(number(kCmdMultiplayer), 1);
  EXPECT_EQ(text(kCmdKey), "Abc");

  ResetCommandLine();
  // An unknown slash key is skipped, "/window" without "=" sets nothing, and "/host=" leaves the
  // host empty. "host=srv" lacks the slash, so it is not the key form either, and the flag stays
  // off.
  ParseCommandLine("/foo=bar /window 12 /host= host=srv multiplayer 1");
  EXPECT_EQ(number(kCmdMultiplayer), 0);
  EXPECT_EQ(text(kCmdHost), "");
  EXPECT_EQ(number(kCmdWindow), 0);
  EXPECT_EQ(gFullScreen, 1);

  ParseCommandLine("/script=mission.vrx /window=1");
  // The slash form also cuts the script's extension and sets the settings.
  EXPECT_EQ(text(kCmdScript), "mission");
  EXPECT_EQ(gFullScreen, 0);
}

TEST_F(CommandLineTest, SettingKeysFollowTheSettings) {
  gFullScreen = 0;
  // The window value is read from gFullScreen inverted, not stored.
  EXPECT_EQ(number(kCmdWindow), 1);
  gFullScreen = 1;
  EXPECT_EQ(number(kCmdWindow), 0);
  ParseCommandLine("window glide");
  EXPECT_EQ(gFullScreen, 0);
  // glide clears gDirect3D, and window clears gFullScreen.
  EXPECT_EQ(gDirect3D, 0);
  EXPECT_EQ(number(kCmdWindow), 1);
  EXPECT_EQ(number(kCmdGlide), 1);
}

TEST_F(CommandLineTest, ScriptExtensions) {
  struct Case {
    const char* line;
    const char* script;
  } cases[] = {
      {"script mission.vrx", "mission"},
      {"script mission.vrx.bak", "mission"},
      {"script ab.c", "ab.c"},
      {"script abcd", "abcd"},
      {"script", "default"},
  };
  // The script key cuts a three-letter tail, twice for ".vrx.bak", but "ab.c" keeps its one-letter
  // tail. With no value, the default stays.
  for (const Case& c : cases) {
    ResetCommandLine();
    ParseCommandLine(c.line);
    EXPECT_EQ(text(kCmdScript), c.script) << c.line;
  }
  char name[] = "x.y.z";
  // CutExtension on its own cuts only the part after the last dot and accepts null.
  CutExtension(name);
  EXPECT_STREQ(name, "x.y");
  CutExtension(nullptr);
}

}  // namespace
