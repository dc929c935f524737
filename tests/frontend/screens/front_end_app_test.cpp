/*
 * Exercises the front end's hand-off to the game client: building the client's argument string,
 * reading game.cfg, starting the client after a delay, polling it until it exits and then
 * returning to a chosen screen. Command-line options and the mp.go marker are tested here as well.
 * Most tests run on the fixture's process object, which records each start and hands out queued
 * exit codes. The last test switches to the system process layer and runs a real shell script in
 * its own folder.
 */
#include "frontend/screens/front_end_app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/os/path.h"
#include "platform/os/system.h"
#include "tests/frontend/screens/screens_fixture.h"

namespace screenstest {
namespace {

// A script makes "script <name>" and no script makes "skirmish". Options follow when given, and
// "cdrom <folder>" follows only for a non-empty disc.
TEST(ClientArgumentsTest, EveryBuilderAndCombination) {
  struct Case {
    const char* script;
    const char* options;
    const char* disc;
    const char* expected;
  };
  const Case cases[] = {
      {"m1.vrx", "GLIDE WINDOW", "E:\\Vorantis2", "script m1.vrx GLIDE WINDOW cdrom E:\\Vorantis2"},
      {"m1.vrx", "GLIDE", "", "script m1.vrx GLIDE"},
      {"m1.vrx", nullptr, "E:\\Vorantis2", "script m1.vrx cdrom E:\\Vorantis2"},
      {"m1.vrx", nullptr, "", "script m1.vrx"},
      {nullptr, "WINDOW", "E:\\Vorantis2", "skirmish WINDOW cdrom E:\\Vorantis2"},
      {nullptr, "GLIDE WINDOW", "", "skirmish GLIDE WINDOW"},
      {nullptr, nullptr, "E:\\Vorantis2", "skirmish cdrom E:\\Vorantis2"},
      {nullptr, nullptr, "", "skirmish"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClientArguments(c.script, c.options, c.disc), c.expected);
  }
}

class FrontEndAppTest : public ScreensTest {};

TEST_F(FrontEndAppTest, LaunchReadsGameCfgAndTheMusicLibrarysFolder) {
  dir.write("game.cfg", "Direct3D 0\r\nMusicOn 0\r\nFullScreen 0\r\nlonely\r\n");
  // Without "overmusic.slb" anywhere: no disc words.
  fe->LaunchScript("m1.vrx");
  // Direct3D 0 gives GLIDE and FullScreen 0 gives WINDOW. The key "lonely", which has no value, is
  // passed over without harm.
  EXPECT_EQ(fe->clientArguments, "script m1.vrx GLIDE WINDOW");
  EXPECT_FALSE(fe->IsSkirmish());
  EXPECT_TRUE(switcher->IsFading());
  EXPECT_EQ(switcher->afterFadeState, 35);
  EXPECT_TRUE(fe->IsMusicEnabled()) << "a launch reads only the display keys";

  // In the data folder of a drive: its folder travels as "cdrom".
  platform::setDriveRoot(dir / "drive");
  dir.write("drive/Vorantis2/overmusic.slb", "x");
  SetDataRoot("Vorantis2");
  dir.write("game.cfg", "Direct3D 1\r\nFullScreen 1\r\n");
  fe->LaunchSkirmish();
  // The music library sits in the data folder under the drive root, so that folder goes along as
  // "cdrom". With Direct3D 1 and FullScreen 1, no option words are added.
  EXPECT_EQ(fe->clientArguments, "skirmish cdrom C:\\Vorantis2");
  EXPECT_TRUE(fe->IsSkirmish());

  // A folder with a blank would split the client's words: left out.
  dir.write("drive/My Games/overmusic.slb", "x");
  SetDataRoot("My Games");
  fe->LaunchScript("m1.vrx");
  EXPECT_EQ(fe->clientArguments, "script m1.vrx");
  EXPECT_TRUE(traced("cdrom left out"));

  // In the current folder: no disc words either.
  dir.write("overmusic.slb", "x");
  fe->LaunchSkirmish();
  EXPECT_EQ(fe->clientArguments, "skirmish");
  // Puts the drive and data roots back so later tests start from their defaults.
  platform::setDriveRoot("/");
  SetDataRoot("\\");
}

TEST_F(FrontEndAppTest, GameCfgVolumesStayInRange) {
  fe->SetSoundAvailable(true);
  dir.write("game.cfg", "MusicOn 1\r\nMusicVolume 2000000000\r\nSoundEffectsVolume -9\r\n");
  fe->ReadGameCfg(true);
  // 2000000000 is clamped to 127 and -9 to 0.
  EXPECT_EQ(fe->MusicVolume(), 127);
  EXPECT_EQ(fe->effectsVolume, 0);
  // The file switches the music before it gives its volume: a volume saved
  // with the music off is kept for when it comes on.
  dir.write("game.cfg", "MusicOn 0\r\nMusicVolume 40\r\n");
  fe->ReadGameCfg(true);
  EXPECT_FALSE(fe->IsMusicEnabled());
  EXPECT_EQ(fe->MusicVolume(), 40);
}

TEST_F(FrontEndAppTest, ClientLifeFromStartToReturn) {
  dir.write("my client.fun", "#!/bin/sh\n", true);
  fe->clientProgram = "my client.fun";
  fe->clientDirectory = "/games/vorantis two";
  fe->SetReturnScreen(26);
  // An earlier mission's results, whole and won.
  dir.write("GamesOut.cfg", "PRIMARY_END_GAME=1\r\nEND_GAMESOUT.CFG\r\n");
  fe->LaunchSkirmish();
  fe->StartClient();
  // The program name contains a blank and so is quoted. The folder is not part of the command
  // line; it is handed to the start separately, as the "@" in the record below shows.
  EXPECT_EQ(fe->commandLine, "\"my client.fun\" skirmish");
  EXPECT_FALSE(fe->appFlags & APP_ACTIVE);
  EXPECT_EQ(fe->root, nullptr) << "the screens go while the client runs";
  // The client is started only at 500 ms on the front end's clock, and its screens are torn down
  // before then.
  EXPECT_EQ(fe->launchAtMs, 500);

  fe->Update(40);
  fe->Update(40);
  EXPECT_EQ(fe->framesToSkip, 0);
  EXPECT_EQ(fe->clockMs, 80);
  // Polls in 40 ms updates until the start happens, failing the test if the clock reaches 1000 ms
  // first.
  while (process->started.empty()) {
    ASSERT_LT(fe->clockMs, 1000);
    fe->Update(40);
  }
  EXPECT_GE(fe->clockMs, 500);
  EXPECT_EQ(process->started,
            std::vector<std::string>{"\"my client.fun\" skirmish @ /games/vorantis two"});
  EXPECT_EQ(fe->launchAtMs, 0);
  // Results left by an earlier client are deleted at start, so a stale win cannot be read back.
  EXPECT_FALSE(std::filesystem::exists(dir / "GamesOut.cfg")) << "no stale results for this client";

  // Exit code 259 means the client still runs. Only on the third poll, which sees 0, does the
  // front end reactivate, sleep 500 ms once, stop watching, and keep return screen 26.
  process->codes = {259, 259, 0};
  fe->Update(40);
  fe->Update(40);
  EXPECT_FALSE(fe->appFlags & APP_ACTIVE) << "259: still running";
  EXPECT_EQ(process->slept, 0u);
  fe->Update(40);
  EXPECT_TRUE(fe->appFlags & APP_ACTIVE);
  EXPECT_EQ(process->slept, 500u);
  EXPECT_FALSE(process->watching);
  EXPECT_EQ(fe->returnScreen, 26);
}

TEST_F(FrontEndAppTest, FatalTextsOfTheClientStart) {
  platform::ScopedExitThrows throws;
  // ScopedExitThrows turns the exit into a ProcessExit exception. A program that does not exist is
  // fatal at once.
  EXPECT_THROW(fe->StartProcess(".", "missing.fun", "skirmish"), platform::ProcessExit);
  dir.write("direct.fun", "x");
  // A program that exists but fails to start is not fatal at once. The two 300 ms updates pass,
  // and only the 600 ms update throws.
  process->startSucceeds = false;
  fe->StartProcess(".", "direct.fun", "skirmish");
  fe->Update(300);
  fe->Update(300);
  EXPECT_THROW(fe->Update(600), platform::ProcessExit);
}

TEST_F(FrontEndAppTest, OptionsAndTheMpGoMarker) {
  // Option names match without regard to case. An option that needs a value but gets null adds to
  // errorCount.
  fe->HandleOption("/gamepath", "D:\\Game");
  EXPECT_EQ(fe->clientDirectory, "D:\\Game");
  fe->HandleOption("/GE", "client.fun");
  EXPECT_EQ(fe->clientProgram, "client.fun");
  fe->HandleOption("/GAMEPATH", nullptr);
  EXPECT_EQ(fe->errorCount, 1);
  fe->HandleOption("/NoSound", nullptr);
  EXPECT_FALSE(fe->soundAllowed);
  // A marker that cannot be written: the front end stays and says so.
  dir.write("mp.go/keep", "x");
  fe->WriteMpGo();
  EXPECT_FALSE(fe->appFlags & APP_QUIT);
  ASSERT_EQ(modalCount(), 1);
  fe->RemoveModal(fe->modalStack.back());
  std::filesystem::remove_all(dir / "mp.go");
  fe->WriteMpGo();
  EXPECT_TRUE(fe->appFlags & APP_QUIT);
  std::ifstream in(dir / "mp.go", std::ios::binary);
  // Once the path is free, the marker holds "yes\r\n" and the app is set to quit.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "yes\r\n");
}

TEST_F(FrontEndAppTest, RealClientIsStartedInItsFolderAndWaitedFor) {
  // The script writes args.txt by a relative path, so finding that file in "game dir" proves the
  // client ran there. Its exit code of 7 still returns control, and polling is bounded at 500
  // rounds of 40 ms.
  fe->SetProcessLayer(MakeSystemProcessLayer());
  dir.write("game dir/client.fun", "#!/bin/sh\nsleep 0.2\necho \"$@\" > args.txt\nexit 7\n", true);
  fe->clientProgram = (dir / "game dir/client.fun").string();
  fe->clientDirectory = (dir / "game dir").string();
  fe->SetReturnScreen(22);
  fe->LaunchSkirmish();
  fe->StartClient();
  int polls = 0;
  while (!(fe->appFlags & APP_ACTIVE)) {
    ASSERT_LT(polls++, 500) << "the client never ended";
    platform::sleepMs(40);
    fe->Update(40);
  }
  std::ifstream in(dir / "game dir/args.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "skirmish\n");
}

}  // namespace
}  // namespace screenstest
