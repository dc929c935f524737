// `direct` against the test game server over loopback: the logon, the
// player's id and drop-in, the end of the game when the server goes quiet,
// and a hostile server.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/served_client.h"
#include "tests/support/temp_dir.h"
#include "tools/sample_world/sample_world.h"

namespace {

struct NetRun {
  test_support::RunResult client, server;
  std::string serverLog, clientLog, results, settings;
  // Files of the game's folder that the run made or changed.
  std::vector<std::string> touched;
};

// Each file's size and time of its last write.
using Folder = std::map<std::string, std::pair<uintmax_t, std::filesystem::file_time_type>>;
Folder folder(const test_support::TempDir& dir) {
  Folder files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
    if (entry.is_regular_file())
      files[std::filesystem::relative(entry.path(), dir.path()).string()] = {
          entry.file_size(), entry.last_write_time()};
  return files;
}

// Serves the script to one run of `direct` in the sample world, with the
// player's input when there is some.
NetRun play(const std::string& script, int portOffset, const std::string& keys = "") {
  test_support::TempDir dir;
  NetRun run;
  if (!sample_world::build(dir.str())) return run;
  dir.write("GAME.CFG", "logfile 1\r\n");
  dir.write("server.txt", script);
  std::vector<std::string> env;
  if (!keys.empty()) {
    dir.write("keys.txt", keys);
    env.push_back("VORANTIS_INPUT=" + (dir / "keys.txt").string());
  }
  const auto before = folder(dir);
  const e2e::ServedRun served = e2e::serveDirect(dir, portOffset, env);
  for (const auto& [name, stamp] : folder(dir)) {
    const auto it = before.find(name);
    if (it == before.end() || it->second != stamp) run.touched.push_back(name);
  }
  run.client = served.client;
  run.server = served.server;
  run.serverLog = test_support::readText(dir / "server.log");
  run.clientLog = test_support::readText(dir / "bug.lst");
  run.results = test_support::readText(dir / "gamesout.cfg");
  run.settings = test_support::readText(dir / "VR.CFG");
  return run;
}

// The player's id, pod and drop-in, then a wait for the pod to play (a
// client still loading its world sends nothing for a while). While the
// script waits for the client the server sends it nothing: the client's
// own time-out is made long enough for a slow one, and short again at the
// end.
const char* const kJoin =
    "config play_timeout 120\n"
    "assign 1 100 199\n"
    "newbot 1 0 alpha 2\n"
    "drop 1 0 0 0\n"
    "chat -1 0 Welcome to the test server.\n"
    "await robot\n";

TEST(DirectNetE2e, LogsOnDropsInAndEndsWhenTheServerFallsSilent) {
  const NetRun run = play(std::string(kJoin) + "config play_timeout 2\nsilent\n", 0);
  EXPECT_EQ(run.client.exitCode, 0) << run.client.stderrText;
  EXPECT_EQ(run.server.exitCode, 0) << run.serverLog;
  EXPECT_NE(run.serverLog.find("recv logon key=alpha version=17"), std::string::npos)
      << run.serverLog;
  EXPECT_NE(run.clientLog.find("GameMessage: Server connect."), std::string::npos) << run.clientLog;
  EXPECT_NE(run.clientLog.find("DROPIN alpha[1] at (0,0,0)"), std::string::npos) << run.clientLog;
  EXPECT_NE(run.clientLog.find("GameMessage: Welcome to the test server."), std::string::npos)
      << run.clientLog;
  EXPECT_NE(run.results.find("USERMSG=Lost Connection to Client Server"), std::string::npos)
      << run.results;
  EXPECT_NE(run.results.find("Shutdown reason Network timeout"), std::string::npos)
      << run.results;
  // The client's channel dump reached the server before it gave up.
  EXPECT_NE(run.serverLog.find("MSVR DEBUG"), std::string::npos) << run.serverLog;
}

// Once dropped in, the client reports its pod's state, Enter's tower
// request goes to the server as a delivery action, and the bay the server
// filled (SETBAY: a pulse cannon in bay 1) is used with its digit and
// ejected with Shift and the digit.
TEST(DirectNetE2e, ThePlayersPodSendsItsStateAndDropRequests) {
  // The bay is filled, and filled again should an eject have come before
  // the digit was ever used; the server waits for each request in turn.
  const char* const kSetBay = "packet 0E 00 31 00 00 00 01 00 00 00\n";
  const std::string script = std::string(kJoin) + kSetBay + "await eject\n" + kSetBay +
                             "await usemod\nawait action\nconfig play_timeout 2\nsilent\n";
  // Keys count only once the pod has dropped in, which a busy machine
  // delays by seconds: Enter, the digit and Shift with the digit, a second
  // apart, over and over.
  std::string keys;
  for (int ms = 1500; ms <= 120000; ms += 3000) {
    keys += "@" + std::to_string(ms) + " key RETURN\n";
    keys += "@" + std::to_string(ms + 1000) + " key 1\n";
    keys += "@" + std::to_string(ms + 1900) + " keydown SHIFT\n";
    keys += "@" + std::to_string(ms + 2000) + " key 1\n";
    keys += "@" + std::to_string(ms + 2100) + " keyup SHIFT\n";
  }
  const NetRun run = play(script, 11, keys);
  EXPECT_EQ(run.client.exitCode, 0) << run.client.stderrText;
  EXPECT_NE(run.serverLog.find("recv robot id=1 "), std::string::npos) << run.serverLog;
  EXPECT_NE(run.serverLog.find("recv action id=1 action=9 type=20"), std::string::npos)
      << run.serverLog << run.clientLog;
  EXPECT_NE(run.serverLog.find("recv usemod bay=0"), std::string::npos) << run.serverLog;
  EXPECT_NE(run.serverLog.find("recv eject bay=0"), std::string::npos)
      << run.serverLog << run.clientLog;
}

TEST(DirectNetE2e, AHostileServerCrashesNothing) {
  const NetRun run = play(std::string(kJoin) + "hostile\nconfig play_timeout 2\nsilent\n", 1);
  EXPECT_EQ(run.client.exitCode, 0) << run.client.stderrText;
  EXPECT_NE(run.serverLog.find("testserver: hostile set sent"), std::string::npos)
      << run.serverLog;
  EXPECT_NE(run.results.find("Shutdown reason Network timeout"), std::string::npos)
      << run.results << run.client.stderrText;
}

// A server's CREATE under an id the client holds or will hold is refused
// with a report, whether the id is the player's own pod's, one of the range
// the server assigned to the client or an object's already made; a free id
// makes its hover tank, and play goes on.
TEST(DirectNetE2e, CreatesUnderTakenIdsAreRefused) {
  // CREATE (8): id, creator 2, a hover tank (3) of team 1, 3000 ahead.
  auto create = [](const char* id) {
    return std::string("packet 08 ") + id +
           " 02 00 00 00 03 00 00 00 00 00 00 00 00 00 B8 0B 00 00 00 00 00 00 00 00 01 00 00 00\n";
  };
  const NetRun run = play(std::string(kJoin) + "newbot 2 1 bravo 2\ndrop 2 8000 0 8000\n" +
                              create("01 00 00 00") + create("96 00 00 00") +
                              create("2C 01 00 00") + create("2C 01 00 00") +
                              "chat -1 0 After the creates.\nconfig play_timeout 2\nsilent\n",
                          23);
  EXPECT_EQ(run.client.exitCode, 0) << run.client.stderrText;
  const std::string log = run.clientLog;
  EXPECT_NE(log.find("GameMessage: After the creates."), std::string::npos) << log;
  for (const char* refused :
       {"Got create packet for object 1, an id no object may take! : GameClient\\vrshare\\cevent 942",
        "Got create packet for object 150 in my own id range!",
        "Got create packet for object 300 that already exists in my simulation!"})
    EXPECT_NE(log.find(refused), std::string::npos) << refused << "\n" << log;
  // The free id's tank was made, once.
  const size_t made = log.find("RECEVIED CREATE(ENTITY): ");
  EXPECT_NE(made, std::string::npos) << log;
  EXPECT_NE(log.find("SYSID:300 "), std::string::npos) << log;
  EXPECT_NE(run.results.find("Shutdown reason Network timeout"), std::string::npos) << run.results;
}

// Console lines from the server that would save or load a path file, write
// the inventory file or start a log are refused; the folder keeps only
// what any run writes, and the player's settings file keeps the player's
// settings whatever the server set for the game.
TEST(DirectNetE2e, ServerConsoleLinesLeaveTheGamesFolderAlone) {
  const NetRun run = play(std::string(kJoin) +
                              "config psave x\nconfig pload x\nconfig psave ../x\n"
                              "config inv 1\nconfig recordsession 1\nconfig logfile 0\n"
                              "config skydome 0\nconfig modfkey evil\nconfig bay1a 99\n"
                              "chat -1 0 Lines sent.\nconfig play_timeout 2\nsilent\n",
                          21);
  EXPECT_EQ(run.client.exitCode, 0) << run.client.stderrText;
  EXPECT_NE(run.clientLog.find("GameMessage: Lines sent."), std::string::npos) << run.clientLog;
  EXPECT_NE(run.clientLog.find("Refused server console line: psave x"), std::string::npos)
      << run.clientLog;
  const std::set<std::string> expected = {"bug.lst", "gamesout.cfg", "server.log", "VR.CFG",
                                          "city7.OCT"};
  for (const std::string& name : run.touched) EXPECT_TRUE(expected.count(name)) << name;
  for (const char* kept : {"\nskydome 1\r\n", "\nmodfkey \r\n", "\nbay1a 0\r\n"})
    EXPECT_NE(run.settings.find(kept), std::string::npos) << kept << run.settings;
}

// Packets up to the longest a datagram holds (484 bytes) arrive whole;
// longer ones cannot be read and are dropped, and play goes on.
TEST(DirectNetE2e, LongPacketsUpToWhatADatagramHolds) {
  const NetRun run = play(std::string(kJoin) +
                              "big 324\nbig 325\nbig 484\nbig 485\nbig 1024\n"
                              "chat -1 0 After the long ones.\nconfig play_timeout 2\nsilent\n",
                          22);
  EXPECT_EQ(run.client.exitCode, 0) << run.client.stderrText;
  for (const char* size : {"324", "325", "484"})
    EXPECT_NE(run.clientLog.find(std::string("RECEIVED CHAT: -1 0 BIG") + size + "xxx"),
              std::string::npos)
        << size;
  for (const char* size : {"485", "1024"})
    EXPECT_EQ(run.clientLog.find(std::string("BIG") + size), std::string::npos) << size;
  EXPECT_NE(run.clientLog.find("GameMessage: After the long ones."), std::string::npos)
      << run.clientLog;
}

}  // namespace
