// Runs the real launch program in a scratch installation whose front end,
// client, hub program and browser are small recording scripts.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::readText;
using test_support::RunResult;
using test_support::TempDir;

// Each script appends "name|arguments|working directory" to the file named by CALL_LOG.
constexpr const char* kRecord = "echo \"$(basename \"$0\")|$*|$(pwd)\" >> \"$CALL_LOG\"\n";

class LaunchRun : public ::testing::Test {
 protected:
  // The launcher runs in Game; the registry file names Install and Hub.
  void SetUp() override {
    game = root.path() / "Game";
    install = root.path() / "Install";
    hub = root.path() / "Hub";
    fs::create_directories(game);
    fs::create_directories(install);
    fs::create_directories(hub);
    log = root.path() / "calls.log";
    // The front end's own log line is already written when it counts, so n is 1 on its first run.
    // If n is listed in FE_ONLINE_RUNS, it writes mp.go in its working directory.
    writeScript(game / "frontend.fun",
                std::string(kRecord) +
                    "n=$(grep -c '^frontend.fun|' \"$CALL_LOG\")\n"
                    "for r in $FE_ONLINE_RUNS; do [ \"$r\" = \"$n\" ] && echo yes > mp.go; done\n"
                    "exit 0\n");
    // The direct client always exits 4.
    writeScript(game / "direct.fun", std::string(kRecord) + "exit 4\n");
    // HUB_WEB goes through printf into web.dat. HUB_MODE picks one of four outcomes: quit exits 1,
    // nogame exits 2, gone writes the id 999999999, and nopid leaves no hubproc.dat. Otherwise a
    // background game sleeps 0.3 seconds, logs "game|code" and exits with GAME_CODE, while its
    // process id is written followed by HUB_PID_END.
    writeScript(
        hub / "launcher.exe",
        std::string(kRecord) +
            "[ -n \"$HUB_WEB\" ] && printf \"$HUB_WEB\" > web.dat\n"
            "case \"$HUB_MODE\" in\n"
            "  quit) exit 1;;\n"
            "  nogame) exit 2;;\n"
            "  gone) printf '999999999\\n' > hubproc.dat; exit 0;;\n"
            "  nopid) rm -f hubproc.dat; exit 0;;\n"
            "esac\n"
            "sh -c 'sleep 0.3; echo \"game|$GAME_CODE\" >> \"$CALL_LOG\"; exit $GAME_CODE' &\n"
            "printf \"%d$HUB_PID_END\" $! > hubproc.dat\n"
            "exit 0\n");
    // With BROWSER_CODE unset, "exit" returns the status of the echo, which is 0.
    writeScript(root.path() / "browser",
                "echo \"browser|$*\" >> \"$CALL_LOG\"\nexit $BROWSER_CODE\n");
    registry(true, true);
  }

  static void writeScript(const fs::path& p, const std::string& body) {
    std::ofstream(p) << "#!/bin/sh\n" << body;
    fs::permissions(p, fs::perms::owner_all, fs::perm_options::add);
  }

  void registry(bool installKey, bool hubKey) {
    // An empty value leaves that key out of the file.
    registryValues(installKey ? quoted(install) : "", hubKey ? quoted(hub) : "");
  }

  // Each "Directory" value as the store writes it after "=" (empty: no key).
  void registryValues(const std::string& installValue, const std::string& hubValue) {
    // The file is registry export text with CRLF line ends.
    std::string text = "REGEDIT4\r\n\r\n";
    if (!installValue.empty())
      text += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Ostravane\\VRII32]\r\n\"Directory\"=" + installValue +
              "\r\n\r\n";
    if (!hubValue.empty())
      text += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Ostravane\\Launcher]\r\n\"Directory\"=" + hubValue +
              "\r\n";
    std::ofstream(root.path() / "registry.reg") << text;
  }

  static std::string quoted(const fs::path& p) { return "\"" + p.string() + "\""; }

  // "hex(type):" followed by the bytes of each piece, a piece "" being one 0 byte.
  static std::string hexValue(const char* type, const std::vector<std::string>& pieces) {
    // For example, hexValue("(2)", {"ab", ""}) gives "hex(2):61,62,00". A comma goes before each
    // byte except the first, which is found by the output still ending in ':'.
    std::string out = std::string("hex") + type + ":";
    char buf[4];
    auto add = [&](unsigned char b) {
      std::snprintf(buf, sizeof buf, "%02x", b);
      if (out.back() != ':') out += ',';
      out += buf;
    };
    for (const std::string& piece : pieces) {
      if (piece.empty()) add(0);
      for (char c : piece) add(static_cast<unsigned char>(c));
    }
    return out;
  }

  RunResult run(const std::vector<std::string>& args, const std::vector<std::string>& extra = {}) {
    // HUB_PID_END holds a backslash and an n, which the launcher script's printf turns into a line
    // feed.
    std::vector<std::string> env{"CALL_LOG=" + log.string(),
                                 "VORANTIS_REGISTRY=" + (root.path() / "registry.reg").string(),
                                 "VORANTIS_BROWSER=" + (root.path() / "browser").string(),
                                 "VORANTIS_HEADLESS=1", "HUB_PID_END=\\n"};
    env.insert(env.end(), extra.begin(), extra.end());  // later entries win
    // The launcher runs from the game folder.
    return test_support::runProgram(test_support::binDir() / "launch", args, game, env);
  }

  std::vector<std::string> calls() const {
    std::vector<std::string> out;
    std::istringstream in(readText(log));
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }

  std::string fe(const std::string& args) const {
    // The expected log line for the front end: it runs in the game folder.
    return "frontend.fun|" + args + "|" + game.string();
  }
  std::string hubCall() const {
    // The hub program gets the install path joined with a backslash and launch.dat, and runs in
    // the install folder.
    return "launcher.exe|" + install.string() + "\\launch.dat|" + install.string();
  }
  static std::string fatal(const std::string& message) {
    // Expected messages carry the "Fatal Error: " prefix twice and end in a line feed.
    return "VRII launch: Fatal Error: Fatal Error: " + message + "\n";
  }

  TempDir root;
  fs::path game, install, hub, log;
};

TEST_F(LaunchRun, SinglePlayerOnly) {
  // Without FE_ONLINE_RUNS, the front end never asks for multi-player, so it is the only call.
  const auto r = run({});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.stderrText, "");
  EXPECT_EQ(calls(), std::vector<std::string>{fe("")});
}

TEST_F(LaunchRun, HubRoadFollowsTheGameAndReturnsToTheFrontEnd) {
  // /demo picks game code VRIIDEMO and port 21131. The first front-end run asks for multi-player,
  // and after the game the front end runs again with /NI.
  const auto r = run({"/demo"}, {"FE_ONLINE_RUNS=1", "HUB_MODE=game", "GAME_CODE=0"});
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(calls(), (std::vector<std::string>{fe(""), hubCall(), "game|0", fe("/NI")}));
  EXPECT_EQ(readText(install / "launch.dat"),
            "UPPORT=5535\r\nGAME=VRIIDEMO\r\nFULLGAMENAME=Vorantis II\r\nGAMEFILE=DIRECT.FUN\r\n"
            "GAMEHOST=hub.vorantis.net\r\nGAMEPORT=21131\r\nGAMEPARAM=/W\r\n");
  // Both hubproc.dat and the front end's mp.go are gone after the run.
  EXPECT_FALSE(fs::exists(install / "hubproc.dat"));
  EXPECT_FALSE(fs::exists(game / "mp.go"));
}

TEST_F(LaunchRun, HubAndGameExitCodes) {
  struct Case {
    const char* name;
    std::vector<std::string> env;
    std::vector<std::string> tail;  // calls after the first front end and the hub
    int exitCode = 0;
    std::string message = "";
  } cases[] = {
      // Exit 1 ends everything, even with a web address left behind.
      {"quit", {"HUB_MODE=quit", "HUB_WEB=http://x.example/"}, {}},
      {"no game", {"HUB_MODE=nogame"}, {fe("/NI")}},
      {"game ends all", {"HUB_MODE=game", "GAME_CODE=9"}, {"game|9"}},
      {"game already gone", {"HUB_MODE=gone"}, {fe("/NI")}},
      // The hub removed hubproc.dat: no game id appears in all the attempts
      // (about ten seconds).
      {"no process id", {"HUB_MODE=nopid"}, {}, 1, fatal("Fatal Error in multi-player module")},
  };
  for (auto& c : cases) {
    // Clearing the log keeps each case's calls separate, and FE_ONLINE_RUNS=1 sends every case
    // through the hub.
    fs::remove(log);
    c.env.push_back("FE_ONLINE_RUNS=1");
    const auto r = run({}, c.env);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.name;
    EXPECT_EQ(r.stderrText, c.message) << c.name;
    std::vector<std::string> want{fe(""), hubCall()};
    want.insert(want.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(calls(), want) << c.name;
    // No case leaves web.dat behind, not even quit, which opens no browser.
    EXPECT_FALSE(fs::exists(install / "web.dat")) << c.name;
  }
}

TEST_F(LaunchRun, WebPageAfterTheGame) {
  // /mp skips the front end. printf turns the \r\n in HUB_WEB into a line break, so only the first
  // line is opened.
  const auto r = run({"/mp"}, {"HUB_MODE=nogame", "HUB_WEB=http://vr.example/after\\r\\nsecond"});
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(calls(), (std::vector<std::string>{hubCall(), "browser|http://vr.example/after"}));
  EXPECT_FALSE(fs::exists(install / "web.dat"));
}

TEST_F(LaunchRun, WebPageFailures) {
  struct Case {
    const char* web;
    const char* browserCode;
    const char* address;  // as the message names it
    bool browserRuns;
  } cases[] = {
      {"https://vr.example/", "1", "https://vr.example/", true},
      {"\\nhttp://second.line/", "0", "", false},
      // Only web pages are opened: never a local file or a program.
      {"file:///etc/passwd", "0", "file:///etc/passwd", false},
      {"/bin/sh", "0", "/bin/sh", false},
  };
  for (const auto& c : cases) {
    fs::remove(log);
    const auto r = run({"/mp"}, {"HUB_MODE=nogame", std::string("HUB_WEB=") + c.web,
                                 std::string("BROWSER_CODE=") + c.browserCode});
    EXPECT_EQ(r.exitCode, 1) << c.web;
    EXPECT_EQ(r.stderrText, fatal(std::string("Unable to launch web browser.  Please open ") +
                                  c.address + " manually."));
    EXPECT_EQ(calls().size(), c.browserRuns ? 2u : 1u) << c.web;
  }
}

TEST_F(LaunchRun, LocalModeStartsTheClientDirectly) {
  // /local skips the hub and launch.dat. The client gets the host and port from /server, and the
  // run still ends with 0 although the client exits 4.
  const auto r = run({"/local", "/server=game.example:4000"}, {"FE_ONLINE_RUNS=1"});
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(calls(),
            (std::vector<std::string>{
                fe(""), "direct.fun|/host=game.example /port=4000|" + game.string(), fe("/NI")}));
  EXPECT_FALSE(fs::exists(install / "launch.dat"));
  EXPECT_FALSE(fs::exists(game / "launch.dat"));

  // Without a front end the run is one multi-player step.
  fs::remove(game / "frontend.fun");
  fs::remove(log);
  // Without /server, the client gets the default host and port 21130.
  EXPECT_EQ(run({"/local"}).exitCode, 0);
  EXPECT_EQ(calls(), std::vector<std::string>{"direct.fun|/host=hub.vorantis.net /port=21130|" +
                                              game.string()});
}

TEST_F(LaunchRun, FatalErrors) {
  // Without the hub key, /mp fails before any script runs.
  registry(true, false);
  auto r = run({"/mp"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.stderrText, fatal("Fatal Error in multi-player module"));

  r = run({"/dev", "bogus"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.stderrText, fatal("invalid command line"));
  // An invalid command line starts nothing, so no log is ever written.
  EXPECT_FALSE(fs::exists(log));

  // The install directory named in the registry does not exist.
  registry(true, true);
  fs::remove_all(install);
  r = run({}, {"FE_ONLINE_RUNS=1"});
  EXPECT_EQ(r.exitCode, 1);
  // launch.dat can't be written into the missing install folder. The message gives the path and
  // the system's error text.
  EXPECT_EQ(r.stderrText, fatal(install.string() + "\\launch.dat:No such file or directory"));

  // The front end exists but cannot be started.
  fs::create_directories(install);
  fs::permissions(game / "frontend.fun",
                  fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                  fs::perm_options::remove);
  r = run({});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.stderrText, fatal("Fatal Error in Single Player module"));

  // hubproc.dat cannot be created: the hub program is never started.
  fs::create_directory(install / "hubproc.dat");
  fs::remove(log);
  r = run({"/mp"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.stderrText, fatal("Unable to write data file " + install.string() + "\\hubproc.dat"));
  EXPECT_FALSE(fs::exists(log));
}

TEST_F(LaunchRun, StaleDataFilesAreRemovedAtStartUp) {
  struct Case {
    const char* name;
    std::vector<std::string> args, env;
    fs::path dir;  // where the stale files lie
    std::vector<std::string> calls;
    const char* hubProcAfter;  // nullptr: removed
  } cases[] = {
      {"hub mode", {}, {}, install, {fe("")}, nullptr},
      // The stale address is not opened; hubproc.dat is created anew, empty.
      {"hub mode, online", {"/mp"}, {"HUB_MODE=nogame"}, install, {hubCall()}, ""},
      // Local mode has no hub, so it leaves hubproc.dat alone.
      {"local mode", {"/local"}, {}, game, {fe("")}, "123\n"},
  };
  for (const auto& c : cases) {
    fs::remove(log);
    std::ofstream(c.dir / "hubproc.dat") << "123\n";
    std::ofstream(c.dir / "web.dat") << "http://stale.example/\n";
    const auto r = run(c.args, c.env);
    EXPECT_EQ(r.exitCode, 0) << c.name << r.stderrText;
    EXPECT_EQ(calls(), c.calls) << c.name;
    EXPECT_FALSE(fs::exists(c.dir / "web.dat")) << c.name;
    if (c.hubProcAfter)
      EXPECT_EQ(readText(c.dir / "hubproc.dat"), c.hubProcAfter) << c.name;
    else
      EXPECT_FALSE(fs::exists(c.dir / "hubproc.dat")) << c.name;
    // Removed so the next case starts without it.
    fs::remove(c.dir / "hubproc.dat");
  }
}

TEST_F(LaunchRun, RegistryValueTypes) {
  const std::string dir = install.string(), hubDir = hub.string();
  struct Case {
    const char* name;
    std::string installValue, hubValue;
    bool hubFound;
  } cases[] = {
      // The install directory may have any type; without a final 0 byte all
      // its bytes count, with one it ends at its first 0 byte.
      {"install bytes without a 0", hexValue("", {dir}), quoted(hub), true},
      {"install text ends at a 0", hexValue("", {dir, "", "junk", ""}), quoted(hub), true},
      {"install as expandable text", hexValue("(2)", {dir, ""}), quoted(hub), true},
      // The hub directory must be plain text; it ends at its first 0 byte.
      {"hub text without a 0", quoted(install), hexValue("(1)", {hubDir}), true},
      {"hub text ends at a 0", quoted(install), hexValue("(1)", {hubDir, "", "junk", ""}), true},
      {"hub as expandable text", quoted(install), hexValue("(2)", {hubDir, ""}), false},
      {"hub as bytes", quoted(install), hexValue("", {hubDir, ""}), false},
      {"hub as a number", quoted(install), "dword:00000001", false},
  };
  for (const auto& c : cases) {
    fs::remove(log);
    fs::remove(install / "launch.dat");
    registryValues(c.installValue, c.hubValue);
    const auto r = run({"/mp"}, {"HUB_MODE=nogame"});
    if (c.hubFound) {
      EXPECT_EQ(r.exitCode, 0) << c.name << r.stderrText;
      EXPECT_EQ(calls(), std::vector<std::string>{hubCall()}) << c.name;
      EXPECT_TRUE(fs::exists(install / "launch.dat")) << c.name;
    } else {
      EXPECT_EQ(r.exitCode, 1) << c.name;
      EXPECT_EQ(r.stderrText, fatal("Fatal Error in multi-player module")) << c.name;
      EXPECT_FALSE(fs::exists(log)) << c.name;
    }
  }
}

TEST_F(LaunchRun, InstallDirectoryFallsBackToTheCurrentOne) {
  // Without the install key, both launch.dat and the hub's working directory fall back to the game
  // folder, the launcher's current directory.
  registry(false, true);
  const auto r = run({"/mp"}, {"HUB_MODE=nogame"});
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(calls(), std::vector<std::string>{"launcher.exe|" + game.string() + "\\launch.dat|" +
                                              game.string()});
  EXPECT_TRUE(fs::exists(game / "launch.dat"));
}

// The hub wrote the id without a line feed: it is taken after every attempt
// has passed, about ten seconds.
TEST_F(LaunchRun, ProcessIdWithoutLineFeedIsTakenAtTheEnd) {
  // An empty HUB_PID_END leaves the id without a line feed, yet the game is still followed and the
  // run ends with 0.
  const auto r = run({"/mp"}, {"HUB_MODE=game", "GAME_CODE=9", "HUB_PID_END="});
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(calls(), (std::vector<std::string>{hubCall(), "game|9"}));
}

}  // namespace
