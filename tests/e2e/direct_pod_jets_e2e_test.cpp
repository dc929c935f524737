// The pod's jet jump and another player's pod in real runs: a jet jump
// lands and the pod walks on, and a pod walked on one client walks on the
// other.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/console_input.h"
#include "tests/support/temp_dir.h"
#include "tools/mission_files/mission_files.h"
#include "tools/sample_world/sample_world.h"

namespace {

using e2e::console;

struct Pos {
  int x = 0, y = 0, z = 0;
};

// Every "<mark>x,y,z" of the text, in order.
std::vector<Pos> positions(const std::string& text, const std::string& mark) {
  std::vector<Pos> out;
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
    Pos p;
    if (std::sscanf(text.c_str() + at + mark.size(), "%d,%d,%d", &p.x, &p.y, &p.z) == 3)
      out.push_back(p);
  }
  return out;
}

double flat(const Pos& a, const Pos& b) {
  return std::hypot(double(b.x) - a.x, double(b.z) - a.z);
}

// The player alone, with one module of its own in bay 1.
void writeSquad(const test_support::TempDir& dir, const char* module) {
  mission_files::PodSlotFile squad = mission_files::sampleSquad();
  squad.slots.resize(1);
  squad.slots[0].fixedModules.clear();
  squad.slots[0].userModules = {module};
  dir.write("CITY.CFG", mission_files::podSlotFile(squad));
}

std::vector<Pos> play(const test_support::TempDir& dir, const std::string& input) {
  dir.write("keys.txt", input);
  const auto run =
      test_support::runProgram(test_support::binDir() / "direct", {"notimer"}, dir.path(),
                               {"VORANTIS_INPUT=" + (dir / "keys.txt").string()});
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  const std::string log = test_support::readText(dir / "bug.lst");
  EXPECT_EQ(log.find("Shutdown reason"), std::string::npos) << log;
  return positions(log, "GameMessage: Pos: ");
}

// Bay 1's jump jet throws the pod up; it lands, and the Up arrow walks it
// as far as a pod that never jumped.
TEST(DirectPodJetsE2e, AJetJumpLandsAndThePodWalksOn) {
  std::vector<Pos> walked[2];
  for (int jumped = 0; jumped < 2; ++jumped) {
    test_support::TempDir dir;
    ASSERT_TRUE(sample_world::build(dir.str()));
    dir.write("GAME.CFG", "logfile 1\r\n");
    writeSquad(dir, "M_JUMPJET");
    // The pod comes down from its drop first (a placing console command
    // would empty its bays).
    std::string input;
    input += console(300, "/pos");
    if (jumped) input += "310 key 1\n";
    // The jump's top, then the pod back on the ground.
    input += console(320, "/pos");
    input += console(450, "/pos");
    input += "460 keydown UP\n560 keyup UP\n";
    input += console(570, "/pos");
    input += "600 close\n";
    walked[jumped] = play(dir, input);
    ASSERT_EQ(walked[jumped].size(), 4u);
  }
  const std::vector<Pos>& j = walked[1];
  EXPECT_LT(j[1].y, j[0].y - 1000) << "the jet threw the pod up";
  EXPECT_LT(std::abs(j[2].y - j[0].y), 200) << "and it came down";
  const double plain = flat(walked[0][2], walked[0][3]);
  const double after = flat(j[2], j[3]);
  EXPECT_GT(plain, 1000);
  EXPECT_GT(after, plain * 0.9) << "the landed pod walks as one that never jumped";
}

// Two clients on one test server: the first walks its pod, the second plays
// that pod from the first one's state packets. Each packet finds the pod the
// second client shows near where the first one has it: it walked there.
TEST(DirectPodJetsE2e, APodWalkedOnOneClientWalksOnTheOther) {
  test_support::TempDir walker, watcher;
  ASSERT_TRUE(sample_world::build(walker.str()));
  ASSERT_TRUE(sample_world::build(watcher.str()));
  for (const test_support::TempDir* d : {&walker, &watcher}) d->write("GAME.CFG", "logfile 1\r\n");
  // Both see both pods. Both wait for the walker: once it has sent its
  // pod's state 40 times, however slowly it runs beside the watcher, the
  // server falls silent to both and the clients end. Till then neither
  // client gives up on a server that only relays the other one's pod.
  const char* const kHead = "config play_timeout 120\n";
  const char* const kTail = "config play_timeout 2\nsilent\n";
  walker.write("server1.txt", std::string(kHead) +
                                  "assign 1 100 199\nnewbot 1 0 alpha 2\nnewbot 2 1 beta 2\n"
                                  "drop 1 0 0 0\ndrop 2 0 0 -8000\nawait robot 40\n" +
                                  kTail);
  walker.write("server2.txt", std::string(kHead) +
                                  "assign 2 200 299\nnewbot 2 1 beta 2\nnewbot 1 0 alpha 2\n"
                                  "drop 2 0 0 -8000\ndrop 1 0 0 0\nawaitpeer robot 40\n" +
                                  kTail);
  // The walker holds Up from its first second on.
  walker.write("keys.txt", "@1000 keydown UP\n");
  const int base = 20000 + (getpid() * 2 + 7) % 29000;
  const std::string port1 = std::to_string(base), port2 = std::to_string(base + 1000);
  const std::string server = (test_support::binDir() / "testserver").string() + " --port " +
                             port1 + " --pair " + port2 +
                             " --quiet 8 --script server1.txt --script2 server2.txt > server.log 2>&1";
  test_support::RunResult serverRun, walkerRun, watcherRun;
  std::atomic<bool> served = false;
  std::thread serving([&] {
    serverRun = test_support::runProgram("/bin/sh", {"-c", server}, walker.path(), {});
    served = true;
  });
  test_support::pollUntil(
      [&] {
        return served || test_support::readText(walker / "server.log").find("serving on") !=
                             std::string::npos;
      },
      120000);
  std::thread watching([&] {
    watcherRun = test_support::runProgram(test_support::binDir() / "direct",
                                          {"host", "127.0.0.1", "port", port2, "key", "alpha"},
                                          watcher.path(), {});
  });
  walkerRun = test_support::runProgram(
      test_support::binDir() / "direct", {"host", "127.0.0.1", "port", port1, "key", "alpha"},
      walker.path(), {"VORANTIS_INPUT=" + (walker / "keys.txt").string()});
  watching.join();
  serving.join();
  const std::string serverLog = test_support::readText(walker / "server.log");
  const std::string watched = test_support::readText(watcher / "bug.lst");
  EXPECT_EQ(walkerRun.exitCode, 0) << walkerRun.stderrText;
  EXPECT_EQ(watcherRun.exitCode, 0) << watcherRun.stderrText;
  EXPECT_EQ(serverRun.exitCode, 0) << serverLog;

  // The walker's pod as it sent it.
  std::vector<Pos> trail;
  for (size_t at = serverLog.find("recv robot id=1 "); at != std::string::npos;
       at = serverLog.find("recv robot id=1 ", at + 1)) {
    const size_t pos = serverLog.find("pos=", at);
    Pos p;
    if (pos != std::string::npos &&
        std::sscanf(serverLog.c_str() + pos + 4, "%d,%d,%d", &p.x, &p.y, &p.z) == 3)
      trail.push_back(p);
  }
  ASSERT_GE(trail.size(), 10u) << serverLog;
  double farthest = 0;
  for (const Pos& p : trail) farthest = std::max(farthest, flat(trail.front(), p));
  EXPECT_GT(farthest, 20000) << "the walker walked";

  // The watcher's distance from each packet to the pod it showed.
  std::vector<double> gaps;
  const std::string mark = "dist: ";
  for (size_t at = watched.find(mark); at != std::string::npos; at = watched.find(mark, at + 1))
    gaps.push_back(std::atof(watched.c_str() + at + mark.size()));
  ASSERT_GE(gaps.size(), 10u) << watched;
  // The first packets find the pod where it was dropped in; from then on
  // the shown pod keeps up, never so far behind that it would be snapped.
  const double worst = *std::max_element(gaps.begin() + 3, gaps.end());
  EXPECT_LT(worst, 5000) << watched;
}

}  // namespace
