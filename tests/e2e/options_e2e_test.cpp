// The options screen in the real front end, reached from the main screen:
// the player's clicks on its pages end up in "game.cfg".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/support/png_read.h"
#include "tests/support/temp_dir.h"
#include "tools/sample_world/sample_world.h"

namespace {

namespace fs = std::filesystem;

// Screen positions of what the runs click.
constexpr const char* kOptions = "629 500";   // the main screen's Options
constexpr const char* kFirstRun = "362 357";  // OK under the first-run message: options
constexpr const char* kExit = "740 564";      // the options screen's exit button
constexpr const char* kBoxOk = "363 358";     // the save failure's OK
constexpr const char* kTabGame = "103 53";
constexpr const char* kTabJoystick = "163 53";
constexpr const char* kTabKeyboardMouse = "258 53";
constexpr const char* kTabSound = "343 53";
constexpr const char* kGlow = "330 319";        // video page
constexpr const char* kDifficulty = "150 117";  // game page: the level combo box
constexpr const char* kEasy = "80 157";         // its drop list's second row
constexpr const char* kAutoHead = "330 97";     // game page
constexpr const char* kClassic = "526 116";     // joystick page
constexpr const char* kMouseOn = "48 96";       // keyboard and mouse page

struct OptionsRun {
  test_support::RunResult run;
  std::vector<fs::path> frames;
};

class OptionsE2e : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sample_world::build(dir.str())); }

  // Each click a line, 20 passes apart from pass 20 on; Escape at the end.
  OptionsRun runClicks(const std::vector<std::string>& clicks, const std::string& extra = "") {
    std::string input;
    int pass = 20;
    for (const std::string& at : clicks) {
      input += std::to_string(pass) + " click left " + at + "\n";
      pass += 20;
    }
    input += extra.empty() ? std::to_string(pass) + " key ESCAPE\n" : extra;
    const fs::path frames = dir / "frames";
    fs::remove_all(frames);
    fs::create_directory(frames);
    dir.write("input.txt", input);
    OptionsRun r;
    r.run = test_support::runProgram(
        test_support::binDir() / "frontend", {"/W", "/NI", "/Q"}, dir.path(),
        {"VORANTIS_INPUT=" + (dir / "input.txt").string(), "VORANTIS_CAPTURE=" + frames.string()});
    for (const auto& e : fs::directory_iterator(frames)) r.frames.push_back(e.path());
    std::sort(r.frames.begin(), r.frames.end());
    return r;
  }
  std::string saved() const {
    std::ifstream in(dir / "game.cfg", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  test_support::TempDir dir;
};

// The 34 lines the screen writes, with some values replaced.
std::string settings(const std::map<std::string, std::string>& changes) {
  static const std::pair<const char*, const char*> kLoaded[] = {
      {"AutoHeadTracking", "0"},
      {"HiresTextures", "0"},
      {"Fog", "0"},
      {"8bitTextures", "1"},
      {"DynamicLighting", "0"},
      {"SkyDome", "1"},
      {"Direct3D", "1"},
      {"Filter", "1"},
      {"Glow", "1"},
      {"DetailMap", "1"},
      {"InfoBox", "0"},
      {"DirectSound", "1"},
      {"MusicOn", "1"},
      {"MusicVolume", "90"},
      {"SoundEffectsOn", "1"},
      {"SoundEffectsVolume", "64"},
      {"FullScreen", "1"},
      {"ChipSet", "2"},
      {"Device", "0"},
      {"Mode", "2"},
      {"JoyMode", "2"},
      {"Joy_ZTwist", "1"},
      {"Joy_TurnRev", "2"},
      {"Difficulty", "9"},
      {"JungleCanopy", "2"},
      {"VideoCard", "Budget 3D Accelerator"},
      {"Mouse_Enable", "0"},
      {"Mouse_ReverseY", "1"},
      {"Mouse_Sensitivity_X", "12"},
      {"Mouse_Sensitivity_Y", "3"},
      {"Mouse_ControlMode", "1"},
      {"Keyboard_ThrottleMode", "1"},
      {"NotchedHeadTurning", "1"},
      {"joy_PantherXL", "1"},
  };
  std::string out;
  for (const auto& [key, value] : kLoaded) {
    const auto it = changes.find(key);
    out += std::string(key) + " " + (it == changes.end() ? value : it->second) + "\r\n";
  }
  return out;
}

TEST_F(OptionsE2e, TheVideoPageSavesTheLoadedSettingsWithTheToggledSwitch) {
  dir.write("game.cfg", settings({}));
  const OptionsRun r = runClicks({kOptions, kGlow, kExit});
  EXPECT_EQ(r.run.exitCode, 0) << r.run.stderrText;
  EXPECT_EQ(saved(), settings({{"Glow", "0"}}));
}

TEST_F(OptionsE2e, EveryPageWritesItsChoices) {
  dir.write("game.cfg", settings({}));
  const OptionsRun r = runClicks({kOptions, kTabGame, kDifficulty, kEasy, kAutoHead, kTabJoystick,
                           kClassic, kTabKeyboardMouse, kMouseOn, kTabSound, kExit});
  EXPECT_EQ(r.run.exitCode, 0) << r.run.stderrText;
  EXPECT_EQ(saved(), settings({{"Difficulty", "1"},
                               {"AutoHeadTracking", "1"},
                               {"JoyMode", "0"},
                               {"Mouse_Enable", "1"}}));

  // Only looking at the game page keeps the unknown level.
  dir.write("game.cfg", settings({}));
  const OptionsRun look = runClicks({kOptions, kTabGame, kExit});
  EXPECT_EQ(look.run.exitCode, 0) << look.run.stderrText;
  EXPECT_EQ(saved(), settings({}));
}

// The pass a captured frame was shown at ("frontend-000070.png").
int passOf(const fs::path& frame) {
  const std::string name = frame.stem().string();
  return std::atoi(name.substr(name.rfind('-') + 1).c_str());
}

TEST_F(OptionsE2e, AnUnwritableFileKeepsThePlayerThereAndTheSecondPressQuits) {
  // Without a readable "game.cfg" the main screen sends the player there.
  fs::create_directory(dir / "game.cfg");
  // Presses of the exit button at passes 60 and 100; the message's OK at 80
  // and 120.
  const OptionsRun r =
      runClicks({kFirstRun, kTabJoystick, kExit, kBoxOk, kExit, kBoxOk}, "300 close\n");
  EXPECT_EQ(r.run.exitCode, 0) << r.run.stderrText;
  EXPECT_TRUE(fs::is_directory(dir / "game.cfg"));
  EXPECT_EQ(r.run.stderrText.find("Confirm Exit"), std::string::npos)
      << "the second press quit before the close";
  // The second failure's message is shown until the player dismisses it,
  // as the first one was; the program ends with its OK.
  ASSERT_FALSE(r.frames.empty());
  const fs::path* firstMessage = nullptr;
  for (const fs::path& f : r.frames)
    if (!firstMessage && passOf(f) > 65 && passOf(f) < 80) firstMessage = &f;
  ASSERT_NE(firstMessage, nullptr);
  const fs::path& last = r.frames.back();
  EXPECT_GT(passOf(last), 105) << last;
  EXPECT_LE(passOf(last), 121) << last;
  const auto a = test_support::readPngRgb(*firstMessage);
  const auto b = test_support::readPngRgb(last);
  ASSERT_EQ(a.width, b.width);
  ASSERT_EQ(a.height, b.height);
  int same = 0, all = 0;
  for (int y = 140; y < 390; y += 2)
    for (int x = 35; x < 425; x += 2, all++) same += a.rgb(x, y) == b.rgb(x, y);
  EXPECT_GT(same, all * 9 / 10) << "the message box, drawn again for the second failure";
}

}  // namespace
