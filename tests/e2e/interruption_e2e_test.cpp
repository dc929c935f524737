// Programs killed at seeded moments while they write what the player or the
// other program reads: every save, loadout and results file is then absent,
// the old whole file or the new whole file, and the next start copes.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tools/mission_files/mission_files.h"
#include "tools/sample_world/sample_world.h"

namespace {

namespace fs = std::filesystem;

// Starts a program and kills it after the given time, or as soon as `done`
// holds (or lets it end first); true when the kill struck a running program.
bool runAndKill(const fs::path& program, const std::vector<std::string>& args, const fs::path& dir,
                const std::vector<std::string>& env, std::chrono::milliseconds after,
                const std::function<bool()>& done = {}) {
  std::vector<std::string> argStore{program.string()};
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStore = test_support::environmentWith(env);
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + after;
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline && !(done && done())) {
    if (::waitpid(pid, &status, WNOHANG) == pid) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ::kill(pid, SIGKILL);
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return true;
}

// The lines of a text, split at line feeds.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < text.size()) {
    const size_t end = text.find('\n', from);
    if (end == std::string::npos) {
      lines.push_back(text.substr(from));
      break;
    }
    lines.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  return lines;
}

// A text of the same shape as a whole version: as many lines, the same
// first and last line, and a line end last. The front end's new campaign
// draws its pilots at random, so two runs write different values in the
// same lines; a torn write is a prefix and fails the test.
bool sameShape(const std::string& text, const std::string& version) {
  const std::vector<std::string> a = linesOf(text), b = linesOf(version);
  return !text.empty() && text.back() == '\n' && a.size() == b.size() && a.front() == b.front() &&
         a.back() == b.back();
}

// Absent, byte for byte one of the whole versions, or (for a version that
// holds random values) of its shape.
::testing::AssertionResult absentOrOneOf(const fs::path& file,
                                         const std::vector<std::string>& versions,
                                         const std::string& shapeOf = "") {
  if (!fs::exists(file)) return ::testing::AssertionSuccess();
  const std::string text = test_support::readText(file);
  for (const std::string& v : versions)
    if (text == v) return ::testing::AssertionSuccess();
  if (!shapeOf.empty() && sameShape(text, shapeOf)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << file.filename() << " is broken:\n" << text;
}

// New game, the first briefing, "launch": the front end saves the campaign
// as "tempsave.sav" and writes the loadout before it starts the client (a
// script that keeps running until it is killed with the front end).
constexpr const char* kLaunch =
    "20 click left 400 350\n"
    "40 click left 430 120\n"
    "80 click left 526 521\n";

class FrontEndInterruptedE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sample_world::build(dir.str()));
    dir.write("client.fun", "#!/bin/sh\nsleep 30\n", true);
  }
  std::vector<std::string> env(const std::string& input) {
    dir.write("input.txt", input);
    return {"VORANTIS_INPUT=" + (dir / "input.txt").string()};
  }
  std::vector<std::string> args() { return {"/W", "/NI", "/GE=" + (dir / "client.fun").string()}; }
  test_support::TempDir dir;
};

TEST_F(FrontEndInterruptedE2e, AKillAroundTheLaunchLeavesWholeFiles) {
  // The versions a run that is not interrupted writes: one without the
  // arming, taken as the old files, and the new ones.
  const auto written = [&] {
    return test_support::readText(dir / "tempsave.sav").find("POD_SLOT_END") != std::string::npos &&
           test_support::readText(dir / "terall61.cfg").find("POD_SLOT_END") != std::string::npos;
  };
  runAndKill(test_support::binDir() / "frontend", args(), dir.path(), env(kLaunch),
             std::chrono::seconds(120), written);
  const std::string newSave = test_support::readText(dir / "tempsave.sav");
  const std::string newLoadout = test_support::readText(dir / "terall61.cfg");
  ASSERT_NE(newSave.find("POD_SLOT_END"), std::string::npos) << newSave;
  ASSERT_NE(newLoadout.find("POD_SLOT_END"), std::string::npos) << newLoadout;
  const std::string oldSave = "NAME=Old Pilot\r\nCLAN=0\r\nMISSION=1\r\n";
  const std::string oldLoadout = "POD_SLOT_BEGIN\r\nEMPTY\r\nPOD_SLOT_END\r\n";

  std::mt19937 random(57);
  for (int i = 0; i < 6; i++) {
    dir.write("tempsave.sav", oldSave);
    dir.write("terall61.cfg", oldLoadout);
    // Between the click on "launch" (pass 80, under a second in) and the
    // client's start half a second after the music's fade.
    const auto after = std::chrono::milliseconds(400 + random() % 2600);
    runAndKill(test_support::binDir() / "frontend", args(), dir.path(), env(kLaunch), after);
    SCOPED_TRACE("killed after " + std::to_string(after.count()) + " ms");
    EXPECT_TRUE(absentOrOneOf(dir / "tempsave.sav", {oldSave}, newSave));
    EXPECT_TRUE(absentOrOneOf(dir / "terall61.cfg", {oldLoadout}, newLoadout));
  }
  // With whatever the kills left behind, a new front end starts, and the
  // save loads.
  const auto again = test_support::runProgram(test_support::binDir() / "frontend", {"/W", "/NI"},
                                              dir.path(), env("20 close\n"));
  EXPECT_EQ(again.exitCode, 0) << again.stderrText;
  if (fs::exists(dir / "tempsave.sav")) {
    const auto tool = test_support::runProgram(test_support::binDir() / "campaign_tool",
                                               {"load", "tempsave.sav"}, dir.path(), {});
    EXPECT_EQ(tool.exitCode, 0) << tool.stderrText;
  }
}

// The client's results: a victory typed on the console writes them at
// once; kills fall before, during and after that write.
TEST(ClientInterruptedE2e, AKillAroundTheResultsWriteLeavesWholeResults) {
  test_support::TempDir dir;
  ASSERT_TRUE(sample_world::build(dir.str()));
  const std::string loadout = mission_files::podSlotFile(mission_files::sampleSquad());
  std::string input;
  for (int pass : {10, 20}) {
    input += std::to_string(pass) + " text '\n";
    input += std::to_string(pass + 1) + " text " + (pass == 10 ? "/wobbin" : "/victory") + "\n";
    input += std::to_string(pass + 2) + " key RETURN\n";
  }
  dir.write("keys.txt", input);
  const std::vector<std::string> env = {"VORANTIS_INPUT=" + (dir / "keys.txt").string()};
  const std::string old = "PRIMARY_END_GAME=0\r\nEND_GAMESOUT.CFG\r\n";
  const std::string end = "END_GAMESOUT.CFG\r\n";

  // How long the uninterrupted run takes to write its results.
  dir.write("CITY.CFG", loadout);
  const auto start = std::chrono::steady_clock::now();
  std::chrono::milliseconds written{0};
  {
    std::thread watcher([&] {
      while (!fs::exists(dir / "GamesOut.cfg") &&
             std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      written = std::chrono::duration_cast<std::chrono::milliseconds>(
          std::chrono::steady_clock::now() - start);
    });
    test_support::runProgram(test_support::binDir() / "direct", {"notimer"}, dir.path(), env);
    watcher.join();
  }
  ASSERT_TRUE(fs::exists(dir / "GamesOut.cfg"));
  const std::string results = test_support::readText(dir / "GamesOut.cfg");
  ASSERT_GE(results.size(), end.size());
  ASSERT_EQ(results.substr(results.size() - end.size()), end);

  std::mt19937 random(57);
  for (int i = 0; i < 6; i++) {
    dir.write("GamesOut.cfg", old);
    dir.write("CITY.CFG", loadout);
    // Within a quarter of the write time either side of it.
    const int64_t at = written.count() * (3 + int64_t(random() % 3)) / 4 +
                       int64_t(random() % 50) - 25;
    const auto after = std::chrono::milliseconds(std::max<int64_t>(at, 1));
    runAndKill(test_support::binDir() / "direct", {"notimer"}, dir.path(), env, after);
    SCOPED_TRACE("killed after " + std::to_string(after.count()) + " ms");
    if (fs::exists(dir / "GamesOut.cfg")) {
      const std::string text = test_support::readText(dir / "GamesOut.cfg");
      EXPECT_GE(text.size(), end.size());
      if (text.size() >= end.size()) {
        EXPECT_EQ(text.substr(text.size() - end.size()), end) << text;
      }
    }
    EXPECT_TRUE(absentOrOneOf(dir / "CITY.CFG", {loadout}));
  }
}

}  // namespace
