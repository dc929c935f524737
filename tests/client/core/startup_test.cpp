/*
 * Drives the client's start-up and shutdown against a sample world built into a temporary
 * directory, and checks what each stage has left behind. StartupTest builds the world in SetUp,
 * and start() runs GameLoadData then GameStart with process exits turned into ProcessExit
 * exceptions, so a fatal exit returns true instead of ending the test binary. The call recorder
 * lets tests look at other modules' state at named calls, or force a call's result.
 * StartupFailureTest runs one table row per failure: it prepares the directory, starts, then reads
 * gamesout.cfg for the user message, the reason and the command line. The remaining tests cover
 * tick counting, city display names, optional libraries, settings precedence and the cdrom library
 * path.
 */
#include <gtest/gtest.h>

#include "client/core/audio.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "client/render/pipe/render_pipe.h"
#include "client/render/screen_image.h"
#include "client/util/load_file.h"
#include "platform/os/screen_saver.h"
#include "platform/os/system.h"
#include "tests/client/core/client_fixture.h"
#include "tests/client/core/fake_devices.h"
#include "tools/sample_world/sample_world.h"
#include "tools/slb/slb_writer.h"

namespace {

namespace fs = std::filesystem;

// Fixture shared by the start-up tests; every test gets a freshly built sample world in dir_,
// which comes from ClientTest.
class StartupTest : public ClientTest {
 protected:
  void SetUp() override {
    // The base set-up runs first, before the sample world is written into dir_.
    ClientTest::SetUp();
    // A fatal failure here stops the test before its body, so no test runs against a half-built
    // world.
    ASSERT_TRUE(sample_world::build(dir_.str()));
  }

  // Runs the start-up to its end or its fatal exit; true when it exited.
  bool start(const std::string& commandLine) {
    // The kept line is what a fatal shutdown writes back as "Command Line Passed", so it must be
    // set before anything can fail.
    SetKeptCommandLine(commandLine.c_str());
    // Only while this object lives does a process exit throw ProcessExit; it ends when start
    // returns.
    platform::ScopedExitThrows exits;
    try {
      GameLoadData(commandLine.c_str());
      GameStart(commandLine.c_str());
    } catch (const platform::ProcessExit& e) {
      // Even a failed start-up is expected to exit with code 0; the failure shows only in
      // gamesout.cfg.
      EXPECT_EQ(e.code, 0);
      return true;
    }
    // False means start-up reached its end without exiting, and the test is left to call
    // GameShutdown itself.
    return false;
  }

  // gamesout.cfg is where the shutdown routine writes its USERMSG and SHUTDOWN lines.
  std::string results() const { return test_support::readText(dir_ / "gamesout.cfg"); }

  // Replaces GAME.SLB. A one-byte readme.txt is always a member; values.cmp is added only for
  // non-empty text, so passing "" gives a library with no values file at all.
  void writeGameLibrary(const std::string& values) {
    std::vector<slb_writer::Member> members{{"readme.txt", {'x'}}};
    if (!values.empty()) {
      auto image =
          slb_writer::buildCompressed(std::vector<uint8_t>(values.begin(), values.end()), 1);
      ASSERT_TRUE(image);
      members.push_back({"values.cmp", *image});
    }
    ASSERT_TRUE(slb_writer::writeLibrary((dir_ / "GAME.SLB").string(), members));
  }

  // Tests set onCall to look at state as each recorded call happens, set results to force a call's
  // return, and filter calls with only().
  CallRecorder recorder_;
};

TEST_F(StartupTest, SampleWorldStartsAndShutsDownInOrder) {
  // The recorder's calls are filtered down to these five, so the order check ignores every other
  // recorded call.
  const std::vector<std::string> watched = {
      "GroundHash::Reset",        "HeightGrid::Reset",
      "VRLScript::Start",
      "HeightGrid::Free",
      "GroundHash::Free"};
  // What the real modules had done at each watched call.
  std::vector<std::string> seen;
  // Runs at each recorded call, so each entry shows state at that moment, not at the end of the
  // test.
  recorder_.onCall = [&](const std::string& name) {
    // The render pipe starts just before the ground hash and stops just
    // after it.
    if (name == "GroundHash::Reset")
      seen.push_back(std::string("render ") + (RenderPipe::Initialised() ? "up" : "down") +
                     ": audio " + (AudioOn() ? "on" : "off"));
    // A second entry for the same call; both are pushed in this order, so the expected list has
    // two lines for the ground hash reset.
    if (name == "GroundHash::Reset")
      seen.push_back(std::string("render: messages ") +
                     (MessageSystem::initialised() ? "up" : "down"));
    // The panels' release clears the HUD display before the world goes.
    if (name == "HeightGrid::Free") seen.push_back("hud display " + std::to_string(gHudDisplay));
    // At the free, render and messages must both still be up, which places their stop after the
    // ground hash goes.
    if (name == "GroundHash::Free")
      seen.push_back(std::string("render ") + (RenderPipe::Initialised() ? "up" : "down") +
                     ": messages " + (MessageSystem::initialised() ? "up" : "down"));
  };

  // "notimer" keeps the game timer from starting; false means the start-up completed without a
  // fatal exit.
  EXPECT_FALSE(start("notimer"));
  EXPECT_TRUE(gConsole.enabled);
  // The system keys are off while the game runs, which shows as the screen saver running flag
  // being set.
  EXPECT_TRUE(platform::screenSaverRunning());
  EXPECT_FALSE(TimerRunning());
  // The sample world's defaults: script CITY and city 7, whose display name matches the CityNames
  // table below.
  EXPECT_STREQ(gGame.scriptName, "CITY");
  EXPECT_EQ(gGame.city, 7);
  EXPECT_STREQ(gGame.cityName, "Shield Generator");
  EXPECT_EQ(gAppState.frameState, kFrameLoading);
  EXPECT_EQ(gHiresTextures, 0);  // no HIRES.SLB
  EXPECT_TRUE(ScreenImage::Loaded());  // the sample world's LOGOA.TX3

  platform::deleteFile("VR.CFG");
  // Set to 1 so that the "hud display 0" entry proves the shutdown cleared it.
  gHudDisplay = 1;
  GameShutdown();
  GameShutdown();  // the second does nothing
  EXPECT_FALSE(platform::screenSaverRunning());
  EXPECT_FALSE(MessageSystem::initialised());
  // The game's own lookup no longer finds values.cmp, which it does during the run, so the
  // libraries were unlogged.
  EXPECT_FALSE(FileExists("values.cmp"));  // libraries unlogged

  // The resets and the start run in this order, and the frees come in the reverse order of the
  // resets.
  EXPECT_EQ(recorder_.only(watched),
            (std::vector<std::string>{
                "GroundHash::Reset", "HeightGrid::Reset", "VRLScript::Start",
                "HeightGrid::Free", "GroundHash::Free"}));
  EXPECT_FALSE(RenderPipe::Initialised());
  // Audio starts before the core modules and stops before them; the console
  // opens after the loading screen.
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "render up: audio on", "render: messages up", "hud display 0",
                      "render up: messages up"}));
  // A clean shutdown leaves no gamesout.cfg, unlike the fatal exits in the failure table.
  EXPECT_FALSE(platform::fileExists("gamesout.cfg"));
}

// The fake input system, noting what the game had done when input came up
// (the system is made) and went down (the system is dropped).
class WatchedInputSystem final : public platform::InputSystem {
 public:
  // Notes "input up" as it is made and "input down" as it is dropped, so the note can record game
  // state at both moments.
  WatchedInputSystem(FakeInput& in, std::function<void(const char*)> note)
      : fake_(in), note_(std::move(note)) {
    note_("input up");
  }
  ~WatchedInputSystem() override { note_("input down"); }
  std::unique_ptr<platform::InputDevice> createDevice(platform::InputDeviceKind kind,
                                                      int32_t joystick) override {
    // Devices and joysticks come from the wrapped fake, so the game sees the same input as with a
    // plain FakeInputSystem.
    return fake_.createDevice(kind, joystick);
  }
  std::vector<std::string> enumerateJoysticks() override { return fake_.enumerateJoysticks(); }

 private:
  // Built over the test's shared FakeInput.
  FakeInputSystem fake_;
  std::function<void(const char*)> note_;
};

// Input must come up after the loading screen and the libraries, before the console, and go down
// only after the libraries are unlogged.
TEST_F(StartupTest, InputStartsAfterTheCityBeforeTheConsoleAndStopsLast) {
  FakeInput in;
  std::vector<std::string> seen;
  // Records four pieces of state each time input comes up or goes down; "system keys off" is read
  // from the screen saver running flag.
  const auto note = [&](const char* what) {
    seen.push_back(std::string(what) + ": loading screen " +
                   (ScreenImage::Loaded() ? "loaded" : "not loaded") + ", console " +
                   (gConsole.enabled ? "on" : "off") + ", system keys " +
                   (platform::screenSaverRunning() ? "off" : "on") + ", resources " +
                   (FileExists("values.cmp") ? "logged" : "unlogged"));
  };
  // The factory replaces input system creation only for this test's scope.
  platform::ScopedInputSystemFactory factory(
      [&](uint32_t version) -> std::unique_ptr<platform::InputSystem> {
        // Input makes two systems; the first stands for both.
        if (version == 0x0300) return std::make_unique<WatchedInputSystem>(in, note);
        // The other system is a plain fake and notes nothing.
        return std::make_unique<FakeInputSystem>(in);
      });

  EXPECT_FALSE(start("notimer"));
  EXPECT_TRUE(gConsole.enabled);
  platform::deleteFile("VR.CFG");
  GameShutdown();
  // The first entry has resources logged and the console off; the second has the console on and
  // the libraries already unlogged.
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "input up: loading screen loaded, console off, system keys on, "
                      "resources logged",
                      "input down: loading screen loaded, console on, system keys on, "
                      "resources unlogged"}));
}

// Without "notimer" the timer is running once start-up ends, and GameShutdown stops it; "city 3"
// picks the city named Canyon.
TEST_F(StartupTest, TimerRunsUnlessNotimer) {
  EXPECT_FALSE(start("city 3"));
  EXPECT_TRUE(TimerRunning());
  EXPECT_STREQ(gGame.cityName, "Canyon");
  GameShutdown();
  EXPECT_FALSE(TimerRunning());
}

// The stale file is written as gamesout.CFG and looked for as GamesOut.cfg; start-up must remove
// it whatever case it was written in.
TEST_F(StartupTest, StaleResultsFileIsDeletedWhateverItsCase) {
  dir_.write("gamesout.CFG", "USERMSG=old\n");
  EXPECT_FALSE(start("notimer"));
  EXPECT_FALSE(platform::fileExists("GamesOut.cfg"));
}

// One failure case: name labels the trace and picks set-up in the test body, prepare changes the
// world directory, shortText is the USERMSG value and detail is the shutdown reason.
struct FailureRow {
  const char* name;
  std::function<void(StartupTest&, const fs::path&)> prepare;
  std::string commandLine;
  std::string shortText;  // USERMSG
  std::string detail;
};

// The parameter is a row index into failureRows().
class StartupFailureTest : public StartupTest, public ::testing::WithParamInterface<int> {};

// std::filesystem::remove returns false for a missing file instead of throwing, so removing an
// absent file does nothing.
void removeFile(const fs::path& dir, const char* name) {
  fs::remove(dir / name);
}

// A function-local static, built once and shared by the test and its instantiation, so the
// instance count always equals the row count. Rows with no prepare, or an empty one, are set up in
// the test body by name.
const std::vector<FailureRow>& failureRows() {
  static const std::vector<FailureRow> rows = {
      {"sounds", [](StartupTest&, const fs::path& d) { removeFile(d, "SOUNDS.SLB"); }, "notimer",
       "Missing SOUNDS.SLB", "Failed to log sounds.slb"},
      {"game", [](StartupTest&, const fs::path& d) { removeFile(d, "GAME.SLB"); }, "notimer",
       "Missing GAME.SLB", "Failed to log game.slb"},
      {"art", [](StartupTest&, const fs::path& d) { removeFile(d, "ART.SLB"); }, "notimer",
       "Missing ART.SLB", "Failed to log art.slb"},
      {"lores", [](StartupTest&, const fs::path& d) { removeFile(d, "LORES.SLB"); }, "notimer",
       "Missing LORES.SLB", "Failed to load lores.slb"},
      {"multip", [](StartupTest&, const fs::path& d) { removeFile(d, "MULTIP.SLB"); },
       "notimer host srv port 3000",
       "Missing MULTIP.SLB", "Failed to log multip.slb"},
      {"values", nullptr, "notimer", "Missing config file.",
       "Failed to locate values configuation file."},
      {"invalid", nullptr, "notimer", "Invalid config file.", "Failed to load configuration file."},
      {"scriptlib", [](StartupTest&, const fs::path&) {}, "notimer script m1.vrx",
       "Failed to log script library for m1: command line was 'notimer script m1.vrx'",
       "Failed to log script library for m1: command line was 'notimer script m1.vrx'"},
      {"skirmish", [](StartupTest&, const fs::path& d) { removeFile(d, "skirmish.cfg"); },
       "notimer skirmish",
       "Failed to load skirmish.cfg", "Failed to load skirmish.cfg"},
      {"scriptfile", [](StartupTest&, const fs::path& d) { removeFile(d, "MISSIONS.SLB"); },
       "notimer", "Unable to locate script.\n", "Unable to locate script.\n"},
      {"scriptstart", [](StartupTest&, const fs::path&) {}, "notimer", "Failed to load script.",
       "Failed to load script."},
  };
  return rows;
}

// Each row must end start-up with a fatal exit whose results file has the row's texts at its start
// and the command line at its end.
TEST_P(StartupFailureTest, EachFailureEndsWithItsTexts) {
  const FailureRow& row = failureRows()[static_cast<size_t>(GetParam())];
  SCOPED_TRACE(row.name);
  // A GAME.SLB with no values.cmp, so the values file cannot be found.
  if (std::string(row.name) == "values") writeGameLibrary("");
  // The default values text must contain "heal_timer_period 2"; if find failed, replace would
  // throw. The value 0 makes the loader reject the file.
  if (std::string(row.name) == "invalid") {
    std::string values = sample_world::defaultValuesText();
    const std::string good = "heal_timer_period 2";
    values.replace(values.find(good), good.size(), "heal_timer_period 0");
    writeGameLibrary(values);
  }
  // Forcing the script start to return 0 makes the script fail to load.
  if (std::string(row.name) == "scriptstart") recorder_.results["VRLScript::Start"] = 0;
  if (row.prepare) row.prepare(*this, dir_.path());

  // Every row must exit; a start-up that reaches its end fails the row.
  ASSERT_TRUE(start(row.commandLine));
  const std::string text = results();
  // Ends at "at line ", so the line number that follows is not compared.
  const std::string expectedStart = "USERMSG=" + row.shortText + "\nSHUTDOWN=Shutdown reason " +
                                    row.detail + ", in file GameClient\\game\\game at line ";
  EXPECT_EQ(text.substr(0, expectedStart.size()), expectedStart) << text;
  const std::string expectedEnd = "\n\nSHUTDOWN=Command Line Passed: '" + row.commandLine + "'\n";
  // Checked first, since a shorter text would make the substr start wrap and throw.
  ASSERT_GE(text.size(), expectedEnd.size());
  EXPECT_EQ(text.substr(text.size() - expectedEnd.size()), expectedEnd) << text;
  // The shutdown ran after the failure, whatever had started.
  EXPECT_TRUE(gGame.shutDown);
  EXPECT_FALSE(platform::screenSaverRunning());
}

// Range is half-open, so instances run from 0 to size minus 1, one per row.
INSTANTIATE_TEST_SUITE_P(Rows, StartupFailureTest,
                         ::testing::Range(0, static_cast<int>(failureRows().size())));

// With MISSIONS.SLB gone, the "scriptfile" row fails; here a loose CITY.VRX lets start-up carry
// on, and city 23 gives Geslo.
TEST_F(StartupTest, OptionalLibrariesMayBeMissing) {
  removeFile(dir_.path(), "MISSIONS.SLB");
  dir_.write("CITY.VRX", "loose script\r\n");
  EXPECT_FALSE(start("notimer city 23"));
  EXPECT_STREQ(gGame.cityName, "Geslo");
}

// A 5000-character argument must appear whole, with no truncation, both in the reason and in the
// final command line.
TEST_F(StartupTest, ScriptLibraryFailureOfAnyLengthIsReportedWhole) {
  const std::string longLine = "notimer script m2 " + std::string(5000, 'x');
  ASSERT_TRUE(start(longLine));
  const std::string text = results();
  EXPECT_NE(text.find("command line was '" + longLine + "'"), std::string::npos);
  EXPECT_NE(text.find("SHUTDOWN=Command Line Passed: '" + longLine + "'\n"), std::string::npos);
}

// VR.CFG asks for full screen and mode 3, GAME.CFG for mode 4; "window" and "mode 2" on the
// command line beat both, while the difficulty still comes from GAME.CFG.
TEST_F(StartupTest, CommandLineWinsOverTheSettingsFiles) {
  dir_.write("VR.CFG", "FullScreen 1\r\nmode 3\r\n");
  // Over the sample world's own GAME.CFG: one file, whatever the case.
  dir_.write("GAME.CFG", "Difficulty 1\nmode 4\n");
  EXPECT_FALSE(start("notimer window mode 2"));
  EXPECT_EQ(gFullScreen, 0);
  EXPECT_EQ(gMode, 2);
  EXPECT_EQ(gDifficulty, 1);  // the player's game.cfg
}

// The rate is 120 ticks per second; one GameTick plus AddGameTicks(8) moves the counter by 9.
// resetGame at both ends keeps the global counter from leaking into other tests.
TEST(GameTicks, CounterAndRate) {
  resetGame();
  int32_t rate = 0;
  const uint32_t before = GetGameTicks(&rate);
  EXPECT_EQ(rate, 120);
  GameTick();
  AddGameTicks(8);
  EXPECT_EQ(GetGameTicks(nullptr) - before, 9u);
  EXPECT_EQ(GetSecondTicks(), GetGameTicks(nullptr));
  resetGame();
}

// Listed cities have names, several sharing one; any other number, -1 included, falls back to
// "CITY" followed by the number.
TEST(CityNames, TableAndUnlisted) {
  const std::vector<std::pair<int32_t, std::string>> rows = {{1, "Pipetown"},
                                                             {4, "CITY4"},
                                                             {7, "Shield Generator"},
                                                             {10, "CITY10"},
                                                             {15, "Shield Generator"},
                                                             {17, "Shield Generator"},
                                                             {21, "Knight Weapon Factory"},
                                                             {22, "CITY22"},
                                                             {23, "Geslo"},
                                                             {24, "CITY24"},
                                                             {-1, "CITY-1"}};
  for (const auto& [city, name] : rows) {
    char buffer[64];
    // The buffer's size goes with it, so the name is written within 64 bytes.
    EXPECT_EQ(CityDisplayName(city, buffer, sizeof buffer), name) << city;
  }
}

// EXTRA.SLB exists only in a separate directory, so it is found only once "cdrom" on the command
// line points there.
TEST_F(ClientTest, LogLibraryTriesTheCdromPath) {
  SLAPI::Init(20, 1);
  test_support::TempDir cd;
  ASSERT_TRUE(slb_writer::writeLibrary((cd / "EXTRA.SLB").string(), {{"a.txt", {'a'}}}));
  EXPECT_FALSE(LogLibrary("EXTRA.SLB"));
  // The path is written with "\" as the system wrote it; the resolver takes it.
  ParseCommandLine(("cdrom " + cd.str() + "\\").c_str());
  EXPECT_TRUE(LogLibrary("EXTRA.SLB"));
  // Unlogged so that the next attempt cannot pass on the library logged by the previous one; it
  // also checks a path with no trailing separator.
  SLAPI::UnlogAll();
  ParseCommandLine(("cdrom " + cd.str()).c_str());
  EXPECT_TRUE(LogLibrary("EXTRA.SLB"));
}

}  // namespace
